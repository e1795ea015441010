/*
 * Holds the interface language as a process-wide flag and serves texts by it. builtIn picks
 * between two built-in strings by the flag. languageTextOr and hintText read the shared language
 * table, which LoadLanguageTexts refills from a file. chooseLanguageFile sets the flag from the
 * skin folder's name, so it must run before texts are chosen. languages() supplies the pop-up's
 * rows, and StoreLanguageChoice writes the picked row to the registry.
 */
#include "q350config/app/language.h"

#include "platform/registry.h"
#include "shared/text_table.h"

namespace q350app {

namespace {
// Starts at 1 (Chinese) until chooseLanguageFile or setLanguageFlag changes it.
int g_languageFlag = 1;

class TableLookup final : public q350::TextLookup {
 public:
  std::u16string text(std::string_view key) const override { return shared::languageTexts().Text(key); }
};
}  // namespace

const std::array<Language, kLanguageCount>& languages() {
  // Entries are in the pop-up's row order, and only the first row carries flag 1.
  static const std::array<Language, kLanguageCount> table{{
      {u"Chinese", "Language/sc.xml", 166, 179, 1},
      {u"English", "Language/en.xml", 159, 190, 0},
      {u"French", "Language/fre.xml", 160, 181, 0},
      {u"Korean", "Language/kor.xml", 163, 187, 0},
      {u"German", "Language/ger.xml", 161, 182, 0},
      {u"Italian", "Language/ita.xml", 162, 183, 0},
      {u"Spanish", "Language/span.xml", 167, 188, 0},
      {u"Dutch", "Language/dutch.xml", 158, 180, 0},
      {u"Portuguese", "Language/pt.xml", 164, 185, 0},
      {u"Russian", "Language/rus.xml", 165, 186, 0},
      {u"Ukrainian", "Language/ukr.xml", 169, 191, 0},
      {u"Trad.Chinese", "Language/tw.xml", 166, 179, 0},
  }};
  return table;
}

int languageFlag() { return g_languageFlag; }
// Any value other than 1 is stored as 0.
void setLanguageFlag(int flag) { g_languageFlag = flag == 1 ? 1 : 0; }

std::u16string builtIn(std::u16string_view english, std::u16string_view chinese) {
  return std::u16string(g_languageFlag == 1 ? chinese : english);
}

QString builtInQ(std::u16string_view english, std::u16string_view chinese) {
  return QString::fromStdU16String(builtIn(english, chinese));
}

QString languageTextOr(std::string_view key, std::u16string_view english, std::u16string_view chinese) {
  const std::u16string text = shared::languageTexts().Text(key);
  // An empty text counts as missing, so a key with an empty value also falls back to the built-in
  // text.
  return text.empty() ? builtInQ(english, chinese) : QString::fromStdU16String(text);
}

std::string chooseLanguageFile(const std::string& skinEntryName) {
  // These are plain substring tests with "sc" checked first, so a name holding both, such as
  // "sc_en", is Chinese. A name with neither leaves the flag as it was.
  if (skinEntryName.find("sc") != std::string::npos)
    setLanguageFlag(1);
  else if (skinEntryName.find("en") != std::string::npos)
    setLanguageFlag(0);
  return g_languageFlag == 1 ? "Language/sc.xml" : "Language/en.xml";
}

const q350::TextLookup& languageLookup() {
  static const TableLookup lookup;
  return lookup;
}

void LoadLanguageTexts(const std::string& path) {
  // Cleared first so that a missing file leaves no texts from an earlier load.
  shared::languageTexts().Clear();
  shared::LoadLanguageTexts(path);
}

QString hintText(int n) { return QString::fromStdU16String(shared::languageTexts().HintText(n)); }

bool StoreLanguageChoice(int n) {
  // Rows outside 1..12 are refused before the registry is touched.
  if (n < 1 || n > kLanguageCount) return false;
  platform::RegistryKey key;
  // Opens the key and creates it only when opening fails. If both fail, the result is false.
  if (key.open(kLanguageKey) != platform::kRegOk && key.create(kLanguageKey) != platform::kRegOk) return false;
  // Stores the row in the low byte of a little-endian 4-byte value: row 3 becomes 03 00 00 00.
  const unsigned char bytes[4] = {static_cast<unsigned char>(n), 0, 0, 0};
  return key.setValue(kLanguageValue, platform::kRegBinary, bytes, 4) == platform::kRegOk;
}

}  // namespace q350app
