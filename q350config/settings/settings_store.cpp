/*
 * Holds the settings in use and moves them between memory and their stores: profile files, the
 * macro library file and the profile table in the registry. setProgramFolder works out the five
 * profile paths, and LoadProfileTable refreshes them at start-up and picks the current profile.
 * Profile loads go through LoadProfileFile and adopt, and saves through currentImage and
 * writeProfileImage. Messages for the user go to sink_ when one is set and are dropped otherwise.
 * Many methods read errno right after a failed platform call, to decide whether the file was
 * missing or writing was denied.
 */
#include "q350config/settings/settings_store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace q350 {

namespace {

// The caption is used only for SystemBox messages.
constexpr const char16_t* kInfoCaption = u"Info";
constexpr const char16_t* kCreateDenied = u"Failed to create Profile, make sure you have permission to create files!";

// The file or a folder on its way does not exist.
bool isMissing(int err) { return err == ENOENT || err == ENOTDIR; }
// A permission refusal or a read-only file system, either of which leads to reportCreateDenied.
bool isDenied(int err) { return err == EACCES || err == EPERM || err == EROFS; }

}  // namespace

SettingsStore::SettingsStore(std::string programFolder) : pause_(platform::sleepMs) {
  setProgramFolder(std::move(programFolder));
}

void SettingsStore::setProgramFolder(std::string folder) {
  // The folder ends in exactly one slash unless it is empty, which stays empty.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  programFolder_ = std::move(folder);
  // The file numbers start at 1, so index 0 maps to Profile/Profile1.cfg.
  for (std::size_t i = 0; i < kProfileCount; ++i)
    paths_[i] = platform::resolveNoCase(programFolder_, "Profile/Profile" + std::to_string(i + 1) + ".cfg");
}

std::string SettingsStore::profilePath(int n) const {
  // An index outside 0 to kProfileCount-1 gives an empty path.
  return n >= 0 && n < static_cast<int>(kProfileCount) ? paths_[n] : std::string();
}

std::string SettingsStore::macroLibraryPath() const { return platform::findFileNoCase(programFolder_, "Macro.cfg"); }

void SettingsStore::show(MessageStyle style, std::u16string text, const void* owner) {
  if (!sink_) return;
  UserMessage m;
  m.style = style;
  m.text = std::move(text);
  // Only system boxes get a caption.
  if (style == MessageStyle::SystemBox) m.caption = kInfoCaption;
  m.owner = owner;
  sink_->show(m);
}

void SettingsStore::reportCreateDenied() { show(MessageStyle::InfoDialog, kCreateDenied); }

// ---- Profile images ----

void SettingsStore::adopt(const ProfileImage& image) {
  profileSettings = image.settings;
  keyExtra = image.extra;
  // keyMap is a separate live copy of the table. currentImage copies it back into the record
  // before any save.
  keyMap = image.settings.keyMap;
}

ProfileImage SettingsStore::currentImage() {
  // This is not const because it writes keyMap back into profileSettings.
  profileSettings.keyMap = keyMap;
  return ProfileImage{profileSettings, keyExtra};
}

// The image is built aside, so the records in use stay untouched; keyExtra keeps its default.
ProfileImage SettingsStore::factoryImage() const {
  ProfileImage image;
  image.settings.setFactoryLighting();
  image.settings.keyMap = defaultKeyMap;
  image.settings.signature = kProfileSignature;
  return image;
}

bool SettingsStore::writeProfileImage(const std::string& path, const ProfileImage& image) {
  return platform::writeFileAtomic(path, image.toBytes());
}

// ---- Profile files ----

int SettingsStore::LoadProfileFile(const std::string& path, bool report) {
  std::string bytes;
  // At most kProfileFileSize bytes are read. errno is saved at once, before show or a write can
  // change it.
  if (!platform::readFile(path, bytes, kProfileFileSize)) {
    const int err = errno;
    // Only a missing file is reported and recreated. Other read errors, and any error with report
    // off, return kLoadNotOpened silently.
    if (report && isMissing(err)) {
      show(MessageStyle::InfoDialog, platform::formatU16(u"Failed to open file: %s", path));
      // A factory file takes the missing one's place; the profile in use
      // keeps its settings, so the factory content is built aside.
      if (!writeProfileImage(path, factoryImage()) && isDenied(errno)) reportCreateDenied();
    }
    return kLoadNotOpened;
  }
  const ProfileImage image = ProfileImage::fromBytes(bytes);
  // With a wrong signature nothing is adopted, and the settings in use stay as they were.
  if (image.settings.signature != kProfileSignature) {
    show(MessageStyle::InfoDialog, platform::formatU16(u"%s is an invaild Profile!", path));
    return kLoadInvalid;
  }
  adopt(image);
  return kLoadOk;
}

