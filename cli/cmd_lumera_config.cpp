// kavroctl lumera config PROGRAM_DIR [--json] [--version 0x201]
// Runs Lumera's data initialisation on a program folder and shows what it
// read: the options, the key, LED and gesture layouts, the effect table.
#include <QJsonDocument>
#include <cstdio>

#include "cli/cmd_lumera_common.h"
#include "cli/command.h"
#include "lumera/model/config.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

using namespace ::lumera;

// QJsonValue stores every number as a double, so integer option values are converted to double
// here; any kind other than Text and Numbers, Colour included, comes out as a plain number rather
// than as hex text.
QJsonValue optionJson(const OptionValue& v) {
  switch (v.kind) {
    case OptionValue::Kind::Text: return QString::fromStdString(platform::toUtf8(v.text));
    case OptionValue::Kind::Numbers: {
      QJsonArray a;
      for (std::int64_t n : v.numbers) a.append(static_cast<double>(n));
      return a;
    }
    default: return static_cast<double>(v.number);
  }
}

// Unlike the JSON form, a Colour is shown as six hex digits (a value of 65408 prints as 0x00FF80),
// and a number list is joined with commas and no spaces, so {1,2,3} gives "1,2,3" and an empty
// list gives an empty string.
std::string optionText(const OptionValue& v) {
  switch (v.kind) {
    case OptionValue::Kind::Text: return "\"" + platform::toUtf8(v.text) + "\"";
    case OptionValue::Kind::Colour: return platform::format("0x%06X", v.number);
    case OptionValue::Kind::Numbers: {
      std::string s;
      for (std::size_t i = 0; i < v.numbers.size(); ++i) s += (i ? "," : "") + std::to_string(v.numbers[i]);
      return s;
    }
    default: return std::to_string(v.number);
  }
}

// Records up to the last one that differs from a fresh layout record.
template <std::size_t N>
std::size_t usedRecords(const std::array<KeyInfo, N>& records, int count) {
  // The comparison baseline is a default-constructed record with only funA.dwMatrixInx set to 29;
  // records past the count that equal it are treated as unused.
  KeyInfo fresh;
  fresh.funA.dwMatrixInx = 29;
  // Starting from count means the first count records are always listed, even those that equal the
  // baseline.
  std::size_t used = static_cast<std::size_t>(count);
  // The highest differing index wins, so fresh records lying between used ones are still listed:
  // with count 10, N 120 and only record 14 differing, the result is 15.
  for (std::size_t i = used; i < N; ++i)
    if (records[i] != fresh) used = i + 1;
  return used;
}

QJsonObject effectJson(const EffectOption& e) {
  QJsonArray flags, colours;
  for (auto f : e.flags) flags.append(f);
  for (Colour c : e.colours) colours.append(static_cast<double>(c));
  return QJsonObject{{"code", e.code}, {"flags", flags}, {"colours", colours}};
}

int run(const cli::Args& args) {
  const std::string folder = args.positional[0];
  if (!platform::isDirectory(folder)) return cli::fail(folder + " is not a folder; give Lumera's program folder.");
  // Zero stands for "no --version given", so an explicit --version 0 behaves the same as leaving
  // the option out.
  long long version = 0;
  if (args.has("version") && (!cli::parseNumber(args.option("version"), version) || version < 0 || version > 0xFFFF))
    return cli::refuse("'" + args.option("version") + "' is not a version number; give 0 to 0xFFFF, such as 0x201.");

  // Declared before the load so it is alive while the configuration is read; its collected text
  // goes out as "messages" in the JSON answer.
  cli::lumera::StderrMessages messages;
  LumeraConfig cfg;
  cfg.load(folder, false);
  // Only a nonzero version re-runs the LED matrix setup, after the load has built its own.
  if (version != 0) cfg.initLedMatrix(static_cast<unsigned>(version));

  // Computed once and shared by both output forms, so the JSON and text listings cover the same
  // key records.
  const std::size_t keys = usedRecords(cfg.keyLayout(), cfg.keyCount());
  if (args.flag("json")) {
    QJsonObject options;
    // QJsonObject::insert replaces an existing key, so if two entries share a key, only the last
    // one reaches the JSON.
    for (const OptionEntry& e : cfg.optionEntries()) options.insert(QString::fromStdString(e.key), optionJson(e.value));
    QJsonArray keyArray, ledArray, gestureArray, effectArray;
    for (std::size_t i = 0; i < keys; ++i) keyArray.append(cli::lumera::keyInfoJson(cfg.keyLayout()[i]));
    // LEDs stop at ledCount, unlike keys, which may run past keyCount through usedRecords.
    for (int i = 0; i < cfg.ledCount(); ++i) ledArray.append(cli::lumera::keyInfoJson(cfg.ledLayout()[static_cast<std::size_t>(i)]));
    for (const KeyInfo& g : cfg.gestureLayout()) gestureArray.append(cli::lumera::keyInfoJson(g));
    for (const EffectOption& e : cfg.options().effects) effectArray.append(effectJson(e));
    cli::printJson(QJsonDocument(QJsonObject{{"options", options},
                                             {"keys", keyArray},
                                             {"leds", ledArray},
                                             {"gestures", gestureArray},
                                             {"effects", effectArray},
                                             {"messages", messages.json()}}));
    return 0;
  }

  std::printf("options:\n");
  for (const OptionEntry& e : cfg.optionEntries()) std::printf("  %s = %s\n", e.key.c_str(), optionText(e.value).c_str());
  // The header gives the count read from section KEY, but the list below can be longer when later
  // records differ from the baseline.
  std::printf("keys (%d read from section KEY):\n", cfg.keyCount());
  for (std::size_t i = 0; i < keys; ++i)
    std::printf("  K%zu: %s\n", i + 1, cli::lumera::keyInfoText(cfg.keyLayout()[i]).c_str());
  std::printf("leds (%d from %s):\n", cfg.ledCount(), cfg.ledFile().empty() ? "no file" : cfg.ledFile().c_str());
  for (int i = 0; i < cfg.ledCount(); ++i)
    std::printf("  K%d: %s\n", i + 1, cli::lumera::keyInfoText(cfg.ledLayout()[static_cast<std::size_t>(i)]).c_str());
  std::printf("gestures:\n");
  for (std::size_t i = 0; i < cfg.gestureLayout().size(); ++i)
    std::printf("  K%zu: %s\n", i + 1, cli::lumera::keyInfoText(cfg.gestureLayout()[i]).c_str());
  std::printf("effects:\n");
  for (std::size_t i = 0; i < cfg.options().effects.size(); ++i) {
    const EffectOption& e = cfg.options().effects[i];
    std::string colours;
    for (Colour c : e.colours) colours += platform::format(" 0x%06X", c);
    // Exactly five flags are printed, and each colour carries a leading space, so the list reads "
    // 0x000000 0x00FF80".
    std::printf("  LedOpt%zu: code=%u flags=%u,%u,%u,%u,%u colours:%s\n", i + 1, e.code, e.flags[0], e.flags[1],
                e.flags[2], e.flags[3], e.flags[4], colours.c_str());
  }
  return 0;
}

}  // namespace

KAVRO_COMMAND({"lumera", "config"}, "PROGRAM_DIR [--json] [--version 0x201]",
              "run Lumera's data initialisation on a program folder and print options and tables",
              {"version"}, {"json"}, &run, 1, 1)
