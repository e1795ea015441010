// kavroctl lumera config / profiles / matrix and macro show, run as a program
// on files written by the model code itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "lumera/model/macro.h"
#include "lumera/model/profile.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

using namespace lumera;

namespace {

// Exit status and the two captured output streams of one kavroctl run.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs kavroctl through the shell. Only the binary and the redirect targets are quoted here, so
// callers quote any path in `arguments` themselves.
CliRun kavroctl(const testsupport::TempDir& dir, const std::string& arguments) {
  const std::string binary = testsupport::binaryDir() + "/cli/kavroctl";
  // Standard output and error go to "out" and "err" in `dir`, overwritten by each run; both are
  // read back before returning, so results do not mix.
  const std::string command =
      "'" + binary + "' " + arguments + " >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'";
  const int raw = std::system(command.c_str());
  CliRun r;
  // A run ended by a signal reports -1, which no expected status matches.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = testsupport::readAll(dir.file("out"));
  r.err = testsupport::readAll(dir.file("err"));
  return r;
}

// Output that is not a JSON object yields an empty object, so a bad answer fails the field checks
// rather than the test binary.
QJsonObject json(const CliRun& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object(); }

// A program folder with a small layout, and an application-data folder with
// two profiles and one macro.
class LumeraCli : public ::testing::Test {
 protected:
  // GridIndex=9 is a value the loader reports as "GridIndex Param error", which the config test
  // expects. K1 has matrix index 3, and its LED index differs between Led.ini (7) and LedUK.ini
  // (70).
  void SetUp() override {
    dir.write("prog/cfg.ini",
              "[OPT]\nappdir=Kv\nGridIndex=9\nMacroHasMsKey=0\n"
              "[KEY]\nK1=10,20,30,40,2,A2,0,3\nK2=50,20,30,40,2,41,0,0\n[FN]\nK2=4,26\n");
    dir.write("prog/Led.ini", "[KEY]\nK1=0,0,1,1,2,A2,0,7\nK2=0,0,1,1,2,41,0,8\n");
    dir.write("prog/LedUK.ini", "[KEY]\nK1=0,0,1,1,2,A2,0,70\n");
    config.load(dir.file("prog"), false);

    // Two events, down then up, of the same key with delays 50 and 200, played twice; the matrix
    // and macro show tests compare their hardware bytes against the same string.
    MacroRecord m = NewMacro(u"Burst");
    m.loopCount = 2;
    m.events[0] = {0x41, 1, 50};
    m.events[1] = {0x41, 0, 200};
    macroId = m.id;
    macroPath = dir.file("appdata/Mac/Burst.mck");
    ASSERT_TRUE(writeMacroFile(macroPath, m));

    ProfileRecord first = NewProfile(u"Work", config);
    // Index 1 is K2, which has matrix index 0, so the matrix test finds the macro at position 0.
    first.keys[1].funA.dwFunID = 0x05000000;  // K2 (matrix 0) plays the macro
    first.keys[1].funA.nMacroId = macroId;
    first.keys[1].nFnIndex = -1;
    ProfileRecord second = NewProfile(u"Game", config);
    setProfileProgramName(second, u"game.exe");
    secondId = second.id;
    // Saved in this order, so "Work" is slot 0 and "Game" slot 1, as the profiles test expects.
    ASSERT_TRUE(SaveProfiles(dir.file("appdata"), {first, second}));
    // "Game" is current, so linking a program to "Work" later must leave the current id alone.
    ASSERT_TRUE(SaveCurrentId(dir.file("appdata"), &second));
    firstId = first.id;
  }

  testsupport::TempDir dir;
  LumeraConfig config;
  std::int32_t macroId = 0, firstId = 0, secondId = 0;
  std::string macroPath;
};

}  // namespace

