// Whether this user may use a keyboard that is plugged in, and what to tell
// them when not.
//
// A real keyboard's hidraw nodes belong to root until udev applies our rule
// (70-kavro-keyboards.rules, TAG+="uaccess"), which gives the user at the
// seat an access-list entry on them. Without it the programs find the
// keyboard present but cannot open it; they then say so with the texts
// below instead of "not found" or a failed write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shared {

extern const char* const kUdevRuleName;  // "70-kavro-keyboards.rules"

// Where the installation puts the rule (the build's KAVRO_UDEV_RULES_DIR).
std::string udevRulesDir();
// The folders udev reads rules from, the local one first.
std::vector<std::string> udevRuleFolders();
// The rule's path where udev reads it, "" when it is in none of them.
std::string installedUdevRule();

// True when an interface of the keyboard (vendor and product id) is present
// and at least one of them cannot be opened for reading and writing by this
// user, none of them being usable.
bool keyboardAccessDenied(std::uint16_t vendorId, std::uint16_t productId);

// The message: the keyboard is connected but this user may not use it, the
// rule's name, and how to install it, or (installed) that unplugging and
// plugging the keyboard in again, or logging in again, applies it.
// `chinese`: the simplified Chinese text instead of the English one.
std::u16string accessDeniedMessage(const std::string& keyboardName, bool chinese = false);

}  // namespace shared
