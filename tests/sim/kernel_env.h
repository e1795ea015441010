// The environment of a process that reaches kbsim's keyboards only the way
// a real keyboard is reached: umockdev's preload with kbsim's testbed as
// UMOCKDEV_DIR, real devices listed, and a simulator socket nobody listens
// on. The kernel-path tests use it, and so do the window tests when CTest
// runs one of their cases a second time for the kernel path
// (KAVRO_TEST_KERNEL_PATH=1 beside the preload).
#pragma once

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "sim/sim_process.h"
#include "tests/support/test_env.h"

namespace testsupport {

inline bool underUmockdevPreload() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload && std::string(preload).find("libumockdev-preload") != std::string::npos;
}

// Whether this run of a socket test is asked to go through the kernel path.
inline bool kernelPathRequested() {
  const char* v = std::getenv("KAVRO_TEST_KERNEL_PATH");
  return v && std::string(v) == "1";
}

// Before starting `sim`: gives it its kernel face. The preload reads
// UMOCKDEV_DIR at every call, so kbsim must not inherit a testbed of
// another run (it makes its own).
inline void prepareKernelSim(sim::SimProcess& sim, const std::string& nodeMode = "0666") {
  ::unsetenv("UMOCKDEV_DIR");
  sim.useUmockdev(nodeMode);
}

// Set while alive, for this process and the programs it starts; `sim` has
// started with its kernel face.
class KernelPathEnv {
 public:
  KernelPathEnv(const sim::SimProcess& sim, const std::string& scratchFolder)
      : testbed_("UMOCKDEV_DIR", sim.umockdevDir()),
        realDevices_("KAVRO_HID_REAL", "1"),
        noSocket_("KAVRO_SIM_SOCKET", platform::joinPath(scratchFolder, "no-simulator.sock")) {}

 private:
  ScopedEnv testbed_, realDevices_, noSocket_;
};

}  // namespace testsupport
