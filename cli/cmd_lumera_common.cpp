/*
 * Shared helpers for the Lumera commands. StderrMessages hooks itself in as the message sink while
 * it lives, printing each message and recording it for JSON. ProgramTexts looks texts up in the
 * program folder's text.xml, falling back to the key itself. Folder resolution is layered:
 * appDataOption loads the configuration through loadProgramConfig, which resolves the folder
 * through programFolderOption, which falls back to installedProgramFolder. Each layer reports its
 * failure on standard error and returns empty or false. The remaining functions read stored
 * profiles and turn key records into JSON, text and hex.
 */
#include "cli/cmd_lumera_common.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace cli::lumera {

// Construction installs this object and destruction clears the hook, so messages reach it only
// during its lifetime.
StderrMessages::StderrMessages() { ::lumera::setMessageBoxes(this); }
StderrMessages::~StderrMessages() { ::lumera::setMessageBoxes(nullptr); }

void StderrMessages::show(std::u16string_view caption, std::u16string_view text, ::lumera::MessageIcon) {
  const std::string c = platform::toUtf8(caption), t = platform::toUtf8(text);
  std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  // Every message is kept in order so a command can return them through json().
  shown_.append(QJsonObject{{"caption", QString::fromStdString(c)}, {"text", QString::fromStdString(t)}});
}

ProgramTexts::ProgramTexts(const std::string& folder) {
  const std::string path = platform::findFileNoCase(folder, "text.xml");
  // loaded_ stays false when text.xml is missing or fails to load; text() then answers with the
  // keys.
  loaded_ = platform::fileExists(path) && table_.LoadTexts(path);
}

std::u16string ProgramTexts::text(std::string_view key) const {
  // An empty lookup result also falls back to the key. For example, text("tc_msg12") yields
  // u"tc_msg12" when no text is stored for it.
  std::u16string t = loaded_ ? table_.Text(key) : std::u16string();
  return t.empty() ? platform::toUtf16(key) : t;
}

std::string installedProgramFolder() {
  // The Q350RGB folder beside kavroctl's own folder counts as installed only if it contains a
  // cfg.ini, matched without regard to case.
  const std::string folder = platform::joinPath(platform::programFolder(), "../Q350RGB");
  return platform::fileExists(platform::findFileNoCase(folder, "cfg.ini")) ? folder : std::string();
}

std::string programFolderOption(const std::string& given) {
  if (!given.empty()) {
    // A given folder is only checked for being a directory; no cfg.ini is required there.
    if (platform::isDirectory(given)) return given;
    std::fprintf(stderr, "kavroctl: %s is not a folder\n", given.c_str());
    return {};
  }
  const std::string installed = installedProgramFolder();
  // Empty after the message; callers treat an empty result as failure and stop.
  if (installed.empty()) std::fprintf(stderr, "kavroctl: no installed Lumera found; give --program-dir\n");
  return installed;
}

bool loadProgramConfig(const std::string& programDirOption, ::lumera::LumeraConfig& config) {
  const std::string folder = programFolderOption(programDirOption);
  if (folder.empty()) return false;
  config.load(folder, false);
  return true;
}

std::string appDataOption(const std::string& appDataGiven, const std::string& programDirOption) {
  // A given --appdata is used as is, without loading the configuration or checking that the folder
  // exists.
  if (!appDataGiven.empty()) return appDataGiven;
  ::lumera::LumeraConfig config;
  if (!loadProgramConfig(programDirOption, config)) return {};
  // A configuration without appdir is refused here rather than passed to AppDataFolder.
  if (config.options().appdir.empty()) {
    std::fprintf(stderr, "kavroctl: the configuration names no application-data folder; give --appdata\n");
    return {};
  }
  return ::lumera::AppDataFolder(config);
}

bool readStoredProfiles(const std::string& folder, ::lumera::ProfileList& profiles, std::vector<int>* slotNumbers) {
  // The outputs are cleared first, so the "no file" case returns true with empty lists.
  profiles.clear();
  if (slotNumbers) slotNumbers->clear();
  const std::string path = platform::findFileNoCase(folder, "pro.dct");
  // Nothing there reads as no profiles; anything there that is not a file
  // (a FIFO, a folder, a device) cannot be read, and says so.
  struct stat st{};
  // Only ENOENT counts as no profiles. A successful stat or any other error goes on to
  // LoadProfiles, whose failure is reported with lastErrorText.
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  if (::lumera::LoadProfiles(folder, profiles, slotNumbers)) return true;
  std::fprintf(stderr, "kavroctl: the profiles in %s/pro.dct cannot be read: %s.\n", folder.c_str(),
               platform::lastErrorText().c_str());
  return false;
}

QJsonObject functionJson(const ::lumera::KeyFunction& f) {
  // dwFunID and dwParam go through double, a JSON number that holds integers up to 2^53 exactly.
  return QJsonObject{
      {"dwFunID", static_cast<double>(f.dwFunID)},
      {"rcKey", QJsonArray{f.rcKey[0], f.rcKey[1], f.rcKey[2], f.rcKey[3]}},
      {"dwMatrixInx", f.dwMatrixInx},
      {"nMacroId", f.nMacroId},
      {"stCombo", QJsonObject{{"mask", f.stCombo.mask},
                              {"VkCode1", f.stCombo.VkCode1},
                              {"VkCode2", f.stCombo.VkCode2},
                              {"canonical", f.stCombo.canonical}}},
      {"dwParam", static_cast<double>(f.dwParam)},
  };
}

QJsonObject keyInfoJson(const ::lumera::KeyInfo& k) {
  // Function A's fields sit at the top level of the key object, and funB is nested under its own
  // name.
  QJsonObject o = functionJson(k.funA);
  o.insert("nFnIndex", k.nFnIndex);
  o.insert("funB", functionJson(k.funB));
  return o;
}

namespace {
std::string functionText(const ::lumera::KeyFunction& f) {
  return platform::format("dwFunID=0x%08X mask=0x%02X VkCode1=0x%02X VkCode2=0x%02X canonical=0x%02X dwParam=0x%X",
                          f.dwFunID, f.stCombo.mask, f.stCombo.VkCode1, f.stCombo.VkCode2, f.stCombo.canonical,
                          f.dwParam);
}
}  // namespace

std::string keyInfoText(const ::lumera::KeyInfo& k) {
  std::string s = platform::format("rcKey=%d,%d,%d,%d matrix=%d ", k.funA.rcKey[0], k.funA.rcKey[1], k.funA.rcKey[2],
                                   k.funA.rcKey[3], k.funA.dwMatrixInx) +
                  functionText(k.funA);
  // nMacroId is shown only when nonzero. A negative nFnIndex leaves the Fn part and funB out
  // entirely.
  if (k.funA.nMacroId != 0) s += platform::format(" nMacroId=0x%x", k.funA.nMacroId);
  if (k.nFnIndex >= 0) s += platform::format(" | Fn %d: ", k.nFnIndex) + functionText(k.funB);
  return s;
}

std::string hexLines(const std::uint8_t* bytes, std::size_t length, std::size_t perLine) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // A separator goes before every byte but the first: a newline at each multiple of perLine,
    // otherwise a space. perLine 0 never breaks the line. For example, bytes 0a ff 10 with perLine
    // 2 give "0a ff\n10".
    if (i > 0) out.push_back(perLine != 0 && i % perLine == 0 ? '\n' : ' ');
    // The high nibble comes first, then the low one; both index the lower-case digit table.
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

}  // namespace cli::lumera
