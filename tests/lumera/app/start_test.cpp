// Lumera's start ending early: the reason goes to standard error and, for a
// user who started the program from the desktop, into a platform message box.
#include <sys/stat.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumera/app/lumera_app.h"
#include "platform/paths.h"
#include "platform/ui/window_look.h"
#include "sim/sim_process.h"
#include "tests/lumera/app/ui_fixture.h"
#include "tests/support/test_env.h"

using lumera::CLumeraApp;

namespace {

// Records one platform message box as the handler received it.
struct Box {
  std::u16string text, caption;
  platform::MessageBoxIcon icon;
};

// A copy of the staged program folder to damage.
struct ProgramCopy {
  // The staged folder is copied recursively into a temporary folder, and the program folder is
  // pointed at the copy, so damage never reaches the staged one.
  testsupport::TempDir dir;
  ProgramCopy() {
    std::filesystem::copy(KAVRO_STAGE_Q350RGB, dir.file("Q350RGB"), std::filesystem::copy_options::recursive);
    platform::setProgramFolder(folder());
  }
  std::string folder() const { return dir.file("Q350RGB/"); }
};

}  // namespace

class StartTest : public QObject {
  Q_OBJECT

 private:
  std::vector<Box> boxes_;

  // Runs the start up to the main window; gives the exit status.
  int start(CLumeraApp::Start expected) {
    // A fresh app for each call. ExitInstance runs before the check, so the exit status is always
    // collected.
    CLumeraApp app;
    const CLumeraApp::Start got = app.InitInstance(false);
    const int status = app.ExitInstance();
    // QCOMPARE returns from its enclosing function on failure, and that needs a void function.
    // Inside the lambda a failure only leaves the lambda, and start still returns.
    [&] { QCOMPARE(static_cast<int>(got), static_cast<int>(expected)); }();
    return status;
  }
  // Only boxes with the Error icon count.
  std::vector<Box> errorBoxes() const {
    std::vector<Box> out;
    for (const Box& b : boxes_)
      if (b.icon == platform::MessageBoxIcon::Error) out.push_back(b);
    return out;
  }

 private slots:
  void init() {
    boxes_.clear();
    // Every box is recorded and answered with 1, and nothing is shown.
    platform::setMessageBoxHandler(
        [this](QWidget*, const std::u16string& text, const std::u16string& caption, platform::MessageBoxIcon icon) {
          boxes_.push_back({text, caption, icon});
          return 1;
        });
  }
  // Removes the handler after each test.
  void cleanup() { platform::setMessageBoxHandler({}); }

  void aRefusedSkinMarkerIsShownInABox() {
    // The marker is damaged two ways: removed, or replaced by a folder of the same name.
    for (const char* damage : {"missing", "folder"}) {
      ProgramCopy program;
      const std::string marker = program.dir.file("Q350RGB/skins/mak.skn");
      std::filesystem::remove(marker);
      if (std::string(damage) == "folder") std::filesystem::create_directory(marker);
      boxes_.clear();
      // A wrong skin marker ends the start with exit status 3.
      QCOMPARE(start(CLumeraApp::Start::SkinMarkerWrong), 3);
      const std::vector<Box> shown = errorBoxes();
      QCOMPARE(shown.size(), size_t(1));
      QVERIFY(QString::fromStdU16String(shown[0].text).startsWith("the skin package in " +
                                                                   QString::fromStdString(program.folder())));
      QVERIFY(!shown[0].caption.empty());
    }
  }

  void anUnusableApplicationDataFolderIsShownInABox() {
    ProgramCopy program;
    // A file where the shipped configuration's folder ("appdir") would be.
    const std::string appData = platform::joinPath(qEnvironmentVariable("XDG_DATA_HOME").toStdString(), "KavroQ350RGB");
    std::filesystem::remove_all(appData);
    { std::ofstream(appData) << "not a folder"; }
    QCOMPARE(start(CLumeraApp::Start::AppDataUnusable), 4);
    const std::vector<Box> shown = errorBoxes();
    QCOMPARE(shown.size(), size_t(1));
    // The box appends the system's error text to the path.
    QCOMPARE(QString::fromStdU16String(shown[0].text),
             QString::fromStdString("the application-data folder " + appData + " cannot be used: Not a directory"));
    std::filesystem::remove(appData);

    // The folder usable again: the start goes through.
    boxes_.clear();
    // With the file gone, the start creates the folder and exits with 0.
    QCOMPARE(start(CLumeraApp::Start::MainWindowRan), 0);
    QVERIFY(errorBoxes().empty());
    QVERIFY(platform::isDirectory(appData));
  }

