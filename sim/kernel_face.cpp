/*
 * Presents the bus's keyboards to programs as Linux hidraw devices inside a umockdev testbed. Each
 * plug-in builds a sysfs tree of USB device, interfaces, hid and hidraw devices, and each hidraw
 * node is a symlink to a pseudo-terminal whose readability shows queued input. Callbacks on
 * umockdev's worker thread turn opens, closes, ioctls, reads and writes into Requests posted to a
 * Mailbox, whose eventfd wakes the server's loop. service(), called from that loop, answers due
 * slowed requests and then new ones by calling into the Bus. start() must succeed before the face
 * does anything, and fd() and nextDeadline() tell the loop when to call service().
 */
#include "sim/kernel_face.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <umockdev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace sim {

// The library's soname, checked by start() and named in its error.
const char* const kUmockdevPreload = "libumockdev-preload.so.0";

// RTLD_NOLOAD makes dlopen succeed only for a library already in the process, so this never loads
// it; the extra reference dlopen took is dropped at once.
bool underUmockdevPreload() {
  void* preload = ::dlopen(kUmockdevPreload, RTLD_NOW | RTLD_NOLOAD);
  if (preload) ::dlclose(preload);
  return preload != nullptr;
}

namespace {

// hidraw's character-device major on a typical system; only the pairing of
// "dev" and the node matters to the programs.
constexpr unsigned kHidrawMajor = 240;
// Input reports a descriptor keeps, as hidraw does.
constexpr std::size_t kInputQueue = 64;
// Bus type 3 is USB in Linux's input bus numbering; it is used in the hid device name and in
// HIDIOCGRAWINFO.
constexpr unsigned kBusUsb = 3;

// Four lowercase hex digits of the low 16 bits, for USB sysfs attributes: 0x1A2B gives "1a2b" and
// 0x12345 gives "2345".
std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof(b), "%04x", v & 0xFFFF);
  return b;
}

// The same in capitals, for the HID_ID and MODALIAS properties.
std::string hex4Upper(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof(b), "%04X", v & 0xFFFF);
  return b;
}

// Maps a bus status to the errno a program sees; the final return covers only values outside the
// enum.
int errnoOf(Status s) {
  switch (s) {
    case Status::Ok: return 0;
    case Status::NoDevice: return ENODEV;
    case Status::Io: return EIO;
    case Status::Invalid: return EINVAL;
  }
  return EIO;
}

// One thing a program did on a node, queued by the umockdev worker thread.
struct Request {
  // Open and Close get no reply and only change the client list; every other kind must be
  // completed.
  enum Kind { Open, Close, Ioctl, Read, Write } kind = Open;
  // Each queued request holds its own reference to the client, which release() drops once the
  // request is answered.
  UMockdevIoctlClient* client = nullptr;  // referenced while queued
  std::string devnode;
  unsigned long ioctl = 0;
  UMockdevIoctlData* data = nullptr;  // referenced: the resolved argument, or the read buffer
  Bytes bytes;                        // what a write or a set-feature carries
  std::uint64_t readyAt = 0;          // a slowed keyboard answers later
  // Set when the request has been parked once, so the second pass through the handler runs it
  // instead of parking it again.
  bool delayed = false;
};

// Calling this twice does no harm because the pointers are cleared. A request whose client
// reference went to the client list already has a null client here.
void release(Request& r) {
  if (r.data) g_object_unref(r.data);
  if (r.client) g_object_unref(r.client);
  r.data = nullptr;
  r.client = nullptr;
}

// Between the umockdev worker thread and the server's loop.
struct Mailbox {
  std::mutex lock;
  std::deque<Request> queue;
  // Non-blocking, so take() never waits when the counter is zero; a failed eventfd leaves -1,
  // which start() checks.
  int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

