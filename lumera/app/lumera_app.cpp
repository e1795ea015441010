/*
 * Runs the program's start in order: fonts, message boxes, hooks, texts, configuration, the skin
 * marker and application-data checks, the single-instance lock, then the modal main window. A
 * failed check ends the start with its own Start value, which ExitInstance turns into the exit
 * status. Failures are reported on standard error and in a message box.
 */
#include "lumera/app/lumera_app.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lumera/app/app_services.h"
#include "lumera/app/key_macro_dialogs.h"
#include "lumera/model/config.h"
#include "lumera/model/keycodes.h"
#include "lumera/model/macro.h"
#include "lumera/model/log.h"
#include "platform/folders.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/window_look.h"
#include "shared/orvane_binding.h"
#include "shared/text_table.h"

namespace lumera {

// Accepts a single path component only: "", ".", ".." and anything holding '/' or '\\' are
// refused, so "data" passes and "a/b" does not.
bool ValidAppDir(std::u16string_view d) {
  if (d.empty() || d == u"." || d == u"..") return false;
  return d.find(u'/') == std::u16string_view::npos && d.find(u'\\') == std::u16string_view::npos;
}

CLumeraApp::CLumeraApp() = default;

CLumeraApp::~CLumeraApp() = default;

CLumeraApp::Start CLumeraApp::InitInstance(bool runWindow) {
  platform::installFontSubstitutes();
  boxes_ = std::make_unique<UiMessageBoxes>();
  // A function-name hook set before the start is kept; only an empty one gets the default.
  if (!uiHooks().functionName)
    uiHooks().functionName = [](const KeyFunction& f) { return KeyFunctionName(f, theMacroList(), programTexts()); };
  // The key function picker and the macro library, which the main window
  // and the gesture page open through the hooks.
  installKeyAndMacroDialogs();

  const std::string folder = platform::programFolder();
  shared::LoadTexts(platform::findFileNoCase(folder, "text.xml"));
  DataInitialise(folder);
  Options& o = theConfig().options();
  // startInTray_ forces TrayIcon to 1 in the loaded options, whatever the configuration held.
  if (startInTray_) o.TrayIcon = 1;
  // A configured Title replaces the text table's title before title_ reads it, so later messages
  // and the lock use it.
  if (!o.Title.empty()) shared::lumeraTexts().SetText("tc_title", o.Title);
  title_ = shared::Text("tc_title");

  const platform::LocalTime t = platform::localTimeNow();
  Log("--------------------------------------------------");
  Log("Launch %04d-%d-%d:%dH, App Ver=%s", t.year, t.month, t.day, t.hour, shared::Text("tc_version"));

  shared::orvane().load(folder, shared::OrvaneBinding::Form::Lumera);

  std::string why;
  // The callback logs each line the check reports and keeps the last one, which is appended to the
  // failure text.
  if (!shared::CheckSkinMarker(folder, title_, [&why](const std::u16string& line) {
        Log("%s", line);
        why = platform::toUtf8(line);
      })) {
    reportStartFailure(platform::format("the skin package in %sskins does not belong to \"%s\"%s%s", folder,
                                        title_, why.empty() ? "" : ": ", why));
    return started_ = Start::SkinMarkerWrong;
  }

  // The application-data folder is one folder under the user's data folder;
  // a value that would lead elsewhere is refused.
  if (!ValidAppDir(o.appdir)) {
    // An empty appdir is replaced without a word; a bad non-empty one is reported before the
    // default replaces it.
    if (!o.appdir.empty())
      showMessage(u"Error", platform::formatU16(u"appdir=%s is not a folder name; %s is used", o.appdir, kDefaultAppDir),
                  MessageIcon::Error);
    o.appdir = kDefaultAppDir;
  }
  appData_ = AppDataFolder(theConfig());
  Log("Mk AppData=%s", appData_ + "/");
  int appDataError = 0;
  // A path that exists as a file reports ENOTDIR; otherwise the errno left by the failed create is
  // kept.
  if (!platform::isDirectory(appData_) && !platform::makeFolders(appData_)) {
    appDataError = platform::fileExists(appData_) ? ENOTDIR : errno;
    Log("CreateDirectory err=%d", appDataError);
  } else if (::access(appData_.c_str(), W_OK | X_OK) != 0) {
    appDataError = errno;
  }
  if (appDataError != 0) {
    // Every profile saved there would be lost: better to say so now than to
    // let the user work and fail at the first save.
    reportStartFailure(
        platform::format("the application-data folder %s cannot be used: %s", appData_, std::strerror(appDataError)));
    return started_ = Start::AppDataUnusable;
  }

  mutex_ = shared::Text("tc_mutex");
  if (mutex_.empty()) mutex_ = kDefaultMutexName;
  // The lock name comes from the text table, falling back to the built-in name.
  instance_ = std::make_unique<platform::SingleInstance>(mutex_);
  // Another instance opens its window, as after a left click on its tray
  // icon; this one ends.
  if (instance_->take(title_, kMsgTrayCallback, 0, kTrayLeftButtonDown) ==
      platform::SingleInstance::Result::OtherRuns) {
    instance_.reset();
    return started_ = Start::OtherInstance;
  }
  // A lock that could not be created is only logged; the start goes on.
  if (!instance_->problem().isEmpty())
    Log("Single-instance lock %s cannot be created: %s", instance_->lockPath(), instance_->problem().toStdString());
  // With runWindow false the start stops here and still counts as MainWindowRan.
  if (!runWindow) return started_ = Start::MainWindowRan;

  // The window takes the services; it listens for a later start's tray message before it runs
  // modally.
  CLumeraDlg dlg(std::move(services_));
  if (!instance_->listen(&dlg, title_, {kMsgTrayCallback}))
    Log("Window server for a second start failed");
  if (windowCreated_) windowCreated_(dlg);
  dlg.doModal();
  return started_ = Start::MainWindowRan;
}

void CLumeraApp::reportStartFailure(const std::string& text) {
  std::fprintf(stderr, "Lumera: %s\n", text.c_str());
  platform::messageBox(nullptr, platform::toUtf16(text), title_.empty() ? u"Lumera" : title_,
                       platform::MessageBoxIcon::Error);
}

// Releases the lock, then the message boxes. Skin failures exit with 3, application-data failures
// with 4, and every other end, another running instance included, with 0.
int CLumeraApp::ExitInstance() {
  Log("Driver exit");
  instance_.reset();
  boxes_.reset();
  switch (started_) {
    case Start::SkinMarkerWrong: return 3;
    case Start::AppDataUnusable: return 4;
    default: return 0;
  }
}

}  // namespace lumera
