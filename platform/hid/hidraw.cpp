// Real HID interfaces: the list from udev and sysfs, transfers through
// hidapi's hidraw backend (never the libusb one, which would detach the
// keyboard's kernel driver and stop it typing).
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/clock.h"
#include "platform/hid/channel.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/udev_util.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace platform::detail {

namespace {

// Reads a sysfs attribute as hex ("1a2b" gives 0x1a2b); a missing attribute gives 0, and anything
// above 16 bits is cut off by the cast.
std::uint16_t hexAttr(udev_device* dev, const char* name) {
  const char* v = udev_device_get_sysattr_value(dev, name);
  return v ? static_cast<std::uint16_t>(std::strtoul(v, nullptr, 16)) : 0;
}

// A missing attribute gives an empty string, which callers treat as absent.
std::string textAttr(udev_device* dev, const char* name) {
  const char* v = udev_device_get_sysattr_value(dev, name);
  return v ? std::string(v) : std::string();
}

// hid_init runs once per process, however many threads open channels at the same time.
void hidapiInit() {
  static std::once_flag once;
  std::call_once(once, [] { hid_init(); });
}

// hidraw node of one interface. Reads wait in short slices so that a close
// on another thread is noticed quickly.
class HidrawChannel final : public Channel {
 public:
  // Takes ownership of dev, closed by hid_close in the destructor.
  HidrawChannel(hid_device* dev, bool usesReportIds) : dev_(dev), usesReportIds_(usesReportIds) {}
  ~HidrawChannel() override { hid_close(dev_); }

  // io_ keeps every other transfer off dev_ meanwhile; the timeout argument is not used, and
  // `written` gets hidapi's count.
  bool write(const std::uint8_t* data, std::size_t size, std::size_t* written, unsigned) override {
    std::lock_guard<std::mutex> lock(io_);
    if (!alive()) return false;
    const int n = hid_write(dev_, data, size);
    if (n < 0) return failed();
    *written = static_cast<std::size_t>(n);
    return true;
  }

  bool read(std::uint8_t* data, std::size_t size, std::size_t* got, unsigned timeoutMs) override {
    // Windows hands out input reports with their report id first, 0 for a
    // collection without ids; hidraw leaves the id out in that case.
    const std::size_t skip = usesReportIds_ ? 0 : 1;
    // Without report ids the buffer needs room for the inserted id byte and at least one byte of
    // report.
    if (size <= skip) {
      errno = EINVAL;
      return false;
    }
    // Waits in slices of at most 50 ms, releasing io_ between them, so cancel() is seen within
    // about one slice and other transfers are not held off for the whole timeout; a 120 ms timeout
    // waits 50, 50, then 20 ms.
    const std::uint64_t deadline = tickCount() + timeoutMs;
    for (;;) {
      int n = 0;
      {
        std::lock_guard<std::mutex> lock(io_);
        if (!alive()) return false;
        const std::uint64_t now = tickCount();
        const int slice = static_cast<int>(std::min<std::uint64_t>(deadline > now ? deadline - now : 0, 50));
        // Cleared so the EINTR test below sees only what this read set.
        errno = 0;
        n = hid_read_timeout(dev_, data + skip, size - skip, slice);
      }
      // A signal that lands in the wait (a child process ending, a timer)
      // is no failure of the device: wait on until the deadline.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed();
      if (n > 0) {
        // The report was read at data+1; data[0] gets the 0 id Windows would put there and `got`
        // counts it, so a 7-byte report comes back as 8 bytes.
        if (skip) data[0] = 0;
        *got = static_cast<std::size_t>(n) + skip;
        return true;
      }
      // A slice that returned no data loops for another one until the deadline passes.
      if (tickCount() >= deadline) {
        errno = ETIMEDOUT;
        return false;
      }
    }
  }

  // The timeout argument is not used; a failure goes through failed(), so errno is never left 0.
  bool setFeature(const std::uint8_t* data, std::size_t size, unsigned) override {
    std::lock_guard<std::mutex> lock(io_);
    if (!alive()) return false;
    return hid_send_feature_report(dev_, data, size) >= 0 || failed();
  }

  bool getFeature(std::uint8_t* data, std::size_t size, unsigned) override {
    std::lock_guard<std::mutex> lock(io_);
    if (!alive()) return false;
    return hid_get_feature_report(dev_, data, size) >= 0 || failed();
  }

  bool getInputReport(std::uint8_t* data, std::size_t size, unsigned) override {
    std::lock_guard<std::mutex> lock(io_);
    if (!alive()) return false;
    return hid_get_input_report(dev_, data, size) >= 0 || failed();
  }

  // Only marks the channel: each transfer fails with EBADF at its next check, a read in progress
  // ends within its current slice, and dev_ stays open until destruction.
  void cancel() override { cancelled_ = true; }

