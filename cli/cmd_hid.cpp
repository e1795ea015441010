// kavroctl hid ...: the HID interfaces and USB devices the programs see
// (real and simulated), and their arrival and removal, the way a user checks
// that a keyboard is visible.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/clock.h"
#include "platform/hid/device_watcher.h"
#include "platform/hid/hid.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Vendor id compared against each interface in familyModel.
constexpr std::uint16_t kVendor = 0x24AE;
constexpr const char* kRuleName = "70-kavro-keyboards.rules";

// Returns the model name only for this vendor with one of the two known product ids, and null
// otherwise. runList uses it to decide which inaccessible interfaces deserve the udev advice.
const char* familyModel(const platform::HidInterfaceInfo& info) {
  if (info.vendorId != kVendor) return nullptr;
  if (info.productId == 0x4018) return "Q350RGB";
  if (info.productId == 0x4011) return "Q350";
  return nullptr;
}

int runList(const cli::Args&) {
  const std::vector<platform::HidInterfaceInfo> list = platform::enumerateHidInterfaces();
  if (list.empty()) std::printf("no HID interfaces\n");
  std::vector<const platform::HidInterfaceInfo*> locked;
  for (const platform::HidInterfaceInfo& i : list) {
    std::printf("%s  VID_%04X&PID_%04X version 0x%04X usage page 0x%04X usage 0x%04X reports in %u out %u feature %u"
                "  \"%s\"%s%s\n",
                i.path.c_str(), i.vendorId, i.productId, i.versionNumber, i.usagePage, i.usage, i.inputReportLength,
                i.outputReportLength, i.featureReportLength, platform::toUtf8(i.productString).c_str(),
                i.simulated ? "  [simulated]" : "", i.accessible ? "" : "  [no access]");
    // Pointers into list stay valid because list is not changed after this loop.
    if (!i.accessible && familyModel(i)) locked.push_back(&i);
  }
  std::string seen;
  for (const platform::HidInterfaceInfo* i : locked) {
    // seen holds the nodes already reported, one per line. Several interfaces sharing a node
    // therefore produce a single message.
    if (seen.find(i->node) != std::string::npos) continue;
    seen += i->node + "\n";
    std::fprintf(stderr,
                 "kavroctl: the %s keyboard is plugged in, but %s cannot be opened for reading and writing.\n"
                 "  Install the udev rule %s (shipped under lib/udev/rules.d of the installation): copy it to\n"
                 "  /etc/udev/rules.d/, run 'sudo udevadm control --reload-rules && sudo udevadm trigger',\n"
                 "  then unplug the keyboard and plug it back in.\n",
                 familyModel(*i), i->node.c_str(), kRuleName);
  }
  // Inaccessible keyboards only produce advice on standard error; the listing itself still
  // succeeds with 0.
  return 0;
}

int runUsb(const cli::Args&) {
  for (const std::string& id : platform::usbHardwareIds()) std::printf("%s\n", id.c_str());
  return 0;
}

// Set by the signal handler and read by the wait loop in runWatch. sig_atomic_t makes the write
// from the handler well defined.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

int runWatch(const cli::Args& args) {
  // -1 means no limit. Validation then requires at least 1 for --count and at least 0 for
  // --timeout.
  long long count = -1, timeout = -1;
  if ((args.has("count") && (!cli::parseNumber(args.option("count"), count) || count < 1)) ||
      (args.has("timeout") && (!cli::parseNumber(args.option("timeout"), timeout) || timeout < 0)))
    return cli::refuse("--count takes a number of events from 1 and --timeout milliseconds from 0.");
  platform::DeviceWatcher watcher;
  long long seen = 0;
  // Each delivered notification is printed and counted. The flush makes every line appear at once
  // even when stdout is a pipe.
  watcher.setHandler([&](const platform::DeviceNotification& n) {
    std::printf("%s %s %s\n", n.arrival ? "arrival" : "removal",
                n.interfaceClass == platform::kUsbDeviceInterfaceClass ? "usb" : "hid", n.name.c_str());
    std::fflush(stdout);
    ++seen;
  });
  if (!watcher.start()) return cli::fail("devices cannot be watched here: " + platform::lastErrorText() + ".");
  if (!watcher.udevActive() && platform::realDevicesEnabled())
    std::fprintf(stderr, "kavroctl: no udev events here; only the simulator's keyboards will show\n");
  // Handlers are installed only after the watcher has started, so an interrupt makes the loop end
  // normally with exit 0.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // end is only meaningful when timeout >= 0. With --timeout 0, end equals the current tick, and
  // the loop breaks on its first check without waiting.
  const std::uint64_t end = timeout >= 0 ? platform::tickCount() + static_cast<std::uint64_t>(timeout) : 0;
  while (!gStop && (count < 0 || seen < count)) {
    if (timeout >= 0 && platform::tickCount() >= end) break;
    // Waits at most 100 ms per round, so a signal or timeout is noticed within about that delay.
    if (watcher.wait(100)) watcher.dispatch();
  }
  return 0;
}

}  // namespace

// Registers the three "hid" subcommands; only watch takes options.
KAVRO_COMMAND({"hid", "list"}, "", "the HID interfaces the programs see, real and simulated", {}, {}, runList)
KAVRO_COMMAND({"hid", "usb"}, "", "hardware ids of the USB devices present (what the presence check sees)", {}, {},
              runUsb)
KAVRO_COMMAND({"hid", "watch"}, "[--count N] [--timeout MS]",
              "print device arrivals and removals as the programs get them", {"count", "timeout"}, {}, runWatch)