TEST_F(LumeraCli, ConfigPrintsRecordsOptionsAndMessages) {
  const CliRun r = kavroctl(dir, "lumera config '" + dir.file("prog") + "' --json");
  ASSERT_EQ(r.status, 0) << r.err;
  // The loader's message goes to standard error while the JSON on standard output also lists it
  // under "messages".
  EXPECT_NE(r.err.find("Error: GridIndex Param error"), std::string::npos);
  const QJsonObject o = json(r);
  EXPECT_EQ(o["options"].toObject()["GridIndex"].toInt(), 9);
  EXPECT_EQ(o["options"].toObject()["appdir"].toString(), "Kv");
  // The cfg.ini above has no rcKB, so these four numbers come from the loader itself.
  EXPECT_EQ(o["options"].toObject()["rcKB"].toArray(), (QJsonArray{280, 180, 954, 365}));
  const QJsonArray keys = o["keys"].toArray();
  ASSERT_EQ(keys.size(), 2);
  const QJsonObject k1 = keys[0].toObject();
  EXPECT_EQ(k1["dwFunID"].toDouble(), 0x020000A0);
  EXPECT_EQ(k1["rcKey"].toArray(), (QJsonArray{10, 20, 30, 40}));
  // The last field of K1's line in cfg.ini.
  EXPECT_EQ(k1["dwMatrixInx"].toInt(), 3);
  EXPECT_EQ(k1["nFnIndex"].toInt(), -1);
  EXPECT_EQ(k1["stCombo"].toObject()["mask"].toInt(), 1);
  EXPECT_EQ(k1["stCombo"].toObject()["canonical"].toInt(), 0x11);
  EXPECT_EQ(keys[1].toObject()["funB"].toObject()["dwFunID"].toDouble(), 0x04000026);
  EXPECT_EQ(o["leds"].toArray().size(), 2);
  EXPECT_EQ(o["gestures"].toArray().size(), 7);
  EXPECT_EQ(o["effects"].toArray()[3].toObject()["code"].toInt(), 17);
  EXPECT_EQ(o["messages"].toArray(),
            (QJsonArray{QJsonObject{{"caption", "Error"}, {"text", "GridIndex Param error"}}}));

  // Version 0x201 selects LedUK.ini, which has one entry, with index 70.
  const CliRun uk = kavroctl(dir, "lumera config '" + dir.file("prog") + "' --json --version 0x201");
  ASSERT_EQ(uk.status, 0);
  ASSERT_EQ(json(uk)["leds"].toArray().size(), 1);
  EXPECT_EQ(json(uk)["leds"].toArray()[0].toObject()["dwMatrixInx"].toInt(), 70);
  // A program folder that does not exist is a failure.
  EXPECT_NE(kavroctl(dir, "lumera config '" + dir.file("none") + "'").status, 0);
}

TEST_F(LumeraCli, ProfilesListsSlotsAndTheCurrentOne) {
  const CliRun r = kavroctl(dir, "lumera profiles --appdata '" + dir.file("appdata") + "' --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject o = json(r);
  EXPECT_EQ(o["currentId"].toInt(), secondId);
  const QJsonArray list = o["profiles"].toArray();
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toObject()["name"].toString(), "Work");
  EXPECT_EQ(list[0].toObject()["current"].toBool(), false);
  EXPECT_EQ(list[1].toObject()["slot"].toInt(), 1);
  EXPECT_EQ(list[1].toObject()["programName"].toString(), "game.exe");
  EXPECT_EQ(list[1].toObject()["current"].toBool(), true);
  EXPECT_EQ(list[1].toObject()["effectIndex"].toInt(), 3);

  // Without --appdata the folder comes from the program's "appdir".
  testsupport::ScopedEnv data("XDG_DATA_HOME", dir.path());
  platform::makeFolders(dir.file("Kv"));
  const CliRun viaConfig = kavroctl(dir, "lumera profiles --program-dir '" + dir.file("prog") + "'");
  EXPECT_EQ(viaConfig.status, 0) << viaConfig.err;
  EXPECT_EQ(viaConfig.out, dir.file("Kv") + ": no profiles yet (Lumera stores its first ones when it opens)\n");
  // A missing pro.dct must not be reported as an error about that file.
  EXPECT_EQ(viaConfig.err.find("pro.dct"), std::string::npos) << viaConfig.err;
}