  ~Mailbox() {
    for (Request& r : queue) release(r);
    if (event >= 0) ::close(event);
  }
  // The request is queued under the lock and the counter is bumped after it, so the loop woken by
  // the count always finds the request.
  void post(Request r) {
    {
      std::lock_guard<std::mutex> g(lock);
      queue.push_back(std::move(r));
    }
    const std::uint64_t one = 1;
    const ssize_t n = ::write(event, &one, sizeof(one));
    (void)n;  // a counter at its limit still wakes the loop
  }
  // The counter is read, and so reset, before the queue is taken. A post that lands in between
  // bumps the counter again and wakes the loop once more, at worst to an empty queue.
  std::deque<Request> take() {
    std::uint64_t count = 0;
    const ssize_t n = ::read(event, &count, sizeof(count));
    (void)n;
    std::lock_guard<std::mutex> g(lock);
    return std::move(queue);
  }
};

// ---- umockdev worker thread: queue and return

void onClientGone(GObject* object, GParamSpec*, gpointer data) {
  auto* client = UMOCKDEV_IOCTL_CLIENT(object);
  if (umockdev_ioctl_client_get_connected(client)) return;
  Request r;
  r.kind = Request::Close;
  r.client = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
  static_cast<Mailbox*>(data)->post(std::move(r));
}

// The disconnect watcher gets the mailbox pointer as its data, which is what the later
// g_signal_handlers_disconnect_by_data calls match. The devnode is captured now because later
// requests look it up by client.
void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  g_signal_connect(client, "notify::connected", G_CALLBACK(onClientGone), data);
  Request r;
  r.kind = Request::Open;
  r.client = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
  r.devnode = umockdev_ioctl_client_get_devnode(client);
  static_cast<Mailbox*>(data)->post(std::move(r));
}

// Runs on umockdev's worker thread. Returning TRUE claims the request, and the answer comes later
// from the server's loop through umockdev_ioctl_client_complete.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  Request r;
  r.kind = Request::Ioctl;
  r.ioctl = umockdev_ioctl_client_get_request(client);
  // The argument points into the program; fetch what the request covers
  // now, on the thread that owns the connection.
  std::size_t size = _IOC_SIZE(r.ioctl);
  if (r.ioctl == HIDIOCGRDESC) size = sizeof(hidraw_report_descriptor);
  // Only hidraw ('H') requests with a sized argument have it resolved; the others are queued with
  // no data and answered ENOTTY on the loop.
  if (_IOC_TYPE(r.ioctl) == 'H' && size > 0) {
    GError* error = nullptr;
    r.data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (error) g_error_free(error);
    // An argument that cannot be fetched is answered with EFAULT here, and nothing is queued.
    if (!r.data) {
      umockdev_ioctl_client_complete(client, -1, EFAULT);
      return TRUE;
    }
    // Set-feature is matched by number alone because its size field changes with the buffer
    // length; its bytes are copied now so the loop has the report to send.
    if (_IOC_NR(r.ioctl) == _IOC_NR(HIDIOCSFEATURE(0)))
      r.bytes.assign(r.data->data, r.data->data + r.data->data_len);
  }
  r.client = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
  static_cast<Mailbox*>(data)->post(std::move(r));
  return TRUE;
}

// A read keeps the program's buffer to answer into; a write carries its bytes.
gboolean onTransfer(UMockdevIoctlClient* client, gpointer data, Request::Kind kind) {
  Request r;
  r.kind = kind;
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  if (kind == Request::Read) r.data = UMOCKDEV_IOCTL_DATA(g_object_ref(arg));
  else r.bytes.assign(arg->data, arg->data + arg->data_len);
  r.client = UMOCKDEV_IOCTL_CLIENT(g_object_ref(client));
  static_cast<Mailbox*>(data)->post(std::move(r));
  return TRUE;
}

gboolean onRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  return onTransfer(client, data, Request::Read);
}

gboolean onWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
  return onTransfer(client, data, Request::Write);
}

}  // namespace

