// The user's special folders, from the XDG base-directory variables.
//
// Everything derives from HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR, so a test that points those at a temporary folder never
// touches the real home. Returned paths have no trailing '/'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string homeFolder();
// Where the programs keep per-user data ("local application data" on
// Windows): $XDG_DATA_HOME, else ~/.local/share.
std::string localAppDataFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::string configFolder();
// The desktop: XDG_DESKTOP_DIR (environment, then user-dirs.dirs in the
// config folder), else ~/Desktop.
std::string desktopFolder();

// Whether `path` is a folder that only this user can enter or change: not a
// symbolic link itself (lstat), a folder, owned by the effective user, and no
// permission bit for group or others.
bool isPrivateFolder(const std::string& path);

// The folder for sockets and locks, always a private folder (above):
// $XDG_RUNTIME_DIR when it is set and private; else "runtime-<uid>" in the
// temporary folder ($TMPDIR, else /tmp), created 0700 when missing and used
// only when private. A folder another user planted there, or one with a wider
// mode, is refused: a fresh folder made by mkdtemp in the temporary folder is
// used instead, and the same one for the rest of the process.
std::string runtimeFolder();

// Whether nothing is at `path`, or what is there belongs to this user and is
// not a symbolic link: a socket or lock someone else put there is not ours to
// connect to or to take.
bool isOwnEntry(const std::string& path);

// A socket or lock path in the runtime folder; empty when something of that
// name is there that is not this user's own (see isOwnEntry).
std::string runtimePath(std::string_view name);

}  // namespace platform
