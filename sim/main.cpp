// kbsim: virtual Q350 and Q350RGB keyboards on a local socket.
//
//   kbsim [--socket PATH] [--transcript FILE] [--keyboard q350rgb|q350]...
//         [--umockdev [--node-mode MODE]]
//
// Prints "ready" on a line of its own once it listens, then serves until it
// gets SIGINT or SIGTERM or a "stop" request. With --umockdev it also
// presents its keyboards as hidraw devices in a umockdev testbed
// (kernel_face.h) and prints "UMOCKDEV_DIR=<folder>" before "ready".
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid/sim_link.h"
#include "sim/bus.h"
#include "sim/kernel_face.h"
#include "sim/server.h"

namespace {

sim::Server* gServer = nullptr;

void onSignal(int) {
  if (gServer) gServer->stop();
}

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: kbsim [--socket PATH] [--transcript FILE] [--keyboard q350rgb|q350]...\n"
               "             [--umockdev [--node-mode MODE]]\n"
               "  --socket      where to listen (default: $KAVRO_SIM_SOCKET, else kavro-kbsim.sock\n"
               "                in the runtime folder)\n"
               "  --transcript  file that gets one line per report\n"
               "  --keyboard    a keyboard plugged in from the start (repeatable)\n"
               "  --umockdev    also present the keyboards as hidraw devices in a umockdev\n"
               "                testbed; prints UMOCKDEV_DIR=<folder> for the programs, which\n"
               "                run with LD_PRELOAD=libumockdev-preload.so.0 and that folder\n"
               "  --node-mode   permissions of the hidraw nodes, octal (default 0666; 0600\n"
               "                keeps them from every other user, as without the udev rule)\n"
               "  --help, -h    this text\n");
}

int usage(const char* message) {
  std::fprintf(stderr, "kbsim: %s\n", message);
  printUsage(stderr);
  return 2;
}

// The testbed needs umockdev's preload in this process too: start again
// with it, keeping the arguments.
int restartUnderPreload(char** argv) {
  std::string preload = sim::kUmockdevPreload;
  if (const char* old = std::getenv("LD_PRELOAD"); old && *old) preload += std::string(":") + old;
  ::setenv("LD_PRELOAD", preload.c_str(), 1);
  // A sanitizer build insists on coming first among the libraries; the
  // preload hands every call on, so that check may go.
  std::string asan = "verify_asan_link_order=0";
  if (const char* old = std::getenv("ASAN_OPTIONS"); old && *old) asan = std::string(old) + ":" + asan;
  ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
  ::execv("/proc/self/exe", argv);
  std::fprintf(stderr, "kbsim: cannot start again with %s: %s\n", sim::kUmockdevPreload, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::setProgramName("kbsim");
  std::string socketPath = platform::simSocketPath();
  std::string transcriptPath;
  std::vector<std::string> keyboards;
  bool umockdev = false;
  unsigned nodeMode = 0666;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage(stdout);
      return 0;
    }
    if (arg == "--umockdev") {
      umockdev = true;
      continue;
    }
    if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
    if (arg == "--socket") socketPath = argv[++i];
    else if (arg == "--transcript") transcriptPath = argv[++i];
    else if (arg == "--keyboard") keyboards.push_back(argv[++i]);
    else if (arg == "--node-mode") {
      char* end = nullptr;
      const unsigned long mode = std::strtoul(argv[++i], &end, 8);
      if (!end || *end || mode > 0777) return usage("--node-mode takes octal permissions such as 0600");
      nodeMode = static_cast<unsigned>(mode);
    }
    else return usage(("unknown argument " + arg).c_str());
  }

  if (umockdev && !sim::underUmockdevPreload()) {
    // Once only: a preload that does not load would restart it for ever.
    if (std::getenv("KAVRO_KBSIM_RESTARTED")) return usage("umockdev's preload library could not be loaded");
    ::setenv("KAVRO_KBSIM_RESTARTED", "1", 1);
    return restartUnderPreload(argv);
  }
  ::unsetenv("KAVRO_KBSIM_RESTARTED");

  sim::Transcript transcript;
  if (!transcript.open(transcriptPath)) {
    std::fprintf(stderr, "kbsim: cannot write the transcript %s: %s\n", transcriptPath.c_str(), std::strerror(errno));
    return 1;
  }
  sim::Bus bus(transcript);
  for (const std::string& model : keyboards) {
    std::unique_ptr<sim::Keyboard> kb = sim::makeKeyboard(model);
    if (!kb) return usage(("unknown keyboard " + model).c_str());
    bus.plug(std::move(kb));
  }
  sim::KernelFace kernel(bus, nodeMode);
  sim::Server server(bus, transcript);
  std::string error;
  if (!server.listen(socketPath, error)) {
    std::fprintf(stderr, "kbsim: %s\n", error.c_str());
    return 1;
  }
  if (umockdev) {
    if (!kernel.start(error)) {
      std::fprintf(stderr, "kbsim: %s\n", error.c_str());
      return 1;
    }
    server.addSource(&kernel);
    std::printf("UMOCKDEV_DIR=%s\n", kernel.folder().c_str());
  }
  gServer = &server;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::printf("ready\n");
  std::fflush(stdout);
  server.run();
  gServer = nullptr;
  return 0;
}