bool SettingsStore::CreateDefaultProfile(const std::string& path) {
  // The factory settings are taken even when the file cannot be written:
  // running on whatever the records held before (all zero at start-up, every
  // key disabled) would be worse than running on factory settings unsaved.
  useFactorySettings();
  // keyExtra is written as it stands, because useFactorySettings does not reset it.
  if (!writeProfileImage(path, ProfileImage{profileSettings, keyExtra})) {
    if (isDenied(errno)) reportCreateDenied();
    return false;
  }
  return true;
}

bool SettingsStore::SaveCurrentProfile() {
  const std::string& path = paths_[current_];
  if (!writeProfileImage(path, currentImage())) {
    // Only a missing folder or file is shown to the user; other failures just return false.
    if (isMissing(errno))
      show(MessageStyle::SystemBox, platform::formatU16(u"Failed to open file: %s", path));
    return false;
  }
  return true;
}

bool SettingsStore::ExportProfile(const std::string& path) {
  std::string bytes = currentImage().toBytes();
  // The active profile's entry; of several active ones the highest-numbered.
  const ProfileEntry* entry = &currentEntry();
  for (const ProfileEntry& e : profileTable.entries)
    if (e.active) entry = &e;
  // The profile bytes are padded to the export size, and the entry is stored right after the first
  // kProfileFileSize bytes.
  bytes.resize(kExportFileSize);
  entry->store(reinterpret_cast<unsigned char*>(bytes.data()) + kProfileFileSize);
  return platform::writeFileAtomic(path, bytes);
}

bool SettingsStore::ImportProfile(const std::string& path, const void* owner) {
  std::string bytes;
  // Only the first kProfileFileSize bytes are read, so the entry appended by an export is ignored.
  if (!platform::readFile(path, bytes, kProfileFileSize)) return false;
  const ProfileImage image = ProfileImage::fromBytes(bytes);
  if (image.settings.signature != kProfileSignature) {
    show(MessageStyle::SystemBox, platform::formatU16(u"%s is an invaild Profile!", path), owner);
    return false;
  }
  adopt(image);
  return true;
}

// Unlike RestoreFactorySettings, this also sets the record's keyMap and signature and leaves the
// macro ids alone.
void SettingsStore::useFactorySettings() {
  profileSettings.setFactoryLighting();
  keyMap = defaultKeyMap;
  profileSettings.keyMap = defaultKeyMap;
  profileSettings.signature = kProfileSignature;
}

void SettingsStore::replaceProfile(const std::string& path, bool existed) {
  if (existed) {
    const std::string kept = path + ".bad";
    // A rename that fails because the file is already gone still goes on to create the factory
    // profile.
    if (std::rename(path.c_str(), kept.c_str()) != 0 && !isMissing(errno)) {
      // The damaged file cannot be moved aside: leave it where it is and
      // run on factory settings that are not saved over it.
      useFactorySettings();
      return;
    }
  }
  // Whether the write succeeds or not, the records already hold factory settings.
  CreateDefaultProfile(path);
}

// ---- Macro library ----

bool SettingsStore::LoadMacroLibrary() {
  const std::string path = macroLibraryPath();
  std::string bytes;
  if (!platform::readFile(path, bytes, MacroLibrary::kFileSize)) {
    if (isMissing(errno)) {
      // The message format comes from the language texts when they are available.
      std::u16string format = texts_ ? texts_->text("str_msg2") : std::u16string();
      // Without a language text the user would get an empty box.
      if (format.empty()) format = u"Failed to open file: %s";
      show(MessageStyle::InfoDialog, platform::formatU16(std::u16string_view(format), path));
    }
    return false;
  }
  macroLibrary.load(bytes);
  return true;
}

bool SettingsStore::SaveMacroLibrary(const void* owner) {
  const std::string path = macroLibraryPath();
  // The missing library is reported, then created from the library in memory.
  if (!platform::fileExists(path)) {
    show(MessageStyle::SystemBox, platform::formatU16(u"Failed to open file:%s?", path), owner);
    // The new file receives the library as it stands, so the change that
    // asked for this save is not lost.
    if (!platform::writeFileAtomic(path, macroLibrary.toBytes())) {
      if (isDenied(errno)) reportCreateDenied();
      return false;
    }
    return true;
  }
  // An existing file the user cannot write stays as it is.
  if (::access(path.c_str(), R_OK | W_OK) != 0) return false;
  // The pause lengths go through pause_, so tests can make them instant.
  pause_(100);
  const bool ok = platform::writeFileAtomic(path, macroLibrary.toBytes());
  pause_(100);
  return ok;
}

bool SettingsStore::StoreMacroImage(const MacroImage& image, const void* owner) {
  // Returns true once the library holds the image, whatever the save returns.
  if (!macroLibrary.store(image)) return false;
  SaveMacroLibrary(owner);
  return true;
}

bool SettingsStore::DeleteMacro(std::uint32_t id, const void* owner) {
  // Returns true once the record is gone from memory, whatever the save returns.
  if (!macroLibrary.remove(id)) return false;
  SaveMacroLibrary(owner);
  return true;
}

