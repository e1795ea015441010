// The path a real keyboard takes, without one: kbsim's kernel face in a
// umockdev testbed, reached through udev, sysfs, hidapi's hidraw backend and
// the udev monitor. What the programs see and send there must equal what
// they see and send through the simulator's socket, frame for frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/hidraw.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lumera/device/listener.h"
#include "platform/hid/device_watcher.h"
#include "platform/hid/hid.h"
#include "q350config/device/usb_driver.h"
#include "q350config/settings/settings_store.h"
#include "tests/lumera/device/lumera_sim_fixture.h"
#include "tests/sim/kernel_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::eventually;
using testsupport::ProcessResult;
using testsupport::shellQuote;

// `kavroctl hid list` lines with the node part of each path ("hidraw3",
// "kbsim&0&1") and the simulator mark left out, sorted.
std::vector<std::string> interfaces(const std::string& listing) {
  std::vector<std::string> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    const std::size_t a = line.find('#'), b = line.find('#', a + 1), c = line.find('#', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    line.replace(b + 1, c - b - 1, "*");
    const std::size_t mark = line.find("  [simulated]");
    if (mark != std::string::npos) line.erase(mark, 13);
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string names(const std::vector<platform::DeviceNotification>& list) {
  std::string out;
  for (const auto& n : list) out += (n.arrival ? "arrival " : "removal ") + n.name + "\n";
  return out;
}

// This process's own device watcher, on the testbed's udev monitor.
struct Watch {
  platform::DeviceWatcher watcher;
  std::vector<platform::DeviceNotification> seen;

  bool start() {
    watcher.setHandler([this](const platform::DeviceNotification& n) { seen.push_back(n); });
    return watcher.start() && watcher.udevActive();
  }
  // Dispatches until `done` holds (false after five seconds).
  template <typename F>
  bool until(F done) {
    return eventually([&] {
      if (watcher.wait(20)) watcher.dispatch();
      return done();
    });
  }
  bool atLeast(std::size_t count) {
    return until([&] { return seen.size() >= count; });
  }
};

class KernelPath : public testsupport::KernelFixture {
 protected:
  std::vector<std::string> keyboards() const override { return {"q350rgb", "q350"}; }
};

TEST_F(KernelPath, HidListGivesTheSocketsInterfaces) {
  const ProcessResult kernel = kernelKavroctl("hid list");
  const ProcessResult socket = socketKavroctl("hid list");
  ASSERT_EQ(kernel.status, 0) << kernel.err;
  ASSERT_EQ(socket.status, 0) << socket.err;
  const std::vector<std::string> k = interfaces(kernel.out), s = interfaces(socket.out);
  ASSERT_EQ(k.size(), 5u) << kernel.out;
  EXPECT_EQ(k, s) << "kernel:\n" << kernel.out << "socket:\n" << socket.out;
  // The kernel path names its nodes, one per interface; both vendor
  // interfaces of the Q350RGB beside its typing interface.
  EXPECT_NE(kernel.out.find("\\\\?\\HID#VID_24AE&PID_4018&MI_01#hidraw"), std::string::npos) << kernel.out;
  EXPECT_NE(kernel.out.find("usage page 0xFF1C usage 0x0092 reports in 64 out 64 feature 0"), std::string::npos);
  EXPECT_EQ(kernel.out.find("[no access]"), std::string::npos);
}

TEST_F(KernelPath, ProgramsPickTheVendorInterfaceNotTheTypingOne) {
  std::vector<platform::HidInterfaceInfo> list = platform::enumerateHidInterfaces();
  ASSERT_EQ(list.size(), 5u);
  int typing = 0;
  for (const platform::HidInterfaceInfo& i : list) {
    EXPECT_FALSE(i.simulated);
    EXPECT_EQ(i.node.rfind("/dev/hidraw", 0), 0u) << i.node;
    if (i.usagePage == 0x0001 && i.usage == 0x0006) {
      ++typing;
      EXPECT_EQ(i.interfaceNumber, 0);
      EXPECT_FALSE(i.usesReportIds);
    }
  }
  EXPECT_EQ(typing, 2);
  // Opening by path reaches the node the listing named.
  for (const platform::HidInterfaceInfo& i : list) {
    if (i.usagePage != 0xFF1C) continue;
    platform::Handle h = platform::openHidPath(i.path);
    ASSERT_NE(h, nullptr) << i.path << ": " << std::strerror(errno);
    platform::HidInterfaceInfo described;
    EXPECT_TRUE(platform::hidDescribe(h, described));
    EXPECT_EQ(described.node, i.node);
    platform::closeHandle(h);
  }
}

// Lumera's program folder and a profile store made once against a
// throw-away keyboard, so that both runs start from the same files.
class KernelApply : public KernelPath {
 protected:
  std::vector<std::string> keyboards() const override { return {"q350rgb"}; }
  void SetUp() override {
    KernelPath::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* f : {"cfg.ini", "Led.ini", "LedUK.ini", "text.xml"})
      scratch.write(std::string("prog/") + f,
                    testsupport::readAll(testsupport::sourceDir() + "/data/lumera/" + f));
    std::filesystem::create_symlink(KAVRO_PALLOMAR_PATH, scratch.file("prog/libPallomar.so"));
  }
  std::string lumeraApply() const {
    return "lumera apply --flags 0x8007 --program-dir " + shellQuote(scratch.file("prog")) + " --appdata " +
           shellQuote(scratch.file("appdata"));
  }
  // A fresh keyboard in place of the socket simulator's first one.
  void freshSocketKeyboard() {
    ASSERT_TRUE(socketSim.control().unplug(0));
    int index = -1;
    ASSERT_TRUE(socketSim.control().plug(keyboards()[0], &index));
  }
};

TEST_F(KernelApply, LumeraApplyGivesTheSocketsTranscript) {
  // The profiles are made (with time-based ids) on the first run.
  ProcessResult r = socketKavroctl(lumeraApply());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  freshSocketKeyboard();
  const std::size_t mark = socketSim.transcriptSize();

  r = socketKavroctl(lumeraApply());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = kernelKavroctl(lumeraApply());
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::vector<std::string> socket = frames(socketSim, mark), kernel = frames(kernelSim);
  ASSERT_GE(socket.size(), 5u);
  EXPECT_EQ(kernel, socket);
}

TEST_F(KernelApply, RemovalMidWriteFailsTheApplyAndIsAnnounced) {
  Watch watch;
  ASSERT_TRUE(watch.start());

  ASSERT_TRUE(kernelSim.control().command("fault 0 unplug-after 4")) << kernelSim.control().lastError();
  const ProcessResult r = kernelKavroctl(lumeraApply());
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.err.find("Update settings failed!"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("done:"), std::string::npos) << r.out;

  // The removal reaches the monitor: the HID interfaces, then the USB device.
  const auto& seen = watch.seen;
  ASSERT_TRUE(watch.until(
      [&] { return !seen.empty() && seen.back().interfaceClass == platform::kUsbDeviceInterfaceClass; }));
  ASSERT_EQ(seen.size(), 4u) << names(seen);
  for (const auto& n : seen) EXPECT_FALSE(n.arrival);
  EXPECT_NE(seen[0].name.find("VID_24AE&PID_4018&MI_02#hidraw"), std::string::npos) << seen[0].name;
  EXPECT_NE(seen[3].name.find("\\\\?\\USB#VID_24AE&PID_4018#"), std::string::npos) << seen[3].name;
  EXPECT_TRUE(platform::enumerateHidInterfaces().empty());
}

class KernelQ350 : public KernelPath {
 protected:
  std::vector<std::string> keyboards() const override { return {"q350"}; }
  void SetUp() override {
    KernelPath::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform::makeFolders(scratch.file("q350/Profile"));
    std::filesystem::create_symlink(KAVRO_QUILLFEN_PATH, scratch.file("q350/libQuillfen.so"));
    q350::SettingsStore store(scratch.file("q350"));
    store.setPauseFunction([](unsigned) {});
    scratch.write("q350/Macro.cfg", std::string(q350::MacroLibrary::kFileSize, '\0'));
    ASSERT_TRUE(store.CreateDefaultProfile(store.profilePath(0)));
  }
};

TEST_F(KernelQ350, Q350ApplyGivesTheSocketsTranscript) {
  const std::string apply = "q350 apply --program-dir " + shellQuote(scratch.file("q350"));
  ProcessResult r = socketKavroctl(apply);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = kernelKavroctl(apply);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> socket = frames(socketSim), kernel = frames(kernelSim);
  ASSERT_GT(socket.size(), 20u);
  EXPECT_EQ(kernel, socket);
}

TEST_F(KernelPath, ArrivalAndRemovalComeThroughTheUdevMonitor) {
  Watch watch;
  ASSERT_TRUE(watch.start());
  EXPECT_FALSE(watch.watcher.simulatorConnected());
  auto& seen = watch.seen;

  int index = -1;
  ASSERT_TRUE(kernelSim.control().plug("q350rgb", &index));
  ASSERT_TRUE(watch.atLeast(4));
  ASSERT_EQ(seen.size(), 4u) << names(seen);
  EXPECT_TRUE(seen[0].arrival);
  EXPECT_EQ(seen[0].interfaceClass, platform::kUsbDeviceInterfaceClass);
  EXPECT_EQ(seen[0].name.rfind("\\\\?\\USB#VID_24AE&PID_4018#", 0), 0u) << seen[0].name;
  std::set<std::string> hid;
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(seen[i].arrival);
    EXPECT_EQ(seen[i].interfaceClass, platform::kHidInterfaceClass);
    hid.insert(seen[i].name);
  }
  // The names are those of the listing, which the programs open by.
  std::set<std::string> listed;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces())
    if (i.productId == 0x4018 && i.node.find("hidraw") != std::string::npos && hid.count(i.path)) listed.insert(i.path);
  EXPECT_EQ(listed, hid);

  seen.clear();
  ASSERT_TRUE(kernelSim.control().unplug(index));
  ASSERT_TRUE(watch.atLeast(4));
  ASSERT_EQ(seen.size(), 4u) << names(seen);
  EXPECT_FALSE(seen[3].arrival);
  EXPECT_EQ(seen[3].interfaceClass, platform::kUsbDeviceInterfaceClass);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(hid.count(seen[i].name)) << seen[i].name;
}

