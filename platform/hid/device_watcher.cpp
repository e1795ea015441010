/*
 * Turns udev hotplug events for USB devices and hidraw nodes, and arrival or removal lines from
 * the keyboard simulator's socket, into DeviceNotification calls on one handler, filtered by the
 * interface classes given at construction. Impl owns one epoll descriptor holding the udev
 * monitor, a timerfd and the simulator link, so a caller polls fd() or calls wait(), then
 * dispatch(), which drains ready sources without blocking. Real devices are remembered by sysfs
 * path in `known` and simulated keyboards by index in `simKeyboards`, so each removal is reported
 * with the names its arrival had. When the simulator is missing or goes away, the timer retries
 * every kSimRetryMs and is disarmed once connecting and subscribing succeed; setHandler should
 * come before start(), which may already deliver simulator events.
 */
#include "platform/hid/device_watcher.h"

#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/hid/hid.h"
#include "platform/hid/sim_link.h"
#include "platform/hid/udev_util.h"

namespace platform {

namespace {

// How often a missing simulator is looked for again.
constexpr long kSimRetryMs = 500;
// Limit for the simulator's answer to "subscribe": requestList applies it once to the reply line
// and again to the list of keyboards that follows.
constexpr unsigned kSubscribeTimeoutMs = 2000;

// One notification's worth: a class bit, matched against the watcher's mask in deliver, and the
// interface name handed to the handler.
struct Named {
  unsigned interfaceClass;
  std::string name;
};

// A simulated keyboard as parsed from one simulator line: its USB ids and the interface numbers it
// exposes.
struct SimKeyboard {
  std::uint16_t vendorId = 0, productId = 0;
  std::vector<int> interfaces;
};

// Fills `index` and `kb` from the key=value fields of a line; false only when there is no index
// field. vid and pid are read as hex (vid=1a2b gives 0x1a2b) and give 0 when missing; mis is a
// comma list, so "0,1,,2" gives interfaces {0,1,2}, the empty entry skipped.
bool parseSimKeyboard(const std::string& line, int& index, SimKeyboard& kb) {
  const auto f = parseFields(line);
  const auto get = [&](const char* key) -> std::string {
    const auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
  };
  if (get("index").empty()) return false;
  index = std::atoi(get("index").c_str());
  kb.vendorId = static_cast<std::uint16_t>(std::strtoul(get("vid").c_str(), nullptr, 16));
  kb.productId = static_cast<std::uint16_t>(std::strtoul(get("pid").c_str(), nullptr, 16));
  kb.interfaces.clear();
  const std::string mis = get("mis");
  std::size_t i = 0;
  while (i < mis.size()) {
    const std::size_t comma = mis.find(',', i);
    const std::string one = mis.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    if (!one.empty()) kb.interfaces.push_back(std::atoi(one.c_str()));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return true;
}

// Names a simulated keyboard as the watcher reports it: the USB device first, then one HID
// interface per listed interface number with collection -1, the value hidrawInterfaces uses for a
// node with one collection. deliver reverses this order for removals, so interfaces go before
// their device.
std::vector<Named> simNames(int index, const SimKeyboard& kb) {
  std::vector<Named> names;
  names.push_back({kUsbDeviceInterfaceClass,
                   usbDeviceInterfaceName(kb.vendorId, kb.productId, "kbsim&" + std::to_string(index))});
  for (int mi : kb.interfaces)
    names.push_back({kHidInterfaceClass, hidInterfacePath(kb.vendorId, kb.productId, mi, -1, simNode(index, mi))});
  return names;
}

}  // namespace

struct DeviceWatcher::Impl {
  // Bit mask of the interface classes the handler wants; names of any other class are dropped in
  // deliver.
  unsigned classes;
  Handler handler;
  // Holds the udev monitor fd, the timer and the simulator socket; -1 until start().
  int epoll = -1;
  // timerfd driving simulator reconnects; stays -1 when it cannot be created, and start() then
  // arms no retry.
  int timer = -1;
  udev* u = nullptr;
  udev_monitor* monitor = nullptr;
  // Names of the real devices we know, by sysfs path: a removal event comes
  // after sysfs is gone and cannot be described any more.
  std::map<std::string, std::vector<Named>> known;
  // Whenever connected() is true outside connectSim, the link has subscribed and its fd is in the
  // epoll set.
  SimLink sim;
  // Simulated keyboards present now, by simulator index; each subscription's list replaces the
  // whole map.
  std::map<int, SimKeyboard> simKeyboards;

  explicit Impl(unsigned c) : classes(c) {}

  ~Impl() {
    // The monitor is released before the udev context it was made from; sim closes its socket in
    // its own destructor.
    if (monitor) udev_monitor_unref(monitor);
    if (u) udev_unref(u);
    if (timer >= 0) ::close(timer);
    if (epoll >= 0) ::close(epoll);
  }

