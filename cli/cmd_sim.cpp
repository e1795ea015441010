// kavroctl sim ...: drives a running kbsim (the keyboard simulator) through
// its socket: $KAVRO_SIM_SOCKET, else kavro-kbsim.sock in the runtime
// folder, or --socket PATH.
#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "cli/keyboard_picture.h"
#include "platform/hid/sim_link.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sim/control.h"

namespace {

// Each command builds its own Control from the --socket value, which is an empty string when the
// option was not given.
sim::Control controlFor(const cli::Args& args) { return sim::Control(args.option("socket")); }

// The simulator answers in short protocol words ("nodev no keyboard 9");
// a user gets a sentence that says what was wrong and what would work.
std::string simErrorSentence(const std::string& reply, int index) {
  // index is -1 when the caller named no keyboard, so a keyboard sentence would then read
  // "keyboard -1".
  const std::string n = std::to_string(index);
  const auto has = [&](const char* text) { return reply.find(text) != std::string::npos; };
  // The empty reply is handled first, so every text test below sees a non-empty reply.
  if (reply.empty()) return "the simulator gave no answer.";
  // A prefix test: 23 is the length of "no simulator listens on", and the reply is kept whole in
  // the sentence.
  if (reply.compare(0, 23, "no simulator listens on") == 0)
    return reply + ". Start one with 'kbsim', or name its socket with --socket.";
  if (has("no keyboard")) return "the simulator has no keyboard " + n + "; 'kavroctl sim list' shows the ones it has.";
  if (has("keyboard not present") || has("not plugged"))
    return "keyboard " + n + " is unplugged; 'kavroctl sim plug " + n + "' plugs it back in.";
  if (has("not unplugged")) return "keyboard " + n + " is plugged in already; only an unplugged keyboard can be plugged back in.";
  // Skips the 13 letters of "unknown model" and the one character after them, so "unknown model
  // q999" names "q999".
  if (has("unknown model")) return reply.substr(reply.find("unknown model") + 14) + " is not a keyboard model; the simulator has q350rgb and q350.";
  // This is the reply to a set of firmware or password on the model that lacks it, so the sentence
  // names both models.
  if (has("does not fit this keyboard"))
    return "keyboard " + n + " has no such setting: the firmware version belongs to the Q350, the password to the Q350RGB.";
  if (has("no such interface")) return "keyboard " + n + " has no such interface; its interfaces are numbered from 0.";
  // Keeps the reply from "cannot write" onward and drops whatever came before it.
  if (has("cannot write")) return "the simulator " + reply.substr(reply.find("cannot write")) + ".";
  // Any reply matched by no test above is shown as it came, in parentheses.
  return "the simulator refused the request (" + reply + ").";
}

// Rewords the last reply this Control got and prints it through cli::fail, so the command ends
// with status 1.
int failed(const sim::Control& control, int index = -1) {
  return cli::fail(simErrorSentence(control.lastError(), index));
}

// Plain argument i as a keyboard number; false after refusing the command
// line.
bool keyboardArg(const cli::Args& args, std::size_t i, int& index, bool interfaceNumber = false) {
  // The upper bound keeps the cast to int from overflowing; parseNumber also takes hex, so "0x2"
  // is keyboard 2, while "-1" parses but is refused.
  long long v = 0;
  if (args.positional.size() > i && cli::parseNumber(args.positional[i], v) && v >= 0 && v <= 0x7FFFFFFF) {
    index = static_cast<int>(v);
    return true;
  }
  // A missing argument shows as an empty pair of quotes in the message.
  const std::string given = args.positional.size() > i ? args.positional[i] : std::string();
  cli::refuse(interfaceNumber ? "'" + given + "' is not an interface number; interfaces are numbered from 0."
                              : "'" + given + "' is not a keyboard number; 'kavroctl sim list' shows the numbers.");
  // refuse has already printed the message and usage; callers return 2, the status refuse gives.
  return false;
}

int runList(const cli::Args& args) {
  sim::Control control = controlFor(args);
  std::vector<sim::KeyboardStatus> list;
  // A list request names no keyboard, so the sentence gets the default index.
  if (!control.list(list)) return failed(control);
  // With no keyboards only this hint is printed and the status is still 0.
  if (list.empty()) std::printf("no keyboards (plug one with: kavroctl sim plug q350rgb|q350)\n");
  for (const sim::KeyboardStatus& k : list) {
    // Model and state are padded to 8 and 9 columns so the lines line up; the ids and version
    // print as 4 hex digits.
    std::printf("%d %-8s %-9s VID_%04X&PID_%04X version 0x%04X \"%s\"", k.index, k.model.c_str(),
                k.plugged ? "plugged" : "unplugged", k.vendorId, k.productId, k.version, k.product.c_str());
    // Each fault is printed only while it is set; unplugAfter is signed and shown only when 0 or
    // more.
    if (k.slowMs) std::printf(" slow=%ums", k.slowMs);
    if (k.failNext) std::printf(" fail-next=%u", k.failNext);
    if (k.unplugAfter >= 0) std::printf(" unplug-after=%d", k.unplugAfter);
    if (k.mute) std::printf(" mute");
    if (k.rejectedFrames) std::printf(" rejected-frames=%u", k.rejectedFrames);
    std::printf("\n");
  }
  return 0;
}

int runPlug(const cli::Args& args) {
  sim::Control control = controlFor(args);
  // Present because the command is registered with exactly one plain argument.
  const std::string& what = args.positional[0];
  int index = -1;
  long long number = 0;
  // A word that parses as a number means plugging back in; keyboardArg parses it again to
  // range-check it.
  if (cli::parseNumber(what, number)) {
    if (!keyboardArg(args, 0, index)) return 2;
    if (!control.replug(index)) return failed(control, index);
  } else if (what != "q350rgb" && what != "q350") {
    return cli::refuse("'" + what + "' is neither a keyboard model nor a keyboard number; give q350rgb, q350 or the number of an unplugged keyboard.");
  } else if (!control.plug(what, &index)) {
    return failed(control);
  }
  // Both branches print the keyboard's number, so a script can capture it.
  std::printf("%d\n", index);
  return 0;
}

int runUnplug(const cli::Args& args) {
  int index = -1;
  // The number is checked before the Control is built.
  if (!keyboardArg(args, 0, index)) return 2;
  sim::Control control = controlFor(args);
  return control.unplug(index) ? 0 : failed(control, index);
}

int runFault(const cli::Args& args) {
  int index = -1;
  if (!keyboardArg(args, 0, index)) return 2;
  sim::Control control = controlFor(args);
  // The registration guarantees 2 or 3 plain arguments, so positional[1] exists.
  const std::string& what = args.positional[1];
  if (what == "clear") {
    // clear is the only fault given with exactly 2 arguments.
    if (args.positional.size() != 2) return cli::refuse("'clear' takes no value, but was given '" + args.positional[2] + "'.");
    return control.clearFaults(index) ? 0 : failed(control, index);
  }
  if (what != "slow" && what != "fail" && what != "unplug-after" && what != "mute")
    return cli::refuse("'" + what + "' is not a fault; the faults are slow, fail, unplug-after, mute and clear.");
  if (args.positional.size() != 3) return cli::refuse("'" + what + "' needs a value after it.");
  const std::string& value = args.positional[2];
  // mute takes on or off instead of a number.
  if (what == "mute") {
    if (value != "on" && value != "off") return cli::refuse("mute is 'on' or 'off', not '" + value + "'.");
    return control.mute(index, value == "on") ? 0 : failed(control, index);
  }
  long long n = 0;
  // One range for all numeric faults; it keeps the casts to unsigned below from wrapping.
  if (!cli::parseNumber(value, n) || n < 0 || n > 3600000)
    return cli::refuse("'" + value + "' is not a number for " + what + "; give 0 to 3600000.");
  bool ok = false;
  // The name check above leaves unplug-after as the only case for the final else.
  if (what == "slow") ok = control.slow(index, static_cast<unsigned>(n));
  else if (what == "fail") ok = control.failNext(index, static_cast<unsigned>(n));
  else ok = control.unplugAfter(index, static_cast<unsigned>(n));
  return ok ? 0 : failed(control, index);
}

int runSet(const cli::Args& args) {
  int index = -1;
  if (!keyboardArg(args, 0, index)) return 2;
  sim::Control control = controlFor(args);
  const std::string& what = args.positional[1];
  // The registration requires exactly 3 plain arguments, so positional[2] exists.
  const std::string& value = args.positional[2];
  long long n = 0;
  bool ok = false;
  if (what == "product") {
    ok = control.setProduct(index, value);
  } else if (what == "password") {
    std::vector<std::uint8_t> bytes;
    // Exactly 6 bytes, i.e. 12 hex digits: "0102030a0b0c" becomes 01 02 03 0a 0b 0c.
    if (!platform::hexDecode(value, bytes) || bytes.size() != 6)
      return cli::refuse("'" + value + "' is not a password; a password is 6 bytes in hex, such as 0102030a0b0c.");
    ok = control.setPassword(index, bytes);
  } else if (what == "version" || what == "firmware") {
    // parseNumber reads "0x201" as 513, inside the 0 to 0xFFFF range.
    if (!cli::parseNumber(value, n) || n < 0 || n > 0xFFFF)
      return cli::refuse("'" + value + "' is not a " + what + " number; give 0 to 0xFFFF, such as 0x201.");
    ok = what == "version" ? control.setVersion(index, static_cast<unsigned>(n))
                           : control.setFirmware(index, static_cast<unsigned>(n));
  } else {
    return cli::refuse("'" + what + "' is not a setting; the settings are version, firmware, product and password.");
  }
  // Whether the keyboard has the setting is decided by the simulator; its refusal comes back
  // through failed().
  return ok ? 0 : failed(control, index);
}

int runDump(const cli::Args& args) {
  int index = -1;
  if (!keyboardArg(args, 0, index)) return 2;
  sim::Control control = controlFor(args);
  std::vector<std::uint8_t> memory;
  if (!control.dump(index, memory)) return failed(control, index);
  // With --out the raw bytes go to the file and nothing is printed.
  if (args.has("out")) {
    const std::string& out = args.option("out");
    if (!platform::writeFileAtomic(out, std::string_view(reinterpret_cast<const char*>(memory.data()), memory.size())))
      return cli::fail("cannot write " + out + ": " + platform::lastErrorText());
    return 0;
  }
  // Address, 16 bytes; runs of zero lines are folded into "*".
  bool folded = false;
  for (std::size_t a = 0; a < memory.size(); a += 16) {
    // The last line can be short: 40 bytes give lines at 0, 16 and 32 with 16, 16 and 8 bytes.
    const std::size_t n = std::min<std::size_t>(16, memory.size() - a);
    bool zero = true;
    for (std::size_t i = 0; i < n; ++i) zero = zero && memory[a + i] == 0;
    // The first and last lines always print, so the start and end addresses stay visible; 64 zero
    // bytes print 000000, "*", 000030.
    if (zero && a > 0 && a + 16 < memory.size()) {
      // One "*" stands for a whole run of zero lines.
      if (!folded) std::printf("*\n");
      folded = true;
      continue;
    }
    // A nonzero line ends the run, so the next zero run gets its own "*".
    folded = false;
    // The address is the byte offset in 6 hex digits.
    std::printf("%06zx  %s\n", a, platform::hexEncode(memory.data() + a, n, true).c_str());
  }
  return 0;
}

int runTranscript(const cli::Args& args) {
  long long from = 0;
  // A negative --from is refused because the cast to size_t below would wrap it.
  if (args.has("from") && (!cli::parseNumber(args.option("from"), from) || from < 0))
    return cli::refuse("--from takes a line number (0 or more), not '" + args.option("from") + "'.");
  sim::Control control = controlFor(args);
  std::vector<std::string> lines;
  // from is the first transcript line wanted; 0 asks for all of them.
  if (!control.transcript(lines, static_cast<std::size_t>(from))) return failed(control);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

int runRender(const cli::Args& args) {
  int index = -1;
  if (!keyboardArg(args, 0, index)) return 2;
  if (args.flag("memory") && args.has("program-dir"))
    return cli::refuse("--memory and --program-dir exclude each other; give one of them.");
  sim::Control control = controlFor(args);
  // This branch needs no fonts, which is why main does not start the GUI application when --memory
  // is given.
  if (args.flag("memory")) {
    // The simulator draws its memory: give it a path that means the same there.
    std::error_code ec;
    // A relative path would be resolved in the simulator's folder, which is a separate process;
    // the error_code overload does not throw.
    const std::string path = std::filesystem::absolute(args.positional[1], ec).string();
    return control.render(index, path) ? 0 : failed(control, index);
  }

  // The keyboard as Lumera lays it out: the layout of the program folder,
  // with the LED layout the program would pick for this keyboard's version.
  std::vector<sim::KeyboardStatus> list;
  // The list gives this keyboard's model and version, which the layout needs.
  if (!control.list(list)) return failed(control);
  const auto k = std::find_if(list.begin(), list.end(), [&](const sim::KeyboardStatus& s) { return s.index == index; });
  if (k == list.end())
    return cli::fail("the simulator has no keyboard " + std::to_string(index) + "; 'kavroctl sim list' shows the ones it has.");
  // Only the q350rgb model gets the laid-out picture; the Q350 is pointed at --memory.
  if (k->model != "q350rgb")
    return cli::refuse("keyboard " + std::to_string(index) +
                       " is a Q350, which Lumera does not lay out; --memory draws its zones.");
  const std::string folder = cli::lumera::programFolderOption(args.option("program-dir"));
  // An empty folder ends the command with status 1 and no message from this function.
  if (folder.empty()) return 1;
  const cli::lumera::StderrMessages messages;
  lumera::LumeraConfig config;
  config.load(folder, false);
  // The LED layout is chosen from the version the simulator reports for this keyboard.
  config.initLedMatrix(k->version);
  std::vector<std::uint8_t> memory;
  // Memory is read after the layout is loaded, so a failed load never costs a socket round trip.
  if (!control.dump(index, memory)) return failed(control, index);
  const cli::lumera::ProgramTexts texts(folder);
  const cli::KeyboardPicture picture = cli::DrawKeyboardPicture(memory, config, texts);
  // The PNG is encoded into memory first so the file is written in one writeFileAtomic call.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.image.save(&buffer, "PNG") ||
      !platform::writeFileAtomic(args.positional[1],
                                 std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
    return cli::fail("cannot write " + args.positional[1] + ": " + platform::lastErrorText());
  // Prints the file and the name of the effect drawn.
  std::printf("%s: %s\n", args.positional[1].c_str(), platform::toUtf8(picture.effectName).c_str());
  return 0;
}

int runInject(const cli::Args& args) {
  int index = -1, mi = -1;
  std::vector<std::uint8_t> report;
  // The interface number gets the same range check as a keyboard number, with its own wording.
  if (!keyboardArg(args, 0, index) || !keyboardArg(args, 1, mi, true)) return 2;
  // An empty report is refused; "0401ff" is the 3 bytes 04 01 ff.
  if (!platform::hexDecode(args.positional[2], report) || report.empty())
    return cli::refuse("'" + args.positional[2] + "' is not a report; a report is its bytes in hex, such as 0401ff.");
  sim::Control control = controlFor(args);
  return control.inject(index, mi, report) ? 0 : failed(control, index);
}

int runStop(const cli::Args& args) {
  sim::Control control = controlFor(args);
  return control.stop() ? 0 : failed(control);
}

}  // namespace

// The last two numbers are the least and most plain arguments; a command without them takes none,
// so a stray word after "sim list" is refused.
KAVRO_COMMAND({"sim", "list"}, "[--socket PATH]", "list the simulator's keyboards", {"socket"}, {}, runList)
KAVRO_COMMAND({"sim", "plug"}, "q350rgb|q350|N [--socket PATH]",
              "plug a new keyboard in (or keyboard N back in); prints its number", {"socket"}, {}, runPlug, 1, 1)
KAVRO_COMMAND({"sim", "unplug"}, "N [--socket PATH]", "pull keyboard N out", {"socket"}, {}, runUnplug, 1, 1)
KAVRO_COMMAND({"sim", "fault"}, "N slow MS|fail COUNT|unplug-after COUNT|mute on|off|clear [--socket PATH]",
              "slow keyboard N down, fail its next transfers, unplug it mid-write, silence its input reports",
              {"socket"}, {}, runFault, 2, 3)
KAVRO_COMMAND({"sim", "set"}, "N version V|firmware V|product TEXT|password HEX12 [--socket PATH]",
              "change keyboard N's version number, firmware version (Q350), product string or password (Q350RGB)",
              {"socket"}, {}, runSet, 3, 3)
KAVRO_COMMAND({"sim", "dump"}, "N [--out FILE] [--socket PATH]", "keyboard N's memory, as hex or raw into a file",
              {"socket", "out"}, {}, runDump, 1, 1)
KAVRO_COMMAND({"sim", "transcript"}, "[--from LINE] [--socket PATH]", "every report the simulator saw",
              {"socket", "from"}, {}, runTranscript)
KAVRO_COMMAND({"sim", "render"}, "N FILE.png [--program-dir DIR | --memory] [--socket PATH]",
              "picture of what Q350RGB N shows, key by key as Lumera's layout in DIR (default: the installed "
              "Lumera) places them, under the effect's name; --memory: the simulator's grid of the stored colour "
              "groups and colour table (or the Q350's zones)",
              {"socket", "program-dir"}, {"memory"}, runRender, 2, 2)
KAVRO_COMMAND({"sim", "inject"}, "N INTERFACE HEX [--socket PATH]",
              "make keyboard N send an input report on an interface", {"socket"}, {}, runInject, 3, 3)
KAVRO_COMMAND({"sim", "stop"}, "[--socket PATH]", "end the simulator", {"socket"}, {}, runStop)
