// Lumera, the configuration program of the Kavro Q350RGB keyboard.
#include <QApplication>

#include "lumera/app/lumera_app.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/ui/app_shell.h"
#include "platform/ui/first_paint_probe.h"

int main(int argc, char** argv) {
  platform::setProgramName("Lumera");
  bool tray = false;
  if (platform::readProgramArguments(argc, argv, "Lumera", "The configuration program of the Kavro Q350RGB keyboard.",
                                     {{"tray", "start hidden, with the tray icon only (as with TrayIcon=1)", &tray}}) ==
      platform::ProgramStart::ExitOk)
    return 0;
  platform::prepareApplication("example.kavro.Lumera");
  QApplication app(argc, argv);
  // The window class a dock matches with the desktop entry, however the
  // program was started (as /usr/bin/kavro-lumera, say).
  QApplication::setApplicationName(QStringLiteral("Lumera"));
  QApplication::setQuitOnLastWindowClosed(false);
  lumera::CLumeraApp lumeraApp;
  lumeraApp.setStartInTray(tray);
  // The start-up benchmark's probe (only with KAVRO_FIRST_PAINT_FILE set).
  lumeraApp.setWindowCreated([](lumera::CLumeraDlg& dlg) { FirstPaintProbe::watch(&dlg); });
  lumeraApp.InitInstance();
  return lumeraApp.ExitInstance();
}
