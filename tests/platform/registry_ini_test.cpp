/*
 * Checks the registry and INI layers through their public calls. The registry tests write a binary
 * value, reopen its key by a path in another case, and read the value back three ways: size only,
 * a short buffer, then a full buffer. They then retype, rename oddly and delete values, and
 * compare folder and file modes against the umask. The INI tests parse text in memory or load
 * files from a temporary folder, then look up integers and strings by section and key with
 * defaults.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include "platform/inifile.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

using namespace platform;

TEST(Registry, BinaryValuesRoundTripByteForByteWithCaseInsensitiveNames) {
  testsupport::SandboxHome home;
  RegistryKey key;
  // Opening before creating must report kRegNotFound, so each run needs a fresh sandbox in which
  // the key does not exist yet.
  EXPECT_EQ(key.open("Software\\KAVRO\\Q350"), kRegNotFound);
  ASSERT_EQ(key.create("Software\\KAVRO\\Q350"), kRegOk);
  std::string blob(1000, '\0');
  // Byte i is i*7 cut to 8 bits, so i=40 gives 280, stored as 24. Zero bytes appear at i=0, 256,
  // 512 and 768, so the round trip must not stop at a NUL.
  for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
  ASSERT_EQ(key.setValue("ConfigInfo", kRegBinary, blob.data(), static_cast<std::uint32_t>(blob.size())), kRegOk);

  RegistryKey again;
  // The path is matched without regard to case, so this lower-case path opens the key created
  // above.
  ASSERT_EQ(again.open("software\\kavro\\q350"), kRegOk);
  std::uint32_t type = 0, size = 0;
  // A null data pointer asks only for the type and the stored size.
  ASSERT_EQ(again.queryValue("CONFIGINFO", &type, nullptr, &size), kRegOk);
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(size, 1000u);
  std::string small(10, '\0');
  size = 10;
  // A 10-byte buffer is too small, so the call reports kRegMoreData and still rewrites size to the
  // full 1000, ready for sizing a second buffer.
  EXPECT_EQ(again.queryValue("configinfo", &type, small.data(), &size), kRegMoreData);
  EXPECT_EQ(size, 1000u);
  std::string out(1000, '\0');
  // size still holds 1000 from the short read, which matches this buffer, so the read succeeds.
  ASSERT_EQ(again.queryValue("ConfigInfo", &type, out.data(), &size), kRegOk);
  EXPECT_EQ(out, blob);
  EXPECT_EQ(again.queryValue("Missing", &type, nullptr, &size), kRegNotFound);

  // Rewriting with another type replaces the value; odd names are safe.
  ASSERT_EQ(again.setDword("ConfigInfo", 0x01020304), kRegOk);
  std::string data;
  ASSERT_EQ(again.queryValue("configinfo", type, data), kRegOk);
  EXPECT_EQ(type, kRegDword);
  // The DWORD 0x01020304 reads back least significant byte first.
  EXPECT_EQ(data, "\x04\x03\x02\x01");
  // The name holds a dot-dot, a slash, a backslash and a space, and it must come back as one value
  // name when looked up in another case.
  ASSERT_EQ(again.setValue("../we\\ird name", kRegSz, "x", 1), kRegOk);
  ASSERT_EQ(again.queryValue("../WE\\IRD NAME", type, data), kRegOk);
  EXPECT_EQ(data, "x");
  EXPECT_EQ(again.deleteValue("configinfo"), kRegOk);
  EXPECT_EQ(again.queryValue("ConfigInfo", type, data), kRegNotFound);
}

TEST(Registry, KeysAndValuesAreAsPrivateAsTheUmaskAsks) {
  // The test runs twice: the folder must get 0777 minus the mask (0700, then 0755) and each value
  // file 0666 minus the mask (0600, then 0644).
  for (const mode_t mask : {077, 022}) {
    SCOPED_TRACE(mask);
    testsupport::SandboxHome home;
    // The umask is changed only around create and setDword and restored before any ASSERT can
    // leave the loop early.
    const mode_t old = ::umask(mask);
    RegistryKey key;
    const bool created = key.create("Software\\KAVRO\\Q350") == kRegOk;
    const bool set = created && key.setDword("ActiveProfile", 3) == kRegOk;
    ::umask(old);
    ASSERT_TRUE(set);
    struct stat st{};
    ASSERT_EQ(::stat(key.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u & ~mask);
    int values = 0;
    for (const auto& entry : std::filesystem::directory_iterator(key.folder())) {
      ++values;
      ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << entry.path();
    }
    // The folder holds exactly one entry, the single value written.
    EXPECT_EQ(values, 1);
  }
}

TEST(IniFile, ProfileApiSemantics) {
  IniFile ini;
  ini.parse(u"; comment\n"
            u"top=ignored\n"
            u"[OPT]\r\n"
            u"  Debug = 2 \r\n"
            u"debug=9\n"
            u"USBString=\"Varire Voror\"\n"
            u"Neg=-12\n"
            u"Hex=0x1F\n"
            u"Junk=12abc\n"
            u"Word=abc\n"
            u"Empty=\n"
            u"Big=4294967297\n"
            u"[opt]\n"
            u"Later=1\n"
            u"[KEY]\n"
            u"K1=10,20,30\n");
  EXPECT_EQ(ini.getInt("opt", "DEBUG", 0), 2);  // first key of the first section wins
  EXPECT_EQ(ini.getInt("OPT", "Neg", 0), -12);
  // The 0x prefix is read as hexadecimal, so 0x1F gives 31.
  EXPECT_EQ(ini.getInt("OPT", "Hex", 0), 31);
  // Reading stops at the first non-digit. Word answers 0 rather than its default, so only an empty
  // value falls back to the default.
  EXPECT_EQ(ini.getInt("OPT", "Junk", 0), 12);
  EXPECT_EQ(ini.getInt("OPT", "Word", 5), 0);
  EXPECT_EQ(ini.getInt("OPT", "Empty", 5), 5);
  // 4294967297 is 2^32 + 1, so it wraps to 1.
  EXPECT_EQ(ini.getInt("OPT", "Big", 0), 1);  // wraps at 32 bits
  EXPECT_EQ(ini.getInt("OPT", "Missing", 350), 350);
  EXPECT_EQ(ini.getInt("OPT", "Later", 7), 7);  // only the first [OPT] is searched
  EXPECT_EQ(ini.getInt("NOPE", "top", 3), 3);
  // The surrounding quotes are dropped from the value.
  EXPECT_EQ(ini.getStringUtf8("OPT", "usbstring", "", 30), "Varire Voror");
  // A buffer of 7 leaves room for 6 characters, the first word here.
  EXPECT_EQ(ini.getStringUtf8("OPT", "usbstring", "", 7), "Varire");  // cut to buffer - 1
  EXPECT_EQ(ini.getStringUtf8("OPT", "none", "default", 30), "default");
  EXPECT_EQ(ini.getStringUtf8("key", "k1", "", 100), "10,20,30");
  EXPECT_TRUE(ini.hasSection("Key"));
  EXPECT_FALSE(ini.value("KEY", "K2").has_value());
}

TEST(IniFile, ReadsUtf16AndAnsiFilesAndMissingFilesReadEmpty) {
  testsupport::TempDir dir;
  // The bytes FF FE are the little-endian UTF-16 byte order mark, and each char16_t then follows
  // low byte first.
  std::string utf16("\xFF\xFE", 2);
  for (char16_t c : std::u16string(u"[OPT]\nTitle=\u4E2D\n")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  IniFile ini;
  ASSERT_TRUE(ini.load(dir.write("Cfg.ini", utf16)));
  EXPECT_EQ(ini.getString("OPT", "Title", u"", 30), std::u16string(1, 0x4E2D));
  // Without a mark, the byte 0xE9 is read as one character and comes back as the UTF-8 pair C3 A9.
  ASSERT_TRUE(ini.load(dir.write("ansi.ini", "[OPT]\nTitle=caf\xE9\n")));
  EXPECT_EQ(ini.getStringUtf8("OPT", "Title", "", 30), "caf\xC3\xA9");
  // Loading a missing file returns false, and lookups afterwards still answer with their defaults.
  EXPECT_FALSE(ini.load(dir.file("missing.ini")));
  EXPECT_EQ(ini.getInt("OPT", "Debug", 4), 4);
  // Binary garbage parses without trouble.
  std::string junk;
  // 100000 bytes of a fixed arithmetic pattern; the load must succeed and yield no [OPT] Debug
  // key.
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>((i * 131) ^ (i >> 3)));
  EXPECT_TRUE(ini.load(dir.write("junk.ini", junk)));
  EXPECT_EQ(ini.getInt("OPT", "Debug", 4), 4);
}