// Lumera's driver in this process, through libPallomar.so and hidraw.
class KernelLumera : public testsupport::KernelFixture {
 protected:
  void SetUp() override {
    KernelFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* f : {"cfg.ini", "Led.ini", "LedUK.ini"})
      scratch.write(std::string("prog/") + f, testsupport::readAll(testsupport::sourceDir() + "/data/lumera/" + f));
    config.load(scratch.file("prog"), false);
  }
  lumeratest::WindowsStandIn windows;
  lumera::LumeraConfig config;
  lumera::CUSBDriver driver{config};
};

TEST_F(KernelLumera, AnInputReportOfTheCommandInterfaceReachesTheListener) {
  config.options().Pop = 1;
  ASSERT_TRUE(driver.LoadDriver(lumeratest::WindowsStandIn::kMain, windows, KAVRO_PALLOMAR_PATH));
  ASSERT_TRUE(driver.FindDev());
  ASSERT_TRUE(driver.ListenerRunning());
  // The listener opens its node on its own time; send until one arrives.
  // A report with another id is never posted.
  ASSERT_TRUE(eventually(
      [&] {
        kernelSim.control().inject(0, 2, lumeratest::hexBytes("08 aa bb cc dd"));
        kernelSim.control().inject(0, 2, lumeratest::hexBytes("07 11 22 33 44"));
        return !windows.posted().empty();
      },
      10000));
  for (const lumeratest::Posted& p : windows.posted())
    EXPECT_EQ(p, (lumeratest::Posted{lumeratest::WindowsStandIn::kMain, lumera::kMsgDeviceReport, 0x44332211u}));
  driver.StopListener();
  EXPECT_FALSE(driver.ListenerRunning());
}

}  // namespace

