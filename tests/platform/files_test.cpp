/*
 * Checks the path and file helpers. It covers joining and splitting names with either separator,
 * the program folder and its override, and lookup that ignores case. It covers atomic writes,
 * which replace a file whole, honour the umask and sweep their own stale temporaries. It also
 * covers reads that accept only regular files, and the XDG folder lookup. Several tests change
 * process-wide state: the umask, a folder's permissions or environment variables. They restore it
 * through scoped helpers or explicit calls before they end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

using namespace platform;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(Paths, JoinAndSeparators) {
  // Backslashes become slashes, and a doubled slash at the join is dropped. An empty base leaves
  // the name as it is.
  EXPECT_EQ(joinPath("/opt/kavro/", "Profile\\Profile1.cfg"), "/opt/kavro/Profile/Profile1.cfg");
  EXPECT_EQ(joinPath("/opt/kavro", "/skins/x.png"), "/opt/kavro/skins/x.png");
  EXPECT_EQ(joinPath("/", "etc"), "/etc");
  EXPECT_EQ(joinPath("", "a"), "a");
  EXPECT_EQ(fileNameOf("/a/b\\c.mck"), "c.mck");
  // folderOf keeps the trailing slash and gives an empty string for a bare name.
  EXPECT_EQ(folderOf("/a/b/c.mck"), "/a/b/");
  EXPECT_EQ(folderOf("c.mck"), "");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessOverridden) {
  const std::string folder = programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(isDirectory(folder));
  // The override also gets a trailing slash, and an empty override brings back the executable's
  // folder.
  setProgramFolder("/x/y");
  EXPECT_EQ(programFolder(), "/x/y/");
  setProgramFolder("");
  EXPECT_EQ(programFolder(), folder);
}

TEST(Paths, CaseInsensitiveLookupPrefersAnExactMatch) {
  TempDir dir;
  dir.write("Cfg.ini", "x");
  dir.write("skins/Gest/gest1_nr.png", "p");
  EXPECT_EQ(findFileNoCase(dir.path(), "cfg.ini"), dir.file("Cfg.ini"));
  EXPECT_EQ(findFileNoCase(dir.path(), "CFG.INI"), dir.file("Cfg.ini"));
  // A name with no match comes back joined to the folder, in the case it was asked for.
  EXPECT_EQ(findFileNoCase(dir.path(), "none.ini"), dir.file("none.ini"));
  EXPECT_EQ(resolveNoCase(dir.path(), "SKINS\\gest\\GEST1_NR.png"), dir.file("skins/Gest/gest1_nr.png"));
  // Once both spellings exist, the exact one wins.
  dir.write("cfg.ini", "y");
  EXPECT_EQ(findFileNoCase(dir.path(), "cfg.ini"), dir.file("cfg.ini"));
}

TEST(Paths, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
  TempDir dir;
  const std::string target = dir.file("pro.dct");
  ASSERT_TRUE(writeFileAtomic(target, std::string("\x00\x01\x02", 3)));
  std::string bytes;
  ASSERT_TRUE(readFile(target, bytes));
  EXPECT_EQ(bytes, std::string("\x00\x01\x02", 3));

  // A folder that cannot be written: the write fails and the file stays.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0500), 0);
  if (::geteuid() != 0) {
    EXPECT_FALSE(writeFileAtomic(target, "new"));
    ASSERT_TRUE(readFile(target, bytes));
    EXPECT_EQ(bytes.size(), 3u);
  }
  ::chmod(dir.path().c_str(), 0700);
  // A missing parent folder is not created by the write.
  EXPECT_FALSE(writeFileAtomic(dir.file("missing/sub/file"), "x"));
  EXPECT_FALSE(readFile(dir.file("missing"), bytes));
  EXPECT_FALSE(readFile(dir.path(), bytes));  // a folder is not a file
  // The third argument caps how many bytes are read, here two of the three.
  ASSERT_TRUE(readFile(target, bytes, 2));
  EXPECT_EQ(bytes.size(), 2u);
}

namespace {
unsigned modeOf(const std::string& path) {
  struct stat st{};
  // lstat describes a link itself rather than its target. The mask keeps the permission, setuid,
  // setgid and sticky bits, and a failed call gives 0.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the umask for the lifetime of the object.
struct ScopedUmask {
  // umask returns the previous mask, which the destructor puts back.
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
  mode_t old;
};
}  // namespace

TEST(Paths, WrittenFilesAndFoldersFollowTheUmask) {
  for (mode_t mask : {077, 022, 027, 002}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    ScopedUmask umask(mask);
    // With mask 027, for example, files get 0666 & ~027 = 0640 and folders get 0777 & ~027 = 0750.
    EXPECT_EQ(modeUnderUmask(0666), 0666u & ~mask);
    const std::string target = dir.file("Macro.cfg");
    ASSERT_TRUE(writeFileAtomic(target, "new"));
    EXPECT_EQ(modeOf(target), 0666u & ~mask);
    // A replacement takes the same mode as a new file.
    ASSERT_TRUE(writeFileAtomic(target, "replaced"));  // a replacement too
    EXPECT_EQ(modeOf(target), 0666u & ~mask);
    ASSERT_TRUE(makeFolders(dir.file("a/b")));
    EXPECT_EQ(modeOf(dir.file("a")), 0777u & ~mask);
    EXPECT_EQ(modeOf(dir.file("a/b")), 0777u & ~mask);
  }
}

// A FIFO, a folder, a device node or a link to one in place of a file the
// user can replace: the read fails at once instead of blocking or reading a
// device, and a link to a regular file still reads.
TEST(Paths, ReadsRefuseAnythingButARegularFile) {
  TempDir dir;
  const std::string fifo = dir.file("pro.dct");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody ever writes: an open or read that waits hangs here
  ASSERT_EQ(::symlink(fifo.c_str(), dir.file("fifo-link").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.file("zero-link").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(dir.file("folder").c_str(), dir.file("folder-link").c_str()), 0);
  const struct {
    std::string path;
    int errnoWanted;
  } refused[] = {
      {fifo, EINVAL},          {dir.file("fifo-link"), EINVAL},   {"/dev/null", EINVAL},
      {"/dev/zero", EINVAL},   {dir.file("zero-link"), EINVAL},   {dir.file("folder"), EISDIR},
      {dir.file("folder-link"), EISDIR},
  };
  // FIFOs and device nodes fail with EINVAL and folders with EISDIR, whether named directly or
  // through a link. openRegularFile refuses them the same way.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    // bytes starts out non-empty, to show that a refused read clears it.
    std::string bytes = "old";
    errno = 0;
    EXPECT_FALSE(readFile(c.path, bytes, 4096));
    EXPECT_EQ(errno, c.errnoWanted);
    EXPECT_EQ(bytes, "");
    errno = 0;
    EXPECT_EQ(openRegularFile(c.path), -1);
    EXPECT_EQ(errno, c.errnoWanted);
  }
  const std::string plain = dir.write("cfg.ini", "[a]");
  // A link to a regular file is followed and read normally.
  ASSERT_EQ(::symlink(plain.c_str(), dir.file("plain-link").c_str()), 0);
  std::string bytes;
  ASSERT_TRUE(readFile(dir.file("plain-link"), bytes));
  EXPECT_EQ(bytes, "[a]");
}

namespace {
void ageFile(const std::string& path, int seconds) {
  struct timespec times[2];
  // Access and modification times are both set back by the given number of seconds.
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
}  // namespace

TEST(Paths, AtomicWriteSweepsOnlyItsOwnStaleTemporaries) {
  TempDir dir;
  const std::string target = dir.file("curid.dct");
  // Left by a killed save of this target an hour ago: removed.
  const std::string stale = target + ".tmpA1b2C3";
  dir.write("curid.dct.tmpA1b2C3", "half");
  ageFile(stale, 3600);
  // Same pattern but of another target, a different length, a name a user
  // chose, a fresh one (a save under way elsewhere): all kept.
  const std::vector<std::string> kept = {"pro.dct.tmpA1b2C3", "curid.dct.tmpA1b2C", "curid.dct.tmp-notes",
                                         "curid.dct.tmpA1b2C3x", "curid.dct.tmpZZZZZZ"};
  for (const std::string& name : kept) {
    dir.write(name, "keep");
    // The fresh one keeps its current time, so only its age keeps it from being swept.
    if (name != "curid.dct.tmpZZZZZZ") ageFile(dir.file(name), 3600);
  }
  // One still held by a living writer (its lock) is kept however old.
  dir.write("curid.dct.tmpLOCKED", "live");
  ageFile(dir.file("curid.dct.tmpLOCKED"), 3600);
  // An exclusive flock is held on the hour-old temporary, as a writer that is still busy would
  // hold it.
  const int held = ::open(dir.file("curid.dct.tmpLOCKED").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // The sweep happens during this write. Only the hour-old, unlocked temporary of curid.dct is
  // removed; each kept name differs from it in target, length, characters or age.
  ASSERT_TRUE(writeFileAtomic(target, "id"));
  EXPECT_FALSE(exists(stale));
  for (const std::string& name : kept) EXPECT_TRUE(exists(dir.file(name))) << name;
  EXPECT_TRUE(exists(dir.file("curid.dct.tmpLOCKED")));
  ::close(held);
  std::string bytes;
  // The write itself still lands whole after the sweep.
  ASSERT_TRUE(readFile(target, bytes));
  EXPECT_EQ(bytes, "id");
}

TEST(Folders, FollowTheXdgVariables) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  // Empty XDG values count as unset, so the folders fall back to ones under HOME.
  ScopedEnv data("XDG_DATA_HOME", "");
  ScopedEnv config("XDG_CONFIG_HOME", "");
  ScopedEnv desktop("XDG_DESKTOP_DIR", "");
  EXPECT_EQ(localAppDataFolder(), dir.path() + "/.local/share");
  EXPECT_EQ(configFolder(), dir.path() + "/.config");
  EXPECT_EQ(desktopFolder(), dir.path() + "/Desktop");

  // user-dirs.dirs supplies the desktop folder, with $HOME expanded and the comment line skipped.
  dir.write(".config/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(desktopFolder(), dir.path() + "/Schreibtisch");
  {
    // The variable wins over the file, and its trailing slash is dropped.
    ScopedEnv d2("XDG_DESKTOP_DIR", "/elsewhere/desk/");
    EXPECT_EQ(desktopFolder(), "/elsewhere/desk");
  }
  ScopedEnv data2("XDG_DATA_HOME", dir.file("data"));
  EXPECT_EQ(localAppDataFolder(), dir.file("data"));
  ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");  // ignored: not absolute
  EXPECT_EQ(configFolder(), dir.path() + "/.config");
}