  // Calls the handler once per name whose class is in the mask, in list order for an arrival and
  // reversed for a removal: names {device, interface 0, interface 1} are removed as interface 1,
  // interface 0, then the device.
  void deliver(bool arrival, const std::vector<Named>& names) {
    if (!handler) return;
    const auto one = [&](const Named& n) {
      if (n.interfaceClass & classes) handler(DeviceNotification{arrival, n.interfaceClass, n.name});
    };
    if (arrival) {
      for (const Named& n : names) one(n);
    } else {
      for (auto it = names.rbegin(); it != names.rend(); ++it) one(*it);
    }
  }

  void watchFd(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    // dispatch compares this fd to tell the monitor, the timer and the simulator socket apart.
    ev.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
  }

  // ---- udev

  std::vector<Named> describe(udev_device* dev) {
    // A usb_device gives one USB device name; a hidraw node gives one HID interface name per
    // collection its descriptor parses into; any other subsystem, or a device the helpers cannot
    // describe, gives an empty list.
    std::vector<Named> names;
    const char* subsystem = udev_device_get_subsystem(dev);
    if (!subsystem) return names;
    if (std::strcmp(subsystem, "usb") == 0) {
      detail::UsbNode node;
      if (detail::describeUsbDevice(dev, node))
        names.push_back({kUsbDeviceInterfaceClass, usbDeviceInterfaceName(node.vendorId, node.productId, node.instance)});
    } else if (std::strcmp(subsystem, "hidraw") == 0) {
      detail::HidrawNode node;
      if (detail::describeHidraw(dev, node))
        for (const HidInterfaceInfo& info : detail::hidrawInterfaces(node))
          names.push_back({kHidInterfaceClass, info.path});
    }
    return names;
  }

  // Any failure here leaves real devices unwatched while the simulator is still served;
  // udevActive() tells whether the monitor survived. Receiving starts before the scan, so a device
  // plugged in meanwhile still yields an event, and the check against `known` in handleUdev keeps
  // it from being reported twice.
  void startUdev() {
    u = udev_new();
    if (!u) return;
    monitor = udev_monitor_new_from_netlink(u, "udev");
    if (!monitor) return;
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device");
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr);
    if (udev_monitor_enable_receiving(monitor) < 0) {
      udev_monitor_unref(monitor);
      monitor = nullptr;
      return;
    }
    watchFd(udev_monitor_get_fd(monitor));
    // Remember what is there now, for its removal later.
    udev_enumerate* e = udev_enumerate_new(u);
    if (!e) return;
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_add_match_subsystem(e, "usb");
    udev_enumerate_scan_devices(e);
    for (udev_list_entry* it = udev_enumerate_get_list_entry(e); it; it = udev_list_entry_get_next(it)) {
      udev_device* dev = udev_device_new_from_syspath(u, udev_list_entry_get_name(it));
      if (!dev) continue;
      std::vector<Named> names = describe(dev);
      // Kept by syspath so a later remove event, which can no longer be described, finds these
      // names; devices already present get no arrival.
      if (!names.empty()) known[udev_device_get_syspath(dev)] = std::move(names);
      udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
  }

  void handleUdev() {
    // Drains every queued event in one call; the loop ends when the monitor has nothing more to
    // hand out.
    while (udev_device* dev = udev_monitor_receive_device(monitor)) {
      const char* action = udev_device_get_action(dev);
      const char* syspath = udev_device_get_syspath(dev);
      if (action && syspath) {
        // A device is announced once per arrival and once per removal,
        // even when its event comes twice (as umockdev's testbed delivers
        // them).
        if (std::strcmp(action, "add") == 0 && known.find(syspath) == known.end()) {
          std::vector<Named> names = describe(dev);
          if (!names.empty()) {
            // Copied, not moved, because the same names are delivered next.
            known[syspath] = names;
            deliver(true, names);
          }
        } else if (std::strcmp(action, "remove") == 0) {
          const auto it = known.find(syspath);
          if (it != known.end()) {
            // Moved out before the erase so the names outlive the map entry while the handler
            // runs.
            const std::vector<Named> names = std::move(it->second);
            known.erase(it);
            deliver(false, names);
          }
        }
      }
      udev_device_unref(dev);
    }
  }

  // ---- simulator

  void armRetry(bool on) {
    // When `on`, the timer fires first after kSimRetryMs and then every kSimRetryMs (500 ms is
    // 500000000 ns, under one second, so tv_nsec alone holds it); an all-zero spec disarms it.
    itimerspec spec{};
    if (on) {
      spec.it_value.tv_nsec = kSimRetryMs * 1000000L;
      spec.it_interval.tv_nsec = kSimRetryMs * 1000000L;
    }
    ::timerfd_settime(timer, 0, &spec, nullptr);
  }

