// The Q350Config main window against kbsim: layout from the shipped
// pictures, hints, apply (the same frames as kavroctl q350 apply, and what
// is stored), a failing write, profile switching, the language pop-up,
// removal, start without keyboard, missing libraries, second instance.
#include <QApplication>
#include <QLockFile>
#include <QMenu>
#include <tuple>
#include <QProcess>
#include <QtTest>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/ui/app_shell.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_server.h"
#include "q350config/app/app_files.h"
#include "q350config/app/hook_library.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/app/macro_dlg.h"
#include "q350config/app/main_dlg.h"
#include "q350config/app/q350config_app.h"
#include "q350config/controls/control_messages.h"
#include "q350config/settings/settings_store.h"
#include "shared/orvane_binding.h"
#include "tests/q350config/app/app_fixture.h"
#include "tests/q350config/controls/q350_ui_support.h"

using namespace q350app;
using apptest::clickCentre;
using apptest::whenOpen;

namespace {

// The program folder most tests share; tests that need their own make one
// and come back to this one.
apptest::ProgramFolder*& mainFolderPtr() {
  // A raw pointer that main sets to a ProgramFolder on its own stack. It stays valid for the whole
  // run, and mainFolder must not be called before main has set it.
  static apptest::ProgramFolder* folder = nullptr;
  return folder;
}
apptest::ProgramFolder& mainFolder() { return *mainFolderPtr(); }

std::string registryValue(const char* key, const char* name) {
  platform::RegistryKey k;
  std::uint32_t type = 0;
  std::string value;
  // Either failure, opening the key or reading the value, yields the text "none", which callers
  // compare against.
  if (k.open(key) != platform::kRegOk || k.queryValue(name, type, value) != platform::kRegOk) return "none";
  return value;
}

std::string activeProfiles() {
  const std::string v = registryValue(q350::kProfileTableKey, q350::kProfileTableValue);
  if (v == "none") return v;
  // The raw value is parsed into entries and one character is produced per entry. Five entries
  // with only the first active give "10000".
  const q350::ProfileTable table = q350::ProfileTable::fromBytes(v);
  std::string flags;
  for (const q350::ProfileEntry& e : table.entries) flags += e.active ? '1' : '0';
  return flags;
}

void clearProfileTable() {
  platform::RegistryKey k;
  // Deleting the value gives the next step a start with no table. A key that cannot be opened is
  // left alone.
  if (k.open(q350::kProfileTableKey) == platform::kRegOk) k.deleteValue(q350::kProfileTableValue);
}

// The profile folder the way kavroctl's apply test lays it out: profile 1
// with one colour for all zones and a macro key, profile 2 with its own zone
// colours.
void writeProfiles(const apptest::ProgramFolder& folder) {
  // A store of its own on the given folder, not settings(), so the files are written without
  // touching the store the window uses.
  q350::SettingsStore store(folder.path() + "/");
  store.setPauseFunction([](unsigned) {});
  q350::MacroImage macro;
  // The size grows by 4 per event: 104 + 4 × 2 = 112 for the two events below. The id is the same
  // one setMacroId gives the first key.
  macro.size = 104 + 4 * 2;
  macro.id = 0x15000001;
  macro.repeat = q350::kRepeatToggle;
  macro.events = {q350::makeEvent(q350::kEventPress, 0x42), q350::makeEvent(q350::kEventRelease, 0x42)};
  QVERIFY(store.StoreMacroImage(macro));
  // Profile 1 (index 0) is created with defaults first. Only then is its first key made the macro
  // key and its lighting set.
  QVERIFY(store.CreateDefaultProfile(store.profilePath(0)));
  const std::uint32_t key = q350::KeyList()[0].matrixIndex;
  store.keyMap[key] = q350::kKindMacro;
  store.keyExtra.setMacroId(key, 0x15000001);
  q350::ProfileSettings& s = store.profileSettings;
  s.allZones = 1;
  s.commonColour = q350::rgb(0x00, 0x80, 0xFF);
  // Each zone gets a different colour through its index, so per-zone colours are distinguishable
  // in the frames. allZones and commonColour are set just above for profile 1.
  for (std::size_t z = 0; z < q350::kZoneCount; ++z) s.zoneColour[z] = q350::rgb(255, 0, static_cast<std::uint8_t>(z));
  s.lightingMode = 2;
  QVERIFY(store.SaveCurrentProfile());
  s.allZones = 0;
  s.lightingMode = 4;
  // Profile 2 reuses these settings with allZones cleared and lighting mode 4, plus the same key
  // map and key extras. It is written directly to file index 1 rather than saved through the
  // store.
  q350::ProfileImage second{s, store.keyExtra};
  second.settings.keyMap = store.keyMap;
  QVERIFY(platform::writeFileAtomic(store.profilePath(1), second.toBytes()));
}

// The notification area as a test sees it.
class TrayStandIn final : public platform::TrayIcon {
 public:
  // Always available, so the window takes the path that uses a tray icon.
  bool isAvailable() const override { return true; }
  bool add(platform::MessageWindow*, const QIcon&, const QString& t) override {
    exists_ = true;
    tip = t;
    return true;
  }
  void remove() override { exists_ = false; }
  bool exists() const override { return exists_; }
  // Each balloon is recorded as "title: text", and the timeout argument is dropped.
  void showBalloon(const QString& title, const QString& text, int) override { balloons << title + ": " + text; }
  QString tip;
  QStringList balloons;

