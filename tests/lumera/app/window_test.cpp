// Lumera's main window and application object against kbsim, with the
// shipped data of the build's stage as program folder, a private home, and
// stand-ins for the message dialogs, the tray and the process list.
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <deque>
#include <filesystem>
#include <thread>

#include "lumera/app/app_services.h"
#include "lumera/app/gest_dlg.h"
#include "lumera/app/kb_color_dlg.h"
#include "lumera/app/lumera_app.h"
#include "lumera/app/lumera_dlg.h"
#include "lumera/app/msg_dlg.h"
#include "lumera/app/pages.h"
#include "lumera/app/png_btn.h"
#include "lumera/model/config.h"
#include "lumera/model/macro.h"
#include "lumera/model/profile_rules.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_server.h"
#include "shared/orvane_binding.h"
#include "shared/text_table.h"
#include "sim/sim_process.h"
#include "tests/lumera/app/ui_fixture.h"
#include "tests/support/test_env.h"

using namespace lumera;
using uitest::TrayStandIn;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Stands in for the window's prompts without showing anything. Every text told or asked is
// appended to shown, yes/no answers come from the queue, and text answers come from textAnswer.
class PromptsStandIn final : public Prompts {
 public:
  std::vector<QString> shown;
  std::deque<bool> answers;  // for askYesNo; yes when empty
  QString textAnswer;
  void info(QWidget*, const QString& t) override { shown.push_back(t); }
  bool askYesNo(QWidget*, const QString& t) override {
    shown.push_back(t);
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  bool askText(QWidget*, const QString& t, QString& out) override {
    shown.push_back(t);
    // An empty textAnswer makes this return false, so the window sees a cancelled text prompt.
    out = textAnswer;
    return !out.isEmpty();
  }
  // Looks up the key's current text, so it follows whichever text table is loaded. It returns true
  // if that text was shown at any point since shown was last cleared.
  bool saw(const char* key) const {
    const QString t = uiText(key);
    return std::find(shown.begin(), shown.end(), t) != shown.end();
  }
};

// The process's windows, except that the progress dialog is never found.
class HidingProgress final : public platform::WindowMessenger {
 public:
  platform::WindowHandle findWindow(std::u16string_view title) override {
    // Hides only the progress dialog's title, compared ignoring case. Returning 0 means whoever
    // looks that dialog up never finds it, which progressEndsWhenTheWorkerNeverFoundIt relies on.
    if (platform::equalsNoCase(title, std::u16string_view(u"MyProgressDlg.."))) return 0;
    return platform::windowMessenger().findWindow(title);
  }
  // Posting messages and checking windows are passed to the real messenger unchanged.
  bool postMessage(platform::WindowHandle w, unsigned m, platform::WPARAM wp, platform::LPARAM lp) override {
    return platform::windowMessenger().postMessage(w, m, wp, lp);
  }
  bool isWindow(platform::WindowHandle w) override { return platform::windowMessenger().isWindow(w); }
};

// Returns whatever process list the test sets. lists counts the calls, so a test can tell whether
// the automatic switch looked at the processes at all.
class ProcessesStandIn final : public platform::ProcessSource {
 public:
  std::vector<platform::ProcessInfo> processes;
  int lists = 0;
  std::vector<platform::ProcessInfo> list() override {
    ++lists;
    return processes;
  }
};

// The build's staged program folder, with a trailing slash so file names can be appended.
std::string stageFolder() { return KAVRO_STAGE_Q350RGB "/"; }

// Starts a second Lumera from the stage and waits, on the event loop (the
// first instance, in this process, must answer it), until it has ended.
// Its exit status; -1 when it crashed or did not end within 30 s.
int secondStart() {
  QProcess second;
  QEventLoop loop;
  // The loop ends when the second program finishes or fails to start, or after the 30 s timer.
  QObject::connect(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
  QObject::connect(&second, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  second.start(QString::fromStdString(stageFolder() + "Lumera"), QStringList());
  // A local event loop, rather than a blocking wait, lets the first instance in this process keep
  // answering the second.
  loop.exec();
  // Still running after the loop means the timer ended it. The process is then killed and -1
  // returned.
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished();
    return -1;
  }
  return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

Bytes fileBytes(const std::string& path) {
  const std::string s = testsupport::readAll(path);
  // Copies the file's characters into raw bytes, so files can be compared byte for byte.
  return Bytes(s.begin(), s.end());
}

// Collects only the frames the program sent, from transcript index `from` on. Passing a
// transcriptSize() taken before an action yields exactly the frames that action sent.
std::vector<Bytes> outFrames(sim::SimProcess& sim, std::size_t from) {
  std::vector<Bytes> out;
  for (const sim::TranscriptLine& l : sim.transcript(from))
    if (l.out) out.push_back(l.bytes);
  return out;
}

}  // namespace

// Each test builds its own window from services(). init and cleanup restore the options, empty the
// app-data store, reset the hooks and macro list, and plug the keyboard back in, so no test sees
// another's state.
class WindowTest : public QObject {
  Q_OBJECT

 public:
  explicit WindowTest(sim::SimProcess& sim) : sim_(sim) {}

 private:
  sim::SimProcess& sim_;
  // Recreated in init and deleted in cleanup; the window is only given the pointer.
  PromptsStandIn* prompts = nullptr;
  // Points into the TrayStandIn owned by the window most recently given services(). It is valid
  // only while that window lives.
  TrayStandIn* tray = nullptr;
  ProcessesStandIn processes;
  // The options as they were when the run started; init and cleanup copy them back.
  Options saved;

  CLumeraDlg::Services services(bool trayAvailable = false, bool watch = false) {
    CLumeraDlg::Services s;
    s.prompts = prompts;
    auto t = std::make_unique<TrayStandIn>(trayAvailable);
    tray = t.get();
    s.tray = std::move(t);
    s.processes = &processes;
    s.watchDevices = watch;
    return s;
  }
  std::string appData() const { return AppDataFolder(theConfig()); }
  void clearStore() {
    // Removing and recreating the folder means each test starts with no stored profiles and no
    // current id.
    std::filesystem::remove_all(appData());
    std::filesystem::create_directories(appData());
  }
  // Runs the window modally; `body` runs from its event loop once it is
  // initialised, then the window is asked to close (unless `close` is
  // false). Returns the modal result.
  int run(CLumeraDlg& dlg, const std::function<void()>& body, bool close = true) {
    bool ran = false;
    // A zero-delay timer bound to the window fires only once doModal's loop is running, so body
    // sees the fully initialised window.
    QTimer::singleShot(0, &dlg, [&] {
      ran = true;
      body();
      // The close is posted rather than sent, so it takes effect after body and the events it
      // queued have run.
      if (close) dlg.postMessage(platform::WM_CLOSE);
    });
    const int r = dlg.doModal();
    // If the window ended before its loop delivered the timer, pending events are processed once
    // more before returning.
    if (!ran) QCoreApplication::processEvents();
    return r;
  }

 private slots:
  void initTestCase() { saved = theConfig().options(); }
  void init() {
    prompts = new PromptsStandIn;
    processes.processes.clear();
    theConfig().options() = saved;
    clearStore();
    // Clears the hook here so a picker hook set by one test does not carry over to the next.
    uiHooks().pickKeyFunction = nullptr;
    theMacroList().clear();
  }
  void cleanup() {
    delete prompts;
    prompts = nullptr;
    theConfig().options() = saved;
    // Every test leaves the keyboard plugged in.
    std::vector<sim::KeyboardStatus> list;
    // If the first keyboard is listed as unplugged, it is plugged back in.
    if (sim_.control().list(list) && !list.empty() && !list[0].plugged) sim_.control().replug(0);
  }

  void layoutFollowsTheShippedConfiguration() {
    // Tray mode 2 means no tray: the window shows at start, and OK or Cancel end the program. Most
    // tests use this mode.
    theConfig().options().TrayIcon = 2;
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      QVERIFY(dlg.isVisible());
      // The window's size must equal the main background picture's size.
      const QImage main = loadSkin("main_nr.png");
      QCOMPARE(dlg.size(), main.size());
      // Fixed at the picture's size, so that a tiling compositor floats it.
      QCOMPARE(dlg.minimumSize(), main.size());
      QCOMPARE(dlg.maximumSize(), main.size());
      QCOMPARE(dlg.windowTitle(), uiText("tc_title"));
      const Options& o = theConfig().options();
      // Expected button rectangles, taken from the option points. The profile buttons are 33 px
      // apart vertically and OK, Cancel and Apply are 63 px apart horizontally, so Apply sits at
      // ptApplyBtn.x + 126.
      const struct {
        int id;
        QRect rect;
      } expected[] = {
          {CLumeraDlg::kIdMin, QRect(o.ptMin.x, o.ptMin.y, 16, 15)},
          {CLumeraDlg::kIdExit, QRect(o.ptExit.x, o.ptExit.y, 16, 15)},
          {CLumeraDlg::kIdProfile1, QRect(o.ptProfile.x, o.ptProfile.y, 223, 25)},
          {CLumeraDlg::kIdProfile2, QRect(o.ptProfile.x, o.ptProfile.y + 33, 223, 25)},
          {CLumeraDlg::kIdProfile3, QRect(o.ptProfile.x, o.ptProfile.y + 66, 223, 25)},
          {CLumeraDlg::kIdMacro, QRect(o.ptMacro.x, o.ptMacro.y, 223, 25)},
          {CLumeraDlg::kIdReset, QRect(o.ptReset.x, o.ptReset.y, 223, 25)},
          {CLumeraDlg::kIdOk, QRect(o.ptApplyBtn.x, o.ptApplyBtn.y, 57, 30)},
          {CLumeraDlg::kIdCancel, QRect(o.ptApplyBtn.x + 63, o.ptApplyBtn.y, 57, 30)},
          {CLumeraDlg::kIdApply, QRect(o.ptApplyBtn.x + 126, o.ptApplyBtn.y, 57, 30)},
      };
      for (const auto& e : expected) {
        CPngBtn* b = dlg.button(e.id);
        QVERIFY(b);
        QCOMPARE(b->geometry(), e.rect);
        QVERIFY(b->isVisible());
      }
      QCOMPARE(dlg.button(CLumeraDlg::kIdProfile2)->text(), uiText("tc_protitle") + " 2");
      QCOMPARE(dlg.button(CLumeraDlg::kIdApply)->text(), uiText("tc_apply"));
      QVERIFY(!dlg.button(CLumeraDlg::kIdKbView)->isVisible());  // no "Gest"
      // rcKB stores edges, so width is right minus left; for example, left 20 and right 520 give a
      // width of 500.
      const QRect kb(o.rcKB.left, o.rcKB.top, o.rcKB.right - o.rcKB.left, o.rcKB.bottom - o.rcKB.top);
      QCOMPARE(dlg.keyboardView()->geometry(), kb);
      QCOMPARE(dlg.keyboardView()->keyCount(), theConfig().keyCount());
      QCOMPARE(dlg.keyboardView()->specialKey(), o.unRectKey.keyIndex);
      QCOMPARE(dlg.lightingPage()->geometry(),
               QRect(o.rcLED.left, o.rcLED.top, o.rcLED.right - o.rcLED.left, o.rcLED.bottom - o.rcLED.top));
      QVERIFY(!dlg.colourPanel()->isVisible());
      QCOMPARE(dlg.colourPanel()->geometry(), QRect(280, 420, 260, 190));
      // QRect::bottom is top + height - 1, hence the +1. With a keyboard area at top 100 and
      // height 300, the bottom is 399, so the text line starts at y 405, 4 px in from the left.
      QCOMPARE(dlg.textLineRect(), QRect(kb.left() + 4, kb.bottom() + 1 + 5, 496, 40));
      // The region cuts the corners away and keeps the middle.
      QVERIFY(!dlg.windowRegion().isEmpty());
      QVERIFY(!dlg.windowRegion().contains(QPoint(0, 0)));
      QVERIFY(dlg.windowRegion().contains(QPoint(main.width() / 2, main.height() / 2)));
      // The first profile is current and its button checked.
      QCOMPARE(dlg.profiles().size(), std::size_t(3));
      QVERIFY(dlg.button(CLumeraDlg::kIdProfile1)->GetCheck());
      QVERIFY(!dlg.button(CLumeraDlg::kIdProfile2)->GetCheck());
      // The version text is drawn in the text colour.
      const QImage shot = dlg.grab().toImage();
      bool versionDrawn = false;
      const QColor txt = platform::colourFromRef(o.Txt_clr);
      // Scans a fixed 200x20 area for any pixel exactly equal to Txt_clr.
      for (int x = 31; x < 231 && !versionDrawn; ++x)
        for (int y = 606; y < 626 && !versionDrawn; ++y) versionDrawn = shot.pixelColor(x, y) == txt;
      QVERIFY(versionDrawn);
      uitest::saveShot(&dlg, "main_window");
    });
    // A normal start shows no prompt.
    QVERIFY(prompts->shown.empty());
  }