  // Connects and subscribes. `report` says whether the keyboards found there
  // are new to us (a simulator that started after the watcher).
  bool connectSim(bool report) {
    // A failed connect leaves sim closed, and a failed subscribe closes it as well.
    if (!sim.connect(simSocketPath())) return false;
    std::vector<std::string> lines;
    if (!sim.requestList("subscribe", lines, kSubscribeTimeoutMs)) {
      sim.close();
      return false;
    }
    // Every keyboard in the subscription's list replaces what was known, which after simLost is
    // already empty.
    simKeyboards.clear();
    for (const std::string& line : lines) {
      int index = -1;
      SimKeyboard kb;
      if (parseSimKeyboard(line, index, kb)) simKeyboards[index] = kb;
    }
    watchFd(sim.fd());
    // At start() report is false, so keyboards already there get no arrival, just as real devices
    // found by startUdev get none.
    if (report)
      for (const auto& [index, kb] : simKeyboards) deliver(true, simNames(index, kb));
    processSimLines();  // events that came in with the subscription's answer
    return true;
  }

  // Takes the socket out of epoll before closing it, reports every simulated keyboard as removed
  // and starts the reconnect timer.
  void simLost() {
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, sim.fd(), nullptr);
    sim.close();
    // Moved into a local so simKeyboards is already empty before any removal is delivered.
    const auto gone = std::move(simKeyboards);
    simKeyboards.clear();
    for (const auto& [index, kb] : gone) deliver(false, simNames(index, kb));
    armRetry(true);
  }

  void handleSim() {
    // Lines that came in together with the peer's close are still handled before the keyboards are
    // reported lost.
    const bool open = sim.readAvailable();
    processSimLines();
    if (!open) simLost();
  }

  void processSimLines() {
    std::string line;
    while (sim.takeLine(line)) {
      // Lines that are neither arrivals nor removals are skipped. A removal carries the keyboard's
      // fields too, and those from the line, not the stored entry, name what is removed.
      const bool arrival = line.compare(0, 8, "arrival ") == 0;
      const bool removal = line.compare(0, 8, "removal ") == 0;
      int index = -1;
      SimKeyboard kb;
      if (!(arrival || removal) || !parseSimKeyboard(line, index, kb)) continue;
      if (arrival) {
        simKeyboards[index] = kb;
      } else {
        simKeyboards.erase(index);
      }
      deliver(arrival, simNames(index, kb));
    }
  }

  void handleTimer() {
    std::uint64_t expirations = 0;
    // Reading clears the timer's readiness; the fd is non-blocking, so with nothing pending the
    // read fails and nothing happens.
    if (::read(timer, &expirations, sizeof(expirations)) < 0) return;
    // A successful retry reports the keyboards it finds and disarms the timer; a failed one leaves
    // the timer running for the next try.
    if (!sim.connected() && connectSim(true)) armRetry(false);
  }
};

DeviceWatcher::DeviceWatcher(unsigned classes) : d_(std::make_unique<Impl>(classes)) {}
DeviceWatcher::~DeviceWatcher() = default;

void DeviceWatcher::setHandler(Handler handler) { d_->handler = std::move(handler); }

// Does nothing more once epoll exists. False only when epoll cannot be created; a missing timer,
// udev or simulator still counts as started.
bool DeviceWatcher::start() {
  if (d_->epoll >= 0) return true;
  d_->epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (d_->epoll < 0) return false;
  d_->timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (d_->timer >= 0) d_->watchFd(d_->timer);
  if (realDevicesEnabled()) d_->startUdev();
  if (!d_->connectSim(false) && d_->timer >= 0) d_->armRetry(true);
  return true;
}

int DeviceWatcher::fd() const { return d_->epoll; }

// Never blocks: epoll_wait with timeout 0 is repeated, up to 8 events a round, until nothing is
// ready. The simulator branch tests connected() first because a closed link has fd -1.
void DeviceWatcher::dispatch() {
  if (d_->epoll < 0) return;
  epoll_event events[8];
  for (;;) {
    const int n = ::epoll_wait(d_->epoll, events, 8, 0);
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (d_->monitor && fd == udev_monitor_get_fd(d_->monitor)) {
        d_->handleUdev();
      } else if (fd == d_->timer) {
        d_->handleTimer();
      } else if (d_->sim.connected() && fd == d_->sim.fd()) {
        d_->handleSim();
      }
    }
  }
}

// Blocks up to timeoutMs (a negative value waits without limit, as poll does) until any watched
// source has input; nothing is handled here, so dispatch() must follow.
bool DeviceWatcher::wait(int timeoutMs) {
  if (d_->epoll < 0) return false;
  pollfd p{d_->epoll, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0;
}

bool DeviceWatcher::udevActive() const { return d_->monitor != nullptr; }
bool DeviceWatcher::simulatorConnected() const { return d_->sim.connected(); }

}  // namespace platform
