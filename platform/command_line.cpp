/*
 * Scans the arguments once for the version and help options and the program's own flags, then
 * prints at most one answer; help is chosen over version when both are given.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <cstring>

#include "kavro_version.h"

namespace platform {

std::string versionLine(const std::string& program) { return program + " " + KAVRO_VERSION; }

ProgramStart readProgramArguments(int argc, char** argv, const std::string& program, const std::string& summary,
                                  const std::vector<ProgramFlag>& flags, std::FILE* out) {
  bool help = false, version = false;
  // Flags are set even when the program then ends on help or version; a flag named "quiet" is set
  // by "--quiet", never by "-quiet" or "--quiet=1".
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--version") == 0) version = true;
    else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) help = true;
    else if (std::strncmp(a, "--", 2) == 0)
      for (const ProgramFlag& f : flags)
        if (f.set && f.name == a + 2) *f.set = true;
  }
  if (help) {
    std::fprintf(out, "usage: %s [options]\n  %s\n\noptions:\n", program.c_str(), summary.c_str());
    // %-10s pads each name to ten columns so the help texts line up.
    for (const ProgramFlag& f : flags) std::fprintf(out, "  --%-10s %s\n", f.name.c_str(), f.help.c_str());
    std::fprintf(out, "  --%-10s %s\n  --%-10s %s\n", "version", "print the version and end", "help, -h",
                 "print this text and end");
    return ProgramStart::ExitOk;
  }
  if (version) {
    std::fprintf(out, "%s\n", versionLine(program).c_str());
    return ProgramStart::ExitOk;
  }
  return ProgramStart::Run;
}

}  // namespace platform