  void applyOnAnEmptyStoreWritesWhatKavroctlWrites() {
    theConfig().options().TrayIcon = 2;
    // The mark is taken before the window is built, so the compared frames include everything the
    // window sends from start through Apply.
    const std::size_t mark = sim_.transcriptSize();
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdApply));
      QVERIFY(dlg.isVisible());  // Apply leaves the window open
      // The apply runs in the background; QTRY polls until none is pending.
      QTRY_COMPARE(dlg.pendingApplies(), 0);
    });
    QVERIFY2(prompts->shown.empty(), qPrintable(prompts->shown.empty() ? "" : prompts->shown[0]));
    const std::vector<Bytes> window = outFrames(sim_, mark);
    QVERIFY(window.size() >= 6);

    ProfileList stored;
    QVERIFY(LoadProfiles(appData(), stored));
    QCOMPARE(stored.size(), std::size_t(3));
    QCOMPARE(fileBytes(platform::joinPath(appData(), "pro.dct")).size(), kProfileFileSize);
    QCOMPARE(LoadCurrentId(appData()), stored[0].id);

    // kavroctl on the same files and a fresh keyboard sends the same frames.
    testsupport::TempDir scratch;
    const std::string copy = scratch.file("appdata");
    std::filesystem::create_directories(copy);
    for (const char* f : {"pro.dct", "curid.dct"})
      std::filesystem::copy_file(platform::joinPath(appData(), f), platform::joinPath(copy, f));
    sim::SimProcess fresh;
    QVERIFY(fresh.start({"q350rgb"}, KAVRO_KBSIM_PATH));
    {
      // Through the socket alone, also when the window went through the kernel.
      testsupport::ScopedEnv socket("KAVRO_SIM_SOCKET", fresh.socketPath());
      testsupport::ScopedEnv noReal("KAVRO_HID_REAL", "0");
      const auto r = testsupport::runKavroctl("lumera apply --flags 0x8007 --program-dir " +
                                                  testsupport::shellQuote(stageFolder()) + " --appdata " +
                                                  testsupport::shellQuote(copy),
                                              scratch);
      QVERIFY2(r.status == 0, r.err.c_str());
    }
    const std::vector<Bytes> cli = outFrames(fresh, 0);
    // Equal counts come first, so the indexed loop below cannot run past the window's frames.
    QCOMPARE(cli.size(), window.size());
    for (std::size_t i = 0; i < cli.size(); ++i) QVERIFY2(cli[i] == window[i], qPrintable(QString("frame %1").arg(i)));
    QCOMPARE(fileBytes(platform::joinPath(copy, "pro.dct")), fileBytes(platform::joinPath(appData(), "pro.dct")));
    QVERIFY(fresh.stop());
  }

  void profilesAreToppedUpOnlyBelowThree() {
    theConfig().options().TrayIcon = 2;
    // Two stored profiles: three more, five in all, the stored current one kept.
    ProfileList two{NewProfile(u"One", theConfig()), NewProfile(u"Two", theConfig())};
    QVERIFY(SaveProfiles(appData(), two));
    // The stored current profile is the second one. After topping up, the second button must
    // therefore be checked, not the first.
    QVERIFY(SaveCurrentId(appData(), &two[1]));
    {
      CLumeraDlg dlg(services());
      run(dlg, [&] {
        QCOMPARE(dlg.profiles().size(), std::size_t(5));
        QCOMPARE(dlg.currentProfile()->id, two[1].id);
        QVERIFY(dlg.button(CLumeraDlg::kIdProfile2)->GetCheck());
        // Button index 2 maps to the third profile in the list.
        QCOMPARE(dlg.profileButtonId(2), dlg.profiles()[2].id);
        uitest::clickCentre(dlg.button(CLumeraDlg::kIdApply));
        QTRY_COMPARE(dlg.pendingApplies(), 0);
      });
    }
    ProfileList stored;
    QVERIFY(LoadProfiles(appData(), stored));
    QCOMPARE(stored.size(), std::size_t(5));
    // Five stay five at the next opening.
    CLumeraDlg again(services());
    run(again, [&] { QCOMPARE(again.profiles().size(), std::size_t(5)); });
  }

  void profileButtonsSelectAndRefresh() {
    theConfig().options().TrayIcon = 2;
    ProfileList list{NewProfile(u"A", theConfig()), NewProfile(u"B", theConfig()), NewProfile(u"C", theConfig())};
    list[1].keys[5].funA.dwFunID = 0x04000026;  // a media function on key 5
    QVERIFY(SaveProfiles(appData(), list));
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      CKBColorDlg* view = dlg.keyboardView();
      // The first profile is current at start, and its key 5 keeps the default function, so the
      // key is not marked.
      QVERIFY(!view->keyMarked(5));
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdProfile2));
      QCOMPARE(dlg.currentProfile()->id, list[1].id);
      QVERIFY(dlg.button(CLumeraDlg::kIdProfile2)->GetCheck());
      QVERIFY(!dlg.button(CLumeraDlg::kIdProfile1)->GetCheck());
      QVERIFY(view->keyMarked(5));
      // The per-key colour effect shows the profile's colours.
      ProfileRecord* cur = dlg.currentProfile();
      cur->lightingSwitch = 0;  // the lighting page on (a new profile has it off)
      cur->effectIndex = theConfig().options().GameIndex;
      cur->colourGroup = 2;
      // Key 7's matrix index selects the slot in the group colours. The colour written there must
      // appear on key 7 after RefreshViews.
      const auto matrix = static_cast<std::size_t>(theConfig().keyLayout()[7].funA.dwMatrixInx);
      cur->groupColours[2][matrix] = 0x123456;
      dlg.RefreshViews();
      QCOMPARE(view->keySlots().colour[7], Colour(0x123456));
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdProfile1));
      QVERIFY(!view->keyMarked(5));
      // Switching back to the first profile clears key 7's colour to 0 and removes the mark on key
      // 5.
      QCOMPARE(view->keySlots().colour[7], Colour(0));
      // Message 1430 switches the view's mode; key assignment clears colours.
      dlg.sendMessage(kMsgViewMode, 0, 0);
      QCOMPARE(view->mode(), int(CKBColorDlg::kKeyAssignMode));
      dlg.sendMessage(kMsgViewMode, 1, 0);
      QCOMPARE(view->mode(), int(CKBColorDlg::kLightingMode));
    });
  }

  void keyAssignmentStoresOnTheKeyOf1153() {
    theConfig().options().TrayIcon = 2;
    int pickedFor = -1;
    // The hook replaces the picker. It records which key was asked for and hands back the current
    // function with a new id; returning true means something was picked.
    uiHooks().pickKeyFunction = [&](QWidget*, int key, const KeyInfo& current, KeyInfo& picked) {
      pickedFor = key;
      picked = current;
      picked.funA.dwFunID = 0x04000026;
      return true;
    };
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      CKBColorDlg* view = dlg.keyboardView();
      // In lighting mode the click goes to the lighting page, no picker.
      dlg.sendMessage(kMsgViewMode, 1, 0);
      dlg.sendMessage(kMsgKeyClicked, 3, 0);
      QCOMPARE(pickedFor, -1);
      dlg.sendMessage(kMsgViewMode, 0, 0);
      // The view's own selection is elsewhere: the message's key counts.
      uitest::click(view, view->keyRect(10).center());
      QTRY_COMPARE(pickedFor, 10);
      QVERIFY(view->paused() == false);
      view->SetKeyColours({});  // clears the view's selection
      dlg.sendMessage(kMsgKeyClicked, 3, 0);
      QCOMPARE(pickedFor, 3);
      QCOMPARE(dlg.currentProfile()->keys[3].funA.dwFunID, 0x04000026u);
      // Only the function changes; the key's rectangle stays the layout's.
      QCOMPARE(dlg.currentProfile()->keys[3].funA.rcKey, theConfig().keyLayout()[3].funA.rcKey);
      QVERIFY(view->keyMarked(3));
      // A key index past the key table is refused.
      pickedFor = -1;
      // An index equal to keyCount, one past the last key, is refused without the hook being
      // called.
      dlg.sendMessage(kMsgKeyClicked, static_cast<platform::WPARAM>(theConfig().keyCount()), 0);
      QCOMPARE(pickedFor, -1);
      // The default function again clears the mark.
      KeyInfo def = theConfig().keyLayout()[3];
      // Assigning the layout's own entry restores the default, which removes the mark.
      QVERIFY(dlg.AssignKeyFunction(3, def));
      QVERIFY(!view->keyMarked(3));
    });
  }

  void macroLimitAndInUse() {
    theConfig().options().TrayIcon = 2;
    // Builds a key function that plays the macro with the given id.
    auto macro = [](int id) {
      KeyInfo k;
      k.funA.dwFunID = 0x05000000;
      k.funA.nMacroId = id;
      return k;
    };
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      // The library the window read at start is empty; these stand for it.
      for (int i = 1; i <= 40; ++i) {
        MacroRecord m;
        m.id = 5000 + i;
        theMacroList().push_back(m);
      }
      ProfileRecord* cur = dlg.currentProfile();
      // Keys 0..30 get 31 different macros, and the gesture's 5032 makes 32. A 33rd, 5033, is
      // refused with tc_page5 and key 40 keeps its layout function. 5005 is already in use, so
      // assigning it needs no new buffer and is accepted.
      for (int i = 0; i < 31; ++i) QVERIFY(dlg.AssignKeyFunction(i, macro(5001 + i)));
      cur->gestures[0].funA = macro(5032).funA;  // the 32nd buffer, on a gesture
      QVERIFY(!dlg.AssignKeyFunction(40, macro(5033)));
      QVERIFY(prompts->saw("tc_page5"));
      QCOMPARE(cur->keys[40].funA.dwFunID, theConfig().keyLayout()[40].funA.dwFunID);
      QVERIFY(dlg.AssignKeyFunction(41, macro(5005)));  // already used: allowed
      // In use: a macro on a key of the third profile, on a gesture, nowhere.
      dlg.profiles()[2].keys[1].funA = macro(5040).funA;
      prompts->shown.clear();
      QVERIFY(dlg.MacroInUseTest(5040));
      QVERIFY(prompts->saw("tc_macro_msg18"));
      QVERIFY(dlg.MacroInUseTest(5032));
      prompts->shown.clear();
      QVERIFY(!dlg.MacroInUseTest(5039));
      QVERIFY(prompts->shown.empty());
    });
  }

  // Plugged in but not ours to open (no udev rule): our own message with
  // the rule's name, at start and on Apply, instead of "tc_msg15".
  void keyboardThereButNotOurs() {
    theConfig().options().TrayIcon = 2;
    QVERIFY(sim_.control().unplug(0));
    CLumeraDlg::Services s = services();
    s.keyboardAccessDenied = [](std::uint16_t vid, std::uint16_t pid) { return vid == 0x24AE && pid == 0x4018; };
    CLumeraDlg dlg(std::move(s));
    QCOMPARE(run(dlg, [] {}), int(platform::IDCANCEL));
    QVERIFY(!prompts->saw("tc_msg15"));
    QCOMPARE(int(prompts->shown.size()), 1);
    const QString text = prompts->shown[0];
    QVERIFY2(text.contains(QStringLiteral("Q350RGB keyboard is connected, but this user may not use it")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("70-kavro-keyboards.rules")), qPrintable(text));

    // With Suwnd the window opens anyway, and Apply shows the same rule-named message. This time
    // every device is refused, and the keyboard is still unplugged from the first half.
    theConfig().options().Suwnd = 1;
    prompts->shown.clear();
    CLumeraDlg::Services t = services();
    t.keyboardAccessDenied = [](std::uint16_t, std::uint16_t) { return true; };
    CLumeraDlg without(std::move(t));
    run(without, [&] {
      QVERIFY(!without.RunApply());
      QVERIFY(!prompts->saw("tc_msg15"));
      QVERIFY(!prompts->shown.empty() && prompts->shown.back().contains(QStringLiteral("70-kavro-keyboards.rules")));
    });
  }

  void noKeyboardAtStart() {
    theConfig().options().TrayIcon = 2;
    QVERIFY(sim_.control().unplug(0));
    CLumeraDlg dlg(services());
    bool shown = false;
    // Without Suwnd and with no keyboard, the window ends before it is ever shown, and it writes
    // no profile file.
    const int r = run(dlg, [&] { shown = dlg.isVisible(); });
    QCOMPARE(r, int(platform::IDCANCEL));
    QVERIFY(!shown);
    QVERIFY(!dlg.isVisible());
    QVERIFY(prompts->saw("tc_msg15"));
    QVERIFY(!platform::fileExists(platform::joinPath(appData(), "pro.dct")));
    // Plugged back in and unplugged again, so the second half starts from the same state.
    QVERIFY(sim_.control().replug(0));
    // With "Suwnd" the window works without a keyboard; Apply says there is none.
    theConfig().options().Suwnd = 1;
    QVERIFY(sim_.control().unplug(0));
    prompts->shown.clear();
    CLumeraDlg without(services());
    run(without, [&] {
      QVERIFY(without.isVisible());
      QVERIFY(!without.RunApply());
      QVERIFY(prompts->saw("tc_msg15"));
    });
  }

  void twoKeyboardsBlockApply() {
    theConfig().options().TrayIcon = 2;
    int second = -1;
    // A second simulated keyboard is plugged in, and its index is kept so it can be removed at the
    // end.
    QVERIFY(sim_.control().plug("q350rgb", &second));
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      QVERIFY(prompts->saw("tc_msg11"));  // said at start, the window still opens
      QVERIFY(dlg.isVisible());
      prompts->shown.clear();
      const std::size_t mark = sim_.transcriptSize();
      QVERIFY(!dlg.RunApply());
      QVERIFY(prompts->saw("tc_msg11"));
      // An unchanged transcript shows that Apply is refused before any frame is sent.
      QCOMPARE(sim_.transcriptSize(), mark);
    });
    QVERIFY(sim_.control().unplug(second));
  }

  void keyboardArrivingLater() {
    theConfig().options().TrayIcon = 2;
    theConfig().options().Suwnd = 1;
    QVERIFY(sim_.control().unplug(0));
    // Device watching must be on for the window to notice the keyboard arriving.
    CLumeraDlg dlg(services(false, true));
    run(dlg, [&] {
      QVERIFY(dlg.isVisible());
      QVERIFY(!dlg.driver().IsOpen());
      QVERIFY(sim_.control().replug(0));
      // Allows up to 10 s for the arrival to be noticed and the keyboard opened.
      QTRY_VERIFY_WITH_TIMEOUT(dlg.driver().IsOpen(), 10000);
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdApply));
      QTRY_COMPARE(dlg.pendingApplies(), 0);
    });
    QVERIFY(!prompts->saw("tc_msg15"));
    QVERIFY(platform::fileExists(platform::joinPath(appData(), "curid.dct")));
  }

  void removalWhileOpenEndsTheProgram() {
    theConfig().options().TrayIcon = 3;
    CLumeraDlg dlg(services(true, true));
    bool visibleBefore = false;
    // close is false, so only the unplug can end the window. Even with a tray available, removal
    // ends it with IDCANCEL and tc_msg15.
    const int r = run(
        dlg,
        [&] {
          visibleBefore = dlg.isVisible() && dlg.driver().IsOpen();
          QVERIFY(sim_.control().unplug(0));
        },
        false);
    QCOMPARE(r, int(platform::IDCANCEL));
    QVERIFY(visibleBefore);
    QVERIFY(prompts->saw("tc_msg15"));
    QVERIFY(!dlg.driver().IsOpen());
  }

  void okWithAndWithoutATray() {
    // A tray icon: OK applies, saves and hides; the program goes on.
    theConfig().options().TrayIcon = 3;
    {
      CLumeraDlg dlg(services(true));
      bool stillRunning = false;
      run(dlg, [&] {
        QVERIFY(tray->exists());
        QCOMPARE(dlg.trayMode(), 3);
        uitest::clickCentre(dlg.button(CLumeraDlg::kIdOk));
        QTRY_COMPARE(dlg.pendingApplies(), 0);
        QVERIFY(!dlg.isVisible());
        QCoreApplication::processEvents();
        // Events are processed first, so a close queued by OK would already have ended the loop.
        // Still running shows that OK only hid the window.
        stillRunning = dlg.isRunningModal();
        // The tray opens it again.
        dlg.sendMessage(kMsgTrayCallback, 0, kTrayLeftButtonDown);
        QVERIFY(dlg.isVisible());
      });
      QVERIFY(stillRunning);
      QVERIFY(platform::fileExists(platform::joinPath(appData(), "curid.dct")));
    }
    // Mode 3 on a desktop without a tray counts as mode 2: OK ends the program.
    clearStore();
    {
      CLumeraDlg dlg(services(false));
      const int r = run(
          dlg,
          [&] {
            QCOMPARE(dlg.trayMode(), 2);
            QVERIFY(!tray->exists());
            uitest::clickCentre(dlg.button(CLumeraDlg::kIdOk));
          },
          false);
      QCOMPARE(r, int(platform::IDCANCEL));
      QVERIFY(platform::fileExists(platform::joinPath(appData(), "curid.dct")));
    }
    // Mode 1 without a tray is not left hidden: the window shows.
    theConfig().options().TrayIcon = 1;
    CLumeraDlg hidden(services(false));
    run(hidden, [&] { QVERIFY(hidden.isVisible()); });
    // Mode 1 with a tray: the window never shows at start.
    CLumeraDlg trayOnly(services(true));
    run(trayOnly, [&] {
      QVERIFY(!trayOnly.isVisible());
      trayOnly.show();
      QVERIFY(!trayOnly.isVisible());
      QCOMPARE(trayOnly.profiles().size(), std::size_t(3));  // ready for the automatic switch
    });
  }

  void closingInEveryTrayMode() {
    theConfig().options().TrayIcon = 3;
    {
      // With a tray icon Cancel and Exit only hide; the close request ends.
      CLumeraDlg dlg(services(true));
      bool hiddenAndRunning = false;
      const int r = run(
          dlg,
          [&] {
            uitest::clickCentre(dlg.button(CLumeraDlg::kIdCancel));
            QVERIFY(!dlg.isVisible());
            dlg.sendMessage(kMsgTrayCallback, 0, kTrayLeftButtonDown);
            uitest::clickCentre(dlg.button(CLumeraDlg::kIdExit));
            QCoreApplication::processEvents();
            hiddenAndRunning = !dlg.isVisible() && dlg.isRunningModal();
            // Only the close request ends a window that has a tray icon.
            dlg.postMessage(kMsgCloseRequest);
          },
          false);
      QCOMPARE(r, int(platform::IDCANCEL));
      QVERIFY(hiddenAndRunning);
    }
    {
      // The tray menu's exit command ends it too.
      CLumeraDlg dlg(services(true));
      const int r = run(dlg, [&] { dlg.postMessage(platform::WM_COMMAND, kTrayExit, 0); }, false);
      QCOMPARE(r, int(platform::IDCANCEL));
    }
    // Without a tray Cancel ends the program.
    theConfig().options().TrayIcon = 2;
    // The tray is available, but mode 2 adds no icon, and Cancel ends the program.
    CLumeraDlg dlg(services(true));
    const int r = run(dlg, [&] { uitest::clickCentre(dlg.button(CLumeraDlg::kIdCancel)); }, false);
    QCOMPARE(r, int(platform::IDCANCEL));
    QVERIFY(!tray->exists());
  }

  void applyNowSendsEachKeyChange() {
    theConfig().options().TrayIcon = 2;
    // With ApplyNow each assignment is sent on its own, without Apply, and only the key table goes
    // out.
    theConfig().options().ApplyNow = 1;
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      const std::size_t mark = sim_.transcriptSize();
      KeyInfo media = theConfig().keyLayout()[6];
      media.funA.dwFunID = 0x04000026;
      QVERIFY(dlg.AssignKeyFunction(6, media));
      QTRY_COMPARE(dlg.pendingApplies(), 0);
      std::vector<int> commands;
      for (const sim::TranscriptLine& l : sim_.transcript(mark))
        if (l.out) commands.push_back(l.bytes[1]);
      // Password, the key matrix, the configuration end: keys only.
      QCOMPARE(commands, (std::vector<int>{0x05, 0x04, 0x05}));
    });
    QVERIFY(prompts->shown.empty());
  }

  void automaticSwitch() {
    theConfig().options().TrayIcon = 2;
    ProfileList list{NewProfile(u"A", theConfig()), NewProfile(u"B", theConfig()), NewProfile(u"C", theConfig())};
    // Two spellings of one program name, and both are to match the running Game.exe. The list
    // order therefore decides, and the second profile wins.
    setProfileProgramName(list[1], u"game.exe");
    setProfileProgramName(list[2], u"GAME");
    QVERIFY(SaveProfiles(appData(), list));
    // The switch must not rewrite the profile file; only the current id changes.
    const Bytes proBefore = fileBytes(platform::joinPath(appData(), "pro.dct"));
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      dlg.killWindowTimer(kTimerAutoSwitch);  // ticks by hand
      std::size_t mark = sim_.transcriptSize();
      dlg.AutoSwitchTick();
      QCOMPARE(dlg.currentProfile()->id, list[0].id);  // nothing runs
      QCOMPARE(sim_.transcriptSize(), mark);
      // Both names match: the first profile in the list wins, flags 7, no progress.
      processes.processes = {{42, "wine64-preloader", "Game.exe", "Game.exe"}};
      dlg.AutoSwitchTick();
      QCOMPARE(dlg.currentProfile()->id, list[1].id);
      QVERIFY(dlg.button(CLumeraDlg::kIdProfile2)->GetCheck());
      QCOMPARE(LoadCurrentId(appData()), list[1].id);
      QCOMPARE(fileBytes(platform::joinPath(appData(), "pro.dct")), proBefore);
      std::vector<std::string> commands;
      for (const sim::TranscriptLine& l : sim_.transcript(mark))
        if (l.out) commands.push_back(l.bytes.size() == 9 ? QString::asprintf("%02x %02x", l.bytes[1], l.bytes[2]).toStdString()
                                                         : QString::asprintf("%02x", l.bytes[1]).toStdString());
      QCOMPARE(commands, (std::vector<std::string>{"05 01", "05 76", "83", "08", "04", "03", "05 77"}));
      // Already current: nothing more is written.
      mark = sim_.transcriptSize();
      dlg.AutoSwitchTick();
      QCOMPARE(sim_.transcriptSize(), mark);
      // A failed write is not tried again until the matching processes change.
      dlg.SelectProfile(list[0].id);
      // With writes failing, the switch reports failure and the first profile stays current.
      QVERIFY(sim_.control().command("fault 0 fail 100"));
      dlg.AutoSwitchTick();
      QVERIFY(dlg.lastSwitchFailed());
      QCOMPARE(dlg.currentProfile()->id, list[0].id);
      QVERIFY(sim_.control().command("fault 0 clear"));
      mark = sim_.transcriptSize();
      dlg.AutoSwitchTick();
      // While the matching processes stay the same, the failed switch is not retried and no frame
      // is sent. Adding a new matching process below changes the set, so the switch runs again and
      // succeeds.
      QCOMPARE(sim_.transcriptSize(), mark);
      processes.processes.push_back({43, "game.exe", "game.exe", "game.exe"});
      dlg.AutoSwitchTick();
      QVERIFY(!dlg.lastSwitchFailed());
      QCOMPARE(dlg.currentProfile()->id, list[1].id);
      // Not while an apply runs or another modal window is open.
      dlg.SelectProfile(list[0].id);
      // An application-modal widget makes the tick skip even listing the processes, so the count
      // stays the same.
      const int listed = processes.lists;
      QWidget modal;
      modal.setWindowModality(Qt::ApplicationModal);
      modal.show();
      dlg.AutoSwitchTick();
      modal.hide();
      QCOMPARE(processes.lists, listed);
      QCOMPARE(dlg.currentProfile()->id, list[0].id);
    });
  }

  void automaticSwitchFindsARealProcess() {
    theConfig().options().TrayIcon = 2;
    ProfileList list{NewProfile(u"A", theConfig()), NewProfile(u"B", theConfig()), NewProfile(u"C", theConfig())};
    setProfileProgramName(list[2], u"racegame.EXE");
    QVERIFY(SaveProfiles(appData(), list));
    testsupport::TempDir dir;
    const std::string link = dir.file("RaceGame.exe");
    // A symbolic link to sleep named RaceGame.exe makes the real process list show that name. It
    // has to match "racegame.EXE", which differs only in letter case.
    std::filesystem::create_symlink("/bin/sleep", link);
    QProcess child;
    child.start(QString::fromStdString(link), {"30"});
    QVERIFY(child.waitForStarted());
    auto procs = platform::makeProcSource();
    CLumeraDlg::Services s = services();
    s.processes = procs.get();
    CLumeraDlg dlg(std::move(s));
    run(dlg, [&] {
      dlg.killWindowTimer(kTimerAutoSwitch);
      // The comma operator runs one tick before each check, and polling allows up to 20 s.
      QTRY_VERIFY_WITH_TIMEOUT((dlg.AutoSwitchTick(), dlg.currentProfile()->id == list[2].id), 20000);
      QVERIFY(dlg.button(CLumeraDlg::kIdProfile3)->GetCheck());
    });
    child.kill();
    child.waitForFinished();
  }

  void linkingAProgramFromTheProfileButton() {
    theConfig().options().TrayIcon = 2;
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      // The spaces around the answer are trimmed before the name is stored, and the profile file
      // is saved at once. The last argument of the menu message is the profile index.
      prompts->textAnswer = "  game.exe ";
      dlg.sendMessage(kMsgMenuChoice, kMenuLinkProgram, 1);
      QCOMPARE(profileProgramName(dlg.profiles()[1]), std::u16string(u"game.exe"));
      QVERIFY(prompts->saw("tc_link_program_msg"));
      ProfileList stored;
      QVERIFY(LoadProfiles(appData(), stored));
      QCOMPARE(profileProgramName(stored[1]), std::u16string(u"game.exe"));
      dlg.sendMessage(kMsgMenuChoice, kMenuUnlinkProgram, 1);
      QVERIFY(LoadProfiles(appData(), stored));
      QCOMPARE(profileProgramName(stored[1]), std::u16string());
    });
    QCOMPARE(uiText("tc_link_program"), QString("Link to a program..."));
  }

  void resetAsksAndAppliesTheDefaults() {
    theConfig().options().TrayIcon = 2;
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      dlg.currentProfile()->keys[3].funA.dwFunID = 0x04000026;
      // The first answer is no, so nothing changes and no frame is sent. For the second click the
      // queue is empty, which means yes.
      prompts->answers = {false};
      const std::size_t mark = sim_.transcriptSize();
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdReset));
      QVERIFY(prompts->saw("tc_msg5"));
      QCOMPARE(dlg.currentProfile()->keys[3].funA.dwFunID, 0x04000026u);
      QCOMPARE(sim_.transcriptSize(), mark);
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdReset));
      QTRY_COMPARE(dlg.pendingApplies(), 0);
      QCOMPARE(dlg.currentProfile()->keys[3].funA.dwFunID, theConfig().keyLayout()[3].funA.dwFunID);
      QVERIFY(sim_.transcriptSize() > mark);
      // Once the reset has been applied, the reset request is cleared.
      QVERIFY(!dlg.applyJob().ResetRequested());
    });
  }

  void gesturesShareTheMacroLimit() {
    theConfig().options().TrayIcon = 2;
    theConfig().options().Gest = 1;
    int offered = 0;
    uiHooks().pickMacro = [&](QWidget*, KeyInfo& picked) {
      picked.funA.dwFunID = 0x05000000;
      picked.funA.nMacroId = offered;
      return true;
    };
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      QVERIFY(dlg.gesturePage());
      QVERIFY(dlg.button(CLumeraDlg::kIdGestView)->isVisible());
      for (int i = 1; i <= 40; ++i) {
        MacroRecord m;
        m.id = 7000 + i;
        theMacroList().push_back(m);
      }
      ProfileRecord* cur = dlg.currentProfile();
      // 32 keys with different macros fill the limit. A 33rd macro offered for a gesture is
      // refused, while one already on a key is accepted.
      for (int i = 0; i < 32; ++i) {
        cur->keys[static_cast<std::size_t>(i)].funA.dwFunID = 0x05000000;
        cur->keys[static_cast<std::size_t>(i)].funA.nMacroId = 7001 + i;
      }
      KeyInfo out;
      offered = 7033;
      QVERIFY(!dlg.gesturePage()->recordForChoice(0x05000000, out));
      QVERIFY(prompts->saw("tc_page5"));
      offered = 7002;  // on a key already: fits
      QVERIFY(dlg.gesturePage()->recordForChoice(0x05000000, out));
      QCOMPARE(out.funA.nMacroId, 7002);
    });
    uiHooks().pickMacro = nullptr;
  }

  void progressEndsWhenTheWorkerNeverFoundIt() {
    theConfig().options().TrayIcon = 2;
    // The worker never finds the progress dialog. RunApply must still return, with nothing pending
    // and no apply running.
    HidingProgress hiding;
    CLumeraDlg::Services s = services();
    s.messenger = &hiding;
    CLumeraDlg dlg(std::move(s));
    run(dlg, [&] {
      // Returns only once the progress dialog has ended.
      QVERIFY(dlg.RunApply());
      QCOMPARE(dlg.pendingApplies(), 0);
      QVERIFY(!dlg.isApplying());
    });
    QVERIFY(platform::fileExists(platform::joinPath(appData(), "pro.dct")));
  }

  void rightClickOnAProfileButtonOpensTheMenu() {
    theConfig().options().TrayIcon = 2;
    CLumeraDlg dlg(services());
    run(dlg, [&] {
      QVERIFY(uitest::menuLevels().empty());
      CPngBtn* b = dlg.button(CLumeraDlg::kIdProfile3);
      QVERIFY(shared::orvane().hasCreate());
      // A right-button press and release at (5,5). The menu opens through the event loop, so its
      // level count is polled.
      uitest::sendMouse(b, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
      uitest::sendMouse(b, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
      QTRY_COMPARE(uitest::menuLevels().size(), std::size_t(1));
      closeSkinMenu();
      QTRY_VERIFY(uitest::menuLevels().empty());
      QVERIFY(dlg.currentProfile()->id == dlg.profileButtonId(0));  // a right click selects nothing
    });
  }

  // A worker's message is Lumera's own message window, and the worker waits
  // until the user has closed it (the order of several is in dialogs_test);
  // one from the user-interface thread is a platform box, shown at once.
  void messageBoxesFromAWorkerWaitForTheUser() {
    UiMessageBoxes boxes;  // installed for its lifetime
    const std::size_t before = uitest::shownBoxes().size();
    std::atomic<bool> returned{false};
    // The worker calls showMessage off the user-interface thread and stays blocked until the box
    // is closed.
    std::thread worker([&returned] {
      showMessage(u"Error", u"from the worker", MessageIcon::Warning);
      returned = true;
    });
    QString shown;
    bool stillWaiting = false;
    QTimer answer;
    // Every 5 ms the timer looks for a visible, modal message window. It records that window's
    // text once, notes whether the worker was still waiting, then clicks OK.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = dynamic_cast<CMsgDlg*>(w);
        if (!m || !m->isVisible() || !m->isRunningModal() || !shown.isEmpty()) continue;
        shown = m->message();
        stillWaiting = !returned;
        uitest::clickCentre(m->okButton());
      }
    });
    answer.start(5);
    QTRY_VERIFY(returned);
    worker.join();
    QCOMPARE(shown, QStringLiteral("from the worker"));
    QVERIFY(stillWaiting);
    // The worker's box is the program's own window, not a platform box, so shownBoxes keeps its
    // size. The box shown on this thread is recorded.
    QCOMPARE(uitest::shownBoxes().size(), before);
    showMessage(u"Info", u"on this thread", MessageIcon::Information);
    QCOMPARE(uitest::shownBoxes().size(), before + 1);
    QCOMPARE(uitest::shownBoxes().back().caption, std::u16string(u"Info"));
  }

  void appDirAndInstanceNames_data() {
    QTest::addColumn<QString>("appdir");
    QTest::addColumn<bool>("valid");
    QTest::newRow("shipped") << "KavroQ350RGB" << true;
    QTest::newRow("spaces") << "My Keyboard" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("up") << ".." << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("absolute") << "/etc" << false;
  }
  void appDirAndInstanceNames() {
    QFETCH(QString, appdir);
    QFETCH(bool, valid);
    QCOMPARE(ValidAppDir(appdir.toStdU16String()), valid);
    const std::string lock = instanceLockPath(appdir.toStdU16String());
    // The lock must sit directly in the runtime folder. Joining "x" and cutting right after the
    // separator yields that folder plus "/"; for example, "/run/user/1000" becomes
    // "/run/user/1000/".
    QCOMPARE(platform::folderOf(lock), platform::joinPath(platform::runtimeFolder(), "x").substr(0, platform::runtimeFolder().size() + 1));
    QVERIFY(platform::fileNameOf(lock).find('/') == std::string::npos);
    QVERIFY(platform::fileNameOf(lock).rfind("kavro-instance-", 0) == 0);
    // Different names must give different lock files.
    QVERIFY(instanceLockPath(u"LUMERA_HOLLMAR_MUTEX") != instanceLockPath(u"KAVRO_Q350RGB_LUMERA"));
  }

  void secondStartWakesTheFirst() {
    theConfig().options().TrayIcon = 1;
    CLumeraDlg dlg(services(true));
    platform::WindowServer server;
    // The server answers a second start under the window title and passes it the tray callback
    // message, which shows the hidden window.
    QVERIFY(server.listen(&dlg, uiText("tc_title").toStdU16String(), {kMsgTrayCallback}));
    int status = -1;
    run(dlg, [&] {
      QVERIFY(!dlg.isVisible());
      status = secondStart();
      QTRY_VERIFY(dlg.isVisible());
      // Minimised, it comes back in its normal state.
      dlg.showMinimized();
      QTRY_VERIFY(dlg.isMinimized());
      // The second attempt is made only if the first one exited with status 0.
      if (status == 0) status = secondStart();
      QTRY_VERIFY(!dlg.isMinimized());
      QVERIFY(dlg.isVisible());
    });
    QCOMPARE(status, 0);
  }

  void minimisedWindowComesBackInItsNormalState() {
    // A minimised window counts as visible: each way of opening it must
    // clear the minimised state, not only raise what stays iconified.
    // (A second start: secondStartWakesTheFirst.)
    theConfig().options().TrayIcon = 3;
    CLumeraDlg dlg(services(true));
    run(dlg, [&] {
      QVERIFY(dlg.isVisible());
      uitest::clickCentre(dlg.button(CLumeraDlg::kIdMin));
      QTRY_VERIFY(dlg.isMinimized());
      dlg.sendMessage(kMsgTrayCallback, 0, kTrayLeftButtonDown);  // tray click
      QVERIFY(!dlg.isMinimized());
      QVERIFY(dlg.isVisible());

      dlg.showMinimized();
      QTRY_VERIFY(dlg.isMinimized());
      dlg.sendMessage(platform::WM_COMMAND, kTrayOpen, 0);  // the tray menu's open command
      QVERIFY(!dlg.isMinimized());
      QVERIFY(dlg.isVisible());
    });
  }

  void lockOfACrashedInstanceIsTakenOver() {
    // Two programs in a runtime folder of their own (this test process holds
    // the lock of the shared one).
    testsupport::TempDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path()));
    // The lock file name is derived as the program derives it, but inside the private runtime
    // folder.
    const QString lockFile = QString::fromStdString(
        runtime.path() + "/" + platform::fileNameOf(instanceLockPath(shared::Text("tc_mutex"))));
    auto start = [&](QProcess& p) {
      p.setProcessEnvironment(env);
      p.setProgram(QString::fromStdString(stageFolder() + "Lumera"));
      p.start();
      return p.waitForStarted();
    };
    auto lockedBy = [&](qint64 pid) {
      QFile f(lockFile);
      // The lock file's first line holds the pid of the instance that owns it.
      return f.open(QIODevice::ReadOnly) && f.readLine().trimmed().toLongLong() == pid;
    };
    QProcess first;
    QVERIFY(start(first));
    QTRY_VERIFY_WITH_TIMEOUT(lockedBy(first.processId()), 20000);
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);  // a crash: the lock file stays
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(QFile::exists(lockFile));
    QProcess second;
    QVERIFY(start(second));
    // Waits until the second program either holds the lock or has exited; it must still be
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(lockedBy(second.processId()) || second.state() == QProcess::NotRunning, 20000);
    QVERIFY(second.state() == QProcess::Running);  // it did not take itself for a second start
    second.terminate();
    // terminate is tried first, then kill if the program has not ended within 10 s.
    if (!second.waitForFinished(10000)) second.kill();
    second.waitForFinished(10000);
  }

  void wrongSkinMarkerEndsWithAMessage() {
    testsupport::TempDir dir;
    std::filesystem::copy(stageFolder(), dir.file("Q350RGB"), std::filesystem::copy_options::recursive);
    // Without the skin marker, the program must exit with a non-zero code and exactly one stderr
    // line of its own that mentions the skin.
    std::filesystem::remove(dir.file("Q350RGB/skins/mak.skn"));
    QProcess p;
    p.start(QString::fromStdString(dir.file("Q350RGB/Lumera")), QStringList());
    QVERIFY(p.waitForFinished(30000));
    QVERIFY(p.exitCode() != 0);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // One line of the program's own (a sanitizer build may add its summary).
    const QStringList own = err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^Lumera: "));
    QCOMPARE(own.size(), 1);
    QVERIFY2(own[0].contains("skin"), qPrintable(err));
  }
};

int main(int argc, char** argv) {
  // The staged folder is passed in, so the program runs on the build's shipped data.
  return uitest::runOnStagedProgram(argc, argv, KAVRO_KBSIM_PATH, stageFolder(), [&](sim::SimProcess& sim) {
    WindowTest test(sim);
    return QTest::qExec(&test, argc, argv);
  });
}

#include "window_test.moc"
