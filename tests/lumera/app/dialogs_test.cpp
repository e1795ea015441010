// The message box in its five modes, the progress dialog driven from another
// thread, and the gesture page with its function menu.
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "lumera/app/app_services.h"
#include "lumera/app/gest_dlg.h"
#include "lumera/app/msg_dlg.h"
#include "lumera/app/png_btn.h"
#include "lumera/app/progress_dlg.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/ui/virtual_keys.h"
#include "tests/lumera/app/ui_fixture.h"

using namespace lumera;
namespace sc = platform::scancode;
using platform::windowMessenger;

// Lets the key-capture rows carry a std::vector<int> column through QFETCH; K itself is not
// declared as a metatype, so each row flattens its keys into triples of ints.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// One key of a capture sequence: Qt key, native scan code, down or up.
struct K {
  int key;
  quint32 scan;
  bool down;
};

// Sends the keys strictly in list order, each as either a press or a release. Nothing is
// auto-released or repeated, so a row can interleave downs and ups exactly as a keyboard would.
void feed(QWidget* target, const std::vector<K>& keys) {
  for (const K& k : keys) uitest::sendKey(target, k.down ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.scan);
}

// Filled by the platform debug sink while the progress test runs. It is cleared before use and
// compared afterwards to check the order of position updates and the final destroy.
std::vector<std::string> gDebugLines;
// The context pointer is unused. Each line is copied out, because the string_view is only valid
// during the call.
void collectDebug(std::string_view line, void*) { gDebugLines.emplace_back(line); }

