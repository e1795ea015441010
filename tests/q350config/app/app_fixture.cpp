/*
 * Builds a temporary program folder for the window tests, starts the keyboard simulator with the
 * environment that points the HID layer at it, and provides helpers that drive modal windows from
 * the event loop. ProgramFolder links the staged resource folders and three libraries into a
 * temporary directory. Its use() must be called before the platform, the settings store and the
 * skin lookup read from that folder. Simulator chooses between the socket route and the kernel
 * route, and keeps the scoped environment variables alive as long as it lives. runMainWindow and
 * whenOpen act through 10 ms timers, so they only do anything while an event loop, such as a modal
 * dialog's, is running. recordMessageBoxes sends every platform message box into the single static
 * list that boxes() returns.
 */
#include "tests/q350config/app/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>

#include "platform/paths.h"
#include "platform/ui/window_look.h"
#include "q350config/app/app_files.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/app/main_dlg.h"
#include "q350config/settings/macro_library.h"
#include "q350config/settings/settings_store.h"
#include "tests/sim/kernel_env.h"

namespace apptest {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() {
  const fs::path stage(KAVRO_STAGE_Q350);
  // Symbolic links, not copies, to the staged folders under their shipped names.
  // create_directory_symlink throws if a link cannot be made, and that aborts the constructor.
  for (const char* shipped : {"skins", "res", "Language"}) fs::create_directory_symlink(stage / shipped, dir_.file(shipped));
  fs::create_symlink(KAVRO_QUILLFEN_LIB, dir_.file("libQuillfen.so"));
  fs::create_symlink(KAVRO_ORVANE_LIB, dir_.file("libOrvane.so"));
  fs::create_symlink(KAVRO_TESSIVAN_LIB, dir_.file("libTessivan.so"));
  // Macro.cfg starts as kFileSize zero bytes, the length MacroLibrary uses, so the file exists
  // with every byte cleared.
  dir_.write("Macro.cfg", std::string(q350::MacroLibrary::kFileSize, '\0'));
  fs::create_directory(dir_.file("Profile"));
}

void ProgramFolder::hideLibrary(const std::string& name, bool hidden) {
  const std::string shown = dir_.file(name), away = dir_.file(name + ".away");
  std::error_code ec;
  // Renaming to name + ".away" means the library can no longer be found by its name. The
  // error_code overloads keep a rename of a missing file from throwing, for example hiding twice
  // or restoring a library that was never hidden. Such a failure is ignored.
  if (hidden)
    fs::rename(shown, away, ec);
  else
    fs::rename(away, shown, ec);
}

void ProgramFolder::use() const {
  // The platform and the settings store both get the path with a trailing slash. The skin folder
  // is the entry under skins that skinEntryName picks for this path.
  platform::setProgramFolder(path() + "/");
  q350::settings().setProgramFolder(path() + "/");
  q350app::setSkinFolder(path() + "/skins/" + q350app::skinEntryName(path()));
}

Simulator::Simulator(bool keyboard) {
  const bool kernel = testsupport::kernelPathRequested();
  if (kernel) testsupport::prepareKernelSim(sim_);
  // ok_ is false when the kernel route is requested without the preload running, and in that case
  // start is never tried. keyboard chooses whether the simulator is started with a device argument
  // or with none.
  ok_ = (!kernel || testsupport::underUmockdevPreload()) &&
        sim_.start(keyboard ? std::vector<std::string>{"q350"} : std::vector<std::string>{}, KAVRO_KBSIM_PATH);
  if (kernel) {
    kernelPath_ = std::make_unique<testsupport::KernelPathEnv>(sim_, scratch_.path());
  } else {
    // These two ScopedEnv members keep the variables set for the Simulator's lifetime. The kernel
    // route sets neither of them and hands the simulator and the scratch folder to KernelPathEnv
    // instead.
    socket_ = std::make_unique<testsupport::ScopedEnv>("KAVRO_SIM_SOCKET", sim_.socketPath());
    noReal_ = std::make_unique<testsupport::ScopedEnv>("KAVRO_HID_REAL", "0");
  }
}

// The process stops in this body. The members, and with them the environment variables, are
// destroyed only afterwards, in reverse order of declaration.
Simulator::~Simulator() { sim_.stop(); }

std::vector<std::string> Simulator::lines(std::size_t from) { return transcriptLines(sim_, from); }

std::vector<std::string> transcriptLines(sim::SimProcess& sim, std::size_t from) {
  std::vector<std::string> out;
  sim.control().transcript(out, from);
  // Everything up to and including the first space is dropped, so "T rest" becomes "rest". A line
  // without a space makes find return npos, and npos + 1 wraps to 0, so that line stays whole.
  for (std::string& l : out) l = l.substr(l.find(' ') + 1);
  return out;
}

RunResult runMainWindow(q350app::CQ350ConfigDlg& dlg, const std::function<void(q350app::CQ350ConfigDlg&)>& script,
                        int watchdogMs) {
  RunResult r;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
    // The script runs at most once, on the first tick after the window is visible. If the window
    // never shows, scriptRan stays false.
    if (!dlg.isVisible() || r.scriptRan) return;
    poll.stop();
    r.scriptRan = true;
    script(dlg);
    // A window still in its modal loop after the script is told to close, so doModal returns.
    if (dlg.isRunningModal()) dlg.postMessage(platform::WM_CLOSE);
  });
  poll.start();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // A script stuck in a dialog nobody answers: close every window, so the
  // test fails instead of hanging.
  QObject::connect(&watchdog, &QTimer::timeout, &dlg, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<platform::MessageWindow*>(w)) m->postMessage(platform::WM_CLOSE);
    // Re-arms every second, so windows that open while others are closing get closed as well. This
    // continues until doModal returns and the timer goes out of scope.
    watchdog.start(1000);
  });
  watchdog.start(watchdogMs);
  // Both timers fire only inside this modal loop. They and the references the lambdas hold all
  // live in this stack frame, which outlasts the loop.
  r.result = dlg.doModal();
  return r;
}

