// The application shell both programs share: bringing a window back, the
// owner of message windows, one instance per user, the tray menu.
#include <QAction>
#include <QMenu>
#include <QWindow>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/ui/app_shell.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_look.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

// Runs `body` from the event loop of a modal run of `w`, then ends it.
class ScriptedWindow : public MessageWindow {
 public:
  using MessageWindow::MessageWindow;
  std::function<void()> init;  // inside onInitDialog
  std::vector<WPARAM> commands;

 protected:
  void onInitDialog() override {
    if (init) init();
  }
  bool onMessage(unsigned m, WPARAM w, LPARAM l, LRESULT& r) override {
    if (m == WM_COMMAND) commands.push_back(w);
    return MessageWindow::onMessage(m, w, l, r);
  }
};

}  // namespace

class AppShellTest : public QObject {
  Q_OBJECT

 private slots:
  void restoringClearsTheMinimisedState() {
    MessageWindow w(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w.resize(100, 80);
    w.show();
    w.showMinimized();
    QTRY_VERIFY(w.isMinimized());
    QVERIFY(w.isVisible());  // minimised still counts as visible
    showRestored(&w);
    QVERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
    // From hidden as well.
    w.hide();
    showRestored(&w);
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
  }

  void aWindowHiddenWhileItInitialisesStaysHidden() {
    ScriptedWindow w(nullptr, Qt::Window);
    bool shownInRun = true;
    w.init = [&] { w.hide(); };
    QTimer::singleShot(0, &w, [&] {
      shownInRun = w.isVisible();
      w.endDialog(IDOK);
    });
    QCOMPARE(w.doModal(), IDOK);
    QVERIFY(!shownInRun);
    // A second run without the hide shows it: the rule is about what the
    // window did while it initialised, not about an earlier run.
    w.init = nullptr;
    QTimer::singleShot(0, &w, [&] {
      shownInRun = w.isVisible();
      w.endDialog(IDOK);
    });
    w.doModal();
    QVERIFY(shownInRun);
  }

  void ownerlessModalWindowsStackOnTheWindowShown() {
    MessageWindow main(nullptr, Qt::Window);
    main.resize(200, 100);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(defaultOwner(), static_cast<QWidget*>(&main));

    ScriptedWindow box(nullptr, Qt::Window);
    QWindow* transient = nullptr;
    QTimer::singleShot(0, &box, [&] {
      transient = box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
      box.endDialog(IDOK);
    });
    box.doModal();
    QCOMPARE(transient, main.windowHandle());

    // A platform message box without an owner gets the same one.
    QWidget* boxOwner = nullptr;
    auto old = setMessageBoxHandler([&](QWidget* parent, const std::u16string&, const std::u16string&, MessageBoxIcon) {
      boxOwner = parent;
      return IDOK;
    });
    messageBox(nullptr, u"text", u"caption");
    setMessageBoxHandler(old);
    QCOMPARE(boxOwner, static_cast<QWidget*>(&main));

    // With nothing shown there is no owner to take.
    main.hide();
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(defaultOwner(), static_cast<QWidget*>(nullptr));
  }

  void oneInstanceWakesTheFirstAndTellsWhenTheLockCannotBeMade() {
    MessageWindow first(nullptr, Qt::Window);
    std::vector<LPARAM> woken;
    struct Wake : MessageWindow {
      std::vector<LPARAM>* got;
      bool onMessage(unsigned m, WPARAM, LPARAM l, LRESULT&) override {
        if (m == 1132) got->push_back(l);
        return true;
      }
    } target;
    target.got = &woken;
    SingleInstance a(u"ShellTestMutex");
    QCOMPARE(a.take(u"Shell test window", 1132, 0, 513), SingleInstance::Result::First);
    QVERIFY(a.listen(&target, u"Shell test window", {1132}));
    QVERIFY(a.problem().isEmpty());
    QVERIFY(platform::fileNameOf(a.lockPath()).rfind("kavro-instance-", 0) == 0);

    SingleInstance b(u"ShellTestMutex");
    QCOMPARE(b.take(u"Shell test window", 1132, 0, 513), SingleInstance::Result::OtherRuns);
    QVERIFY(!b.listen(&first, u"Shell test window", {1132}));  // only the holder listens
    QTRY_COMPARE(woken, std::vector<LPARAM>{513});

    // Released, the next start is the first again.
    a.release();
    SingleInstance c(u"ShellTestMutex");
    QCOMPARE(c.take(u"Shell test window", 1132, 0, 513), SingleInstance::Result::First);
    c.release();

    // A runtime folder that cannot hold the lock (a link planted where the
    // lock goes): the user is told which folder and why, and the program
    // runs on.
    testsupport::TempDir dir;
    QVERIFY(::chmod(dir.path().c_str(), 0700) == 0);
    testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    QVERIFY(::symlink("/nonexistent", dir.file(platform::fileNameOf(a.lockPath())).c_str()) == 0);
    std::u16string told;
    auto old = setMessageBoxHandler([&](QWidget*, const std::u16string& t, const std::u16string&, MessageBoxIcon) {
      told = t;
      return IDOK;
    });
    SingleInstance d(u"ShellTestMutex");
    const SingleInstance::Result r = d.take(u"Shell test window", 1132, 0, 513);
    setMessageBoxHandler(old);
    QCOMPARE(r, SingleInstance::Result::Unusable);
    QCOMPARE(d.problem(), QStringLiteral("its lock file belongs to another user or is a link"));
    const QString text = QString::fromStdU16String(told);
    QVERIFY2(text.contains(QString::fromStdString(dir.path())), qPrintable(text));
    QVERIFY(text.contains(d.problem()));
    QVERIFY(!d.listen(&first, u"Shell test window", {1132}));
  }

  void trayMenuPostsItsCommandsToTheOwner() {
    ScriptedWindow owner(nullptr, Qt::Window);
    QMenu* menu = popupTrayMenu(&owner, {{QStringLiteral("Config"), 24576}, {QString(), 0}, {QStringLiteral("Exit"), 24577}});
    QVERIFY(menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 3);
    QVERIFY(actions[1]->isSeparator());
    actions[2]->trigger();
    QTRY_COMPARE(owner.commands, std::vector<WPARAM>{24577});
    QPointer<QMenu> gone(menu);
    menu->close();
    QTRY_VERIFY(!gone);  // deleted when it closes
  }
};

QObject* makeAppShellTest() { return new AppShellTest; }

#include "app_shell_test.moc"
