// kavroctl autostart lumera on|off: the XDG autostart entry that starts
// Lumera hidden in the tray at login, written and removed.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/support/test_env.h"

namespace {

class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    // A Lumera of its own, in a folder whose name needs quoting on an Exec line.
    programDir = scratch.file("Kavro \"Tree\" 100%/Q350RGB");
    scratch.write("Kavro \"Tree\" 100%/Q350RGB/Lumera", "stand-in");
  }
  testsupport::ProcessResult kavroctl(const std::string& arguments) {
    return testsupport::runKavroctl(arguments, scratch);
  }
  std::string entry() const { return config.file("autostart/example.kavro.Lumera.desktop"); }

  testsupport::TempDir scratch, config;
  testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path()};
  std::string programDir;
};

TEST_F(Autostart, OnWritesAnEntryThatStartsLumeraInTheTrayAndOffRemovesIt) {
  auto r = kavroctl("autostart lumera on --program-dir " + testsupport::shellQuote(programDir));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = testsupport::readAll(entry());
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  // The path quoted as the desktop entry rules ask: \" inside the quotes
  // (written \\" in the file) and %% for a per cent sign.
  EXPECT_NE(text.find("\nExec=\"" + scratch.path() + "/Kavro \\\\\"Tree\\\\\" 100%%/Q350RGB/Lumera\" --tray\n"),
            std::string::npos)
      << text;

  // On again replaces the entry; off removes it, and a second off is fine.
  r = kavroctl("autostart lumera on --program-dir " + testsupport::shellQuote(programDir));
  EXPECT_EQ(r.status, 0) << r.err;
  r = kavroctl("autostart lumera off");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(platform::fileExists(entry()));
  r = kavroctl("autostart lumera off");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("not started at login"), std::string::npos) << r.out;
}

TEST_F(Autostart, NoEntryWithoutALumeraOrAClearAnswer) {
  const struct {
    const char* arguments;
    int status;
  } cases[] = {
      {"autostart lumera", 2},
      {"autostart lumera maybe", 2},
      {"autostart lumera on off", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(kavroctl(c.arguments).status, c.status) << c.arguments;
  // A folder without Lumera in it.
  const auto r = kavroctl("autostart lumera on --program-dir " + testsupport::shellQuote(scratch.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no Lumera"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::fileExists(entry()));
}

}  // namespace