 private:
  bool alive() {
    if (!cancelled_) return true;
    errno = EBADF;
    return false;
  }
  // Always false, so it can end a failing call in one expression.
  static bool failed() {
    // hidapi keeps the errno of the failing system call; a device that is
    // gone answers ENODEV or EIO there.
    if (errno == 0) errno = EIO;
    return false;
  }

  std::mutex io_;
  hid_device* const dev_;
  const bool usesReportIds_;
  // Atomic because cancel() runs on another thread without taking io_.
  std::atomic<bool> cancelled_{false};
};

// One udev context for one enumeration; u is null when udev_new fails, which each caller checks.
struct UdevContext {
  udev* u = udev_new();
  ~UdevContext() {
    if (u) udev_unref(u);
  }
};

}  // namespace

// Fills node from a hidraw device and its parents: ids from the hid parent's HID_ID, the report
// descriptor from that parent's sysfs folder (at most 65536 bytes), and, for a device on USB,
// interface number, version and product string from the usb parents. False without a sysname, a
// hid parent or a readable HID_ID; a device with no usb parents keeps those fields at their
// defaults.
bool describeHidraw(udev_device* dev, HidrawNode& node) {
  // Reset first so fields of an earlier node never survive, even on a false return.
  node = HidrawNode{};
  const char* sysname = udev_device_get_sysname(dev);
  if (!sysname) return false;
  node.sysname = sysname;
  if (const char* devnode = udev_device_get_devnode(dev)) node.devnode = devnode;
  else node.devnode = "/dev/" + node.sysname;
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
  if (!hid) return false;
  // HID_ID is "bus:vendor:product", each in hexadecimal.
  const char* hidId = udev_device_get_property_value(hid, "HID_ID");
  unsigned bus = 0, vid = 0, pid = 0;
  if (!hidId || std::sscanf(hidId, "%x:%x:%x", &bus, &vid, &pid) != 3) return false;
  node.vendorId = static_cast<std::uint16_t>(vid);
  node.productId = static_cast<std::uint16_t>(pid);
  std::string descriptor;
  if (const char* hidPath = udev_device_get_syspath(hid)) {
    // The hid device's path, replaced below by the usb_device's path when there is one, so all
    // interfaces of one USB device share a key.
    node.deviceKey = hidPath;
    if (readFile(joinPath(hidPath, "report_descriptor"), descriptor, 65536))
      node.descriptor.assign(descriptor.begin(), descriptor.end());
  }
  if (const char* name = udev_device_get_property_value(hid, "HID_NAME")) node.product = toUtf16(name);
  if (udev_device* intf = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_interface"))
    node.interfaceNumber = hexAttr(intf, "bInterfaceNumber");
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
    node.version = hexAttr(usb, "bcdDevice");
    const std::string product = textAttr(usb, "product");
    // The USB product attribute, when present, takes precedence over HID_NAME.
    if (!product.empty()) node.product = toUtf16(product);
    if (const char* p = udev_device_get_syspath(usb)) node.deviceKey = p;
  }
  return true;
}

// One entry per collection of the descriptor, all sharing the node's ids, devnode and key;
// `accessible` says whether this process may read and write the node at the time of the call.
std::vector<HidInterfaceInfo> hidrawInterfaces(const HidrawNode& node) {
  std::vector<HidInterfaceInfo> list;
  std::vector<HidCollectionCaps> caps;
  // A descriptor that does not parse gives no capabilities to trust: the
  // node is left out, as Windows leaves out an interface whose preparsed
  // data it refuses.
  if (!parseReportDescriptor(node.descriptor.data(), node.descriptor.size(), caps)) return list;
  const bool accessible = ::access(node.devnode.c_str(), R_OK | W_OK) == 0;
  for (std::size_t i = 0; i < caps.size(); ++i) {
    HidInterfaceInfo info;
    info.node = node.devnode;
    info.deviceKey = node.deviceKey;
    info.vendorId = node.vendorId;
    info.productId = node.productId;
    info.versionNumber = node.version;
    info.productString = node.product;
    info.usagePage = caps[i].usagePage;
    info.usage = caps[i].usage;
    info.interfaceNumber = node.interfaceNumber;
    info.inputReportLength = caps[i].inputReportLength;
    info.outputReportLength = caps[i].outputReportLength;
    info.featureReportLength = caps[i].featureReportLength;
    info.usesReportIds = caps[i].usesReportIds;
    info.accessible = accessible;
    // A node with one collection gets -1 in its path; with three, they are numbered 1, 2 and 3.
    const int collection = caps.size() > 1 ? static_cast<int>(i) + 1 : -1;
    info.path = hidInterfacePath(node.vendorId, node.productId, node.interfaceNumber, collection, node.sysname);
    list.push_back(std::move(info));
  }
  return list;
}

