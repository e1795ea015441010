// Q350Config: the configuration program of the Q350 keyboard.
#include <QApplication>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/ui/app_shell.h"
#include "q350config/app/q350config_app.h"

int main(int argc, char** argv) {
  platform::setProgramName("Q350Config");
  if (platform::readProgramArguments(argc, argv, "Q350Config", "The configuration program of the Kavro Q350 keyboard.") ==
      platform::ProgramStart::ExitOk)
    return 0;
  platform::prepareApplication("example.kavro.Q350Config");
  QApplication app(argc, argv);
  // The window class a dock matches with the desktop entry.
  QApplication::setApplicationName(QStringLiteral("Q350Config"));
  // The program ends with its main window, not with the last window closed
  // (the tray keeps it alive while the window is hidden).
  QApplication::setQuitOnLastWindowClosed(false);
  q350app::CQ350ConfigApp program;
  return program.Run();
}