 private:
  bool exists_ = false;
};

}  // namespace

// QtTest runs the private slots in the order they are declared, and runs init before each one.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Before every test: no profile table, no recorded boxes, a one-second tick for the information
  // dialog, and English texts from the current program folder.
  void init() {
    clearProfileTable();
    apptest::boxes().clear();
    CInfoDlg::setTickMs(1000);
    setLanguageFlag(0);
    LoadLanguageTexts(platform::joinPath(platform::programFolder(), "Language/en.xml"));
  }

  void firmwareVersionText_data() {
    QTest::addColumn<uint>("version");
    QTest::addColumn<QString>("text");
    // One digit is padded on the right (3 → V300), two digits get one zero (12 → V120), three
    // digits stay as they are (107 → V107), and 255 gives the same text as 0.
    QTest::newRow("0") << 0u << "V000";
    QTest::newRow("3") << 3u << "V300";
    QTest::newRow("12") << 12u << "V120";
    QTest::newRow("107") << 107u << "V107";
    QTest::newRow("254") << 254u << "V254";
    QTest::newRow("255") << 255u << "V000";
  }
  void firmwareVersionText() {
    QFETCH(uint, version);
    QFETCH(QString, text);
    QCOMPARE(FirmwareVersionText(version), text);
  }

  void languageFromTheSkinFolder_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("flagBefore");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("flagAfter");
    // An en or sc entry decides both the file and the flag. Any other name, or no entry at all,
    // keeps the flag set before and picks sc.xml for flag 1 and en.xml for flag 0.
    QTest::newRow("en") << "en" << 1 << "Language/en.xml" << 0;
    QTest::newRow("sc") << "sc" << 0 << "Language/sc.xml" << 1;
    QTest::newRow("other, Chinese before") << "custom" << 1 << "Language/sc.xml" << 1;
    QTest::newRow("other, English before") << "custom" << 0 << "Language/en.xml" << 0;
    QTest::newRow("none") << "" << 1 << "Language/sc.xml" << 1;
  }
  void languageFromTheSkinFolder() {
    QFETCH(QString, entry);
    QFETCH(int, flagBefore);
    QFETCH(QString, file);
    QFETCH(int, flagAfter);
    // The program folder lies under a folder whose name holds "sc": only the
    // skin folder's own name may count.
    testsupport::TempDir home;
    // makeFolders creates every level. With an empty entry only skins exists, so skinEntryName
    // must return an empty name.
    const std::string folder = home.file("scott/Q350");
    platform::makeFolders(folder + "/skins");
    if (!entry.isEmpty()) platform::makeFolders(folder + "/skins/" + entry.toStdString());
    setLanguageFlag(flagBefore);
    QCOMPARE(QString::fromStdString(skinEntryName(folder)), entry);
    QCOMPARE(QString::fromStdString(chooseLanguageFile(skinEntryName(folder))), file);
    QCOMPARE(languageFlag(), flagAfter);
    // Reset so the tests after this one start on the English flag.
    setLanguageFlag(0);
  }

  void layoutFromTheShippedPictures() {
    // Each window test gets its own simulator. ok() is false when the simulator did not start, or
    // when the kernel route lacks its preload.
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    const auto r = apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      const QImage frame = skinPicture("Config/Q350_Frame_Normal.bmp");
      QVERIFY(!frame.isNull());
      QCOMPARE(d.size(), frame.size());
      QCOMPARE(d.minimumSize(), frame.size());  // fixed: tiling compositors float it
      QCOMPARE(d.maximumSize(), frame.size());
      QCOMPARE(d.windowTitle(), QStringLiteral("Kavro Q350 Gaming Keyboard Driver"));
      // The rectangles are pixel positions taken from the shipped skin, measured in window
      // coordinates.
      QCOMPARE(d.minimiseButton()->geometry(), QRect(888, 3, 33, 31));
      QCOMPARE(d.hideButton()->geometry(), QRect(923, 3, 33, 32));
      QCOMPARE(d.tab(0)->geometry(), QRect(30, 84, 215, 37));
      QCOMPARE(d.tab(1)->geometry(), QRect(229, 84, 256, 37));
      QCOMPARE(d.tab(2)->geometry(), QRect(471, 84, 257, 37));
      QCOMPARE(d.tab(3)->geometry(), QRect(713, 84, 214, 37));
      QCOMPARE(d.profileButton(0)->geometry(), QRect(321, 606, 117, 29));
      QCOMPARE(d.profileButton(4)->geometry(), QRect(701, 608, 119, 27));
      QCOMPARE(d.applyButton()->geometry(), QRect(799, 589, 144, 46));
      QCOMPARE(d.languageButton()->geometry(), QRect(15, 617, 42, 18));
      QCOMPARE(d.flagPicture()->geometry(), QRect(19, 592, 37, 22));
      // Picture 159 is the flag shown for English, as the language test below checks again.
      QCOMPARE(d.flagPicture()->picture(), resPicture(159));
      for (int i = 0; i < 4; ++i) {
        QCOMPARE(d.page(i)->pos(), QPoint(17, 128));
        // All four pages sit at the same offset, and only the keys page is visible at start.
        QCOMPARE(d.page(i)->isVisible(), i == kKeysPage);
      }
      QCOMPARE(d.page(kLightingPage)->size(), skinPicture("Light/Q350_Light_Normal.bmp").size());
      QVERIFY(d.tab(0)->GetCheck());
      QVERIFY(d.profileButton(0)->GetCheck());
      // The region leaves out exactly the key-coloured pixels.
      int keyed = 0;
      for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
          // Only the low 24 bits are compared, so the alpha byte is ignored. Every pixel must be
          // outside the region exactly when it has the key colour.
          const bool key = (frame.pixel(x, y) & 0xFFFFFF) == 0xFF00FDu;
          keyed += key ? 1 : 0;
          if (d.region().contains(QPoint(x, y)) == key) QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
      // Without this check, a picture with no key-coloured pixels would pass the loop vacuously.
      QVERIFY(keyed > 0);
      QVERIFY(d.grab().save(apptest::screenshotPath("q350config_main")));
      // Hints: over the support tab, hint 10 (str_help); over profile 3, 2.
      q350test::sendMouse(d.tab(3), QEvent::MouseMove, d.tab(3)->rect().center(), Qt::NoButton, Qt::NoButton);
      // Hints arrive by message, so QTRY_ keeps the event loop running until the text matches.
      QTRY_COMPARE(d.statusText(), hintText(10));
      QVERIFY(!d.statusText().isEmpty());
      QVERIFY(hintText(10) != hintText(9));
      q350test::sendMouse(d.profileButton(2), QEvent::MouseMove, d.profileButton(2)->rect().center(), Qt::NoButton,
                          Qt::NoButton);
      QTRY_COMPARE(d.statusText(), hintText(2));
      // Hint number 99 leaves the status line empty.
      d.postMessage(q350ui::WM_SHOW_HINT, 0, 99);
      QTRY_VERIFY(d.statusText().isEmpty());
      // A click into the window body or on a button closes the skinned menus.
      auto menus = [] {
        int n = 0;
        // Counts visible top-level widgets named "OrvaneMenu". The bool adds 0 or 1.
        for (QWidget* w : QApplication::topLevelWidgets()) n += w->objectName() == "OrvaneMenu" && w->isVisible();
        return n;
      };
      const std::vector<OrvaneMenuItem> items = {shared::makeMenuItem(ORVANE_TOP_LEVEL, 1, u"One"),
                                                 shared::makeMenuItem(ORVANE_TOP_LEVEL, 2, u"Two")};
      for (QWidget* target : {static_cast<QWidget*>(&d), static_cast<QWidget*>(d.tab(1))}) {
        // A new menu is opened for each target. The window body is clicked at (500, 40) and the
        // tab at its centre.
        QVERIFY(shared::orvane().createQ350(d.page(kKeysPage), 24, 100, 100, {0x676153, 0xFFFFFF, 0xB98C15}, items));
        QTRY_COMPARE(menus(), 1);
        q350test::click(target, target == &d ? QPoint(500, 40) : target->rect().center());
        QTRY_COMPARE(menus(), 0);
      }
      // The loop's click on tab 1 also switched pages, so tab 0 is clicked to return to the keys
      // page before tab 2 is tried.
      clickCentre(d.tab(0));
      // Tabs show their page, one checked at a time.
      clickCentre(d.tab(2));
      QVERIFY(d.page(kMacrosPage)->isVisible());
      QVERIFY(!d.page(kKeysPage)->isVisible());
      QVERIFY(d.tab(2)->GetCheck());
      QVERIFY(!d.tab(0)->GetCheck());
      QVERIFY(!apptest::shownWindow(kInfoDlgTitle));  // the keyboard is there: no question
    });
    QVERIFY(r.scriptRan);
  }

  void applyWritesWhatKavroctlWrites() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    apptest::ProgramFolder folder;
    folder.use();
    writeProfiles(folder);
    const std::string profile1 = folder.file("Profile/Profile1.cfg");
    // Profile 1 as writeProfiles left it, before the window's apply stores the macro key resolved.
    const std::string before = testsupport::readAll(profile1);
    std::vector<std::string> gui;
    CQ350ConfigDlg dlg;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      // The transcript index before the click, so only the apply's frames are collected.
      const std::size_t from = sim.size();
      clickCentre(d.applyButton());  // returns when the write is over
      QVERIFY(!d.isWriting());
      gui = sim.lines(from);
    });
    // The table after the window's apply. The command-line tool must later produce the same table.
    const std::string table = registryValue(q350::kProfileTableKey, q350::kProfileTableValue);
    QCOMPARE(activeProfiles(), std::string("10000"));
    const std::string saved = testsupport::readAll(profile1);
    QCOMPARE(saved.size(), q350::kProfileFileSize);
    QVERIFY(saved != before);  // the macro key is stored resolved
    // More than 20 frames shows that a real write happened, not an empty transcript.
    QVERIFY(gui.size() > 20);

    // The same data through kavroctl, on a fresh keyboard behind the socket
    // alone (also when the window went through the kernel): the profile and
    // table as they were.
    QVERIFY(platform::writeFileAtomic(profile1, before));
    // Both the file and the table go back to their state before the apply, so the tool starts from
    // exactly what the window started from.
    clearProfileTable();
    testsupport::TempDir scratch;
    sim::SimProcess fresh;
    QVERIFY(fresh.start({"q350"}, KAVRO_KBSIM_PATH));
    testsupport::ProcessResult cli;
    {
      // Limited to this block, so the variables point the tool at fresh alone and are restored
      // right after it runs.
      testsupport::ScopedEnv socket("KAVRO_SIM_SOCKET", fresh.socketPath());
      testsupport::ScopedEnv noReal("KAVRO_HID_REAL", "0");
      cli = testsupport::runKavroctl("q350 apply --program-dir " + testsupport::shellQuote(folder.path()), scratch);
    }
    QVERIFY2(cli.status == 0, cli.err.c_str());
    // With times stripped, the window's frames and the tool's frames must match line for line.
    QCOMPARE(gui, apptest::transcriptLines(fresh));
    QVERIFY(fresh.stop());
    // The tool must also store the same profile file and the same table as the window did.
    QCOMPARE(testsupport::readAll(profile1), saved);
    QCOMPARE(registryValue(q350::kProfileTableKey, q350::kProfileTableValue), table);
    // Back to the shared folder. This test's folder goes away with its TempDir at the end of the
    // scope.
    mainFolder().use();
  }

  void failingWriteShowsSettingErrorAndStoresNothing() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    QString shown;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      const std::string table = registryValue(q350::kProfileTableKey, q350::kProfileTableValue);
      const std::string file = testsupport::readAll(q350::settings().profilePath(0));
      // Arms a failure in the simulator before the apply, so the write fails.
      QVERIFY(sim.sim().control().failNext(0, 1000));
      // The watch must be set before the click, because the click blocks in the information
      // dialog's modal loop. The watch answers the dialog from inside that loop.
      whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
        shown = static_cast<CInfoDlg*>(w)->text();
        clickCentre(static_cast<CInfoDlg*>(w)->okButton());
      });
      clickCentre(d.applyButton());
      // The table and the file are compared only after the error message has been seen.
      QCOMPARE(shown, QStringLiteral("Setting Error"));
      QCOMPARE(registryValue(q350::kProfileTableKey, q350::kProfileTableValue), table);
      QCOMPARE(testsupport::readAll(q350::settings().profilePath(0)), file);
    });
    // Checked again outside the script, because a failing QCOMPARE inside the script only returns
    // from the lambda.
    QCOMPARE(shown, QStringLiteral("Setting Error"));
  }

  // Plugged in but not ours to open (no udev rule applied): Apply says so,
  // with the rule's name, instead of "Setting Error".
  void applyWithoutAccessNamesTheRule() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg::Services services;
    // The access check is replaced with one that always reports access as denied.
    services.keyboardAccessDenied = [] { return true; };
    CQ350ConfigDlg dlg(std::move(services));
    QString shown;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      d.driver().CloseDevice();  // what a node this user may not open leaves
      whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
        shown = static_cast<CInfoDlg*>(w)->text();
        clickCentre(static_cast<CInfoDlg*>(w)->okButton());
      });
      clickCentre(d.applyButton());
    });
    // The text is checked after the window has closed. It must state the problem and also name the
    // rules file.
    QVERIFY2(shown.contains(QStringLiteral("Q350 keyboard is connected, but this user may not use it")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("70-kavro-keyboards.rules")), qPrintable(shown));
  }

  void restoringFactorySettingsWritesAndStoresThem() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      q350::SettingsStore& s = q350::settings();
      // Moves the mode and a key away from their defaults, so the restore has something to undo.
      s.profileSettings.lightingMode = 4;
      s.keyMap[0] = s.defaultKeyMap[1];
      const std::size_t from = sim.size();
      d.postMessage(kMsgRestoreFactory);
      // The write runs from the message; wait until it is over and stored.
      QTRY_VERIFY_WITH_TIMEOUT(sim.size() > from + 20 && !d.isWriting(), 20000);
      // Only profile 1 is active in the stored table.
      QTRY_COMPARE(activeProfiles(), std::string("10000"));
      // Both the store and the lighting-mode byte of the profile file hold mode 1 after the
      // restore.
      QCOMPARE(s.profileSettings.lightingMode, 1u);
      QVERIFY(s.keyMap == s.defaultKeyMap);
      const std::string file = testsupport::readAll(s.profilePath(0));
      QCOMPARE(file.size(), q350::kProfileFileSize);
      QCOMPARE(static_cast<unsigned char>(file[q350::ProfileSettings::kLightingModeOffset]), 1);
    });
  }

  void exitDuringAWriteWaitsForIt() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    bool posted = false;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      // While the progress dialog runs: the tray menu's Exit, a second
      // start's wake-up and the keyboard's removal.
      whenOpen(kProgressDlgTitle, [&](platform::MessageWindow*) {
        // The callback runs while the write is still going. All three messages are posted, so they
        // wait in the queue until the write ends.
        QVERIFY(d.isWriting());
        d.postMessage(platform::WM_COMMAND, kCmdTrayExit);
        d.postMessage(kMsgTray, 0, kTrayDoubleClick);
        d.postMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        posted = true;
      });
      // At 20 ms per tick, the five ticks of a self-closing information dialog take about 100 ms
      // instead of five seconds.
      CInfoDlg::setTickMs(20);
      // Returns only after the write and its progress dialog are over.
      clickCentre(d.applyButton());
      QVERIFY(posted);
      // The write ended and was stored with the window and its pages alive.
      QVERIFY(d.isVisible());
      QVERIFY(d.page(kKeysPage));
      QCOMPARE(activeProfiles(), std::string("10000"));
      // Then the held messages take effect: the program ends.
      QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 20000);
    });
    // Checked again outside the script, because a failing check inside only leaves the lambda.
    QVERIFY(posted);
  }

  void switchingToProfileThreeAndApplying() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      // The window starts on profile 1, index 0.
      QCOMPARE(d.currentProfile(), 0);
      // Profile 3 has no file yet: it is reported and made, profile 1 stays.
      QString told;
      whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
        told = static_cast<CInfoDlg*>(w)->text();
        clickCentre(static_cast<CInfoDlg*>(w)->okButton());
      });
      clickCentre(d.profileButton(2));
      // The third profile has no file yet. The failure is reported and the file gets made, but the
      // window does not switch.
      QVERIFY(told.startsWith(QStringLiteral("Failed to open file: ")));
      QCOMPARE(d.currentProfile(), 0);
      for (int i = 0; i < 5; ++i) QCOMPARE(d.profileButton(i)->GetCheck(), i == 0);
      QVERIFY(platform::fileExists(q350::settings().profilePath(2)));
      // The second click finds the file made by the first one, and this time the switch happens.
      clickCentre(d.profileButton(2));
      QCOMPARE(d.currentProfile(), 2);
      QCOMPARE(q350::settings().currentProfile(), 2);
      for (int i = 0; i < 5; ++i) QCOMPARE(d.profileButton(i)->GetCheck(), i == 2);
      clickCentre(d.applyButton());
      // One flag per profile: after apply, only the third is active.
      QCOMPARE(activeProfiles(), std::string("00100"));
      QVERIFY(platform::fileExists(q350::settings().profilePath(2)));

      // A profile that does not load leaves everything on the one in use.
      QVERIFY(platform::writeFileAtomic(q350::settings().profilePath(3), std::string(q350::kProfileFileSize, 'x')));
      told.clear();
      whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
        told = static_cast<CInfoDlg*>(w)->text();
        clickCentre(static_cast<CInfoDlg*>(w)->okButton());
      });
      clickCentre(d.profileButton(3));
      QVERIFY(told.contains(QStringLiteral("invaild Profile")));
      QCOMPARE(d.currentProfile(), 2);
      QCOMPARE(q350::settings().currentProfile(), 2);
      for (int i = 0; i < 5; ++i) QCOMPARE(d.profileButton(i)->GetCheck(), i == 2);
    });
  }

  void languagePopup() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      clickCentre(d.languageButton());
      // The pop-up exists only while it is open.
      QVERIFY(d.languagePopup());
      COrvaneA* popup = d.languagePopup();
      QCOMPARE(popup->width(), 116);
      const QPoint buttonBottom = d.languageButton()->mapToGlobal(QPoint(0, d.languageButton()->height()));
      // The pop-up sits 4 pixels left of the button and 287 pixels above the button's bottom edge.
      QCOMPARE(popup->pos(), buttonBottom + QPoint(-4, -287));
      // A point at y = 6 + 22 + 3 = 31 from the pop-up's top maps to row 2.
      QCOMPARE(popup->rowAt(QPoint(10, 6 + 22 + 3)), 2);
      // Chinese: flag picture 166, built-in messages in Chinese at once.
      popup->choose(1);
      QTRY_VERIFY(!d.languagePopup());
      QCOMPARE(languageFlag(), 1);
      // The choice is stored as four bytes, 1 as 01 00 00 00.
      QCOMPARE(registryValue(kLanguageKey, kLanguageValue), std::string("\x01\0\0\0", 4));
      QCOMPARE(d.flagPicture()->picture(), resPicture(166));
      // With the flag at 1, builtInQ returns its Chinese text.
      QCOMPARE(builtInQ(u"Exit", u"退出程序"), QStringLiteral("退出程序"));
      // Captions a page set from the language follow at once, without
      // anything being picked first: the macro page's category and record
      // buttons.
      auto* macros = dynamic_cast<CMacroDlg*>(d.page(kMacrosPage));
      QVERIFY(macros);
      QCOMPARE(macros->button(CMacroDlg::kIdPreset)->caption(), QString::fromUtf16(u"玩家自定义"));
      QCOMPARE(macros->button(CMacroDlg::kIdRecord)->caption(), QString::fromUtf16(u"开始录制"));
      // Trad.Chinese: the Chinese flag, English built-in messages.
      clickCentre(d.languageButton());
      // Choice 12 shows the same flag picture as choice 1 but puts the flag back to 0, and is
      // stored as 0C 00 00 00.
      d.languagePopup()->choose(12);
      QTRY_VERIFY(!d.languagePopup());
      QCOMPARE(languageFlag(), 0);
      QCOMPARE(d.flagPicture()->picture(), resPicture(166));
      QCOMPARE(registryValue(kLanguageKey, kLanguageValue), std::string("\x0C\0\0\0", 4));
      // A value outside 1..12 is not stored; closing without a choice
      // changes nothing.
      clickCentre(d.languageButton());
      // A posted choice of 13 closes the pop-up but stores nothing, so 12 stays stored.
      d.postMessage(kMsgLanguage, 0, 13);
      QTRY_VERIFY(!d.languagePopup());
      QCOMPARE(registryValue(kLanguageKey, kLanguageValue), std::string("\x0C\0\0\0", 4));
      clickCentre(d.languageButton());
      // Closing without choosing keeps flag 0.
      d.languagePopup()->close();
      QTRY_VERIFY(!d.languagePopup());
      QCOMPARE(languageFlag(), 0);
      // English again: its texts in the status line.
      clickCentre(d.languageButton());
      d.languagePopup()->choose(2);
      QTRY_VERIFY(!d.languagePopup());
      QCOMPARE(d.flagPicture()->picture(), resPicture(159));
      // The captions switch back as soon as English is chosen, with nothing on the page clicked.
      QCOMPARE(macros->button(CMacroDlg::kIdPreset)->caption(), QStringLiteral("Customisze"));
      QCOMPARE(macros->button(CMacroDlg::kIdRecord)->caption(), QStringLiteral("Start Record"));
      d.postMessage(kMsgLanguage, 0, 3);  // no pop-up open: ignored
      // Lets the posted message be handled before the flag picture is checked.
      QCoreApplication::processEvents();
      QCOMPARE(d.flagPicture()->picture(), resPicture(159));
    });
  }

  void removalEndsTheProgramWithOneMessage() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    // With 60 ms ticks, the self-closing removal message ends within about five ticks.
    CInfoDlg::setTickMs(60);
    // Counts the information dialogs that appear.
    struct ShowCounter : QObject {
      int count = 0;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && dynamic_cast<CInfoDlg*>(o)) ++count;
        // Returning false lets every event through unchanged.
        return false;
      }
    } shows;
    qApp->installEventFilter(&shows);
    CQ350ConfigDlg dlg;
    int dialogsSeen = 0;
    QString text;
    const auto r = apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      // The keyboard's removal reaches the window by itself; a second
      // notice (one per interface) while the message shows opens nothing.
      whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
        text = static_cast<CInfoDlg*>(w)->text();
        // sendMessage delivers a second removal notice synchronously while the first message is
        // still showing.
        d.sendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
      });
      // Unplugging device 0 in the simulator makes the removal reach the window, with nothing
      // posted by the test.
      QVERIFY(sim.sim().control().unplug(0));
      QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 20000);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<CInfoDlg*>(w)) ++dialogsSeen;
    });
    // Two removal notices still produce exactly one information dialog.
    QCOMPARE(shows.count, 1);
    QVERIFY(r.scriptRan);
    QCOMPARE(text, QStringLiteral("The Q350 gaming keyboard cannot be found."));
    QCOMPARE(dialogsSeen, 0);  // the message closed by itself
    qApp->removeEventFilter(&shows);
  }

  void startWithoutKeyboardAsks() {
    // false: the simulator runs with no keyboard.
    apptest::Simulator sim(false);
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    QString asked;
    bool withCancel = false;
    // Set before runMainWindow, because the question opens during start-up, before the window
    // shows and a script could run.
    whenOpen(kInfoDlgTitle, [&](platform::MessageWindow* w) {
      auto* info = static_cast<CInfoDlg*>(w);
      asked = info->text();
      withCancel = info->withCancel();
      // Cancel ends the program, so the window is not visible afterwards.
      clickCentre(info->cancelButton());
    });
    apptest::runMainWindow(dlg, [](CQ350ConfigDlg&) {});
    QCOMPARE(asked, QStringLiteral("Sorry,Not find Q350 keyboard, Click OK button if Connected, or Click Cancel button!"));
    QVERIFY(withCancel);
    QVERIFY(!dlg.isVisible());
  }

  void missingMenuLibraryEndsSilently() {
    apptest::ProgramFolder folder;
    // Without the menu library the window never shows. The script therefore never runs, and no
    // message box is recorded either.
    folder.hideLibrary("libOrvane.so", true);
    folder.use();
    apptest::Simulator sim;
    CQ350ConfigDlg dlg;
    const auto r = apptest::runMainWindow(dlg, [](CQ350ConfigDlg&) {});
    QVERIFY(!r.scriptRan);
    QVERIFY(apptest::boxes().empty());
    mainFolder().use();
  }

  void applicationStartAndMissingHookLibrary() {
    apptest::ProgramFolder folder;
    folder.hideLibrary("libTessivan.so", true);
    folder.use();
    apptest::Simulator sim;
    bool mainShown = false;
    // Closes the main window once it shows, so Run returns.
    whenOpen(kMainWindowTitle, [&](platform::MessageWindow* w) {
      mainShown = true;
      w->postMessage(platform::WM_CLOSE);
    });
    // Goes through the application's own start path instead of runMainWindow.
    CQ350ConfigApp app;
    QCOMPARE(app.Run(), 0);
    QVERIFY(mainShown);
    QCOMPARE(apptest::boxes().size(), std::size_t{1});
    QVERIFY(apptest::boxes()[0].text == u"Load Tessivan.dll failed");
    QVERIFY(apptest::boxes()[0].caption == u"Warning");
    QVERIFY(!hookLibrary().complete());
    // With the library the program runs without a word.
    folder.hideLibrary("libTessivan.so", false);
    apptest::boxes().clear();
    // A new watch for the second run, because the first watch stopped and deleted itself when it
    // fired.
    whenOpen(kMainWindowTitle, [&](platform::MessageWindow* w) { w->postMessage(platform::WM_CLOSE); });
    QCOMPARE(app.Run(), 0);
    QVERIFY(apptest::boxes().empty());
    QVERIFY(hookLibrary().complete());
    mainFolder().use();
  }

  void secondStartWakesTheFirst() {
    // This process plays the running program: it holds the lock and listens
    // under the main window's title.
    QLockFile lock(QString::fromStdString(instanceLockPath()));
    // tryLock(0) returns at once. The lock must be free so this process can act as the running
    // copy.
    QVERIFY(lock.tryLock(0));
    q350test::Recorder first(nullptr);
    platform::WindowServer server;
    // Records only kMsgTray messages sent to the main window's title.
    QVERIFY(server.listen(&first, kMainWindowTitle, {kMsgTray}));
    QProcess second;
    second.setProgram(QStringLiteral(KAVRO_Q350CONFIG_PATH));
    second.start();
    // Started without arguments, the second program must end normally with exit code 0 within 30
    // seconds.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The wake-up arrives as exactly one tray message carrying the double-click code.
    QTRY_COMPARE(first.only(kMsgTray).size(), std::size_t{1});
    QCOMPARE(first.only(kMsgTray)[0].l, platform::LPARAM{kTrayDoubleClick});
  }

  // After the start test: it must be the first to load the hook library
  // (a library once loaded stays, and is then found by its name).
  void hideWithoutATrayEndsTheProgram() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    bool endedByHide = false;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      QVERIFY(!d.hasTray());  // offscreen has no tray host
      // Minimise, hide and the key assignment tab switch key capture off.
      QVERIFY(hookLibrary().load(mainFolder().file("libTessivan.so")));
      q350test::Recorder capture(nullptr);
      hookLibrary().SetReciveWindow(&capture);
      // Counts the key messages the hook has delivered to capture.
      auto captured = [&] { return capture.only(TESSIVAN_MSG_HOOK_KEY).size(); };
      for (QWidget* control : {static_cast<QWidget*>(d.tab(0)), static_cast<QWidget*>(d.minimiseButton())}) {
        hookLibrary().SetHookStatus(true);
        const std::size_t before = captured();
        // With the hook on, A is captured (count + 1). After the control is clicked, B is not
        // captured, so the count stays where it was.
        q350test::sendKey(&d, QEvent::KeyPress, Qt::Key_A, 38);
        QCOMPARE(captured(), before + 1);
        clickCentre(control);
        q350test::sendKey(&d, QEvent::KeyPress, Qt::Key_B, 56);
        QCOMPARE(captured(), before + 1);
        // Restores the window before the next control is tried.
        d.showNormal();
      }
      hookLibrary().SetHookStatus(true);
      // Hidden without a tray icon, the window could never come back: the
      // hide button ends the program instead.
      clickCentre(d.hideButton());
      // After the hide, C adds nothing. The total is two, one per pass of the loop.
      q350test::sendKey(&d, QEvent::KeyPress, Qt::Key_C, 54);
      QCOMPARE(captured(), std::size_t{2});
      // Removes the hook before the program shuts down.
      hookLibrary().removeHook();
      // Shut down: the pages are gone and the window with them.
      QTRY_VERIFY(!d.page(kKeysPage));
      QVERIFY(!d.isVisible());
      endedByHide = true;
    });
    QVERIFY(endedByHide);
  }

  void withATrayHideHidesAndTheTrayBringsItBack() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    // The raw pointer stays usable after the move, because the icon is owned by the dialog's
    // services, which outlive the script.
    auto tray = std::make_unique<TrayStandIn>();
    TrayStandIn* icon = tray.get();
    CQ350ConfigDlg::Services services;
    services.tray = std::move(tray);
    CQ350ConfigDlg dlg(std::move(services));
    const auto r = apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      QVERIFY(d.hasTray());
      QCOMPARE(icon->tip, QStringLiteral("Kavro Q350 KEYBOARD Driver"));
      QCOMPARE(icon->balloons, QStringList{QStringLiteral("Running: Kavro Q350 KEYBOARD Driver")});
      clickCentre(d.hideButton());
      QTRY_VERIFY(!d.isVisible());
      // Hidden but still in its modal loop, so the program has not ended.
      QVERIFY(d.isRunningModal());
      d.postMessage(kMsgTray, 0, kTrayButtonUp);
      QTRY_VERIFY(d.isVisible());
      // From minimised, every way back gives the normal state.
      for (const auto& [message, w, l] : {std::tuple<unsigned, platform::WPARAM, platform::LPARAM>{kMsgTray, 0, kTrayButtonUp},
                                          {kMsgTray, 0, kTrayDoubleClick},
                                          {platform::WM_COMMAND, kCmdTrayConfig, 0}}) {
        // Each pass minimises with the button and then tries one way back.
        clickCentre(d.minimiseButton());
        QTRY_VERIFY(d.isMinimized());
        d.postMessage(message, w, l);
        QTRY_VERIFY(!d.isMinimized());
        QVERIFY(d.isVisible());
      }
      // The icon's menu opens while the window shows, too, and its Exit ends
      // the program.
      d.postMessage(kMsgTray, 0, kTrayRightButtonUp);
      // The tray menu may not exist until it is asked for, so its existence is checked first.
      QTRY_VERIFY(d.trayMenu() && d.trayMenu()->isVisible());
      const QList<QAction*> actions = d.trayMenu()->actions();
      QCOMPARE(actions.size(), 2);
      QCOMPARE(actions[0]->text(), QStringLiteral("Config"));
      QCOMPARE(actions[1]->text(), QStringLiteral("Exit"));
      // Exit ends the program, and the keys page is gone once shutdown has run.
      actions[1]->trigger();
      QTRY_VERIFY(!d.page(kKeysPage));
    });
    QVERIFY(r.scriptRan);
    QVERIFY(!icon->exists());  // removed at shutdown
  }

  void informationDialogForms() {
    {
      // The third argument true gives the form with both OK and Cancel.
      CInfoDlg dlg(nullptr, QStringLiteral("Question?"), true);
      QCOMPARE(dlg.windowTitle(), QStringLiteral("KavroQ390InfoDlg"));
      QCOMPARE(dlg.okButton()->geometry(), QRect(178, 127, 66, 32));
      QCOMPARE(dlg.cancelButton()->geometry(), QRect(245, 127, 66, 32));
      QCOMPARE(dlg.closeButton()->geometry(), QRect(300, 0, 29, 29));
      QCOMPARE(dlg.size(), resPicture(136).size());
      // The watch must exist before doModal, which blocks until the dialog closes.
      whenOpen(kInfoDlgTitle, [](platform::MessageWindow* w) { clickCentre(static_cast<CInfoDlg*>(w)->cancelButton()); });
      QCOMPARE(dlg.doModal(), platform::IDCANCEL);
    }
    {
      CInfoDlg dlg(nullptr, QStringLiteral("Done."), false);
      // With false there is OK alone, moved right to x = 240.
      QVERIFY(!dlg.cancelButton());
      QCOMPARE(dlg.okButton()->geometry(), QRect(240, 127, 66, 32));
      whenOpen(kInfoDlgTitle, [](platform::MessageWindow* w) { clickCentre(static_cast<CInfoDlg*>(w)->okButton()); });
      QCOMPARE(dlg.doModal(), platform::IDOK);
      QVERIFY(dlg.grab().save(apptest::screenshotPath("q350config_info")));
    }
    {
      // The self-closing form counts down on its OK button and closes at
      // the fifth tick, at the bottom right of the work area.
      CInfoDlg::setTickMs(40);
      // The fourth argument true selects the self-closing form, which has no Cancel even though
      // the third argument is true.
      CInfoDlg dlg(nullptr, QStringLiteral("Gone."), true, true);
      QVERIFY(!dlg.cancelButton());
      QStringList captions;
      QTimer watch;
      // Polls every millisecond and records each caption only when it changes, so captions lists
      // the countdown in order.
      QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString c = dlg.okButton()->caption();
        if (captions.isEmpty() || captions.back() != c) captions << c;
      });
      watch.start(1);
      // Closing by itself returns IDCANCEL.
      QCOMPARE(dlg.doModal(), platform::IDCANCEL);
      const QRect area = platform::workArea();
      // The frame's right edge sits 10 pixels inside the work area, and its bottom is flush with
      // the work area's bottom.
      QCOMPARE(dlg.frameGeometry().right(), area.right() - 10);
      QCOMPARE(dlg.geometry().bottom(), area.bottom());
      QVERIFY(captions.size() >= 5);
      QCOMPARE(captions.mid(0, 5), QStringList({"OK (5s)", "OK (4)", "OK (3)", "OK (2)", "OK (1)"}));
      // Back to the one-second tick that init also sets.
      CInfoDlg::setTickMs(1000);
    }
  }

  void progressDialog() {
    CProgressDlg dlg(nullptr);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("KavroQ390ProcessDlg"));
    QCOMPARE(dlg.bar()->geometry(), QRect(35, 47, 260, 9));
    QCOMPARE(dlg.bar()->GetPos(), 0);
    // sendMessage is handled at once, so the bar moves before the next line.
    dlg.sendMessage(CProgressDlg::kMsgProgress, 50);
    QCOMPARE(dlg.bar()->GetPos(), 50);
    // 150 is out of range, and the bar goes to 0.
    dlg.sendMessage(CProgressDlg::kMsgProgress, 150);
    QCOMPARE(dlg.bar()->GetPos(), 0);
    // Posted messages wait for the modal loop and are handled in posting order: the progress of
    // 100 comes first, then WM_CLOSE.
    dlg.postMessage(CProgressDlg::kMsgProgress, 100);
    dlg.postMessage(platform::WM_CLOSE);
    dlg.doModal();  // ends on WM_CLOSE
    QCOMPARE(dlg.bar()->GetPos(), 100);
  }
};

int main(int argc, char** argv) {
  // The sandboxed home is made before QApplication and lasts for the whole run.
  testsupport::SandboxHome home;
  QApplication app(argc, argv);
  // Boxes are recorded from the first test on, whichever window shows them.
  apptest::recordMessageBoxes();
  apptest::ProgramFolder folder;
  // Published so that tests which switch folders can come back to this one.
  mainFolderPtr() = &folder;
  folder.use();
  const std::string folderPath = platform::programFolder();
  // The skin folder is set from the path the platform now reports, the skins entry that
  // skinEntryName picks there.
  setSkinFolder(platform::joinPath(platform::joinPath(folderPath, "skins"), skinEntryName(folderPath)));
  // The settings store gets the program's message sink, text lookup and no pauses before any test
  // runs.
  apptest::useProgramSettings();
  MainWindowTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "main_window_test.moc"
