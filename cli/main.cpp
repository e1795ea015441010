// kavroctl: inspect the programs' files, apply profiles from scripts and
// drive the keyboard simulator, all through the same code the programs run.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cli/command.h"
#include "platform/clock.h"

namespace cli {

namespace {
// A function-local static is built on first use, so it exists before any file's KAVRO_COMMAND
// registrar adds to it during static initialisation.
std::vector<Command>& table() {
  static std::vector<Command> t;
  return t;
}

std::string joinWords(const std::vector<std::string>& words) {
  std::string r;
  // Single spaces between words; no words give an empty string.
  for (const auto& w : words) r += (r.empty() ? "" : " ") + w;
  return r;
}

// Lists the commands whose words start with `group` (all of them for an empty
// group); false when there is none.
bool printCommands(std::FILE* out, const std::vector<std::string>& group) {
  std::vector<const Command*> sorted;
  // Keeps the commands whose first words equal group; the size test stops std::equal from reading
  // past a shorter command.
  for (const Command& c : table())
    if (c.words.size() >= group.size() && std::equal(group.begin(), group.end(), c.words.begin()))
      sorted.push_back(&c);
  if (sorted.empty()) return false;
  // Vectors of words compare word by word, so commands of one group sort together.
  std::sort(sorted.begin(), sorted.end(), [](const Command* a, const Command* b) { return a->words < b->words; });
  // With group {"sim"} the line reads "usage: kavroctl sim <command> [arguments]".
  std::fprintf(out, "usage: kavroctl %s%s<command> [arguments]\n\ncommands:\n", joinWords(group).c_str(),
               group.empty() ? "" : " ");
  for (const Command* c : sorted)
    std::fprintf(out, "  %s %s\n      %s\n", joinWords(c->words).c_str(), c->usage.c_str(), c->summary.c_str());
  return true;
}

void printUsage(std::FILE* out, const Command& c) {
  std::fprintf(out, "usage: kavroctl %s %s\n  %s\n", joinWords(c.words).c_str(), c.usage.c_str(), c.summary.c_str());
  // A command with no options prints no options section, and --help is not listed for it.
  if (c.valueOptions.empty() && c.flagOptions.empty()) return;
  std::fprintf(out, "\noptions:\n");
  for (const std::string& o : c.valueOptions) std::fprintf(out, "  --%s VALUE\n", o.c_str());
  for (const std::string& o : c.flagOptions) std::fprintf(out, "  --%s\n", o.c_str());
  std::fprintf(out, "  --help, -h\n");
}

bool isHelpWord(const std::string& w) { return w == "--help" || w == "-h"; }

// The command being run, for refuse().
const Command* gRunning = nullptr;

std::string quotedList(const std::vector<std::string>& words) {
  std::string r;
  // {"a", "b"} becomes "'a' 'b'".
  for (const auto& w : words) r += (r.empty() ? "'" : " '") + w + "'";
  return r;
}

// "--count, --timeout" or "none".
std::string optionList(const Command& c) {
  std::string r;
  // Value options come before flag options in the list.
  for (const auto* list : {&c.valueOptions, &c.flagOptions})
    for (const std::string& o : *list) r += (r.empty() ? "--" : ", --") + o;
  return r.empty() ? std::string("none") : r;
}

std::string argumentCount(std::size_t n) {
  return n == 0 ? std::string("no arguments") : n == 1 ? std::string("1 argument") : std::to_string(n) + " arguments";
}

// Splits the words after the command's own into options, flags and plain
// arguments; anything the command does not take is refused (status 2, 0 when
// all is well).
int parseArguments(const Command& command, const std::vector<std::string>& words, Args& args) {
  // Set before any refusal, so refuse can print this command's usage.
  gRunning = &command;
  const auto& vo = command.valueOptions;
  const auto& fo = command.flagOptions;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Only words longer than "--" that start with it are options; "--", "-5" and "-h" count as
    // plain arguments.
    if (w.size() <= 2 || w.compare(0, 2, "--") != 0) {
      args.positional.push_back(w);
      continue;
    }
    std::string name = w.substr(2);
    const std::size_t eq = name.find('=');
    const bool hasInline = eq != std::string::npos;
    const std::string inlineValue = hasInline ? name.substr(eq + 1) : std::string();
    // "--out=FILE" becomes the name "out" and the value "FILE"; "--out=" gives an empty value.
    if (hasInline) name.resize(eq);
    if (std::find(vo.begin(), vo.end(), name) != vo.end()) {
      if (args.options.count(name)) return refuse("--" + name + " is given twice; give it once.");
      if (hasInline) {
        args.options[name] = inlineValue;
      } else if (i + 1 < words.size()) {
        // The next word is taken even when it starts with "--": "--out --socket" sets out to
        // "--socket".
        args.options[name] = words[++i];
      } else {
        return refuse("--" + name + " needs a value after it.");
      }
    } else if (std::find(fo.begin(), fo.end(), name) != fo.end()) {
      if (hasInline) return refuse("--" + name + " takes no value, but was given '" + inlineValue + "'.");
      args.flags.insert(name);
    } else {
      return refuse("'" + joinWords(command.words) + "' has no option --" + name +
                    "; the options it accepts are: " + optionList(command) + ".");
    }
  }
  // Counted after every word is read, so options may stand anywhere among the plain arguments.
  const std::size_t n = args.positional.size();
  if (n > command.maxArgs) {
    // The words past the limit: with at most 1 argument, "3 x y" reports 'x' 'y'.
    const std::vector<std::string> extra(args.positional.begin() + static_cast<std::ptrdiff_t>(command.maxArgs),
                                         args.positional.end());
    const std::string takes = command.maxArgs == 0                  ? std::string("no arguments")
                              : command.minArgs == command.maxArgs ? argumentCount(command.maxArgs)
                                                                   : "at most " + argumentCount(command.maxArgs);
    return refuse("'" + joinWords(command.words) + "' takes " + takes + ", but was also given " + quotedList(extra) +
                  ".");
  }
  if (n < command.minArgs)
    return refuse("'" + joinWords(command.words) + "' needs " +
                  (command.minArgs == command.maxArgs ? argumentCount(command.minArgs)
                                                      : "at least " + argumentCount(command.minArgs)) +
                  ", but was given " + (n == 0 ? std::string("none") : std::to_string(n)) + ".");
  return 0;
}
}  // namespace

