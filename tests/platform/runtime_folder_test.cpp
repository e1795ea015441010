// The runtime folder and the socket and lock paths in it: nothing another
// user planted is ever used.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/folders.h"
#include "platform/hid/sim_link.h"
#include "platform/ui/window_server.h"
#include "tests/support/test_env.h"

using namespace platform;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// A uid that is not ours. Tests that chown files to it need root and skip otherwise.
constexpr uid_t kOtherUser = 4242;

mode_t modeOf(const std::string& path) {
  struct stat st{};
  // lstat rather than stat, so a symbolic link reports its own mode, not its target's. The mask
  // keeps the permission and special bits, and a missing path gives 0.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A temporary folder with no XDG_RUNTIME_DIR, as on a machine without a
// session manager.
struct NoSessionRuntime {
  TempDir tmp;
  // Members are built in declaration order, so tmp already exists when its path is read here.
  ScopedEnv tmpdir{"TMPDIR", tmp.path()};
  // With XDG_RUNTIME_DIR empty, runtimeFolder has to fall back to a folder under TMPDIR.
  ScopedEnv xdg{"XDG_RUNTIME_DIR", ""};
  // The expected fallback name, for example <tmp>/runtime-1000 for euid 1000.
  std::string usual() const { return tmp.file("runtime-" + std::to_string(::geteuid())); }
};

// If s is shorter than the prefix, the compare covers all of s and reports a difference, so the
// result is false.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int listenOn(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path is cut to fit sun_path, leaving room for the terminating NUL that the zeroed struct
  // supplies.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Any failing step closes the socket already opened and returns -1.
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TEST(RuntimeFolder, XdgRuntimeDirIsUsedOnlyWhenPrivate) {
  TempDir dir;  // mkdtemp: 0700, ours
  // The trailing slash is dropped: the folder returned equals the path without it.
  ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path() + "/");
  EXPECT_EQ(runtimeFolder(), dir.path());
  EXPECT_EQ(runtimePath("a.lock"), dir.file("a.lock"));

  ::chmod(dir.path().c_str(), 0755);
  // The 0755 folder is no longer private. TMPDIR also points at it, and the folder chosen instead
  // must differ from it and be private.
  ScopedEnv tmpdir("TMPDIR", dir.path());
  const std::string used = runtimeFolder();
  EXPECT_NE(used, dir.path());
  EXPECT_TRUE(isPrivateFolder(used)) << used;
}

TEST(RuntimeFolder, IsMadePrivateWhenMissing) {
  NoSessionRuntime env;
  const mode_t oldMask = ::umask(0);  // mkdir's mode must not depend on a lax umask
  const std::string folder = runtimeFolder();
  ::umask(oldMask);
  // Even with umask 0, the folder is created under TMPDIR with the expected name and mode 0700.
  EXPECT_EQ(folder, env.usual());
  EXPECT_EQ(modeOf(folder), 0700u);
  // Window server socket paths are placed inside the runtime folder.
  EXPECT_EQ(windowServerPath(u"Some Title").rfind(folder + "/", 0), 0u);
  {
    // With the simulator socket variable empty, simSocketPath uses its default name inside the
    // runtime folder.
    ScopedEnv sim("KAVRO_SIM_SOCKET", "");
    EXPECT_EQ(simSocketPath(), folder + "/kavro-kbsim.sock");
  }
}

TEST(RuntimeFolder, AFolderWithAWiderModeOrALinkIsRefused) {
  // Each case puts something unusable at the expected name: a folder others can write, a link to a
  // private folder of ours, or a regular file.
  for (const char* kind : {"wide mode", "symbolic link", "plain file"}) {
    SCOPED_TRACE(kind);
    NoSessionRuntime env;
    TempDir elsewhere;  // a private folder of ours, but reached through a link
    if (std::string(kind) == "wide mode") {
      ASSERT_EQ(::mkdir(env.usual().c_str(), 0700), 0);
      ::chmod(env.usual().c_str(), 0777);
    } else if (std::string(kind) == "symbolic link") {
      ASSERT_EQ(::symlink(elsewhere.path().c_str(), env.usual().c_str()), 0);
    } else {
      env.tmp.write("runtime-" + std::to_string(::geteuid()), "x");
    }
    const std::string folder = runtimeFolder();
    // In every case the replacement is a new folder under TMPDIR with the prefix given here.
    EXPECT_TRUE(startsWith(folder, env.tmp.file("kavro-runtime-"))) << folder;
    EXPECT_TRUE(isPrivateFolder(folder));
    EXPECT_EQ(runtimeFolder(), folder) << "the replacement is kept for the session";
    if (std::string(kind) == "wide mode") {
      EXPECT_EQ(modeOf(env.usual()), 0777u) << "someone's folder is left alone";
    }
  }
}

TEST(RuntimeFolder, AFolderPlantedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a folder of another user";
  // Even a 0700 folder is refused, because ownership by another user alone rules it out.
  for (mode_t mode : {0777, 0700}) {
    NoSessionRuntime env;
    // mkdir's mode is cut by the umask, so the chmod after it sets the mode exactly.
    ASSERT_EQ(::mkdir(env.usual().c_str(), mode), 0);
    ::chmod(env.usual().c_str(), mode);
    ASSERT_EQ(::chown(env.usual().c_str(), kOtherUser, kOtherUser), 0);
    // The other user's simulator waits there for our frames.
    const int planted = listenOn(env.usual() + "/kavro-kbsim.sock");
    ASSERT_GE(planted, 0);
    ASSERT_EQ(::chown((env.usual() + "/kavro-kbsim.sock").c_str(), kOtherUser, kOtherUser), 0);

    const std::string folder = runtimeFolder();
    EXPECT_NE(folder, env.usual());
    EXPECT_TRUE(startsWith(folder, env.tmp.file("kavro-runtime-"))) << folder;
    EXPECT_EQ(modeOf(folder), 0700u);
    ScopedEnv sim("KAVRO_SIM_SOCKET", "");
    EXPECT_EQ(simSocketPath(), folder + "/kavro-kbsim.sock");
    SimLink link;
    // The socket path now lies in the replacement folder, where nothing listens, so the planted
    // listener is never reached.
    EXPECT_FALSE(link.connect(simSocketPath()));
    ::close(planted);
  }
}

TEST(RuntimeFolder, SocketsAndLocksOfAnotherUserOrLinksAreNotOurs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant files of another user";
  TempDir dir;
  ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path());
  // A name with no file yet is returned as a usable path.
  EXPECT_EQ(runtimePath("free.lock"), dir.file("free.lock"));
  dir.write("mine.lock", "1");
  EXPECT_EQ(runtimePath("mine.lock"), dir.file("mine.lock"));
  const std::string theirs = dir.write("theirs.lock", "1");
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  // A lock owned by another user gives an empty path, and so does a link further down, even one
  // that points to our own file.
  EXPECT_EQ(runtimePath("theirs.lock"), "");
  ASSERT_EQ(::symlink(dir.file("mine.lock").c_str(), dir.file("link.lock").c_str()), 0);
  EXPECT_EQ(runtimePath("link.lock"), "");

  // A simulator socket named explicitly: one of another user is refused,
  // our own is connected to.
  const std::string path = dir.file("kb.sock");
  const int server = listenOn(path);
  ASSERT_GE(server, 0);
  SimLink link;
  EXPECT_TRUE(link.connect(path));
  link.close();
  ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_FALSE(link.connect(path));
  // The refusal of a foreign-owned socket is reported through errno as EACCES.
  EXPECT_EQ(errno, EACCES);
  ::close(server);
}