// A fresh account has no pro.dct: no profiles yet, which is no error; a
// pro.dct that cannot be read is one.
TEST_F(LumeraCli, NoProfilesYetIsNoError) {
  platform::makeFolders(dir.file("fresh"));
  const std::string fresh = "--appdata '" + dir.file("fresh") + "'";
  const CliRun list = kavroctl(dir, "lumera profiles " + fresh + " --json");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(json(list)["profiles"].toArray().size(), 0);
  EXPECT_TRUE(list.err.empty()) << list.err;

  // A --set-program on an empty folder fails with status 1 and must not create pro.dct, as checked
  // below.
  const CliRun link = kavroctl(dir, "lumera profiles " + fresh + " --set-program 5 a.exe");
  EXPECT_EQ(link.status, 1);
  EXPECT_NE(link.err.find("there are no profiles in " + dir.file("fresh") + " yet, so none has the id 5."),
            std::string::npos)
      << link.err;
  EXPECT_FALSE(platform::fileExists(dir.file("fresh/pro.dct")));

  const CliRun matrix = kavroctl(dir, "lumera matrix " + fresh + " --program-dir '" + dir.file("prog") + "' --profile 5");
  EXPECT_EQ(matrix.status, 1);
  EXPECT_NE(matrix.err.find("there are no profiles in " + dir.file("fresh") + " yet."), std::string::npos) << matrix.err;

  // A folder named pro.dct sits where the file belongs; unlike a missing file, this is an error.
  platform::makeFolders(dir.file("locked/pro.dct"));  // a folder where the file belongs cannot be read
  const CliRun locked = kavroctl(dir, "lumera profiles --appdata '" + dir.file("locked") + "'");
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.err.find("the profiles in " + dir.file("locked") + "/pro.dct cannot be read"), std::string::npos)
      << locked.err;
}

// The test only finishes if kavroctl refuses the FIFO without blocking on a read from it.
TEST_F(LumeraCli, ProfilesRefuseAFifoOrAFolderInPlaceOfTheFile) {
  // Nobody ever writes into the FIFO: a read that waited would never return.
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    const std::string appdata = dir.file(fifo ? "fifo" : "folder");
    ASSERT_TRUE(platform::makeFolders(appdata));
    const std::string path = appdata + "/pro.dct";
    ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700), 0);
    const CliRun r = kavroctl(dir, "lumera profiles --appdata '" + appdata + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the profiles in " + appdata + "/pro.dct cannot be read"), std::string::npos) << r.err;
  }
}

