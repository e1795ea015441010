/*
 * Exercises the message-window layer inside the test application's event loop. It covers dispatch
 * through per-class message maps with fallback to the base class, posts from worker threads to
 * window handles, finding top-level windows by title, modal runs and window timers. It also covers
 * delivery from other processes through a local socket server that accepts only listed message
 * numbers. Later slots cover background dragging, regions cut by a colour key, dialog fonts, image
 * loading and the message box hook. TestWindow records each message it handles or lets through in
 * got, and most checks read that vector after QTRY lets the event loop deliver.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFontInfo>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ui/message_window.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_server.h"

using namespace platform;

namespace {

int openFiles() {
  // Counts this process's open descriptors. QDir::System is needed so that entries whose link
  // targets are not files, such as sockets, are counted too.
  return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// One message as a handler received it.
struct Received {
  unsigned message;
  WPARAM w;
  LPARAM l;
};

// A window with its own message map over a base window with another, so
// that dispatch and the fallback to the base class are both exercised.
class BaseWindow : public MessageWindow {
 public:
  using MessageWindow::MessageWindow;
  std::vector<Received> baseGot;

 protected:
  bool onMessage(unsigned m, WPARAM w, LPARAM l, LRESULT& r) override {
    static const MessageEntry<BaseWindow> kMap[] = {{WM_USER + 1, &BaseWindow::onBase}};
    // BaseWindow's own map is tried first, and anything unmatched goes on to MessageWindow.
    return dispatchMessages(this, kMap, m, w, l, r) || MessageWindow::onMessage(m, w, l, r);
  }
  LRESULT onBase(WPARAM w, LPARAM l) {
    baseGot.push_back({WM_USER + 1, w, l});
    // 11 lets a test tell that the base row ran.
    return 11;
  }
};

class TestWindow : public BaseWindow {
 public:
  using BaseWindow::BaseWindow;
  std::vector<Received> got;
  bool endInInit = false;

 protected:
  bool onMessage(unsigned m, WPARAM w, LPARAM l, LRESULT& r) override {
    // Both WM_USER + 2 and WM_USER + 1067 go to onOwn, which records each of them as WM_USER + 2.
    static const MessageEntry<TestWindow> kMap[] = {
        {WM_USER + 2, &TestWindow::onOwn},
        {WM_TIMER, &TestWindow::onTimer},
        {WM_USER + 1067, &TestWindow::onOwn},
    };
    if (dispatchMessages(this, kMap, m, w, l, r)) return true;
    // Rows of this class win over the base class's rows, so got holds both handled own rows and
    // every fallthrough, such as the numbers a WindowServer delivers.
    got.push_back({m, w, l});  // record what fell through, then pass on
    return BaseWindow::onMessage(m, w, l, r);
  }
  void onInitDialog() override {
    // Ending here makes doModal return 7 without the window being shown.
    if (endInInit) endDialog(7);
  }
  LRESULT onOwn(WPARAM w, LPARAM l) {
    got.push_back({WM_USER + 2, w, l});
    // Doubles w, so sending 21 answers 42; l plays no part in the answer.
    return static_cast<LRESULT>(w) * 2;
  }
  LRESULT onTimer(WPARAM w, LPARAM) {
    got.push_back({WM_TIMER, w, 0});
    // The timer is killed on the third tick, so ticks stays at 3.
    if (++ticks == 3) killWindowTimer(static_cast<unsigned>(w));
    return 0;
  }

 public:
  int ticks = 0;
};

}  // namespace

class WindowLayerTest : public QObject {
  Q_OBJECT

 private slots:
  void messageMapDispatchesOwnAndBaseRows() {
    TestWindow w;
    // 21 matches TestWindow's own row and answers 21 * 2 = 42.
    QCOMPARE(w.sendMessage(WM_USER + 2, 21, -5), LRESULT(42));
    QCOMPARE(w.sendMessage(WM_USER + 1, 3, 4), LRESULT(11));
    QCOMPARE(w.baseGot.size(), size_t(1));
    QCOMPARE(w.baseGot[0].w, WPARAM(3));
    QCOMPARE(w.baseGot[0].l, LPARAM(4));
    // Unknown numbers reach the default handling and answer 0.
    QCOMPARE(w.sendMessage(WM_USER + 99, 0, 0), LRESULT(0));
  }

  void postsFromWorkerThreadsArriveInOrder() {
    TestWindow w;
    w.setWindowTitle("Worker Target");
    const WindowHandle h = windowMessenger().findWindow(u"worker target");  // case ignored
    QCOMPARE(h, w.handle());
    std::atomic<int> failures{0};
    std::thread worker([&] {
      // Six posts from one thread with w = 0, 20, ..., 100; they must arrive in the order posted.
      for (int i = 0; i <= 100; i += 20)
        if (!windowMessenger().postMessage(h, WM_USER + 1067, static_cast<WPARAM>(i), 0)) ++failures;
    });
    worker.join();
    QCOMPARE(failures.load(), 0);
    QTRY_COMPARE(w.got.size(), size_t(6));
    for (int i = 0; i < 6; ++i) QCOMPARE(w.got[i].w, WPARAM(i * 20));
  }

  void findWindowSeesOnlyLivingTopLevelWindows() {
    // No window has this title yet, so the null handle comes back.
    QCOMPARE(windowMessenger().findWindow(u"MyProgressDlg.."), WindowHandle(0));
    WindowHandle gone;
    {
      TestWindow top;
      top.setWindowTitle("MyProgressDlg..");  // found while hidden, as windows are
      TestWindow child(&top);
      child.setWindowTitle("ChildTitle");
      QCOMPARE(windowMessenger().findWindow(u"MyProgressDlg.."), top.handle());
      QCOMPARE(windowMessenger().findWindow(u"ChildTitle"), WindowHandle(0));
      QCOMPARE(windowMessenger().findWindow(u"MyProgressDlg"), WindowHandle(0));  // whole title only
      // A child made top-level is found from then on.
      child.setParent(nullptr, Qt::Window);
      QCOMPARE(windowMessenger().findWindow(u"ChildTitle"), child.handle());
      gone = top.handle();
      QVERIFY(windowMessenger().isWindow(gone));
    }
    // Both windows are destroyed now. The old handle is no longer a window, posting to it fails,
    // and fromHandle answers null.
    QVERIFY(!windowMessenger().isWindow(gone));
    QVERIFY(!windowMessenger().postMessage(gone, WM_CLOSE, 0, 0));
    QCOMPARE(MessageWindow::fromHandle(gone), static_cast<MessageWindow*>(nullptr));
  }

  // Posts made before the delete succeed and those after it are refused; none of them may crash.
  void postsRacingWithDestructionNeverCrash() {
    // A worker keeps posting to a window that the UI thread destroys.
    auto* w = new TestWindow;
    w->setWindowTitle("Racer");
    const WindowHandle h = w->handle();
    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0}, refused{0};
    std::thread worker([&] {
      while (!stop) (windowMessenger().postMessage(h, WM_USER + 2, 1, 0) ? delivered : refused)++;
    });
    // Deleting only after many deliveries makes sure the race really overlaps live posts.
    QTRY_VERIFY(delivered.load() > 100);
    delete w;
    QTRY_VERIFY(refused.load() > 0);
    stop = true;
    worker.join();
    // Drains whatever the worker queued before it stopped.
    QCoreApplication::processEvents();
  }

  void modalRunEndsWithResultOrCancelOnClose() {
    TestWindow w;
    // The zero-delay timer fires inside doModal's loop, while the window is shown and running
    // modally.
    QTimer::singleShot(0, &w, [&] {
      QVERIFY(w.isVisible());
      QVERIFY(w.isRunningModal());
      w.endDialog(IDOK);
    });
    QCOMPARE(w.doModal(), IDOK);
    QVERIFY(!w.isVisible());

    // WM_CLOSE posted from another thread ends the run with IDCANCEL.
    std::thread closer;
    QTimer::singleShot(0, &w, [&] {
      // The close is posted from a thread started during the run, and it is joined only after
      // doModal returns.
      closer = std::thread([h = w.handle()] { windowMessenger().postMessage(h, WM_CLOSE, 0, 0); });
    });
    QCOMPARE(w.doModal(), IDCANCEL);
    closer.join();

    // Ended during set-up: never shown.
    TestWindow early;
    early.endInInit = true;
    bool shown = false;
    // If this timer fires at all, the window must already be hidden.
    QTimer::singleShot(0, &early, [&] { shown = early.isVisible(); });
    QCOMPARE(early.doModal(), 7);
    QVERIFY(!shown);
    QVERIFY(!early.isVisible());
  }

  void timersDeliverTheirIdUntilKilled() {
    TestWindow w;
    // Timer id 576 fires every 5 ms, each tick delivering WM_TIMER with the id as w.
    QVERIFY(w.setWindowTimer(576, 5));
    QVERIFY(w.hasWindowTimer(576));
    QTRY_COMPARE(w.ticks, 3);
    QVERIFY(!w.hasWindowTimer(576));
    // Waiting on proves that no fourth tick arrives after the kill.
    QTest::qWait(30);
    QCOMPARE(w.ticks, 3);
    for (const Received& r : w.got) QCOMPARE(r.w, WPARAM(576));
    // Killing a timer that is already gone reports false.
    QVERIFY(!w.killWindowTimer(576));
  }

  void otherProcessFormDeliversOnlyAllowedMessages() {
    TestWindow w;
    WindowServer server;
    // Before listen, both the post and the probe fail.
    QVERIFY(!postToOtherProcess(u"Lumera Title", 1132, 0, 513, 200));  // nobody listens yet
    QVERIFY(!otherProcessHasWindow(u"Lumera Title"));
    // Only message number 1132 is let through this server.
    QVERIFY(server.listen(&w, u"Lumera Title", {1132}));
    QVERIFY(otherProcessHasWindow(u"lumera TITLE"));  // the probe itself is never delivered
    QVERIFY(postToOtherProcess(u"LUMERA title", 1132, 0, 513));
    QVERIFY(postToOtherProcess(u"Lumera Title", WM_CLOSE, 0, 0));  // delivered to the socket, dropped there
    QTRY_VERIFY(!w.got.empty());
    // The wait gives a wrongly delivered WM_CLOSE time to show up in got.
    QTest::qWait(50);
    QCOMPARE(w.got.size(), size_t(1));
    QCOMPARE(w.got[0].message, 1132u);
    QCOMPARE(w.got[0].w, WPARAM(0));
    QCOMPARE(w.got[0].l, LPARAM(513));
    // A second server for the same title (a crashed run's leftover name)
    // takes over cleanly.
    WindowServer again;
    QVERIFY(again.listen(&w, u"Lumera Title", {1132}));
    server.close();
    // After the first server closes, the second one still reports that it is listening.
    QVERIFY(again.isListening());
  }

  void idleClientsCannotPileUpOpenFiles() {
    TestWindow w;
    WindowServer server;
    QVERIFY(server.listen(&w, u"Busy Title", {1132}));
    const int before = openFiles();
    // Hundreds of clients that connect and never send anything.
    constexpr int kClients = 300;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    int connected = 0;
    const QString path = QString::fromStdString(windowServerPath(u"Busy Title"));
    for (int i = 0; i < kClients; ++i) {
      idle.push_back(std::make_unique<QLocalSocket>());
      connect(idle.back().get(), &QLocalSocket::connected, [&connected] { ++connected; });
      idle.back()->connectToServer(path);
      // Events are processed every 16 connects, so the server can accept while clients pile up.
      if (i % 16 == 15) QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(connected, kClients, 30000);
    QCoreApplication::processEvents();
    // The clients' own sockets, and on the server's side a handful at most.
    QVERIFY2(openFiles() <= before + kClients + WindowServer::kMaxConnections + 4,
             qPrintable(QString("%1 open files, %2 before").arg(openFiles()).arg(before)));
    // A real request still gets through.
    QVERIFY(postToOtherProcess(u"Busy Title", 1132, 0, 513));
    QTRY_COMPARE(w.got.size(), size_t(1));
    QCOMPARE(w.got[0].message, 1132u);
    // Those still open are closed once they have been idle a while.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(),
                                         [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; }),
                             30000);
    idle.clear();
    // Once the client sockets are freed, the count must fall back to its starting value or below.
    QTRY_VERIFY_WITH_TIMEOUT(openFiles() <= before, 30000);
  }

  void backgroundDragMovesTheWindow() {
    MessageWindow w(nullptr, Qt::FramelessWindowHint);
    w.setBackgroundDrag(true);
    w.setGeometry(100, 100, 200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    const QPoint local(20, 30);
    const QPoint global = w.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    // The press at (20,30), a move of (35,-12) with the left button held, and the release must
    // move the window by exactly this delta.
    const QPoint delta(35, -12);
    QMouseEvent move(QEvent::MouseMove, local + delta, global + delta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + delta, global + delta, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    QCOMPARE(w.pos(), start + delta);
    // Without the flag the window stays.
    w.setBackgroundDrag(false);
    // With the flag off, the same press and move leave the window where it was.
    QApplication::sendEvent(&w, &press);
    QApplication::sendEvent(&w, &move);
    QCOMPARE(w.pos(), start + delta);
  }

  void colourKeyRegionCutsKeyedPixels_data() {
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("keptPixels");
    // 10x4 image: key colour (10,20,30) in columns 0-1, (15,25,35) in
    // columns 8-9, other pixels solid. Tolerance 0 cuts only the exact key.
    QTest::newRow("exact") << 0 << 32;
    // The 40 pixels include 8 of the key and 8 of a colour 5 off on each channel. Exact keeps 40 -
    // 8 = 32, tolerance 10 also cuts the near colour and keeps 40 - 16 = 24, and tolerance 4 keeps
    // 32.
    QTest::newRow("within 10") << 10 << 24;
    QTest::newRow("within 4") << 4 << 32;
  }
  void colourKeyRegionCutsKeyedPixels() {
    QFETCH(int, tolerance);
    QFETCH(int, keptPixels);
    QImage img(10, 4, QImage::Format_RGB32);
    img.fill(QColor(200, 0, 0));
    for (int y = 0; y < 4; ++y) {
      for (int x : {0, 1}) img.setPixel(x, y, qRgb(10, 20, 30));
      for (int x : {8, 9}) img.setPixel(x, y, qRgb(15, 25, 35));
    }
    img.setPixel(5, 2, qRgb(10, 20, 30));  // a hole in the middle of a run
    const QRegion r = regionFromColourKey(img, qRgb(10, 20, 30), tolerance);
    int count = 0;
    for (const QRect& rect : r) count += rect.width() * rect.height();
    // One less than keptPixels, for the keyed hole at (5,2).
    QCOMPARE(count, keptPixels - 1);
    QVERIFY(!r.contains(QPoint(0, 0)));
    QVERIFY(!r.contains(QPoint(5, 2)));
    QVERIFY(r.contains(QPoint(4, 2)) && r.contains(QPoint(6, 2)));
    // (9,3) holds the near colour, 5 off on each channel, so it is kept only when the tolerance is
    // below 5.
    QCOMPARE(r.contains(QPoint(9, 3)), tolerance < 5);
  }

  void colourKeyRegionHandlesManyRuns() {
    // More runs than one batch: a checkerboard of 100x60 has 3000 runs.
    QImage img(100, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QRegion r = regionFromColourKey(img, qRgb(255, 255, 255), 0);
    int count = 0;
    for (const QRect& rect : r) count += rect.width() * rect.height();
    // Pixels where x + y is even are black and kept, half of 6000, and each is a run of its own.
    QCOMPARE(count, 3000);
    QVERIFY(r.contains(QPoint(0, 0)));
    QVERIFY(!r.contains(QPoint(1, 0)));
    QVERIFY(r.contains(QPoint(99, 59)));
  }

  void dialogFontMapsToInstalledFaces() {
    const QFont f = dialogFont(14);
    const QString family = QFontInfo(f).family();
    QVERIFY2(family.contains("DejaVu") || family.contains("Noto") || family.contains("Liberation"),
             qPrintable(family));
    // The dialog family name must have a substitute list that includes a CJK face.
    QVERIFY(QFont::substitutes("MS Shell Dlg").contains("Noto Sans CJK SC", Qt::CaseInsensitive));
    QCOMPARE(colourFromRef(0x00C8C8C8u), QColor(200, 200, 200));
    // A colour reference holds red in the low byte, so red 1, green 2, blue 3 gives 0x030201.
    QCOMPARE(refFromColour(QColor(1, 2, 3)), 0x030201u);
  }

  void picturesAreReadOnlyFromRegularFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string folder = dir.path().toStdString();
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    // The format comes from the content, whatever the name says.
    QVERIFY(picture.save(QString::fromStdString(folder + "/face.bmp"), "PNG"));
    QVERIFY(picture.save(QString::fromStdString(folder + "/other.bmp"), "BMP"));
    for (const char* name : {"/face.bmp", "/other.bmp"}) {
      const QImage loaded = loadImage(folder + name);
      QCOMPARE(loaded.size(), QSize(7, 5));
      QCOMPARE(loaded.pixelColor(3, 2), QColor(10, 20, 30));
    }
    // Nobody ever writes into the FIFO: a read that waited would hang here.
    QCOMPARE(::mkfifo((folder + "/main.png").c_str(), 0600), 0);
    // A FIFO, a folder and a missing file each yield a null image.
    QVERIFY(loadImage(folder + "/main.png").isNull());
    QVERIFY(loadImage(folder).isNull());
    QVERIFY(loadImage(folder + "/missing.png").isNull());
  }

  void messageBoxHandlerReplacesTheDialog() {
    std::u16string seen;
    auto old = setMessageBoxHandler([&](QWidget*, const std::u16string& t, const std::u16string& c, MessageBoxIcon) {
      seen = t + u"|" + c;
      return 5;
    });
    // The handler receives text and caption, and its answer 5 becomes messageBox's result.
    QCOMPARE(messageBox(nullptr, u"Create slider failed", u"Warrning"), 5);
    QVERIFY(seen == u"Create slider failed|Warrning");
    // Restoring the previous handler keeps this hook from outlasting the test.
    setMessageBoxHandler(old);
  }
};

// Factory for the test main, which runs the object and then deletes it.
QObject* makeWindowLayerTest() { return new WindowLayerTest; }

#include "window_layer_test.moc"