// umockdev's worker thread touches only the mailbox; everything else here is reached from the
// listener, the input sink, service() and start().
struct KernelFace::Impl {
  // One hidraw node per interface of a plug-in. After an unplug it is kept with gone set for as
  // long as any client still has it open.
  struct Node {
    std::string devnode;  // "/dev/hidraw3"
    // The slot index and generation of the plug-in the node belongs to, so input from a later
    // plug-in never reaches it.
    int keyboard = -1;
    unsigned generation = 0;
    InterfaceDesc desc;
    std::string name, phys;
    std::uint16_t vendorId = 0, productId = 0;
    int master = -1;       // the terminal's controlling side, for readiness
    std::string terminal;  // its other side, which the programs open
    // True while a byte written to master sits unread on the terminal, which makes the node poll
    // readable.
    bool marked = false;
    // Set at unplug. Reads then fail with EIO and other requests with ENODEV.
    bool gone = false;
  };
  // One per open connection to a node, and each keeps its own input queue, as each hidraw
  // descriptor does.
  struct Client {
    std::string devnode;
    std::deque<Bytes> inputs;
  };
  // The sysfs paths of one plug-in, kept for the uevents and removals at unplug.
  struct Plugged {
    std::string usbPath;
    std::vector<std::string> paths;  // every device, parents first
  };

  Bus& bus;
  unsigned nodeMode;
  UMockdevTestbed* testbed = nullptr;
  UMockdevIoctlBase* handler = nullptr;
  Mailbox mailbox;
  std::string root;
  std::map<std::string, Node> nodes;  // by devnode, gone ones too while clients hold them
  // Holds one reference to each connected client, taken over from its Open request.
  std::map<UMockdevIoctlClient*, Client> clients;
  std::map<int, Plugged> plugged;  // by keyboard
  // Requests put off by a keyboard's slowMs, which service() answers once they are due.
  std::vector<Request> parked;     // slowed transfers
  // These are never reused across plug-ins: nodes start at hidraw0, hid devices count from 1, and
  // USB device numbers count from 2.
  unsigned nextHidraw = 0, nextHid = 1, nextDevnum = 2;

  Impl(Bus& b, unsigned mode) : bus(b), nodeMode(mode) {}

  // Every request still waiting is answered ENODEV so that no program blocks. Then client
  // references and signal handlers are dropped, live nodes are detached, terminals are closed and
  // the testbed is released.
  ~Impl() {
    for (Request& r : parked) {
      umockdev_ioctl_client_complete(r.client, -1, ENODEV);
      release(r);
    }
    for (Request& r : mailbox.take()) {
      if (r.kind != Request::Open && r.kind != Request::Close) umockdev_ioctl_client_complete(r.client, -1, ENODEV);
      release(r);
    }
    for (auto& [client, c] : clients) {
      g_signal_handlers_disconnect_by_data(client, &mailbox);
      g_object_unref(client);
    }
    if (handler) {
      g_signal_handlers_disconnect_by_data(handler, &mailbox);
      for (auto& [devnode, node] : nodes)
        if (!node.gone) umockdev_testbed_detach_ioctl(testbed, devnode.c_str(), nullptr);
      g_object_unref(handler);
    }
    for (auto& [devnode, node] : nodes) closeNode(node);
    if (testbed) g_object_unref(testbed);  // removes the folder
  }

  // Closing the master hangs up the terminal behind the node's symlink.
  static void closeNode(Node& node) {
    if (node.master >= 0) ::close(node.master);
    node.master = -1;
  }

  // ---- the sysfs tree

  std::string add(const char* subsystem, const std::string& name, const std::string& parent,
                  std::vector<std::string> attrs, std::vector<std::string> props) {
    std::vector<gchar*> a, p;
    for (std::string& s : attrs) a.push_back(s.data());
    a.push_back(nullptr);
    for (std::string& s : props) p.push_back(s.data());
    p.push_back(nullptr);
    gchar* path = umockdev_testbed_add_devicev(testbed, subsystem, name.c_str(), parent.empty() ? nullptr : parent.c_str(),
                                               a.data(), p.data());
    std::string result = path ? path : "";
    g_free(path);
    return result;
  }

