// kbsim with its kernel face (a umockdev testbed), seen by this test process
// and the programs it starts the way a real keyboard is: through /sys, /dev,
// udev and hidraw, with no simulator socket.
//
// The test binary runs with umockdev's preload (its CTest registration sets
// LD_PRELOAD). The fixture starts kbsim first and then points UMOCKDEV_DIR
// at its testbed (kernel_env.h); child processes inherit both. A second, plain kbsim (`socketSim`) serves
// the same keyboards through its socket, for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "sim/sim_process.h"
#include "tests/sim/kernel_env.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/test_env.h"

namespace testsupport {

class KernelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!underUmockdevPreload()) GTEST_SKIP() << "needs LD_PRELOAD=libumockdev-preload.so.0 (set by CTest)";
    prepareKernelSim(kernelSim, nodeMode());
    ASSERT_TRUE(kernelSim.start(keyboards(), KAVRO_KBSIM_PATH)) << kernelSim.error();
    ASSERT_TRUE(socketSim.start(keyboards(), KAVRO_KBSIM_PATH)) << socketSim.error();
    kernelPath.emplace(kernelSim, scratch.path());
  }
  void TearDown() override {
    kernelPath.reset();
    if (kernelSim.running()) {
      EXPECT_TRUE(kernelSim.stop()) << kernelSim.error();
    }
    if (socketSim.running()) {
      EXPECT_TRUE(socketSim.stop()) << socketSim.error();
    }
  }
  virtual std::vector<std::string> keyboards() const { return {"q350rgb"}; }
  virtual std::string nodeMode() const { return "0666"; }

  // Runs kavroctl on the kernel path (this process's environment).
  ProcessResult kernelKavroctl(const std::string& arguments) { return runKavroctl(arguments, scratch); }
  // Runs kavroctl on the socket of `socketSim` only, without the preload.
  ProcessResult socketKavroctl(const std::string& arguments) {
    return runCommand("env -u LD_PRELOAD -u UMOCKDEV_DIR KAVRO_HID_REAL=0 KAVRO_SIM_SOCKET=" +
                          shellQuote(socketSim.socketPath()) + " " + shellQuote(binaryDir() + "/cli/kavroctl") + " " +
                          arguments,
                      scratch);
  }

  // Transcript lines without the time and the keyboard number:
  // "<interface> <in|out> <hex>".
  static std::vector<std::string> frames(sim::SimProcess& s, std::size_t from = 0) {
    std::vector<std::string> lines;
    s.control().transcript(lines, from);
    for (std::string& l : lines) {
      const std::size_t second = l.find(' ', l.find(' ') + 1);
      l = second == std::string::npos ? l : l.substr(second + 1);
    }
    return lines;
  }

  TempDir scratch;
  sim::SimProcess kernelSim;
  sim::SimProcess socketSim;
  std::optional<KernelPathEnv> kernelPath;
};

}  // namespace testsupport