int refuse(const std::string& problem) {
  std::fprintf(stderr, "kavroctl: %s\n", problem.c_str());
  // Before parseArguments has set gRunning, only the problem is printed.
  if (gRunning)
    std::fprintf(stderr, "usage: kavroctl %s %s\n", joinWords(gRunning->words).c_str(), gRunning->usage.c_str());
  return 2;
}

// Called from Registrar constructors during static initialisation, before main runs.
void registerCommand(Command command) { table().push_back(std::move(command)); }
const std::vector<Command>& commands() { return table(); }

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "kavroctl: %s\n", message.c_str());
  return status;
}

bool parseNumber(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 takes "0x201" as hex, "513" as decimal and "010" as octal 8; an overflow sets errno,
  // and *end must be the terminator, so trailing text is refused.
  value = std::strtoll(text.c_str(), &end, 0);
  return errno == 0 && end && *end == 0;
}

void printJson(const QJsonDocument& doc) {
  const QByteArray bytes = doc.toJson(QJsonDocument::Indented);
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

}  // namespace cli

namespace {
// Commands that draw text into pictures need the GUI application object (for
// fonts); they draw offscreen, so no display is needed.
bool needsGui(int argc, char** argv) {
  // Only "sim render" without --memory draws text; argv is read raw because this runs before any
  // parsing.
  if (argc < 3 || std::string(argv[1]) != "sim" || std::string(argv[2]) != "render") return false;
  for (int i = 3; i < argc; ++i)
    if (std::string(argv[i]) == "--memory") return false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> application;
  if (needsGui(argc, argv)) {
    // Set before the application object is built, since that is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  platform::setProgramName("kavroctl");
  std::vector<std::string> words(argv + 1, argv + argc);
  // Bare kavroctl lists the commands on standard error with status 2; "help", "--help" or "-h"
  // alone list them on standard output with status 0.
  if (words.empty() || (words.size() == 1 && (words[0] == "help" || cli::isHelpWord(words[0])))) {
    cli::printCommands(words.empty() ? stderr : stdout, {});
    return words.empty() ? 2 : 0;
  }
  // "--help" or "-h" anywhere asks for the usage of what the other words name.
  const bool wantsHelp = std::any_of(words.begin(), words.end(), cli::isHelpWord);
  // Help words are removed so that only the command's words remain for matching.
  if (wantsHelp) words.erase(std::remove_if(words.begin(), words.end(), cli::isHelpWord), words.end());

  // The command with the longest matching word prefix.
  const cli::Command* best = nullptr;
  // "sim plug q350" matches {"sim", "plug"}; the longest match wins, and the rest becomes that
  // command's arguments.
  for (const cli::Command& c : cli::commands()) {
    if (c.words.size() > words.size()) continue;
    if (!std::equal(c.words.begin(), c.words.end(), words.begin())) continue;
    if (!best || c.words.size() > best->words.size()) best = &c;
  }
  if (wantsHelp) {
    if (best) {
      cli::printUsage(stdout, *best);
      return 0;
    }
    // Help for a group, or for no matching group, falls through to the errors below.
    if (cli::printCommands(stdout, words)) return 0;
  }
  if (!best) {
    // A command group named without its command ("kavroctl sim"): show what it has.
    if (cli::printCommands(stderr, words)) return 2;
    cli::fail("unknown command '" + cli::joinWords(words) + "': 'kavroctl help' lists the commands there are.");
    return 2;
  }

  cli::Args args;
  // Only the words after the command's own are parsed.
  const int refused = cli::parseArguments(*best, {words.begin() + static_cast<std::ptrdiff_t>(best->words.size()), words.end()}, args);
  if (refused != 0) return refused;
  // run is reached only when every argument was accepted; its return value is the exit status.
  return best->run(args);
}