// The Lumera message windows open (visible and running) now.
std::vector<CMsgDlg*> openMessages() {
  // Only windows that are both visible and inside their modal loop count. A CMsgDlg that is still
  // alive as a top-level widget but hidden or finished is left out.
  std::vector<CMsgDlg*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = dynamic_cast<CMsgDlg*>(w); m && m->isVisible() && m->isRunningModal()) out.push_back(m);
  return out;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<uitest::Recorder> main_;

 private slots:
  void initTestCase() {
    // One frameless window is the parent for every dialog here, and the message box is checked to
    // centre on its geometry.
    main_ = std::make_unique<uitest::Recorder>(nullptr, Qt::FramelessWindowHint);
    main_->setGeometry(100, 50, 600, 400);
    main_->show();
    // Centring and screenshots need the parent mapped on screen, so this waits until it is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }

  void infoBoxLayoutAndKeys() {
    CMsgDlg* seen = nullptr;
    QRect geometry, okAt;
    bool cancelShown = true, openAfterKeys = false;
    // The callback runs while InfoBox is blocked in its modal loop. The click on OK at its end is
    // what lets InfoBox return to the checks below.
    uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
      seen = static_cast<CMsgDlg*>(w);
      geometry = seen->geometry();
      okAt = seen->okButton()->geometry();
      cancelShown = seen->cancelButton()->isVisible();
      // In other modes these keys answer or close the dialog. processEvents lets any close they
      // cause take effect before isRunningModal is read.
      for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_F1}) QTest::keyClick(seen, Qt::Key(key));
      QCoreApplication::processEvents();
      openAfterKeys = seen->isRunningModal();
      uitest::saveShot(seen, "msgdlg_info");
      uitest::clickCentre(seen->okButton());
    });
    InfoBox(main_.get(), "The keyboard was not found. Plug it in and start again.");
    QVERIFY(seen);
    QVERIFY(openAfterKeys);  // Enter, Escape, Space and F1 do nothing here
    QCOMPARE(geometry.size(), QSize(520, 210));
    QCOMPARE(geometry.center(), main_->geometry().center());
    // With a 520 by 210 box, 87 from the right and 45 from the bottom puts OK at (433, 165) with
    // size 57 by 30. In question mode it sits at 164 from the right instead.
    QCOMPARE(okAt, QRect(520 - 87, 210 - 45, 57, 30));  // OK takes Cancel's place
    QVERIFY(!cancelShown);
  }

  // A worker's messages (a damaged profile's bad keys) come one after
  // another in Lumera's own message window, and the worker waits for each.
  void workerMessagesComeOneAtATime() {
    // Held for the whole test. The worker's showMessage calls go through it, and waitingMessages
    // reports how many are queued.
    UiMessageBoxes boxes;
    std::atomic<int> returned{0};
    // For each answered message, Seen keeps its text, how many message windows were open, and how
    // many showMessage calls had already returned at that moment.
    struct Seen {
      QString text;
      int open, returnedThen;
    };
    std::vector<Seen> seen;
    // The timer plays the user. Every 5 ms it answers the oldest open message with OK, and ticks
    // that find none do nothing.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      const std::vector<CMsgDlg*> open = openMessages();
      if (open.empty()) return;
      // returned is read before the click. For message k it is still k only if the worker is
      // blocked inside showMessage.
      seen.push_back({open.front()->message(), static_cast<int>(open.size()), returned.load()});
      uitest::clickCentre(open.front()->okButton());
    });
    answer.start(5);
    std::thread worker([&] {
      // Each showMessage blocks the worker until its message is closed, so returned rises by one
      // per click.
      for (int k = 0; k < 3; ++k) {
        showMessage(u"Warning", platform::formatU16("Get Invaild keycode, keyindex=%d", k), MessageIcon::Information);
        ++returned;
      }
    });
    // QTRY keeps the event loop spinning, and the messages need that loop to appear at all.
    QTRY_COMPARE_WITH_TIMEOUT(returned.load(), 3, 30000);
    worker.join();
    QCOMPARE(seen.size(), std::size_t(3));
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(seen[k].text, QStringLiteral("Get Invaild keycode, keyindex=%1").arg(k));
      QCOMPARE(seen[k].open, 1);          // never two at once
      QCOMPARE(seen[k].returnedThen, k);  // the worker waits for each
    }
  }

  // A failure during an apply waits while another message (the removal
  // message) is open, and comes after it, never stacked over it.
  void workerMessageWaitsForAnOpenMessage() {
    UiMessageBoxes boxes;
    std::atomic<bool> returned{false};
    std::thread worker;
    // state 0 waits for the removal message; 1 means the failure is handed over; 2 means the
    // removal is closed and the failure is awaited; 3 means done. queuedTicks counts ticks with
    // exactly one message waiting.
    int state = 0, queuedTicks = 0, openWhileQueued = 0, openWithFailure = 0;
    QString second;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      const std::vector<CMsgDlg*> open = openMessages();
      if (state == 0 && !open.empty()) {
        // The worker starts only once the removal message is open, so its showMessage always meets
        // another open message.
        worker = std::thread([&] {
          showMessage(u"Error", u"   Update settings failed!      ", MessageIcon::Warning);
          returned = true;
        });
        state = 1;
      } else if (state == 1 && boxes.waitingMessages() == 1 && ++queuedTicks == 5) {
        openWhileQueued = static_cast<int>(open.size());
        QVERIFY(!returned);
        uitest::clickCentre(open.front()->okButton());
        state = 2;
      } else if (state == 2 && !open.empty()) {
        second = open.front()->message();
        openWithFailure = static_cast<int>(open.size());
        uitest::clickCentre(open.front()->okButton());
        state = 3;
      }
    });
    answer.start(5);
    // InfoBox blocks in its own modal loop while the timer drives states 0 to 2. It returns after
    // the state 2 click, and QTRY then waits for state 3.
    InfoBox(main_.get(), "The keyboard was removed.");
    QTRY_COMPARE_WITH_TIMEOUT(state, 3, 30000);
    // The worker thread wakes separately from the click, so returned may become true slightly
    // after state 3.
    QTRY_VERIFY(returned);
    worker.join();
    QCOMPARE(openWhileQueued, 1);
    QCOMPARE(openWithFailure, 1);
    QCOMPARE(second, QStringLiteral("   Update settings failed!      "));
  }

  // A window stopping its worker does not wait for a message the worker
  // waits on: the wait is released.
  void stoppingReleasesAWorkerWaitingOnAMessage() {
    UiMessageBoxes boxes;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
      // Called with no event loop running, so the message can only be queued, never shown.
      showMessage(u"Error", u"x", MessageIcon::Warning);
      returned = true;
    });
    // Handed over, with no event loop running to show it.
    while (boxes.waitingMessages() == 0) std::this_thread::yield();
    {
      const MessageWaitRelease release;  // as ApplyWorker::StopApplyWorker holds it around its join
      worker.join();
    }
    // The worker left showMessage although nobody answered the message.
    QVERIFY(returned);
    // The message still shows once the event loop runs.
    bool closed = false;
    QTimer answer;
    // The queued message is not dropped by the release; the first tick that finds it open closes
    // it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      const std::vector<CMsgDlg*> open = openMessages();
      if (open.empty()) return;
      closed = true;
      uitest::clickCentre(open.front()->okButton());
    });
    answer.start(5);
    // Requires both that the message appeared and that no message window is left open.
    QTRY_VERIFY(closed && openMessages().empty());
  }

  // Each row is one way to end the question; only OK answers 1.
  void questionAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << "ok" << 1;
    QTest::newRow("cancel") << "cancel" << 0;
    QTest::newRow("exit") << "exit" << 0;
    QTest::newRow("closed by title from a thread") << "close" << 0;
  }
  void questionAnswers() {
    QFETCH(QString, how);
    QFETCH(int, answer);
    std::thread closer;
    QRect okAt;
    uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
      auto* dlg = static_cast<CMsgDlg*>(w);
      okAt = dlg->okButton()->geometry();
      if (how == "ok") uitest::clickCentre(dlg->okButton());
      if (how == "cancel") uitest::clickCentre(dlg->cancelButton());
      if (how == "exit") uitest::clickCentre(dlg->exitButton());
      if (how == "close")
        closer = std::thread([] {
          windowMessenger().postMessage(windowMessenger().findWindow(u"LumeraMsgTopWindow"), platform::WM_CLOSE, 0, 0);
        });
      if (how == "ok") uitest::saveShot(dlg, "msgdlg_question");
    });
    QCOMPARE(AskYesNo(main_.get(), "Restore the default settings?"), answer);
    if (closer.joinable()) closer.join();
    // In question mode OK sits left of Cancel, at 520 - 164 = 356, on the same row and with the
    // same size as in the info box.
    QCOMPARE(okAt, QRect(520 - 164, 210 - 45, 57, 30));
  }

  void textInput() {
    QString out = "unchanged";
    uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
      auto* dlg = static_cast<CMsgDlg*>(w);
      // The 400-wide edit is centred: (520 - 400) / 2 = 60, at y 100, 24 high.
      QCOMPARE(dlg->edit()->geometry(), QRect((520 - 400) / 2, 100, 400, 24));
      QTest::keyClicks(dlg->edit(), "Profile A");
      uitest::saveShot(dlg, "msgdlg_text");
      QTest::keyClick(dlg->edit(), Qt::Key_Return);  // Enter presses OK here
    });
    // AskText answers 1 and writes into out only on OK with a non-empty text.
    QCOMPARE(AskText(main_.get(), "Name of the new folder:", out), 1);
    QCOMPARE(out, QString("Profile A"));
    // OK with an empty text is a cancel.
    out = "unchanged";
    uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
      uitest::clickCentre(static_cast<CMsgDlg*>(w)->okButton());
    });
    // OK on an empty edit answers 0 and leaves out untouched.
    QCOMPARE(AskText(main_.get(), "Name:", out), 0);
    QCOMPARE(out, QString("unchanged"));
  }

  // The edit enforces its rules while typing. Digits beyond 65280 clamp to 65280, letters are
  // dropped, and resultNumber equals what the edit shows.
  void numberInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<uint>("number");
    QTest::newRow("in range") << "1500" << "1500" << 1500u;
    QTest::newRow("the limit") << "65280" << "65280" << 65280u;
    QTest::newRow("above the limit") << "65281" << "65280" << 65280u;
    // A value far past 32 bits still comes out as the limit, not wrapped.
    QTest::newRow("far above") << "999999999999999999999" << "65280" << 65280u;
    // Letters are refused and the digits keep their order: 12ab3 becomes 123.
    QTest::newRow("letters refused") << "12ab3" << "123" << 123u;
  }
  void numberInput() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(uint, number);
    // The dialog is built directly rather than through a helper, so doModal's answer and
    // resultNumber can both be read.
    CMsgDlg dlg(main_.get(), CMsgDlg::kNumber, "Delay (ms):");
    QString seen;
    // With a zero delay the lambda runs only once doModal's loop is running, with the dialog as
    // its context object.
    QTimer::singleShot(0, &dlg, [&] {
      QTest::keyClicks(dlg.edit(), typed);
      seen = dlg.edit()->text();
      // Keypad Enter ends number input with OK, as doModal's answer shows.
      QTest::keyClick(dlg.edit(), Qt::Key_Enter);
    });
    QCOMPARE(dlg.doModal(), int(CMsgDlg::kOkId));
    // seen is taken before Enter, so it holds the edit's filtered text.
    QCOMPARE(seen, shown);
    QCOMPARE(dlg.resultNumber(), number);
  }

  void keyCapture_data() {
    QTest::addColumn<std::vector<int>>("keys");  // triples: qt key, scan code, down
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key1");
    QTest::addColumn<int>("key2");
    QTest::addColumn<QString>("shown");
    // Flattens K into triples (key, scan code, down as 0 or 1), the layout that keyCapture's loop
    // reads back.
    auto seq = [](std::initializer_list<K> ks) {
      std::vector<int> v;
      for (const K& k : ks) v.insert(v.end(), {k.key, int(k.scan), k.down ? 1 : 0});
      return v;
    };
    const K ctrlDown{Qt::Key_Control, sc::kLeftCtrl, true}, aDown{Qt::Key_A, 38, true}, aUp{Qt::Key_A, 38, false},
        bDown{Qt::Key_B, 56, true}, cDown{Qt::Key_C, 54, true};
    // The capture keeps the modifiers and two keys, so the third key, C, is ignored. Ctrl sets
    // mask 0x01, and A and B store 0x41 and 0x42.
    QTest::newRow("ctrl a b, c ignored") << seq({ctrlDown, aDown, aUp, bDown, cDown}) << 0x01 << 0x41 << 0x42
                                         << "Ctrl + A + B";
    // A pressed, released and pressed again stays key1, and B then takes key2.
    QTest::newRow("the same key twice stays first") << seq({aDown, aUp, aDown, bDown}) << 0 << 0x41 << 0x42 << "A + B";
    // Right-hand modifiers fill mask 0xF0. They show with an R_ prefix in the fixed order Ctrl,
    // Alt, Shift, Win, whatever order they were pressed in.
    QTest::newRow("right-hand modifiers")
        << seq({{Qt::Key_Control, sc::kRightCtrl, true}, {Qt::Key_Shift, sc::kRightShift, true},
                {Qt::Key_AltGr, sc::kRightAlt, true}, {Qt::Key_Super_R, sc::kRightWin, true}})
        << 0xF0 << 0 << 0 << "R_Ctrl + R_Alt + R_Shift + R_Win";
    // The left modifiers fill 0x0F and follow the same display order, although Win was pressed
    // first.
    QTest::newRow("left modifiers in display order")
        << seq({{Qt::Key_Super_L, sc::kLeftWin, true}, {Qt::Key_Shift, sc::kLeftShift, true},
                {Qt::Key_Alt, sc::kLeftAlt, true}, ctrlDown})
        << 0x0F << 0 << 0 << "Ctrl + Alt + Shift + Win";
    // Keypad Enter is told apart from Return by its scan code. It is stored as 253 but shown as
    // Enter.
    QTest::newRow("keypad enter is 253") << seq({{Qt::Key_Enter, sc::kKeypadEnter, true}}) << 0 << 253 << 0 << "Enter";
    // Escape and Return, which end other modes, are plain captured keys here (0x1B and 0x0D).
    QTest::newRow("escape and return are captured")
        << seq({{Qt::Key_Escape, 9, true}, {Qt::Key_Return, sc::kReturn, true}}) << 0 << 0x1B << 0x0D << "Esc + Enter";
  }
  void keyCapture() {
    QFETCH(std::vector<int>, keys);
    QFETCH(int, modifiers);
    QFETCH(int, key1);
    QFETCH(int, key2);
    QFETCH(QString, shown);
    CMsgDlg dlg(main_.get(), CMsgDlg::kKeyCapture, "Press the key combination");
    QString seen;
    bool stillOpen = false;
    QTimer::singleShot(0, &dlg, [&] {
      std::vector<K> ks;
      // Only complete triples are read; a trailing partial triple would be skipped.
      for (size_t i = 0; i + 3 <= keys.size(); i += 3)
        ks.push_back({keys[i], quint32(keys[i + 1]), keys[i + 2] != 0});
      feed(dlg.edit(), ks);
      seen = dlg.edit()->text();
      // Still modal after Escape or Return have been fed shows that capture keys never close the
      // dialog.
      stillOpen = dlg.isRunningModal();
      if (QTest::currentDataTag() == QString("ctrl a b, c ignored")) uitest::saveShot(&dlg, "msgdlg_keycapture");
      uitest::clickCentre(dlg.okButton());
    });
    QCOMPARE(dlg.doModal(), int(CMsgDlg::kOkId));
    QVERIFY(stillOpen);
    QCOMPARE(int(dlg.capture().modifiers), modifiers);
    QCOMPARE(int(dlg.capture().key1), key1);
    QCOMPARE(int(dlg.capture().key2), key2);
    QCOMPARE(seen, shown);
  }

  void repeatedKeyMessagesAreIgnored() {
    CMsgDlg dlg(nullptr, CMsgDlg::kKeyCapture, "x");
    // captureKey returns true only when a key message changes the capture. A repeated down or up
    // of the same key returns false, and key code 0 is refused.
    QVERIFY(dlg.captureKey(true, 0x41));
    QVERIFY(!dlg.captureKey(true, 0x41));  // auto-repeat of the same down
    QVERIFY(dlg.captureKey(false, 0x41));
    QVERIFY(!dlg.captureKey(false, 0x41));
    QVERIFY(!dlg.captureKey(true, 0));
  }

  void missingBackgroundClosesAtOnce() {
    const QString path = skinPath("msg_nr.png");
    // The background is renamed away for this test and renamed back after doModal.
    QVERIFY(QFile::rename(path, path + ".away"));
    CMsgDlg dlg(main_.get(), CMsgDlg::kQuestion, "x");
    bool shown = false;
    // This runs only if a modal loop starts and the dialog is shown; otherwise shown stays false.
    QTimer::singleShot(0, &dlg, [&] { shown = dlg.isVisible(); });
    // Without its background the question dialog ends with Cancel at once.
    QCOMPARE(dlg.doModal(), int(CMsgDlg::kCancelId));
    QVERIFY(QFile::rename(path + ".away", path));
    QVERIFY(!shown);
  }

  void progressFollowsAWorkerAndClosesOnWmClose() {
    // Owned through a unique_ptr so it can be destroyed at a chosen point, before the debug sink
    // is removed.
    auto owned = std::make_unique<CProgressDlg>(main_.get());
    CProgressDlg& dlg = *owned;
    dlg.SetImages(skinPath("progress_nr.png"), skinPath("progress_ov.png"));
    // The bar spans x 45 to 486, which is 441 pixels of fill.
    dlg.SetBarRect(45, 101, 486, 123);
    dlg.SetText("Writing the settings into the keyboard...", QRect(QPoint(15, 12), QPoint(455, 32)));
    dlg.SetRange(0, 100);
    // With debug on and the sink set, every position change and the destroy each add one line to
    // gDebugLines.
    dlg.SetDebug(true);
    gDebugLines.clear();
    platform::setDebugSink(collectDebug, nullptr);
    std::vector<int> positions;  // as the poll saw them
    QColor at40, beyond40;
    // The worker starts posting only once the poll has seen the dialog's
    // first position, so the sample of 0 never races the worker thread.
    std::promise<void> firstSample;
    // sampled guards set_value, because a std::promise can be fulfilled only once.
    bool sampled = false;
    std::thread worker, closer;
    QTimer::singleShot(0, &dlg, [&] {
      // As the apply worker does: find the dialog by its title, post the
      // progress, then close it twice.
      worker = std::thread([started = firstSample.get_future()]() mutable {
        started.wait();
        platform::WindowHandle h = 0;
        // Up to 400 tries 25 ms apart, about 10 s, to find the dialog by its title.
        for (int i = 0; i < 400 && !h; ++i) {
          h = windowMessenger().findWindow(u"MyProgressDlg..");
          if (!h) platform::sleepMs(25);
        }
        // The positions are posted, not sent, so the dialog applies 20 then 40 in its own loop.
        for (int p : {20, 40}) windowMessenger().postMessage(h, kMsgProgress, p, 0);
      });
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Only changes are recorded, so the first entry is the position seen before the worker posts
      // anything.
      if (positions.empty() || positions.back() != dlg.position()) positions.push_back(dlg.position());
      if (!sampled) {
        sampled = true;
        firstSample.set_value();
      }
      // An empty QColor marks at40 as not yet sampled, so this block runs only once.
      if (dlg.position() == 40 && at40 == QColor()) {
        // At 40 the filled end is 45 + 40 * 441 / 100 = 221, so x 215 lies inside the fill and x
        // 235 lies past it.
        at40 = uitest::pixelAt(&dlg, {45 + 170, 110});
        beyond40 = uitest::pixelAt(&dlg, {45 + 190, 110});
        uitest::saveShot(&dlg, "progress_40");
        // The handle is captured by value. The first WM_CLOSE ends the modal loop; the second
        // stays queued.
        closer = std::thread([h = dlg.handle()] {
          windowMessenger().postMessage(h, kMsgProgress, 100, 0);
          windowMessenger().postMessage(h, platform::WM_CLOSE, 0, 0);
          windowMessenger().postMessage(h, platform::WM_CLOSE, 0, 0);
        });
      }
    });
    poll.start(1);
    // Closing through WM_CLOSE makes doModal answer IDCANCEL.
    QCOMPARE(dlg.doModal(), platform::IDCANCEL);
    poll.stop();
    worker.join();
    closer.join();
    QCOMPARE(positions.front(), 0);
    QCOMPARE(at40, uitest::kBar);  // 45 + 40 * 441 / 100 = 221: filled up to there
    QVERIFY(beyond40 != uitest::kBar);
    // The second WM_CLOSE, still queued, reaches the closed dialog harmlessly.
    QCoreApplication::sendPostedEvents();
    // Destroying the dialog adds the single DestroyWindow line; the extra WM_CLOSE adds none.
    owned.reset();
    platform::setDebugSink(nullptr, nullptr);
    QCOMPARE(gDebugLines, (std::vector<std::string>{"CProgressDlg::OnSetPos = 20", "CProgressDlg::OnSetPos = 40",
                                                    "CProgressDlg::OnSetPos = 100", "CProgressDlg::DestroyWindow"}));
  }

  void progressPositionRules_data() {
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("posted");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("barEnd");
    // 50 * 441 / 100 is 220 in integer division, giving 265.
    QTest::newRow("half") << 0 << 100 << 50 << 50 << 45 + 50 * 441 / 100;
    QTest::newRow("full") << 0 << 100 << 100 << 100 << 486;
    // A post above the maximum is not clamped to it; the position becomes 0 and the bar stays
    // empty.
    QTest::newRow("above the range shows empty") << 0 << 100 << 150 << 0 << 45;
    // A post below the range is raised to the minimum, which still draws an empty bar.
    QTest::newRow("below the range") << 10 << 20 << 5 << 10 << 45;
    // 7 * 441 / 10 is 308, giving 353.
    QTest::newRow("default range 0..10") << 0 << 10 << 7 << 7 << 45 + 7 * 441 / 10;
    // When minimum equals maximum, the bar stays at its left edge.
    QTest::newRow("empty range does not divide by zero") << 5 << 5 << 5 << 5 << 45;
  }
  void progressPositionRules() {
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, posted);
    QFETCH(int, position);
    QFETCH(int, barEnd);
    // Never shown. sendMessage is handled before it returns, so position and barEnd can be read at
    // once.
    CProgressDlg dlg;
    dlg.SetImages("progress_nr.png", "progress_ov.png");
    dlg.SetBarRect(45, 101, 486, 123);
    dlg.SetRange(minimum, maximum);
    dlg.sendMessage(kMsgProgress, static_cast<platform::WPARAM>(posted), 0);
    QCOMPARE(dlg.position(), position);
    QCOMPARE(dlg.barEnd(), barEnd);
  }

  void progressSkinLossAndExitButton() {
    uitest::shownBoxes().clear();
    CProgressDlg lost(main_.get());
    // A missing overlay makes doModal answer IDCANCEL, and exactly one platform box reports the
    // skin loss.
    lost.SetImages("progress_nr.png", "no_such_bar.png");
    QCOMPARE(lost.doModal(), platform::IDCANCEL);
    QCOMPARE(uitest::shownBoxes().size(), size_t(1));
    QVERIFY(uitest::shownBoxes()[0].text == u"ProgressDlg skin loss");

    CProgressDlg dlg(main_.get());
    dlg.SetImages("progress_nr.png", "progress_ov.png");
    QTimer::singleShot(0, &dlg, [&] {
      QCOMPARE(dlg.windowTitle(), QString("MyProgressDlg.."));
      // Neither Escape nor Return ends the progress dialog; only the exit button does.
      QTest::keyClick(&dlg, Qt::Key_Escape);  // swallowed
      QTest::keyClick(&dlg, Qt::Key_Return);
      QVERIFY(dlg.isRunningModal());
      uitest::clickCentre(dlg.exitButton());
    });
    QCOMPARE(dlg.doModal(), platform::IDCANCEL);
  }

  void gesturePageLayoutAndSelection() {
    std::array<KeyInfo, kGestureCount> gestures{};
    gestures[1].funA.dwFunID = 0x04000025;
    gestures[1].funA.dwMatrixInx = 120;
    // The hook makes button text predictable: the function id in eight hex digits.
    uiHooks().functionName = [](const KeyFunction& f) { return platform::formatU16("fn %08X", f.dwFunID); };
    QImage mainBg = loadSkin("main_nr.png");
    CGestDlg page(main_.get(), mainBg, QRect(20, 10, 640, 380));
    QVERIFY(page.isCreated());
    page.SetProfileGestures(&gestures);
    // One position per gesture: four across, 140 apart, then three more 130 lower, each 100 by
    // 100.
    const QPoint expected[] = {{80, 20}, {220, 20}, {360, 20}, {500, 20}, {80, 150}, {220, 150}, {360, 150}};
    for (int i = 0; i < kGestureCount; ++i) QCOMPARE(page.gestureButton(i)->geometry(), QRect(expected[i], QSize(100, 100)));
    QCOMPARE(page.functionButton()->geometry(), QRect(100, 310, 193, 27));
    QVERIFY(page.functionButton()->text().isEmpty());

    // Selecting a gesture checks its button, unchecks the previous one and shows its function's
    // name.
    uitest::clickCentre(page.gestureButton(1));
    QCOMPARE(page.selectedGesture(), 1);
    QVERIFY(page.gestureButton(1)->GetCheck());
    QCOMPARE(page.functionButton()->text(), QString("fn 04000025"));
    uitest::clickCentre(page.gestureButton(4));
    QVERIFY(!page.gestureButton(1)->GetCheck());
    // Gesture 4 has no function, so the button shows the [tc_msg21] text key instead of a name.
    QCOMPARE(page.functionButton()->text(), QString("[tc_msg21]"));  // no function yet
    page.show();
    uitest::saveShot(&page, "gesture_page");
    // Resets the hook so later tests get the default naming.
    uiHooks().functionName = nullptr;
  }

  void gestureFunctionButtonWithoutSelectionExplains() {
    std::array<KeyInfo, kGestureCount> gestures{};
    // An empty QImage background is accepted.
    CGestDlg page(main_.get(), QImage(), QRect(0, 0, 560, 380));
    page.SetProfileGestures(&gestures);
    QString said;
    uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
      said = static_cast<CMsgDlg*>(w)->message();
      uitest::clickCentre(static_cast<CMsgDlg*>(w)->okButton());
    });
    // With no gesture selected, the button only explains in a message and opens no menu.
    uitest::clickCentre(page.functionButton());
    QCOMPARE(said, QString("[tc_msg10]"));
    QVERIFY(uitest::menuLevels().empty());
  }

  // how picks the path. "row N" clicks top-menu row N; "sub H I" hovers header H and then clicks
  // item I; "combo" goes through the capture message; "macro" uses the pickMacro hook.
  void gestureMenuChoices_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<uint>("funId");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("vk1");
    QTest::addColumn<int>("macroId");
    QTest::newRow("media item") << "row 2" << 0x04000025u << 0 << 0 << 0;
    QTest::newRow("submenu header itself") << "row 14" << 0x080000B4u << 0 << 0 << 0;
    QTest::newRow("submenu item") << "sub 15 1" << 0x080000B6u << 0 << 0 << 0;
    QTest::newRow("combination") << "combo" << 0x020000A1u << 0x02 << 0x46 << 0;
    // A cancelled combination leaves gesture 3's earlier function in place.
    QTest::newRow("combination cancelled") << "combo cancel" << 0x080000A2u << 0 << 0 << 0;
    QTest::newRow("macro") << "macro" << 0x05000000u << 0 << 0 << 9;
    // With no pickMacro hook set, the macro row changes nothing.
    QTest::newRow("macro without a picker") << "macro none" << 0x080000A2u << 0 << 0 << 0;
  }
  void gestureMenuChoices() {
    QFETCH(QString, how);
    QFETCH(uint, funId);
    QFETCH(int, mask);
    QFETCH(int, vk1);
    QFETCH(int, macroId);
    std::array<KeyInfo, kGestureCount> gestures{};
    // Every row starts from this function at position 77, and the position must survive every
    // choice.
    gestures[3].funA.dwFunID = 0x080000A2;
    gestures[3].funA.dwMatrixInx = 77;
    // The hook is set only for the "macro" row; "macro none" runs with it unset.
    if (how == "macro")
      uiHooks().pickMacro = [](QWidget*, KeyInfo& k) {
        k.funA.nMacroId = 9;
        k.funA.dwMatrixInx = 5;  // whatever the picker says, the position stays
        return true;
      };
    CGestDlg page(main_.get(), QImage(), QRect(0, 0, 560, 380));
    page.SetProfileGestures(&gestures);
    uitest::clickCentre(page.gestureButton(3));
    uitest::clickCentre(page.functionButton());
    auto levels = uitest::menuLevels();
    QCOMPARE(levels.size(), size_t(1));
    // The top menu is 17 rows of 20 pixels, and 4 pixels narrower than the 193-wide function
    // button.
    QCOMPARE(levels[0]->height(), 17 * 20);
    QCOMPARE(levels[0]->width(), 193 - 4);
    if (how.startsWith("combo")) {
      uitest::whenOpen(u"LumeraMsgTopWindow", [&](platform::MessageWindow* w) {
        auto* dlg = static_cast<CMsgDlg*>(w);
        QCOMPARE(dlg->message(), QString("[tc_combo_tips]"));
        // Shift with F is captured as mask 0x02 and key 0x46, which the combination row expects.
        feed(dlg->edit(), {{Qt::Key_Shift, sc::kLeftShift, true}, {Qt::Key_F, 41, true}});
        uitest::clickCentre(how == "combo" ? dlg->okButton() : dlg->cancelButton());
      });
    }
    int row = 0;
    if (how.startsWith("row")) row = how.mid(4).toInt();
    // Row 10 is the combination entry and row 11 the macro entry.
    if (how.startsWith("combo")) row = 10;
    if (how.startsWith("macro")) row = 11;
    if (how.startsWith("sub")) {
      const int header = how.split(' ')[1].toInt(), item = how.split(' ')[2].toInt();
      // Hovering the header opens its submenu as a second level; y = row * 20 + 5 lands inside
      // that row.
      uitest::sendMouse(levels[0], QEvent::MouseMove, {20, header * 20 + 5}, Qt::NoButton, Qt::NoButton);
      levels = uitest::menuLevels();
      QCOMPARE(levels.size(), size_t(2));
      QCOMPARE(levels[1]->height(), 3 * 20);
      if (QTest::currentDataTag() == QString("submenu item")) uitest::saveShot(levels[1], "gesture_submenu");
      uitest::click(levels[1], {20, item * 20 + 5});
    } else {
      uitest::click(levels[0], {20, row * 20 + 5});
    }
    // The choice is posted; dialogs it opens run from there.
    QTRY_VERIFY(uitest::menuLevels().empty());
    QTRY_COMPARE(gestures[3].funA.dwFunID, funId);
    // After the value arrives, the wait gives any later posted event time to change it.
    QTest::qWait(10);
    QCOMPARE(gestures[3].funA.dwFunID, funId);
    QCOMPARE(int(gestures[3].funA.stCombo.mask), mask);
    QCOMPARE(int(gestures[3].funA.stCombo.VkCode1), vk1);
    QCOMPARE(gestures[3].funA.nMacroId, macroId);
    // The picker set the position to 5, but 77 stays.
    QCOMPARE(gestures[3].funA.dwMatrixInx, 77);
    uiHooks().pickMacro = nullptr;
  }
};

// Gives the test runner a fresh DialogsTest object.
QObject* makeDialogsTest() { return new DialogsTest; }

#include "dialogs_test.moc"
