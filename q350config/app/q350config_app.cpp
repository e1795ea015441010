#include "q350config/app/q350config_app.h"

#include "platform/paths.h"
#include "platform/ui/window_look.h"
#include "platform/ui/app_shell.h"
#include "q350config/app/app_files.h"
#include "q350config/app/hook_library.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/app/main_dlg.h"
#include "q350config/settings/settings_store.h"
#include "q350config/settings/user_files.h"

namespace q350app {

std::string instanceLockPath() { return platform::instanceLockPath(kMutexName); }

int CQ350ConfigApp::Run() {
  // One instance: the lock stands for the named mutex. A second start wakes
  // the running window as a double click on its tray icon would, and ends.
  platform::SingleInstance instance(kMutexName);
  if (instance.take(kMainWindowTitle, kMsgTray, 0, kTrayDoubleClick) == platform::SingleInstance::Result::OtherRuns)
    return 0;

  const std::string folder = platform::programFolder();
  const std::string entry = skinEntryName(folder);
  setSkinFolder(platform::joinPath(platform::joinPath(folder, "skins"), entry));
  LoadLanguageTexts(platform::joinPath(folder, chooseLanguageFile(entry)));

  q350::SettingsStore& s = q350::settings();
  s.setProgramFolder(q350::ResolveDataFolder(folder));
  s.setMessageSink(&infoMessageSink());
  s.setTextLookup(&languageLookup());
  s.defaultKeyMap = q350::DefaultKeyMap();

  if (!hookLibrary().load())
    platform::messageBox(nullptr, u"Load Tessivan.dll failed", u"Warning", platform::MessageBoxIcon::Warning);

  CQ350ConfigDlg dlg;
  instance.listen(&dlg, kMainWindowTitle, {kMsgTray});
  dlg.doModal();
  return 0;
}

}  // namespace q350app
