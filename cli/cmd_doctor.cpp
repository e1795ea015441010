// kavroctl doctor: why a keyboard does or does not work for this user, in one
// command a user (or someone helping them) can run: the keyboards udev
// knows, whether each interface can be opened and why not, the udev rule
// (installed where udev reads it, applied to the nodes), other programs
// holding the nodes open, and what to do.
//
// Exit status: 0 when a keyboard is there and all its interfaces can be
// used, 1 when a problem was found, 2 for a wrong command line.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/hid/hid.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "shared/device_access.h"

namespace {

// Only interfaces with this vendor id are looked up in modelOf; any other vendor is skipped before
// the product id is checked.
constexpr std::uint16_t kVendor = 0x24AE;

// Maps the two known product ids to model names; a null result makes run() skip the interface
// entirely, so unknown products never show up as keyboards.
const char* modelOf(std::uint16_t productId) {
  if (productId == 0x4018) return "Q350RGB";
  if (productId == 0x4011) return "Q350";
  return nullptr;
}

// Falls back to the numeric id when the passwd database has no entry, so the report still names
// the owner.
std::string userName(uid_t uid) {
  const passwd* p = ::getpwuid(uid);
  return p ? p->pw_name : std::to_string(uid);
}

// Same fallback as userName: the numeric gid when no group entry exists.
std::string groupName(gid_t gid) {
  const group* g = ::getgrgid(gid);
  return g ? g->gr_name : std::to_string(gid);
}

// True when the node's POSIX access list has a read-write entry for `uid`
// (what udev's "uaccess" tag leaves for the user at the seat).
bool aclGrants(const std::string& node, uid_t uid) {
  // An access list larger than this buffer makes getxattr fail with a negative count, which then
  // reads as no grant, just like a node without any access list.
  unsigned char buf[1024];
  const ssize_t n = ::getxattr(node.c_str(), "system.posix_acl_access", buf, sizeof(buf));
  // A result under 4 bytes means there is no list or not even a header, so there is no grant.
  if (n < 4) return false;
  // Header (version, 4 bytes), then entries of tag (2), perm (2), id (4).
  for (ssize_t at = 4; at + 8 <= n; at += 8) {
    const unsigned tag = buf[at] | buf[at + 1] << 8;
    const unsigned perm = buf[at + 2] | buf[at + 3] << 8;
    const unsigned id = buf[at + 4] | buf[at + 5] << 8 | buf[at + 6] << 16 | static_cast<unsigned>(buf[at + 7]) << 24;
    if (tag == 2 /* ACL_USER */ && id == uid && (perm & 6) == 6) return true;
  }
  return false;
}

// The result of examining one interface. info points into the vector run() gets from
// enumerateHidInterfaces, which must outlive it. owner, group and mode stay empty for simulated
// interfaces and when stat fails.
struct InterfaceState {
  const platform::HidInterfaceInfo* info = nullptr;
  bool usable = false;
  std::string reason;  // why not
  std::string owner, group, mode;
  bool accessList = false;
};

// One USB device with every matching interface run() found for it, in enumeration order.
struct Keyboard {
  std::string model;
  std::uint16_t productId = 0;
  bool simulated = false;
  std::vector<InterfaceState> interfaces;
};

// One open descriptor of another process on a keyboard node; node is the name from the
// enumeration, not the link target.
struct Holder {
  int pid = 0;
  std::string program;
  std::string node;
};

// Opens the interface once as a probe and closes it at once; the handle is never kept.
InterfaceState examine(const platform::HidInterfaceInfo& info) {
  InterfaceState s;
  s.info = &info;
  platform::Handle h = platform::openHidInterface(info);
  // errno is saved right after the open, before closeHandle, strerror or stat can overwrite it.
  const int error = errno;
  if (h) {
    platform::closeHandle(h);
    s.usable = true;
  } else {
    s.reason = std::strerror(error);
  }
  // Simulated interfaces skip stat and the access-list check, so only usable and reason are
  // filled.
  if (info.simulated) return s;
  struct stat st {};
  if (::stat(info.node.c_str(), &st) == 0) {
    s.owner = userName(st.st_uid);
    s.group = groupName(st.st_gid);
    char mode[8];
    // The permission bits as four octal digits, for example "0660" for rw-rw----.
    std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
    s.mode = mode;
  }
  s.accessList = aclGrants(info.node, ::getuid());
  // An EACCES reason is rewritten so it begins with "permission denied". run() tests that prefix
  // to tell denied interfaces from broken ones. An example is "permission denied (owner root,
  // group root, mode 0600; no access-list entry for <user>)".
  if (!s.usable && error == EACCES)
    s.reason = "permission denied (owner " + s.owner + ", group " + s.group + ", mode " + s.mode +
               (s.accessList ? ")" : "; no access-list entry for " + userName(::getuid()) + ")");
  return s;
}

// Processes other than this one with one of `nodes` open, from /proc/*/fd.
std::vector<Holder> holders(const std::vector<std::string>& nodes) {
  // A node is matched by its name and, when it is a link (as in a umockdev
  // testbed), by what it points to.
  std::map<std::string, std::string> targets;
  // Each node always matches under its own name.
  for (const std::string& node : nodes) {
    targets[node] = node;
    char link[PATH_MAX];
    // readlink fails for anything that is not a symbolic link, so only links add a second key.
    // Relative targets are ignored by the '/' test, and the length is passed explicitly because
    // readlink writes no terminating NUL.
    const ssize_t n = ::readlink(node.c_str(), link, sizeof(link) - 1);
    if (n > 0 && link[0] == '/') targets[std::string(link, static_cast<std::size_t>(n))] = node;
  }
  std::vector<Holder> out;
  const int self = static_cast<int>(::getpid());
  // This process is skipped; its own probes in examine are already closed by now.
  for (const platform::ProcessInfo& p : platform::makeProcSource()->list()) {
    if (p.pid == self) continue;
    for (const platform::OpenFile& f : platform::openFilesOf(p.pid)) {
      const auto it = targets.find(f.target);
      // One Holder is recorded per matching descriptor. A process with two nodes open, or one node
      // open twice, is listed more than once. The executable name falls back to comm when it is
      // empty.
      if (it != targets.end()) out.push_back({p.pid, !p.exeName.empty() ? p.exeName : p.comm, it->second});
    }
  }
  return out;
}

int run(const cli::Args& args) {
  // Exit status 2 marks a wrong command line, as opposed to 1 for a problem found.
  if (!args.positional.empty()) return cli::fail("usage: kavroctl doctor [--json]", 2);
  const std::vector<platform::HidInterfaceInfo> all = platform::enumerateHidInterfaces();
  std::map<std::string, Keyboard> keyboards;  // by USB device
  std::vector<std::string> nodes;
  for (const platform::HidInterfaceInfo& i : all) {
    const char* model = i.vendorId == kVendor ? modelOf(i.productId) : nullptr;
    if (!model) continue;
    // operator[] creates the entry on a device's first interface, and later interfaces of the same
    // deviceKey append to it. model, productId and simulated are rewritten each time with that
    // device's values.
    Keyboard& kb = keyboards[i.deviceKey];
    kb.model = model;
    kb.productId = i.productId;
    kb.simulated = i.simulated;
    kb.interfaces.push_back(examine(i));
    // Only real nodes are searched for in /proc; simulated ones cannot be held by other processes.
    if (!i.simulated) nodes.push_back(i.node);
  }
  // An empty string means no rule was found where udev reads rules.
  const std::string rule = shared::installedUdevRule();
  const std::vector<Holder> held = holders(nodes);

  bool anyDenied = false, anyBroken = false, anyReal = false, applied = true;
  for (const auto& [key, kb] : keyboards) {
    anyReal = anyReal || !kb.simulated;
    for (const InterfaceState& s : kb.interfaces) {
      if (s.usable) continue;
      // rfind with position 0 is a prefix test that matches the reason examine builds for EACCES.
      if (s.reason.rfind("permission denied", 0) == 0) anyDenied = true;
      else anyBroken = true;
      // Only an unusable interface of a real keyboard without an access-list entry clears applied;
      // usable interfaces never touch it. With no real keyboard, the JSON reports false through
      // anyReal, and the text output skips the line.
      if (!kb.simulated && !s.accessList) applied = false;
    }
  }
  std::vector<std::string> advice;
  if (keyboards.empty())
    advice.push_back("No Kavro keyboard is plugged in (udev lists none). Plug it in; 'kavroctl hid watch' shows it "
                     "arriving.");
  // This advice and the next depend on rule.empty(), so at most one of the two is given.
  if (anyDenied && rule.empty())
    advice.push_back(std::string("Install the udev rule ") + shared::kUdevRuleName +
                     ": as root, copy it to /etc/udev/rules.d/ (the installation has it in " + shared::udevRulesDir() +
                     "), run 'udevadm control --reload-rules', then unplug the keyboard and plug it in again.");
  if (anyDenied && !rule.empty())
    advice.push_back(std::string("The rule is installed but not applied to the keyboard: unplug it and plug it in "
                                 "again (or run 'udevadm trigger' as root), or log out and log in again; the access "
                                 "list is given to the user of the active seat session."));
  if (anyBroken)
    advice.push_back("An interface cannot be opened for another reason (see above): unplug the keyboard and plug it in "
                     "again.");
  if (!held.empty())
    advice.push_back("Other programs have the keyboard open (see above); if the settings do not reach the keyboard, "
                     "close them.");
  // Other programs holding the nodes give advice but do not count as a problem, so the exit status
  // can be 0 while holders are listed.
  const bool problem = keyboards.empty() || anyDenied || anyBroken;
  if (!problem) advice.push_back("Nothing to do: every interface of the keyboard can be used.");

  if (args.flag("json")) {
    QJsonArray kbs;
    for (const auto& [key, kb] : keyboards) {
      QJsonArray ifs;
      for (const InterfaceState& s : kb.interfaces) {
        // One object per interface, in the same order as the text output.
        QJsonObject o{{"path", QString::fromStdString(s.info->path)},
                      {"node", QString::fromStdString(s.info->node)},
                      {"interfaceNumber", s.info->interfaceNumber},
                      {"usagePage", s.info->usagePage},
                      {"usage", s.info->usage},
                      {"usable", s.usable},
                      {"reason", QString::fromStdString(s.reason)}};
        // The fields from stat and the access list exist only for real keyboards, matching
        // examine's early return.
        if (!kb.simulated) {
          o["owner"] = QString::fromStdString(s.owner);
          o["group"] = QString::fromStdString(s.group);
          o["mode"] = QString::fromStdString(s.mode);
          o["accessList"] = s.accessList;
        }
        ifs.append(o);
      }
      kbs.append(QJsonObject{{"model", QString::fromStdString(kb.model)},
                             {"productId", kb.productId},
                             {"simulated", kb.simulated},
                             {"interfaces", ifs}});
    }
    QJsonArray holderList, adviceList;
    for (const Holder& h : held)
      holderList.append(QJsonObject{{"pid", h.pid},
                                    {"program", QString::fromStdString(h.program)},
                                    {"node", QString::fromStdString(h.node)}});
    for (const std::string& a : advice) adviceList.append(QString::fromStdString(a));
    cli::printJson(QJsonDocument(QJsonObject{
        {"user", QString::fromStdString(userName(::getuid()))},
        {"keyboards", kbs},
        {"rule", QJsonObject{{"name", shared::kUdevRuleName},
                             {"installedAt", QString::fromStdString(rule)},
                             {"appliedToNodes", anyReal && applied}}},
        {"holders", holderList},
        {"problem", problem},
        {"advice", adviceList}}));
    // JSON output exits with the same status the text output would.
    return problem ? 1 : 0;
  }

  std::printf("user: %s\n", userName(::getuid()).c_str());
  std::printf("keyboards:%s\n", keyboards.empty() ? " none plugged in" : "");
  for (const auto& [key, kb] : keyboards) {
    // The vendor id is printed as a fixed string, because every listed keyboard passed the kVendor
    // check.
    std::printf("  %s (USB 24AE:%04X)%s\n", kb.model.c_str(), kb.productId, kb.simulated ? " [simulated]" : "");
    for (const InterfaceState& s : kb.interfaces) {
      std::printf("    %s  %s  usage page 0x%04X usage 0x%04X: %s\n", s.info->path.c_str(), s.info->node.c_str(),
                  s.info->usagePage, s.info->usage, s.usable ? "usable" : ("not usable: " + s.reason).c_str());
    }
  }
  std::printf("udev rule %s: %s\n", shared::kUdevRuleName,
              rule.empty() ? "not installed where udev reads rules" : ("installed at " + rule).c_str());
  // The applied line appears only when at least one real keyboard was found, since simulated ones
  // have no access list.
  if (anyReal)
    std::printf("  applied to the keyboard's nodes (an access-list entry for %s): %s\n",
                userName(::getuid()).c_str(), applied ? "yes, or not needed" : "no");
  std::printf("held open by other programs:%s\n", held.empty() ? " none" : "");
  for (const Holder& h : held) std::printf("  %d %s (%s)\n", h.pid, h.program.c_str(), h.node.c_str());
  std::printf("what to do:\n");
  for (const std::string& a : advice) std::printf("  %s\n", a.c_str());
  return problem ? 1 : 0;
}

}  // namespace

KAVRO_COMMAND({"doctor"}, "[--json]",
              "why a keyboard does or does not work for this user: udev, access, the rule, other programs", {},
              {"json"}, run)