// ---- Profile table ----

void SettingsStore::LoadProfileTable() {
  // Clearing first means a value that cannot be read leaves a table with no active entry.
  profileTable.clear();
  platform::RegistryKey key;
  if (key.open(kProfileTableKey) == platform::kRegOk) {
    std::vector<unsigned char> buffer(ProfileTable::kSize, 0);
    std::uint32_t type = 0;
    std::uint32_t size = ProfileTable::kSize;
    const platform::RegStatus status = key.queryValue(kProfileTableValue, &type, buffer.data(), &size);
    // Only the bytes the registry returned, up to the table size, are parsed.
    if (status == platform::kRegOk)
      profileTable = ProfileTable::fromBytes(
          std::string_view(reinterpret_cast<const char*>(buffer.data()), std::min<std::size_t>(size, buffer.size())));
    // A missing value, or one of the wrong type, is written back from the table just read or
    // cleared.
    if (status != platform::kRegOk || type != platform::kRegBinary) {
      const std::string bytes = profileTable.toBytes();
      key.setValue(kProfileTableValue, platform::kRegBinary, bytes.data(),
                   std::min<std::uint32_t>(size, ProfileTable::kSize));
    }
  } else if (key.create(kProfileTableKey) == platform::kRegOk) {
    // A newly created key gets a zeroed value of the table's size.
    const std::string zeros(ProfileTable::kSize, '\0');
    key.setValue(kProfileTableValue, platform::kRegBinary, zeros.data(), ProfileTable::kSize);
  }

  // Paths are resolved again because files may have appeared since construction.
  setProgramFolder(programFolder_);  // looks the profile files up again
  // Every entry gets its path and magic whatever the registry held.
  for (std::size_t i = 0; i < kProfileCount; ++i) {
    profileTable.entries[i].setPath(platform::toUtf16(paths_[i]));
    profileTable.entries[i].magic = ProfileEntry::kMagic;
  }

  int found = -1;
  // The first active entry whose file loads becomes current. Each active entry before it is
  // deactivated and its file replaced. For example, with entries 1 and 3 active and file 1
  // damaged, entry 1 goes inactive and entry 3 becomes current.
  for (std::size_t i = 0; i < kProfileCount; ++i) {
    ProfileEntry& entry = profileTable.entries[i];
    if (!entry.active) continue;
    const bool existed = platform::fileExists(paths_[i]);
    if (LoadProfileFile(paths_[i], true) == kLoadOk) {
      found = static_cast<int>(i);
      break;
    }
    entry.active = 0;
    replaceProfile(paths_[i], existed);
  }

  for (std::size_t i = 0; i < kProfileCount; ++i)
    profileTable.entries[i].setName(u"Profile" + std::u16string(1, static_cast<char16_t>(u'1' + i)));

  // When no active entry loaded, profile 0 is loaded without a report, replaced if that fails, and
  // made active.
  if (found < 0) {
    const bool existed = platform::fileExists(paths_[0]);
    if (LoadProfileFile(paths_[0], false) != kLoadOk) replaceProfile(paths_[0], existed);
    found = 0;
    profileTable.entries[0].active = 1;
  }
  current_ = found;
}

bool SettingsStore::StoreProfileTable() {
  platform::RegistryKey key;
  bool stored = false;
  if (key.open(kProfileTableKey) == platform::kRegOk) {
    const std::string bytes = profileTable.toBytes();
    stored = key.setValue(kProfileTableValue, platform::kRegBinary, bytes.data(), ProfileTable::kSize) ==
             platform::kRegOk;
  }
  // The profile file is saved even when the registry key could not be opened. Both must succeed
  // for true.
  return SaveCurrentProfile() && stored;
}

int SettingsStore::SelectProfile(int n) {
  // An index outside the range changes nothing and reads as not opened.
  if (n < 0 || n >= static_cast<int>(kProfileCount)) return kLoadNotOpened;
  const int r = LoadProfileFile(paths_[n], true);
  if (r != kLoadOk) return r;
  // Exactly one entry is active after a successful switch.
  for (ProfileEntry& e : profileTable.entries) e.active = 0;
  profileTable.entries[static_cast<std::size_t>(n)].active = 1;
  current_ = n;
  return kLoadOk;
}

void SettingsStore::RestoreFactorySettings() {
  profileSettings.setFactoryLighting();
  keyMap = defaultKeyMap;
  // The signature and the record's keyMap are left as they are; currentImage copies keyMap over at
  // the next save.
  keyExtra.clearMacroIds();
}

std::u16string SettingsStore::AssignmentName(std::size_t i) const {
  // An index at or beyond kKeyCount gives an empty name.
  if (i >= kKeyCount) return {};
  return q350::AssignmentName(keyMap[i], keyExtra.macroId(i), macroLibrary, texts_);
}

SettingsStore& settings() {
  // The store is built on the first call and shared by every later one.
  static SettingsStore store(platform::programFolder());
  return store;
}

}  // namespace q350
