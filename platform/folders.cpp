/*
 * Finds the user's home, data, config, desktop and runtime folders from the XDG environment
 * variables, falling back to the passwd entry and fixed names under the home folder. The runtime
 * folder must be a real directory owned by the effective user with no group or other permissions;
 * runtimePath hands out a name inside it only when that holds and the entry is absent or the
 * user's own.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/paths.h"

namespace platform {

namespace {

std::string env(const char* name) {
  // Unset and empty variables both give "", and the callers here treat "" as unset.
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string stripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Reads XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs.
std::string desktopFromUserDirs() {
  std::string text;
  if (!readFile(joinPath(configFolder(), "user-dirs.dirs"), text, 1 << 16)) return {};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string key = "XDG_DESKTOP_DIR=";
    const std::size_t k = line.find(key);
    // Only a line whose first non-blank is the key counts, so a commented-out "#XDG_DESKTOP_DIR="
    // is skipped; a relative value is ignored below.
    if (k == std::string::npos || line.find_first_not_of(" \t") != k) continue;
    std::string value = line.substr(k + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = homeFolder() + value.substr(5);
    if (!value.empty() && value.front() == '/') return stripSlash(value);
  }
  return {};
}

}  // namespace

std::string homeFolder() {
  std::string h = env("HOME");
  if (h.empty()) {
    // With HOME unset or empty the passwd entry is used, then "/" when that is empty too.
    if (const passwd* pw = ::getpwuid(::getuid())) h = pw->pw_dir;
  }
  return h.empty() ? std::string("/") : stripSlash(h);
}

std::string localAppDataFolder() {
  const std::string v = env("XDG_DATA_HOME");
  // A relative value is ignored in favour of the default under the home folder.
  return !v.empty() && v.front() == '/' ? stripSlash(v) : joinPath(homeFolder(), ".local/share");
}

std::string configFolder() {
  const std::string v = env("XDG_CONFIG_HOME");
  return !v.empty() && v.front() == '/' ? stripSlash(v) : joinPath(homeFolder(), ".config");
}

std::string desktopFolder() {
  std::string v = env("XDG_DESKTOP_DIR");
  if (!v.empty() && v.front() == '/') return stripSlash(v);
  v = desktopFromUserDirs();
  return v.empty() ? joinPath(homeFolder(), "Desktop") : v;
}

bool isPrivateFolder(const std::string& path) {
  struct stat st{};
  // lstat does not follow a link, so a symbolic link to a private directory fails S_ISDIR.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

namespace {

std::mutex gRuntimeMutex;
// The mkdtemp folder made when the usual one was refused, with the temporary
// folder it was made in.
std::string gFallbackParent, gFallbackFolder;

std::string temporaryFolder() {
  const std::string v = env("TMPDIR");
  return !v.empty() && v.front() == '/' ? stripSlash(v) : std::string("/tmp");
}

}  // namespace

std::string runtimeFolder() {
  const std::string xdg = env("XDG_RUNTIME_DIR");
  if (!xdg.empty() && xdg.front() == '/' && isPrivateFolder(stripSlash(xdg))) return stripSlash(xdg);
  const std::string tmp = temporaryFolder();
  const std::string usual = joinPath(tmp, "runtime-" + std::to_string(::geteuid()));
  // mkdir never follows a symbolic link at the last component, and an
  // existing entry of that name, whoever made it, is judged by lstat.
  ::mkdir(usual.c_str(), 0700);
  if (isPrivateFolder(usual)) return usual;

  std::lock_guard<std::mutex> lock(gRuntimeMutex);
  // A fallback made earlier is reused while TMPDIR still names the same parent and the folder is
  // still private; the mutex keeps two threads from making two.
  if (gFallbackParent == tmp && isPrivateFolder(gFallbackFolder)) return gFallbackFolder;
  std::string tmpl = joinPath(tmp, "kavro-runtime-XXXXXX");
  if (!::mkdtemp(tmpl.data()) || !isPrivateFolder(tmpl)) return usual;  // nothing private to be had: callers' checks fail
  std::fprintf(stderr, "%s is not a private folder of this user; using %s\n", usual.c_str(), tmpl.c_str());
  gFallbackParent = tmp;
  gFallbackFolder = tmpl;
  return tmpl;
}

bool isOwnEntry(const std::string& path) {
  struct stat st{};
  // A missing entry counts as the user's own, since it can still be created; an existing one must
  // belong to the effective user and not be a symbolic link.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return st.st_uid == ::geteuid() && !S_ISLNK(st.st_mode);
}

std::string runtimePath(std::string_view name) {
  const std::string folder = runtimeFolder();
  // Either check failing gives "", so no path outside a private runtime folder is returned.
  if (!isPrivateFolder(folder)) return {};
  std::string path = joinPath(folder, name);
  return isOwnEntry(path) ? path : std::string();
}

}  // namespace platform