// Not findWindow: a hidden window of the same title (the support page keeps
// its "updating" box) would hide the shown one from a test.
platform::MessageWindow* shownWindow(const std::u16string& title, bool modalOnly) {
  const QString wanted = QString::fromStdU16String(title);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* w = dynamic_cast<platform::MessageWindow*>(top);
    // The first visible match in topLevelWidgets order is returned, and the title is compared
    // without regard to case.
    if (w && w->isVisible() && (!modalOnly || w->isRunningModal()) && w->windowTitle().compare(wanted, Qt::CaseInsensitive) == 0) return w;
  }
  return nullptr;
}

QTimer* whenOpen(const std::u16string& title, std::function<void(platform::MessageWindow*)> action, int ms,
                 bool modalOnly) {
  auto* timer = new QTimer;
  // Elapsed time is counted as 10 per tick, not measured, so on a busy loop the real wait can
  // exceed ms. The counter lives behind a shared_ptr because the lambda is not mutable and cannot
  // change its own captures.
  auto started = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, title, action, ms, modalOnly, started] {
    *started += 10;
    platform::MessageWindow* w = shownWindow(title, modalOnly);
    if (w || *started > ms) {
      timer->stop();
      // deleteLater rather than delete, because the timer is still inside its own timeout signal.
      // The timer is stopped before action runs, so a modal loop opened by action cannot fire it
      // again.
      timer->deleteLater();
      if (w) action(w);
    }
  });
  timer->start();
  return timer;
}

std::vector<Box>& boxes() {
  // A function-local static, so there is one list for the whole test process. Nothing here clears
  // it.
  static std::vector<Box> shown;
  return shown;
}

void useProgramSettings() {
  q350::settings().setMessageSink(&q350app::infoMessageSink());
  q350::settings().setTextLookup(&q350app::languageLookup());
  // Pauses become no-ops, so writes to the simulator run without waiting.
  q350::settings().setPauseFunction([](unsigned) {});
}

void recordMessageBoxes() {
  platform::setMessageBoxHandler([](QWidget* owner, const std::u16string& text, const std::u16string& caption,
                                    platform::MessageBoxIcon) {
    boxes().push_back({text, caption, owner});
    // Nothing is shown: each box is recorded and answered with OK at once.
    return platform::IDOK;
  });
}

void clickCentre(QWidget* w) {
  const QPoint c = w->rect().center();
  // Press and release are both sent synchronously at the centre. The click's handler, including
  // any modal loop it starts, has therefore finished before clickCentre returns.
  QMouseEvent press(QEvent::MouseButtonPress, c, w->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, c, w->mapToGlobal(c), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

QString screenshotPath(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  // mkpath also succeeds when the folder already exists. Its result is not checked.
  QDir().mkpath(dir);
  return dir + "/" + name + ".png";
}

}  // namespace apptest