// ---- kavroctl doctor, through the testbed

std::string asNobody(const std::string& arguments) {
  return "setpriv --reuid=65534 --regid=65534 --clear-groups " +
         shellQuote(testsupport::binaryDir() + "/cli/kavroctl") + " " + arguments;
}

TEST_F(KernelApply, DoctorFindsEverythingUsableAndWhoHoldsTheKeyboard) {
  ProcessResult r = kernelKavroctl("doctor");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Q350RGB (USB 24AE:4018)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/dev/hidraw1  usage page 0xFF00 usage 0x0001: usable"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("held open by other programs: none"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Nothing to do"), std::string::npos) << r.out;

  // This process holds the data interface open: the doctor names it.
  platform::Handle h = nullptr;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces())
    if (i.interfaceNumber == 1) h = platform::openHidInterface(i);
  ASSERT_NE(h, nullptr);
  r = kernelKavroctl("doctor --json");
  platform::closeHandle(h);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string self = "\"pid\": " + std::to_string(::getpid());
  EXPECT_NE(r.out.find(self), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"problem\": false"), std::string::npos) << r.out;

  EXPECT_EQ(kernelKavroctl("doctor something").status, 2);
  EXPECT_EQ(kernelKavroctl("doctor --verbose").status, 2);
}

// Nodes only root may open: what a user sees without the udev rule.
class KernelNoAccess : public KernelApply {
 protected:
  std::string nodeMode() const override { return "0600"; }
  void SetUp() override {
    if (::getuid() != 0) GTEST_SKIP() << "runs a program as another user, which needs root";
    KernelApply::SetUp();
    // The other user reads the program folder and writes the profiles.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    ASSERT_TRUE(platform::makeFolders(scratch.file("appdata")));
    ASSERT_EQ(::chmod(scratch.file("appdata").c_str(), 0777), 0);
  }
};

