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
  if (!known) folders.push_back(own);
  return folders;
}

std::string installedUdevRule() {
  for (const std::string& folder : udevRuleFolders()) {
    const std::string path = platform::joinPath(folder, kUdevRuleName);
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
  return present && denied && !usable;
}

std::u16string accessDeniedMessage(const std::string& keyboardName, bool chinese) {
  const std::string rule = installedUdevRule();
  std::string text;
  if (!chinese) {
    text = "The " + keyboardName + " keyboard is connected, but this user may not use it: its device cannot be " +
           "opened for reading and writing.\n\n";
    if (!rule.empty())
      text += "The udev rule " + std::string(kUdevRuleName) + " is installed (" + rule +
              "). Unplug the keyboard and plug it in again, or log out and log in again, so that it applies.";
    else
      text += "Install the udev rule " + std::string(kUdevRuleName) + ": as root, copy it to /etc/udev/rules.d/ " +
              "(it comes with the program, under " + udevRulesDir() +
              "), run \"udevadm control --reload-rules\", then unplug the keyboard and plug it in again.";
  } else {
    text = "已连接 " + keyboardName + " 键盘，但当前用户无权使用：无法以读写方式打开该设备。\n\n";
    if (!rule.empty())
      text += "udev 规则 " + std::string(kUdevRuleName) + " 已安装（" + rule +
              "）。请拔下键盘后重新插入，或注销后重新登录，使规则生效。";
    else
      text += "请安装 udev 规则 " + std::string(kUdevRuleName) + "：以 root 身份将其复制到 /etc/udev/rules.d/（随程序提供，位于 " +
              udevRulesDir() + "），运行 \"udevadm control --reload-rules\"，然后拔下键盘并重新插入。";
  }
  return platform::toUtf16(text);
}

}  // namespace shared