TEST_F(LumeraCli, ProfilesLinkAndUnlinkAProgram) {
  const std::string appdata = "--appdata '" + dir.file("appdata") + "' ";
  // The single quotes keep "Race Game.exe", space included, as one argument.
  CliRun r = kavroctl(dir, "lumera profiles " + appdata + "--set-program " + std::to_string(firstId) + " 'Race Game.exe'");
  ASSERT_EQ(r.status, 0) << r.err;
  ProfileList list;
  ASSERT_TRUE(LoadProfiles(dir.file("appdata"), list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(profileProgramName(list[0]), u"Race Game.exe");
  EXPECT_EQ(profileProgramName(list[1]), u"game.exe");
  // Linking a program to a profile does not change which profile is current.
  EXPECT_EQ(LoadCurrentId(dir.file("appdata")), secondId);

  r = kavroctl(dir, "lumera profiles " + appdata + "--clear-program " + std::to_string(secondId));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(LoadProfiles(dir.file("appdata"), list));
  EXPECT_EQ(profileProgramName(list[1]), u"");
  EXPECT_EQ(profileProgramName(list[0]), u"Race Game.exe");

  // Every refused command below must leave pro.dct byte for byte as it was: an unknown id is 1,
  // while a missing or empty name, both options together or a non-numeric id are 2.
  const std::string before = testsupport::readAll(dir.file("appdata/pro.dct"));
  EXPECT_EQ(kavroctl(dir, "lumera profiles " + appdata + "--set-program 12345 x.exe").status, 1);
  EXPECT_EQ(kavroctl(dir, "lumera profiles " + appdata + "--set-program " + std::to_string(firstId)).status, 2);
  EXPECT_EQ(kavroctl(dir, "lumera profiles " + appdata + "--set-program " + std::to_string(firstId) + " ''").status, 2);
  EXPECT_EQ(kavroctl(dir, "lumera profiles " + appdata + "--set-program 1 a --clear-program 1").status, 2);
  EXPECT_EQ(kavroctl(dir, "lumera profiles " + appdata + "--clear-program one").status, 2);
  EXPECT_EQ(testsupport::readAll(dir.file("appdata/pro.dct")), before);
}

TEST_F(LumeraCli, MatrixShowsThePayloadAndMacroBuffers) {
  const CliRun r = kavroctl(dir, "lumera matrix --appdata '" + dir.file("appdata") + "' --program-dir '" +
                                     dir.file("prog") + "' --profile " + std::to_string(firstId) + " --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject o = json(r);
  const std::string matrix = o["matrix"].toString().toStdString();
  // 1024 bytes, each written as two hex digits and a space, without the last space: 1024 × 3 − 1 =
  // 3071 characters.
  ASSERT_EQ(matrix.size(), 1024u * 3 - 1);
  EXPECT_EQ(matrix.substr(0, 12), "10 00 01 00 ");               // position 0: the macro, buffer 1
  // Each position takes 4 bytes, so 12 characters; position 3 starts at character 36.
  EXPECT_EQ(matrix.substr(12 * 3, 12), "06 00 00 e0 ");          // position 3: left Ctrl alone
  EXPECT_EQ(o["macroCount"].toInt(), 1);
  // 35 characters are the first 12 bytes (12 × 3 − 1), the same string that "macro show" gives as
  // the file's hardware bytes.
  EXPECT_EQ(o["macroBuffers"].toArray()[0].toString().left(35), "00 02 32 04 83 04 00 03 00 02 00 00");

  EXPECT_NE(kavroctl(dir, "lumera matrix --appdata '" + dir.file("appdata") + "' --program-dir '" +
                              dir.file("prog") + "' --profile 12345")
                .status,
            0);
}

TEST_F(LumeraCli, MacroShowDecodesTheFile) {
  const CliRun r = kavroctl(dir, "macro show '" + macroPath + "' --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject o = json(r);
  EXPECT_EQ(o["id"].toInt(), macroId);
  EXPECT_EQ(o["name"].toString(), "Burst");
  EXPECT_EQ(o["loopCount"].toInt(), 2);
  const QJsonArray events = o["events"].toArray();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[1].toObject()["name"].toString(), "A");
  EXPECT_EQ(events[1].toObject()["down"].toBool(), false);
  EXPECT_EQ(events[1].toObject()["delay"].toInt(), 200);
  EXPECT_EQ(o["hardware"].toString(), "00 02 32 04 83 04 00 03 00 02 00 00");

  // One byte short of the 1714 a macro file must have.
  dir.write("short.mck", std::string(1713, 'x'));
  const CliRun bad = kavroctl(dir, "macro show '" + dir.file("short.mck") + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("is not a macro file: a Lumera macro file has 1714 bytes."), std::string::npos) << bad.err;
}

// Mouse buttons are named by the program's text table, as its macro window
// names them; without one the text keys show, and the user is told why.
TEST_F(LumeraCli, MacroShowNamesMouseButtonsThroughTheTextTable) {
  MacroRecord m = NewMacro(u"Clicks");
  m.events[0] = {kMouseLeft, 1, 10};
  m.events[1] = {kMouseLeft, 0, 10};
  m.events[2] = {kMouseScrollDown, 1, 10};
  m.events[3] = {kMouseScrollDown, 0, 10};
  const std::string path = dir.file("appdata/Mac/Clicks.mck");
  ASSERT_TRUE(writeMacroFile(path, m));
  // Maps the text keys that mouse events carry to display names; only the two used here are given.
  dir.write("prog/text.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><Lumera><config><tc_click>Left Click</tc_click>"
            "<tc_scrolldown>Scroll Down</tc_scrolldown></config></Lumera>");

  const CliRun named = kavroctl(dir, "macro show '" + path + "' --program-dir '" + dir.file("prog") + "' --json");
  ASSERT_EQ(named.status, 0) << named.err;
  const QJsonArray events = json(named)["events"].toArray();
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[0].toObject()["name"].toString(), "Left Click");
  EXPECT_EQ(events[2].toObject()["name"].toString(), "Scroll Down");
  EXPECT_TRUE(named.err.empty()) << named.err;
  const CliRun text = kavroctl(dir, "macro show '" + path + "' --program-dir '" + dir.file("prog") + "'");
  EXPECT_NE(text.out.find("Left Click"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("tc_click"), std::string::npos) << text.out;

  // Without --program-dir there is no text table: the raw key "tc_click" is shown, and standard
  // error explains why.
  const CliRun bare = kavroctl(dir, "macro show '" + path + "' --json");
  ASSERT_EQ(bare.status, 0);
  EXPECT_EQ(json(bare)["events"].toArray()[0].toObject()["name"].toString(), "tc_click");
  EXPECT_NE(bare.err.find("no Lumera text table was found"), std::string::npos) << bare.err;
}