TEST_F(KernelNoAccess, DoctorSaysWhyAndWhatToDo) {
  ProcessResult r = testsupport::runCommand(asNobody("doctor"), scratch);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("user: nobody"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/dev/hidraw1  usage page 0xFF00 usage 0x0001: not usable: permission denied (owner root, "
                       "group root, mode 0600; no access-list entry for nobody)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("udev rule 70-kavro-keyboards.rules: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("an access-list entry for nobody): no"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("what to do:\n  "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Nothing to do"), std::string::npos) << r.out;

  r = testsupport::runCommand(asNobody("doctor --json"), scratch);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\"problem\": true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"usable\": false"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"usable\": true"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"name\": \"70-kavro-keyboards.rules\""), std::string::npos) << r.out;

  // kavroctl keeps its word and its status for the same case.
  r = testsupport::runCommand(asNobody("hid list"), scratch);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("[no access]"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("70-kavro-keyboards.rules"), std::string::npos) << r.err;
  r = testsupport::runCommand(asNobody(lumeraApply()), scratch);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("No Kavro Q350RGB keyboard was found"), std::string::npos) << r.err;

  // Access given (what the rule does for the user at the seat): the same
  // user finds everything usable.
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces()) {
    char terminal[PATH_MAX] = {};
    ASSERT_GT(::readlink(i.node.c_str(), terminal, sizeof(terminal) - 1), 0) << i.node;
    ASSERT_EQ(::chmod(terminal, 0666), 0) << terminal;
  }
  r = testsupport::runCommand(asNobody("doctor"), scratch);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = testsupport::runCommand(asNobody("hid list"), scratch);
  EXPECT_EQ(r.out.find("[no access]"), std::string::npos) << r.out;
  r = testsupport::runCommand(asNobody(lumeraApply()), scratch);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

std::string launcherFolder(testsupport::TempDir& scratch);

// The launcher of a user who may not open the keyboard still starts its
// program, which then says why it cannot use it.
TEST_F(KernelNoAccess, TheLauncherStillStartsTheProgram) {
  const std::string program = launcherFolder(scratch);
  ASSERT_EQ(::chmod(scratch.file("launcher").c_str(), 0755), 0);
  ::close(::open(scratch.file("started.txt").c_str(), O_CREAT | O_WRONLY, 0666));
  ASSERT_EQ(::chmod(scratch.file("started.txt").c_str(), 0666), 0);
  const ProcessResult r = testsupport::runCommand(
      "timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp " + shellQuote(program), scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(testsupport::readAll(scratch.file("started.txt")).find("Q350RGB/Lumera"), std::string::npos) << r.err;
}

// ---- the launcher, waiting for a keyboard on the udev monitor

// <scratch>/launcher with the launcher and, for each program, a stand-in
// that records its start in <scratch>/started.txt. Returns the launcher.
std::string launcherFolder(testsupport::TempDir& scratch) {
  const std::string root = scratch.file("launcher");
  for (const char* sub : {"Q350RGB", "Q350"}) platform::makeFolders(platform::joinPath(root, sub));
  std::filesystem::copy_file(KAVRO_LAUNCHER_PATH, platform::joinPath(root, "KavroQ350"));
  for (const std::string program : {"Q350RGB/Lumera", "Q350/Q350Config"}) {
    scratch.write("launcher/" + program, "#!/bin/sh\necho \"$0\" >> " + shellQuote(scratch.file("started.txt")) + "\n");
    ::chmod(platform::joinPath(root, program).c_str(), 0755);
  }
  return platform::joinPath(root, "KavroQ350");
}

class KernelLauncher : public testsupport::KernelFixture {
 protected:
  std::vector<std::string> keyboards() const override { return {}; }
};

TEST_F(KernelLauncher, StartsTheProgramOfTheKeyboardTheTestbedAdds) {
  const std::string program = launcherFolder(scratch);
  ProcessResult launcher;
  std::thread run([&] { launcher = testsupport::runCommand("timeout 60 " + shellQuote(program), scratch); });
  // Nothing tells from outside when the launcher listens: plug the keyboard
  // in again until a program starts.
  int index = -1;
  ASSERT_TRUE(kernelSim.control().plug("q350rgb", &index));
  const bool started = eventually(
      [&] {
        if (!testsupport::readAll(scratch.file("started.txt")).empty()) return true;
        kernelSim.control().unplug(index);
        kernelSim.control().replug(index);
        platform::sleepMs(200);
        return false;
      },
      30000);
  run.join();
  ASSERT_TRUE(started) << launcher.out << launcher.err;
  EXPECT_EQ(launcher.status, 0) << launcher.err;
  const std::string record = testsupport::readAll(scratch.file("started.txt"));
  EXPECT_NE(record.find("Q350RGB/Lumera"), std::string::npos) << record;
  EXPECT_EQ(record.find("Q350Config"), std::string::npos) << record;
}

// ---- what the kernel path shows on the way, in this process

TEST_F(KernelQ350, StaleInputReportsAreDrainedBeforeARequest) {
  q350::CUSBDriver driver;
  ASSERT_EQ(driver.Init(KAVRO_QUILLFEN_PATH), 1);
  ASSERT_TRUE(driver.OpenDevice());
  // Late answers of earlier exchanges wait in the node's queue, more than
  // it holds; the next request still reads its own answer.
  for (int i = 0; i < 70; ++i)
    ASSERT_TRUE(kernelSim.control().inject(0, 1, Bytes(64, static_cast<std::uint8_t>(0x40 + i % 10))));
  ASSERT_TRUE(kernelSim.control().inject(0, 1, Bytes{4, 1, 2, 3}));
  EXPECT_EQ(driver.ReadFirmwareVersion(), 107u);
  EXPECT_TRUE(driver.WriteControlByte());
}

TEST_F(KernelQ350, ShortReadsAndWritesAndSignalsInAWait) {
  platform::HidInterfaceInfo vendor;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces())
    if (i.usagePage == 0xFF1C) vendor = i;
  ASSERT_FALSE(vendor.path.empty());
  platform::Handle h = platform::openHidInterface(vendor);
  ASSERT_NE(h, nullptr);

  // A read into a buffer shorter than the report gets its first bytes.
  Bytes report(64, 0);
  report[0] = 4;
  for (std::size_t i = 1; i < report.size(); ++i) report[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(kernelSim.control().inject(0, 1, report));
  std::uint8_t part[10] = {};
  std::uint32_t got = 0;
  ASSERT_TRUE(platform::readFile(h, part, sizeof part, &got));
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(Bytes(part, part + 10), Bytes(report.begin(), report.begin() + 10));

  // A short output report reaches the keyboard as it is; the firmware
  // throws it away (it counts it as rejected).
  const std::uint8_t shortFrame[9] = {4, 0, 0, 3, 0};
  std::uint32_t written = 0;
  ASSERT_TRUE(platform::writeFile(h, shortFrame, sizeof shortFrame, &written));
  EXPECT_EQ(written, 9u);
  std::vector<sim::KeyboardStatus> list;
  ASSERT_TRUE(kernelSim.control().list(list));
  EXPECT_EQ(list.at(0).rejectedFrames, 1u);

  // Signals landing while a read waits are no failure: the read goes on
  // waiting and gets the report that comes.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &old), 0);  // no SA_RESTART
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread reader([&] {
    std::uint8_t in[64] = {};
    std::uint32_t n = 0;
    platform::setHandleTimeouts(h, 10000, 5000);
    ok = platform::readFile(h, in, sizeof in, &n) && n == 64 && in[1] == 1;
    done = true;
  });
  const pthread_t thread = reader.native_handle();
  for (int i = 0; i < 20 && !done; ++i) {
    ::pthread_kill(thread, SIGUSR1);
    platform::sleepMs(10);
  }
  EXPECT_FALSE(done) << "the read ended before its report came";
  ASSERT_TRUE(kernelSim.control().inject(0, 1, report));
  reader.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_TRUE(ok);
  platform::closeHandle(h);
}

TEST_F(KernelPath, ANodeThatGoesBetweenListingAndOpeningIsNoDevice) {
  const std::vector<platform::HidInterfaceInfo> list = platform::enumerateHidInterfaces();
  ASSERT_FALSE(list.empty());
  ASSERT_TRUE(kernelSim.control().unplug(1));
  for (const platform::HidInterfaceInfo& i : list) {
    if (i.productId != 0x4011) continue;
    errno = 0;
    EXPECT_EQ(platform::openHidInterface(i), nullptr) << i.path;
    EXPECT_EQ(errno, ENODEV) << i.path;
  }
}

TEST_F(KernelPath, TheTypingInterfaceReportsWithoutIdsAsTheSocketDoes) {
  platform::HidInterfaceInfo typing;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces())
    if (i.productId == 0x4018 && i.interfaceNumber == 0) typing = i;
  ASSERT_EQ(typing.inputReportLength, 9);
  ASSERT_FALSE(typing.usesReportIds);
  platform::Handle h = platform::openHidInterface(typing);
  ASSERT_NE(h, nullptr);
  // The keyboard sends 8 bytes; hidraw hands them without an id, the
  // programs see them behind a report id 0, as Windows gives them.
  const Bytes keys = {0, 0x02, 0, 0x04, 0, 0, 0, 0, 0};
  ASSERT_TRUE(kernelSim.control().inject(0, 0, keys));
  std::uint8_t in[9] = {0xFF};
  std::uint32_t got = 0;
  ASSERT_TRUE(platform::readFile(h, in, sizeof in, &got));
  EXPECT_EQ(got, 9u);
  EXPECT_EQ(Bytes(in, in + 9), keys);
  platform::closeHandle(h);
}

// The hidraw ioctls a program may ask a node, answered as the kernel does.
TEST_F(KernelPath, TheNodeAnswersTheHidrawIoctls) {
  platform::HidInterfaceInfo command;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces())
    if (i.productId == 0x4018 && i.interfaceNumber == 2) command = i;
  ASSERT_FALSE(command.node.empty());
  const int fd = ::open(command.node.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);

  hidraw_devinfo info{};
  ASSERT_EQ(::ioctl(fd, HIDIOCGRAWINFO, &info), 0);
  EXPECT_EQ(info.bustype, 3u);  // USB
  EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x24AE);
  EXPECT_EQ(static_cast<std::uint16_t>(info.product), 0x4018);

  char text[64] = {};
  ASSERT_GT(::ioctl(fd, HIDIOCGRAWNAME(sizeof text), text), 0);
  EXPECT_STREQ(text, "Kavro Varire Voror");
  ASSERT_GT(::ioctl(fd, HIDIOCGRAWPHYS(sizeof text), text), 0);
  EXPECT_STREQ(text, "usb-kbsim-1/input2");

  // The descriptor equals the one in sysfs, which the listing parsed.
  int size = 0;
  ASSERT_EQ(::ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
  hidraw_report_descriptor descriptor{};
  descriptor.size = static_cast<__u32>(size);
  ASSERT_EQ(::ioctl(fd, HIDIOCGRDESC, &descriptor), 0);
  const std::string sysfs = testsupport::readAll("/sys/class/hidraw/" + command.node.substr(5) + "/device/report_descriptor");
  ASSERT_EQ(sysfs.size(), static_cast<std::size_t>(size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(descriptor.value), static_cast<std::size_t>(size)), sysfs);

  // Feature reports: the command request out, its answer back on the data
  // interface's node, as the transcript shows.
  std::uint8_t request[7] = {5, 0x83};
  EXPECT_EQ(::ioctl(fd, HIDIOCSFEATURE(sizeof request), request), 7);
  std::uint8_t unknown = 0;
  EXPECT_EQ(::ioctl(fd, _IOR('H', 0x7F, std::uint8_t), &unknown), -1);
  EXPECT_EQ(errno, ENOTTY);
  ::close(fd);
  const std::vector<std::string> sent = frames(kernelSim);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "2 out 05 83 00 00 00 00 00");
}