  // The node is a pseudo-terminal in raw mode, so a byte written to master reads back unchanged
  // from the other side. Programs open a symlink under the testbed root, named like the hidraw
  // devnode, that points at that side, and that side's mode is set to nodeMode.
  bool makeNode(Node& node, std::string& error) {
    node.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (node.master < 0 || ::grantpt(node.master) != 0 || ::unlockpt(node.master) != 0) {
      error = std::string("cannot make a terminal for ") + node.devnode + ": " + std::strerror(errno);
      return false;
    }
    const char* name = ::ptsname(node.master);
    if (!name) return false;
    node.terminal = name;
    termios t{};
    ::tcgetattr(node.master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(node.master, TCSANOW, &t);
    ::chmod(node.terminal.c_str(), nodeMode);
    const std::string link = root + node.devnode;
    ::mkdir((root + "/dev").c_str(), 0755);
    if (::symlink(node.terminal.c_str(), link.c_str()) != 0) {
      error = "cannot make " + link + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  // For one plug-in, builds a USB device and then, for each keyboard interface, a USB interface, a
  // hid device and a hidraw device; add uevents follow, parents first. Example: slot 0 is on port
  // 1 as usb1/1-1 with serial KBSIM0, and its interface 2 is 1-1:1.2. An interface with usage page
  // 1 and usage 6 gets boot subclass and protocol 01.
  void plug(const Slot& slot) {
    const Keyboard& kb = *slot.keyboard;
    const int port = slot.index + 1;
    const std::string vid = hex4(kb.vendorId()), pid = hex4(kb.productId()), rev = hex4(kb.version());
    const std::string serial = "KBSIM" + std::to_string(slot.index);
    const std::string bus1 = "1-" + std::to_string(port);
    const unsigned devnum = nextDevnum++;
    char devnumText[8];
    std::snprintf(devnumText, sizeof(devnumText), "%03u", devnum);
    Plugged p;
    p.usbPath = add("usb", "usb1/" + bus1, "",
                    {"idVendor", vid, "idProduct", pid, "bcdDevice", rev, "manufacturer", "Kavro", "product",
                     kb.product(), "serial", serial, "busnum", "1", "devnum", std::to_string(devnum), "bDeviceClass",
                     "00", "bNumInterfaces", std::to_string(kb.interfaces().size()), "speed", "12"},
                    {"DEVTYPE", "usb_device", "PRODUCT", vid + "/" + pid + "/" + rev, "BUSNUM", "001", "DEVNUM",
                     devnumText, "TYPE", "0/0/0", "DEVNAME", std::string("/dev/bus/usb/001/") + devnumText});
    // Without the USB device nothing is recorded, so a later unplug of this slot does nothing.
    if (p.usbPath.empty()) return;
    p.paths.push_back(p.usbPath);
    for (const InterfaceDesc& d : kb.interfaces()) {
      char mi[8];
      std::snprintf(mi, sizeof(mi), "%02x", d.number & 0xFF);
      const bool boot = d.usagePage == 0x0001 && d.usage == 0x0006;
      const std::string intf = add("usb", bus1 + ":1." + std::to_string(d.number), p.usbPath,
                                   {"bInterfaceNumber", mi, "bInterfaceClass", "03", "bInterfaceSubClass",
                                    boot ? "01" : "00", "bInterfaceProtocol", boot ? "01" : "00", "bAlternateSetting",
                                    " 0"},
                                   {"DEVTYPE", "usb_interface", "PRODUCT", vid + "/" + pid + "/" + rev, "INTERFACE",
                                    boot ? "3/1/1" : "3/0/0"});
      char hidName[32];
      // Named in the kernel's bus:vendor:product.sequence form, for example 0003:1234:5678.0001
      // for the first hid device.
      std::snprintf(hidName, sizeof(hidName), "%04X:%04X:%04X.%04X", kBusUsb, kb.vendorId(), kb.productId(),
                    nextHid++ & 0xFFFF);
      const std::string phys = "usb-kbsim-" + std::to_string(port) + "/input" + std::to_string(d.number);
      const std::string name = "Kavro " + kb.product();
      const std::string hid = add("hid", hidName, intf, {},
                                  {"DRIVER", "hid-generic", "HID_ID",
                                   "0003:0000" + hex4Upper(kb.vendorId()) + ":0000" + hex4Upper(kb.productId()),
                                   "HID_NAME", name, "HID_PHYS", phys, "HID_UNIQ", serial, "MODALIAS",
                                   "hid:b0003g0001v0000" + hex4Upper(kb.vendorId()) + "p0000" + hex4Upper(kb.productId())});
      Bytes descriptor = d.descriptor;
      umockdev_testbed_set_attribute_binary(testbed, hid.c_str(), "report_descriptor", descriptor.data(),
                                            static_cast<gint>(descriptor.size()));
      // The dev attribute pairs the fixed major with a new minor, for example 240:0 for hidraw0.
      const unsigned minor = nextHidraw++;
      const std::string rawName = "hidraw" + std::to_string(minor);
      const std::string dev = std::to_string(kHidrawMajor) + ":" + std::to_string(minor);
      const std::string raw = add("hidraw", rawName, hid, {"dev", dev},
                                  {"DEVNAME", "/dev/" + rawName, "MAJOR", std::to_string(kHidrawMajor), "MINOR",
                                   std::to_string(minor)});
      // The hidraw device's "device" link points one level up, at the hid device it was added
      // under.
      umockdev_testbed_set_attribute_link(testbed, raw.c_str(), "device", "..");
      p.paths.push_back(intf);
      p.paths.push_back(hid);
      p.paths.push_back(raw);

      Node node;
      node.devnode = "/dev/" + rawName;
      node.keyboard = slot.index;
      node.generation = slot.generation;
      node.desc = d;
      node.name = name;
      node.phys = phys;
      node.vendorId = kb.vendorId();
      node.productId = kb.productId();
      std::string error;
      // An interface whose node cannot be made is skipped, but its sysfs entries are already in
      // p.paths and still get their uevents.
      if (!makeNode(node, error)) {
        std::fprintf(stderr, "kbsim: %s\n", error.c_str());
        closeNode(node);
        continue;
      }
      GError* gerror = nullptr;
      // A failed attach is only reported, and the node is still kept.
      if (!umockdev_testbed_attach_ioctl(testbed, node.devnode.c_str(), handler, &gerror)) {
        std::fprintf(stderr, "kbsim: cannot serve %s: %s\n", node.devnode.c_str(), gerror ? gerror->message : "");
        if (gerror) g_error_free(gerror);
      }
      // Programs of other users reach the node's ioctls too; whether they
      // may open the node at all is the node's mode.
      ::chmod((root + "/ioctl" + node.devnode).c_str(), 0666);
      nodes[node.devnode] = std::move(node);
    }
    for (const std::string& path : p.paths) umockdev_testbed_uevent(testbed, path.c_str(), "add");
    plugged[slot.index] = std::move(p);
  }

  // Only this slot's nodes that are not already gone are taken down. Remove uevents go children
  // first, the reverse of plug.
  void unplug(const Slot& slot) {
    const auto it = plugged.find(slot.index);
    if (it == plugged.end()) return;
    for (auto& [devnode, node] : nodes) {
      if (node.keyboard != slot.index || node.gone) continue;
      node.gone = true;
      umockdev_testbed_detach_ioctl(testbed, devnode.c_str(), nullptr);
      // A gone node hangs up: poll() reports it and reads fail, as hidraw's do.
      closeNode(node);
      ::unlink((root + devnode).c_str());
    }
    const std::vector<std::string>& paths = it->second.paths;
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) umockdev_testbed_uevent(testbed, p->c_str(), "remove");
    // One by one, children first: each removal also takes the device's
    // class and bus links, which a plug-in under the same names needs gone.
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) umockdev_testbed_remove_device(testbed, p->c_str());
    plugged.erase(it);
    forgetGoneNodes();
  }

  // A gone node is dropped once no client has it open; until then, its reads answer EIO rather
  // than ENODEV.
  void forgetGoneNodes() {
    for (auto it = nodes.begin(); it != nodes.end();) {
      bool used = false;
      for (const auto& [client, c] : clients) used = used || c.devnode == it->first;
      if (it->second.gone && !used) it = nodes.erase(it);
      else ++it;
    }
  }

  // ---- readiness

  void syncMarker(Node& node) {
    if (node.gone || node.master < 0) return;
    bool want = false;
    for (const auto& [client, c] : clients) want = want || (c.devnode == node.devnode && !c.inputs.empty());
    if (want && !node.marked) {
      const char mark = 'r';
      if (::write(node.master, &mark, 1) == 1) node.marked = true;
    } else if (!want && node.marked) {
      // Opened only for this, so that no descriptor of ours shows among
      // the node's users.
      const int drain = ::open(node.terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      char mark = 0;
      if (drain >= 0 && ::read(drain, &mark, 1) == 1) node.marked = false;
      if (drain >= 0) ::close(drain);
    }
  }

  // Every live node of the current plug-in and interface gets the report, and each client on that
  // node queues a copy; a full queue of 64 drops its oldest entry. Example: on an interface
  // without report ids, {0x00, 0x41} is queued as {0x41}.
  void input(const Slot& slot, int interfaceNumber, const Bytes& report) {
    for (auto& [devnode, node] : nodes) {
      if (node.gone || node.keyboard != slot.index || node.generation != slot.generation ||
          node.desc.number != interfaceNumber)
        continue;
      // hidraw hands a report without its id when the interface uses none.
      Bytes bytes = report;
      if (!node.desc.usesReportIds && !bytes.empty()) bytes.erase(bytes.begin());
      for (auto& [client, c] : clients) {
        if (c.devnode != devnode) continue;
        if (c.inputs.size() >= kInputQueue) c.inputs.pop_front();
        c.inputs.push_back(bytes);
      }
      syncMarker(node);
    }
  }

  // ---- answers, on the server's loop

  Node* nodeOf(const Request& r) {
    const auto c = clients.find(r.client);
    const std::string& devnode = c != clients.end() ? c->second.devnode : r.devnode;
    const auto n = nodes.find(devnode);
    return n == nodes.end() ? nullptr : &n->second;
  }

  // Returns true when the request was parked; r has then been moved from, and the caller must
  // return. Example: slowMs 50 at tick 1000 parks it until tick 1050, and the second pass sees
  // delayed set and goes on.
  bool slowed(Request& r, const Node& node) {
    if (r.delayed) return false;
    const Slot* slot = bus.find(node.keyboard);
    if (!slot || !slot->plugged || slot->faults.slowMs == 0) return false;
    r.delayed = true;
    r.readyAt = platform::tickCount() + slot->faults.slowMs;
    parked.push_back(std::move(r));
    return true;
  }

  // Every answered request goes through here, which also drops its references.
  static void complete(Request& r, long result, int error) {
    umockdev_ioctl_client_complete(r.client, result, error);
    release(r);
  }

  // Open moves the request's reference into the client list. Close drops that reference and the
  // request's own, then updates the node's readiness and lets a gone node be forgotten.
  void handle(Request& r) {
    if (r.kind == Request::Open) {
      clients[r.client] = Client{r.devnode, {}};
      r.client = nullptr;  // the reference now belongs to the client list
      return;
    }
    if (r.kind == Request::Close) {
      const auto it = clients.find(r.client);
      if (it != clients.end()) {
        const std::string devnode = it->second.devnode;
        g_signal_handlers_disconnect_by_data(it->first, &mailbox);
        g_object_unref(it->first);
        clients.erase(it);
        if (Node* node = nodes.count(devnode) ? &nodes[devnode] : nullptr) syncMarker(*node);
        forgetGoneNodes();
      }
      release(r);
      return;
    }
    Node* node = nodeOf(r);
    if (!node) return complete(r, -1, ENODEV);
    // Reads go on even for a gone node so that they answer EIO, while every other request on a
    // gone node answers ENODEV.
    if (r.kind == Request::Read) return read(r, *node);
    if (node->gone) return complete(r, -1, ENODEV);
    if (r.kind == Request::Write) {
      if (slowed(r, *node)) return;
      // A successful write reports all of its bytes written, and a bus failure is mapped through
      // errnoOf.
      const Status s = bus.output(node->keyboard, node->generation, node->desc.number, r.bytes);
      return s == Status::Ok ? complete(r, static_cast<long>(r.bytes.size()), 0) : complete(r, -1, errnoOf(s));
    }
    ioctl(r, *node);
  }

  // Behaves like a non-blocking hidraw read: EAGAIN when nothing is queued, and a report longer
  // than the buffer is cut to the buffer's size. The delay applies only when a report is waiting,
  // and the report is taken after the delay, so the queue may be empty by then.
  void read(Request& r, Node& node) {
    if (node.gone) return complete(r, -1, EIO);
    Client& c = clients[r.client];
    if (c.inputs.empty()) return complete(r, -1, EAGAIN);
    if (slowed(r, node)) return;
    Bytes report = std::move(c.inputs.front());
    c.inputs.pop_front();
    const std::size_t n = std::min<std::size_t>(report.size(), static_cast<std::size_t>(r.data->data_len));
    umockdev_ioctl_data_update(r.data, 0, report.data(), static_cast<gint>(n));
    syncMarker(node);
    complete(r, static_cast<long>(n), 0);
  }

  // The trailing nul is copied when it fits: "abc" into an 8-byte buffer gives 4 bytes, and into a
  // 2-byte buffer gives "ab" with no nul.
  static void copyText(Request& r, const std::string& text) {
    const std::size_t n = std::min(text.size() + 1, static_cast<std::size_t>(r.data->data_len));
    std::memcpy(r.data->data, text.c_str(), n);
    complete(r, static_cast<long>(n), 0);
  }

  // Requests are told apart by number only, so the length built into the variable-size requests
  // does not matter.
  void ioctl(Request& r, Node& node) {
    const unsigned long req = r.ioctl;
    if (_IOC_TYPE(req) != 'H' || !r.data) return complete(r, -1, ENOTTY);
    const Bytes& descriptor = node.desc.descriptor;
    switch (_IOC_NR(req)) {
      // The size is written as an int at the start of the argument.
      case _IOC_NR(HIDIOCGRDESCSIZE): {
        const int size = static_cast<int>(descriptor.size());
        std::memcpy(r.data->data, &size, sizeof(size));
        return complete(r, 0, 0);
      }
      case _IOC_NR(HIDIOCGRDESC): {
        auto* d = reinterpret_cast<hidraw_report_descriptor*>(r.data->data);
        // A requested size of HID_MAX_DESCRIPTOR_SIZE or more is refused. Otherwise at most the
        // requested size is copied, and less if the descriptor is shorter.
        if (d->size > HID_MAX_DESCRIPTOR_SIZE - 1) return complete(r, -1, EINVAL);
        std::memcpy(d->value, descriptor.data(), std::min<std::size_t>(d->size, descriptor.size()));
        return complete(r, 0, 0);
      }
      case _IOC_NR(HIDIOCGRAWINFO): {
        hidraw_devinfo info{};
        info.bustype = kBusUsb;
        // hidraw_devinfo holds vendor and product as signed 16-bit fields, so the IDs are cast
        // into them bit for bit.
        info.vendor = static_cast<__s16>(node.vendorId);
        info.product = static_cast<__s16>(node.productId);
        std::memcpy(r.data->data, &info, sizeof(info));
        return complete(r, 0, 0);
      }
      case _IOC_NR(HIDIOCGRAWNAME(0)): return copyText(r, node.name);
      case _IOC_NR(HIDIOCGRAWPHYS(0)): return copyText(r, node.phys);
      case _IOC_NR(HIDIOCSFEATURE(0)): {
        // A set-feature with no bytes is refused before any delay.
        if (r.bytes.empty()) return complete(r, -1, EINVAL);
        if (slowed(r, node)) return;
        const Status s = bus.setFeature(node.keyboard, node.generation, node.desc.number, r.bytes);
        return s == Status::Ok ? complete(r, static_cast<long>(r.bytes.size()), 0) : complete(r, -1, errnoOf(s));
      }
      case _IOC_NR(HIDIOCGFEATURE(0)): {
        // The buffer's length is the length asked for, and its first byte names the report id.
        const std::size_t length = static_cast<std::size_t>(r.data->data_len);
        if (length == 0) return complete(r, -1, EINVAL);
        if (slowed(r, node)) return;
        Bytes report;
        const Status s =
            bus.getFeature(node.keyboard, node.generation, node.desc.number, r.data->data[0], length, report);
        if (s != Status::Ok) return complete(r, -1, errnoOf(s));
        // The reply is copied over the start of the buffer, and the copied length is returned.
        std::memcpy(r.data->data, report.data(), std::min(report.size(), length));
        return complete(r, static_cast<long>(std::min(report.size(), length)), 0);
      }
      case 0x0A: {  // HIDIOCGINPUT: the keyboards answer no input report by control transfer
        if (slowed(r, node)) return;
        return complete(r, -1, errnoOf(bus.getInputReport(node.keyboard, node.generation, node.desc.number)));
      }
      default: return complete(r, -1, ENOTTY);
    }
  }
};

// Both callbacks do nothing until start() has made the testbed, and start() adds the keyboards
// plugged before then.
KernelFace::KernelFace(Bus& bus, unsigned nodeMode) : d_(std::make_unique<Impl>(bus, nodeMode)) {
  bus.addListener([this](bool arrival, const Slot& slot) {
    if (!d_->testbed) return;
    if (arrival) d_->plug(slot);
    else d_->unplug(slot);
  });
  bus.addInputSink([this](const Slot& slot, int mi, const Bytes& report) {
    if (d_->testbed) d_->input(slot, mi, report);
  });
}

KernelFace::~KernelFace() = default;

// Once it has succeeded, later calls do nothing. It fails without the preload library, without the
// event descriptor, or when no testbed can be made.
bool KernelFace::start(std::string& error) {
  if (d_->testbed) return true;
  if (!underUmockdevPreload()) {
    error = std::string("the kernel face needs ") + kUmockdevPreload + " in LD_PRELOAD";
    return false;
  }
  if (d_->mailbox.event < 0) {
    error = std::string("cannot make an event descriptor: ") + std::strerror(errno);
    return false;
  }
  d_->testbed = umockdev_testbed_new();
  if (!d_->testbed) {
    error = "cannot make a umockdev testbed";
    return false;
  }
  // The root path is copied and umockdev's string is freed.
  gchar* root = umockdev_testbed_get_root_dir(d_->testbed);
  d_->root = root;
  g_free(root);
  // Readable by every user, as /sys is: the tests run programs as another
  // user to see a keyboard they may not open.
  ::chmod(d_->root.c_str(), 0755);
  d_->handler = umockdev_ioctl_base_new();
  // Each handler gets the mailbox as its data; the callbacks post to it, and the disconnect calls
  // match it.
  g_signal_connect(d_->handler, "client-connected", G_CALLBACK(onClientConnected), &d_->mailbox);
  g_signal_connect(d_->handler, "handle-ioctl", G_CALLBACK(onIoctl), &d_->mailbox);
  g_signal_connect(d_->handler, "handle-read", G_CALLBACK(onRead), &d_->mailbox);
  g_signal_connect(d_->handler, "handle-write", G_CALLBACK(onWrite), &d_->mailbox);
  // Keyboards that are already plugged get their nodes now, because their arrivals came before the
  // testbed existed.
  for (const auto& slot : d_->bus.all())
    if (slot->plugged) d_->plug(*slot);
  return true;
}

// The testbed root, which is empty before start().
const std::string& KernelFace::folder() const { return d_->root; }

// Becomes readable when the worker thread posts a request, and the loop then calls service().
int KernelFace::fd() const { return d_->mailbox.event; }

// Due parked requests are answered before new ones, and each group in the order it was queued.
void KernelFace::service() {
  std::deque<Request> work = d_->mailbox.take();
  const std::uint64_t now = platform::tickCount();
  std::vector<Request> due;
  for (auto it = d_->parked.begin(); it != d_->parked.end();) {
    if (it->readyAt <= now) {
      due.push_back(std::move(*it));
      it = d_->parked.erase(it);
    } else {
      ++it;
    }
  }
  for (Request& r : due) d_->handle(r);
  for (Request& r : work) d_->handle(r);
}

// The earliest tick at which a parked request is due, or UINT64_MAX when none is parked; a loop
// can sleep until then and call service().
std::uint64_t KernelFace::nextDeadline() const {
  std::uint64_t next = UINT64_MAX;
  for (const Request& r : d_->parked) next = std::min(next, r.readyAt);
  return next;
}

}  // namespace sim
