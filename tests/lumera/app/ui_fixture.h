// The program folder the Lumera window tests run in: small generated skin
// pictures (each state in its own flat colour, so the tests can tell from a
// pixel which picture was drawn), texts, the menu library, and helpers to
// click, drag and look.
#pragma once

#include <QColor>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/app_shell.h"
#include "platform/ui/message_window.h"

namespace sim {
class SimProcess;
}

namespace uitest {

// main() of the tests that run the program's own start: a private kbsim
// (`kbsim`) with a Q350RGB, the offscreen application, `programFolder` (the
// stage) as the program folder, the application object started up to the
// main window, and platform message boxes recorded in shownBoxes(). Returns
// the status of `tests` (1 when the start fails or kbsim ends badly). With
// KAVRO_TEST_KERNEL_PATH=1 (under umockdev's preload) the program reaches
// that keyboard through kbsim's testbed only (tests/sim/kernel_env.h).
int runOnStagedProgram(int argc, char** argv, const char* kbsim, const std::string& programFolder,
                       const std::function<int(sim::SimProcess&)>& tests);

// Flat colours of the generated pictures.
extern const QColor kNormal, kOver, kDown, kMainBackground, kBar;

// Lays out the program folder (skins, texts, libOrvane.so) and points the
// program folder there. Call once, with the application object alive.
void setUpProgramFolder();
std::string programFolder();
// Writes a flat picture into "skins/<name>" (replacing one).
void writeSkin(const QString& name, QSize size, QColor colour);
void removeSkin(const QString& name);

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons);
void click(QWidget* w, QPoint local);
void clickCentre(QWidget* w);
// A key event as the X11 platform delivers it (with its native scan code).
void sendKey(QWidget* w, QEvent::Type type, int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Saves the widget as "screenshots/<name>.png" beside the test program.
void saveShot(QWidget* w, const QString& name);
// The colour of one pixel of what the widget draws.
QColor pixelAt(QWidget* w, QPoint p);

// Runs `action` on the modal window titled `title` once it is open (checked
// from the event loop, for up to two seconds).
void whenOpen(const std::u16string& title, std::function<void(platform::MessageWindow*)> action);

// The visible skinned menu levels, top level first.
std::vector<QWidget*> menuLevels();

// A window that records the messages it gets.
class Recorder : public platform::MessageWindow {
 public:
  struct Got {
    unsigned message;
    platform::WPARAM w;
    platform::LPARAM l;
  };
  using platform::MessageWindow::MessageWindow;
  std::vector<Got> got;
  std::function<void(const Got&)> onGot;
  std::vector<Got> only(unsigned message) const;

 protected:
  bool onMessage(unsigned m, platform::WPARAM w, platform::LPARAM l, platform::LRESULT&) override;
};

// Message boxes shown through the platform message box.
struct ShownBox {
  std::u16string text, caption;
};
std::vector<ShownBox>& shownBoxes();

// The desktop's notification area: `available` says whether there is one;
// an icon added is only recorded.
class TrayStandIn final : public platform::TrayIcon {
 public:
  explicit TrayStandIn(bool available) : available_(available) {}
  bool isAvailable() const override { return available_; }
  bool add(platform::MessageWindow*, const QIcon&, const QString& tip) override {
    if (!available_) return false;
    exists_ = true;
    tip_ = tip;
    return true;
  }
  void remove() override { exists_ = false; }
  bool exists() const override { return exists_; }
  void showBalloon(const QString& title, const QString& text, int) override { balloons.push_back(title + ": " + text); }
  std::vector<QString> balloons;
  QString tip_;

 private:
  bool available_;
  bool exists_ = false;
};

}  // namespace uitest