  void aTrayStartShowsNoWindowOnlyTheIcon() {
    // `Lumera --tray` (a start at login): the whole start with the main
    // window, hidden, its icon in the tray. The shipped "TrayIcon" is 3 (the
    // window shows), and the tray start does not stay in the configuration.
    sim::SimProcess sim;
    QVERIFY(sim.start({"q350rgb"}, KAVRO_KBSIM_PATH));
    testsupport::ScopedEnv socket("KAVRO_SIM_SOCKET", sim.socketPath());
    ProgramCopy program;
    for (const bool tray : {true, false}) {
      struct Seen {
        bool ran = false, visible = false, icon = false, visibleAfterClick = false;
        int mode = 0;
      } seen;
      CLumeraApp app;
      app.setStartInTray(tray);
      auto standIn = std::make_unique<uitest::TrayStandIn>(true);
      uitest::TrayStandIn* icon = standIn.get();
      app.windowServices().tray = std::move(standIn);
      app.setWindowCreated([&](lumera::CLumeraDlg& dlg) {
        QTimer::singleShot(0, &dlg, [&] {
          seen.ran = true;
          seen.visible = dlg.isVisible();
          seen.icon = icon->exists();
          seen.mode = dlg.trayMode();
          // Sent rather than posted, so the click is handled before visibility is read.
          dlg.sendMessage(lumera::kMsgTrayCallback, 0, lumera::kTrayLeftButtonDown);  // a click on the icon
          seen.visibleAfterClick = dlg.isVisible();
          // Posted, so the main window closes from its own loop and InitInstance can return.
          dlg.postMessage(platform::WM_CLOSE);
        });
      });
      QCOMPARE(static_cast<int>(app.InitInstance()), static_cast<int>(CLumeraApp::Start::MainWindowRan));
      QCOMPARE(app.ExitInstance(), 0);
      QVERIFY(seen.ran);
      QCOMPARE(seen.visible, !tray);
      QVERIFY(seen.icon);
      // The tray run reports mode 1 and comes first, so the following normal run showing 3 proves
      // the tray mode was not stored.
      QCOMPARE(seen.mode, tray ? 1 : 3);
      QVERIFY(seen.visibleAfterClick);
    }
    QVERIFY(errorBoxes().empty());
    QVERIFY(sim.stop());
  }

  void aFifoInPlaceOfTheProfilesDoesNotHoldUpTheStart() {
    sim::SimProcess sim;
    QVERIFY(sim.start({"q350rgb"}, KAVRO_KBSIM_PATH));
    const std::string appData = platform::joinPath(qEnvironmentVariable("XDG_DATA_HOME").toStdString(), "KavroQ350RGB");
    QVERIFY(platform::makeFolders(appData));
    const std::string profiles = platform::joinPath(appData, "pro.dct");
    std::filesystem::remove(profiles);
    // Opening a FIFO for reading blocks until a writer appears, and no writer ever does.
    QCOMPARE(::mkfifo(profiles.c_str(), 0600), 0);  // nobody ever writes into it
    testsupport::TempDir scratch;
    const QString painted = QString::fromStdString(scratch.file("painted"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KAVRO_SIM_SOCKET", QString::fromStdString(sim.socketPath()));
    // The child writes this file once its main window paints.
    env.insert("KAVRO_FIRST_PAINT_FILE", painted);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(scratch.path()));
    QProcess lumera;
    lumera.setProcessEnvironment(env);
    lumera.start(QString::fromStdString(std::string(KAVRO_STAGE_Q350RGB) + "/Lumera"), QStringList());
    QVERIFY(lumera.waitForStarted());
    // The main window, which loads the profiles before it shows, paints.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(painted) || lumera.state() == QProcess::NotRunning, 60000);
    // On failure, the child's standard error is printed.
    QVERIFY2(QFile::exists(painted), lumera.readAllStandardError().constData());
    lumera.terminate();
    // Kills the child if it ignores terminate.
    if (!lumera.waitForFinished(10000)) lumera.kill();
    lumera.waitForFinished(10000);
    QVERIFY(sim.stop());
  }
};

int main(int argc, char** argv) {
  testsupport::SandboxHome home;
  testsupport::ScopedEnv noReal("KAVRO_HID_REAL", "0");
  // Must be set before QApplication exists; with scaling off, the pixel geometries checked in
  // tests are literal.
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QApplication app(argc, argv);
  StartTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "start_test.moc"
