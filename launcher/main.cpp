// KavroQ350: starts the configuration program of the keyboard that is
// plugged in, or waits for one with its small window.
#include <QApplication>

#include "launcher/app_launcher.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  if (platform::readProgramArguments(argc, argv, "KavroQ350",
                                     "Starts the configuration program of the Kavro keyboard that is plugged in.") ==
      platform::ProgramStart::ExitOk)
    return 0;
  QApplication app(argc, argv);
  // The window class a dock matches with the desktop entry.
  QApplication::setApplicationName(QStringLiteral("KavroQ350"));
  QGuiApplication::setDesktopFileName(QStringLiteral("example.kavro.KavroQ350"));
  KAppLauncher launcher;
  // Also when a program was just started: an arrival during the last half
  // second is handled by the same rules.
  launcher.watcher().registerNotification();
  return app.exec();
}
