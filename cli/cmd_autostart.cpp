// kavroctl autostart lumera on|off: starts Lumera at login, or stops doing
// so. Lumera's automatic profile switch works only while it runs; started at
// login it waits hidden in the tray (--tray, as "TrayIcon" 1 does).
//
// The entry is $XDG_CONFIG_HOME/autostart/<desktop id>.desktop (the XDG
// autostart folder every desktop reads); it names the Lumera of the tree
// this kavroctl belongs to, or that of --program-dir.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace {

constexpr char kUsage[] = "on|off [--program-dir DIR]";
constexpr char kEntryName[] = "example.kavro.Lumera.desktop";

// A path as one argument of a desktop entry's Exec line: quoted, with the
// characters that are special inside the quotes escaped, and '%' doubled
// (field codes).
std::string execArgument(const std::string& path) {
  std::string r = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') r += "\\\\";
    if (c == '%') r += '%';
    r += c;
  }
  return r + "\"";
}

std::string entryText(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Lumera\n"
         "Comment=Keeps Lumera in the notification area for the automatic profile switch\n"
         "Exec=" +
         execArgument(program) +
         " --tray\n"
         "Icon=kavro-lumera\n"
         "Terminal=false\n"
         "StartupWMClass=Lumera\n"
         "X-GNOME-Autostart-enabled=true\n";
}

int run(const cli::Args& args) {
  if (args.positional[0] != "on" && args.positional[0] != "off")
    return cli::refuse("\"" + args.positional[0] + "\" is neither on nor off; autostart lumera takes on or off.");
  const std::string folder = platform::joinPath(platform::configFolder(), "autostart");
  const std::string entry = platform::joinPath(folder, kEntryName);

  if (args.positional[0] == "off") {
    if (!platform::fileExists(entry)) {
      std::printf("Lumera is not started at login.\n");
      return 0;
    }
    if (std::remove(entry.c_str()) != 0)
      return cli::fail("cannot remove " + entry + ": " + platform::lastErrorText());
    std::printf("Lumera is no longer started at login (removed %s).\n", entry.c_str());
    return 0;
  }

  const std::string programFolder = cli::lumera::programFolderOption(args.option("program-dir"));
  if (programFolder.empty()) return 1;
  const std::string program = platform::findFileNoCase(programFolder, "Lumera");
  if (!platform::fileExists(program)) return cli::fail("no Lumera in " + programFolder);
  // The entry names the program by a path without "..", as a user reads it.
  std::error_code ec;
  std::string absolute = std::filesystem::canonical(program, ec).string();
  if (ec) absolute = program;
  if (!platform::makeFolders(folder)) return cli::fail("cannot make " + folder + ": " + platform::lastErrorText());
  if (!platform::writeFileAtomic(entry, entryText(absolute)))
    return cli::fail("cannot write " + entry + ": " + platform::lastErrorText());
  std::printf("Lumera starts at login, hidden in the tray (%s).\n", entry.c_str());
  return 0;
}

}  // namespace

KAVRO_COMMAND({"autostart", "lumera"}, kUsage, "start Lumera at login, hidden in the tray (on), or stop that (off)",
              {"program-dir"}, {}, &run, 1, 1)
