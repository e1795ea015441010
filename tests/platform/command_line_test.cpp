// The arguments every windowed program reads before it opens a window: its
// own flags (Lumera's "--tray" from the login entry), "--version" and
// "--help", and everything else left to the window toolkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

// What one run of readProgramArguments produced: its result, the flag it set and everything it
// printed.
struct Parsed {
  platform::ProgramStart start;
  bool tray = false;
  std::string printed;
};

Parsed parse(std::vector<std::string> args) {
  // The program name is put in front as argv[0], and argv ends with a null pointer, the way main
  // receives it.
  args.insert(args.begin(), "Lumera");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  // Output goes to a temporary file that is rewound and read back afterwards, so the test sees
  // exactly what was printed.
  std::FILE* out = std::tmpfile();
  // "tray" is the only program flag declared here, bound to p.tray.
  p.start = platform::readProgramArguments(static_cast<int>(args.size()), argv.data(), "Lumera", "The program.",
                                           {{"tray", "start hidden", &p.tray}}, out);
  std::rewind(out);
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) p.printed += buf;
  std::fclose(out);
  return p;
}

TEST(ProgramArguments, FlagsAreSetOnlyByTheirOwnName) {
  struct Case {
    std::vector<std::string> args;
    bool tray;
  };
  const Case cases[] = {
      {{}, false},
      {{"--tray"}, true},
      {{"-platform", "offscreen", "--tray"}, true},  // the toolkit's own stay beside it
      {{"-tray"}, false},
      {{"tray"}, false},
      {{"--trayicon"}, false},
      {{"--tra"}, false},
  };
  // Only the exact spelling "--tray" sets the flag. A single dash, no dash, a longer name or a
  // shorter one leaves it false, and nothing is printed.
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.start, platform::ProgramStart::Run) << c.args.size();
    EXPECT_EQ(p.tray, c.tray) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(p.printed, "");
  }
}

TEST(ProgramArguments, VersionAndHelpEndTheStart) {
  // "--version" ends the start with ExitOk after printing only the version line, even when a flag
  // comes before it.
  const Parsed v = parse({"--tray", "--version"});
  EXPECT_EQ(v.start, platform::ProgramStart::ExitOk);
  EXPECT_EQ(v.printed, platform::versionLine("Lumera") + "\n");

  for (const char* help : {"--help", "-h"}) {
    // Help comes first and --version after it, yet only the usage text appears. That text begins
    // with "usage: Lumera [options]" and lists --tray.
    const Parsed h = parse({help, "--version"});
    EXPECT_EQ(h.start, platform::ProgramStart::ExitOk);
    EXPECT_EQ(h.printed.rfind("usage: Lumera [options]\n", 0), 0u) << h.printed;
    EXPECT_NE(h.printed.find("--tray"), std::string::npos) << h.printed;
    EXPECT_EQ(h.printed.find(platform::versionLine("Lumera")), std::string::npos) << "help wins over version";
  }
}

}  // namespace
