// kavroctl macro show FILE.mck [--json]
// A Lumera macro file decoded, with the hardware buffer it becomes.
#include <QJsonDocument>
#include <cstdio>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "lumera/model/keycodes.h"
#include "lumera/model/macro.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

using namespace ::lumera;

// The event's key as the program's macro window names it: mouse buttons by
// their texts ("Left Click"), other keys by name.
std::string eventKeyName(std::uint16_t code, const TextLookup& texts) {
  // The text keys are indexed by code − kMouseLeft, so the table needs one entry per code from
  // kMouseLeft to kMouseScrollDown, in order; for example, kMouseLeft + 2 looks up "tc_middle".
  static const char* const kMouse[] = {"tc_click", "tc_menu", "tc_middle", "tc_forward",
                                       "tc_back", "tc_scrollup", "tc_scrolldown"};
  if (code >= kMouseLeft && code <= kMouseScrollDown) return platform::toUtf8(texts.text(kMouse[code - kMouseLeft]));
  // Codes outside the mouse range are named by KeyName from the same text table.
  return platform::toUtf8(KeyName(code, texts));
}

int run(const cli::Args& args) {
  const std::string& path = args.positional[0];
  MacroRecord m;
  // Each failure status maps to its own message, and only Ok goes on to decoding and printing.
  switch (readMacroFile(path, 0x7F, m)) {
    case MacroFileStatus::Ok: break;
    case MacroFileStatus::CannotRead: return cli::fail("cannot read " + path + ": " + platform::lastErrorText() + ".");
    case MacroFileStatus::WrongSize:
      return cli::fail(path + " is not a macro file: a Lumera macro file has 1714 bytes.");
    case MacroFileStatus::WrongMagic:
      return cli::fail(path + " is not a macro file: it does not start with a Lumera macro's magic number.");
    case MacroFileStatus::UnsupportedKey: return cli::fail(path + " holds a key that Lumera's macros cannot play.");
  }
  // The names come from the program's text table: --program-dir, else the
  // installed Lumera.
  std::string folder = args.option("program-dir");
  // Without --program-dir the installed program folder is used unchecked; an explicit folder must
  // exist, or the command is refused.
  if (folder.empty()) folder = cli::lumera::installedProgramFolder();
  else if (!platform::isDirectory(folder)) return cli::refuse(folder + " is not a folder; --program-dir names Lumera's program folder.");
  const cli::lumera::ProgramTexts texts(folder);
  // A missing text table is only a warning; the macro is still shown, with mouse buttons named by
  // their text keys.
  if (!texts.loaded())
    std::fprintf(stderr, "kavroctl: no Lumera text table was found, so mouse buttons show by their text keys; "
                         "--program-dir names Lumera's folder.\n");
  // The hardware buffer starts zeroed at 256 bytes, and only the length the conversion returns is
  // printed.
  std::uint8_t hardware[256] = {};
  const int length = StMacro_To_HdMacro(&m, hardware);
  // Only the first macroEventCount events are listed; the rest of the events array is not read.
  const std::size_t events = macroEventCount(m);

  if (args.flag("json")) {
    QJsonArray list;
    for (std::size_t i = 0; i < events; ++i) {
      const MacroEvent& e = m.events[i];
      list.append(QJsonObject{{"keyCode", e.keyCode},
                              {"name", QString::fromStdString(eventKeyName(e.keyCode, texts))},
                              {"down", e.down != 0},
                              {"delay", static_cast<double>(e.delay)}});
    }
    cli::printJson(QJsonDocument(QJsonObject{
        {"id", m.id},
        {"name", QString::fromStdString(platform::toUtf8(macroName(m)))},
        {"repeatMode", static_cast<double>(m.repeatMode)},
        {"loopCount", m.loopCount},
        {"autoDelay", static_cast<double>(m.autoDelay)},
        {"events", list},
        {"hardware", QString::fromStdString(cli::lumera::hexLines(hardware, static_cast<std::size_t>(length), 0))}}));
    return 0;
  }
  std::printf("%s\n", platform::format("id=0x%06X name=\"%s\" repeatMode=%u loopCount=%u autoDelay=%u events=%u", m.id,
                                       macroName(m), m.repeatMode, m.loopCount, m.autoDelay, events)
                          .c_str());
  for (std::size_t i = 0; i < events; ++i) {
    const MacroEvent& e = m.events[i];
    // Events are numbered from 1, with the delay printed in milliseconds.
    std::printf("  %3zu: %-12s %-8s %u ms\n", i + 1, eventKeyName(e.keyCode, texts).c_str(), e.down ? "pressed" : "released",
                e.delay);
  }
  std::printf("hardware buffer (%d bytes):\n%s\n", length,
              cli::lumera::hexLines(hardware, static_cast<std::size_t>(length), 32).c_str());
  return 0;
}

}  // namespace

KAVRO_COMMAND({"macro", "show"}, "FILE.mck [--program-dir DIR] [--json]", "decode a Lumera macro file and show its hardware buffer", {"program-dir"},
              {"json"}, &run, 1, 1)
