// The options every program of the suite answers before it opens a window,
// a device or a file: "--version" and "--help" (or "-h"). A windowed program
// asked for either prints its answer and ends without needing a display, so
// a packager's or a user's check runs anywhere.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// An option a windowed program takes of its own: "--<name>", no value.
struct ProgramFlag {
  std::string name;  // without the dashes
  std::string help;  // one line
  bool* set = nullptr;
};

// What a program does after reading its arguments.
enum class ProgramStart { Run, ExitOk };

// "--version" prints "<program> <version>" and "--help"/"-h" the usage
// (`summary` and the flags) on `out`; both answer ExitOk. A flag of `flags`
// sets its bool. Every other argument is left alone: the window toolkit takes
// its own ("-platform", "-display").
ProgramStart readProgramArguments(int argc, char** argv, const std::string& program, const std::string& summary,
                                  const std::vector<ProgramFlag>& flags = {}, std::FILE* out = stdout);

// "<program> <version>": the suite's one version.
std::string versionLine(const std::string& program);

}  // namespace platform
