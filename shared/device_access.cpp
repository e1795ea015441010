/*
 * Tells whether this user can reach a connected keyboard, where the udev rule granting access is
 * installed, and what message to show when access is missing. udevRuleFolders lists the standard
 * udev folders plus the build's own folder. installedUdevRule returns the first readable copy of
 * the rule in that order. accessDeniedMessage uses that result to choose between install advice
 * and replug advice. keyboardAccessDenied decides from the enumerated HID interfaces of one vendor
 * and product id.
 */
#include "shared/device_access.h"

#include <unistd.h>

#include "platform/hid/hid.h"
#include "platform/paths.h"
#include "platform/text.h"

#ifndef KAVRO_UDEV_RULES_DIR
#define KAVRO_UDEV_RULES_DIR "/usr/lib/udev/rules.d"
#endif

namespace shared {

const char* const kUdevRuleName = "70-kavro-keyboards.rules";

std::string udevRulesDir() { return KAVRO_UDEV_RULES_DIR; }

std::vector<std::string> udevRuleFolders() {
  std::vector<std::string> folders = {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
                                      "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
  const std::string own = udevRulesDir();
  bool known = false;
  for (const std::string& f : folders) known = known || f == own;
  // The build's folder is appended only when it is not already listed, so the default
  // "/usr/lib/udev/rules.d" adds nothing, and the standard folders keep their order ahead of it.
  if (!known) folders.push_back(own);
  return folders;
}

std::string installedUdevRule() {
  for (const std::string& folder : udevRuleFolders()) {
    const std::string path = platform::joinPath(folder, kUdevRuleName);
    // A rule file that exists but cannot be read counts as not installed, and a copy under /etc is
    // reported before one under /usr/lib.
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

bool keyboardAccessDenied(std::uint16_t vendorId, std::uint16_t productId) {
  bool present = false, denied = false, usable = false;
  for (const platform::HidInterfaceInfo& i : platform::enumerateHidInterfaces()) {
    if (i.vendorId != vendorId || i.productId != productId) continue;
    present = true;
    if (i.accessible) usable = true;
    else denied = true;
  }
  // A single openable interface clears the denial. For example, two matching interfaces with one
  // accessible give false, and no matching interface also gives false.
  return present && denied && !usable;
}

std::u16string accessDeniedMessage(const std::string& keyboardName, bool chinese) {
  // Short enough for the programs' message boxes; kavroctl doctor gives
  // the details.
  const std::string rule = kUdevRuleName;
  // Picks which advice follows the first sentence: replug or log in again when the rule is found,
  // install it when it is not.
  const bool installed = !installedUdevRule().empty();
  std::string text;
  if (!chinese) {
    text = "The " + keyboardName + " keyboard is connected, but this user may not use it.\n";
    text += installed ? "The udev rule " + rule + " is installed: unplug the keyboard and plug it in again, or log in "
                            "again, to apply it."
                      : "Install the udev rule " + rule + " into /etc/udev/rules.d/ as root and plug the "
                            "keyboard in again.";
  } else {
    text = "已连接 " + keyboardName + " 键盘，但当前用户无权使用。\n";
    text += installed ? "udev 规则 " + rule + " 已安装：请重新插拔键盘，或重新登录，使其生效。"
                      : "请以 root 身份将 udev 规则 " + rule + " 安装到 /etc/udev/rules.d/，然后重新插入键盘。";
  }
  return platform::toUtf16(text);
}

}  // namespace shared