bool describeUsbDevice(udev_device* dev, UsbNode& node) {
  node = UsbNode{};
  const char* devtype = udev_device_get_devtype(dev);
  // Only whole USB devices are described, never their interfaces.
  if (!devtype || std::strcmp(devtype, "usb_device") != 0) return false;
  // Attributes while the device is there; the kernel's PRODUCT property
  // ("vid/pid/rev") also in a removal event, when sysfs is gone.
  if (udev_device_get_sysattr_value(dev, "idVendor")) {
    node.vendorId = hexAttr(dev, "idVendor");
    node.productId = hexAttr(dev, "idProduct");
    node.revision = hexAttr(dev, "bcdDevice");
  } else if (const char* product = udev_device_get_property_value(dev, "PRODUCT")) {
    unsigned vid = 0, pid = 0, rev = 0;
    // At least vid and pid must parse, and a missing revision stays 0: PRODUCT "1a2b/3c4d/100"
    // gives 0x1a2b, 0x3c4d and revision 0x100.
    if (std::sscanf(product, "%x/%x/%x", &vid, &pid, &rev) < 2) return false;
    node.vendorId = static_cast<std::uint16_t>(vid);
    node.productId = static_cast<std::uint16_t>(pid);
    node.revision = static_cast<std::uint16_t>(rev);
  } else {
    return false;
  }
  // The serial number names the instance; a device without one falls back to its sysfs name.
  node.instance = textAttr(dev, "serial");
  if (node.instance.empty()) {
    const char* sysname = udev_device_get_sysname(dev);
    node.instance = sysname ? sysname : "";
  }
  return true;
}

std::vector<HidInterfaceInfo> enumerateHidraw() {
  std::vector<HidInterfaceInfo> list;
  UdevContext ctx;
  if (!ctx.u) return list;
  udev_enumerate* e = udev_enumerate_new(ctx.u);
  if (!e) return list;
  udev_enumerate_add_match_subsystem(e, "hidraw");
  udev_enumerate_scan_devices(e);
  std::vector<HidrawNode> nodes;
  for (udev_list_entry* it = udev_enumerate_get_list_entry(e); it; it = udev_list_entry_get_next(it)) {
    udev_device* dev = udev_device_new_from_syspath(ctx.u, udev_list_entry_get_name(it));
    if (!dev) continue;
    HidrawNode node;
    if (describeHidraw(dev, node)) nodes.push_back(std::move(node));
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  // hidraw2 before hidraw10.
  std::sort(nodes.begin(), nodes.end(), [](const HidrawNode& a, const HidrawNode& b) {
    return a.sysname.size() != b.sysname.size() ? a.sysname.size() < b.sysname.size() : a.sysname < b.sysname;
  });
  for (const HidrawNode& node : nodes)
    for (HidInterfaceInfo& info : hidrawInterfaces(node)) list.push_back(std::move(info));
  return list;
}

// One hardware id per USB device present, in enumeration order; identical devices give repeated
// ids.
std::vector<std::string> realUsbHardwareIds() {
  std::vector<std::string> ids;
  UdevContext ctx;
  if (!ctx.u) return ids;
  udev_enumerate* e = udev_enumerate_new(ctx.u);
  if (!e) return ids;
  udev_enumerate_add_match_subsystem(e, "usb");
  udev_enumerate_add_match_property(e, "DEVTYPE", "usb_device");
  udev_enumerate_scan_devices(e);
  for (udev_list_entry* it = udev_enumerate_get_list_entry(e); it; it = udev_list_entry_get_next(it)) {
    udev_device* dev = udev_device_new_from_syspath(ctx.u, udev_list_entry_get_name(it));
    if (!dev) continue;
    UsbNode node;
    if (describeUsbDevice(dev, node)) ids.push_back(usbHardwareId(node.vendorId, node.productId, node.revision));
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  return ids;
}

// errno tells the caller why it got null: ENODEV when the node is gone, EACCES from access without
// read and write permission, else hidapi's errno or EIO.
std::shared_ptr<Channel> openHidrawChannel(const HidInterfaceInfo& info) {
  if (::access(info.node.c_str(), F_OK) != 0) {
    errno = ENODEV;
    return nullptr;
  }
  if (::access(info.node.c_str(), R_OK | W_OK) != 0) return nullptr;  // errno EACCES
  hidapiInit();
  // Cleared so a failure hidapi reports without setting errno becomes EIO rather than a stale
  // value.
  errno = 0;
  hid_device* dev = hid_open_path(info.node.c_str());
  if (!dev) {
    if (errno == 0) errno = EIO;
    return nullptr;
  }
  return std::make_shared<HidrawChannel>(dev, info.usesReportIds);
}

}  // namespace platform::detail
