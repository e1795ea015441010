// What both programs need of a desktop, in one place: the application set-up
// (desktop file name, high-DPI), one instance per user, the notification-area
// icon with its fallback where the desktop has none, bringing a window back
// (also from minimised), and the owner a message window stacks on.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QRegion>
#include <QSize>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/window_messages.h"

class QLockFile;
class QMenu;
class QWidget;

namespace platform {

class MessageWindow;
class WindowServer;

// Before the QApplication exists: the desktop's scale is followed (Qt scales
// windows, pictures and click areas alike and takes "@2x" pictures where they
// exist), and the program's desktop file name, which is also its Wayland app
// id and X11 class, is the name of its installed .desktop entry (without
// ".desktop").
void prepareApplication(const char* desktopFileName);

// Shows a top-level window in its normal state, also when it was minimised,
// raised above its siblings and activated, so that it has the keyboard.
void showRestored(QWidget* window);

// A skinned top-level window keeps the size of its picture: equal minimum
// and maximum size, which window managers take as "not resizable" and tiling
// compositors (sway) as "float this window at its size" instead of
// stretching it to a tile while its controls stay put.
void fixWindowSize(QWidget* window, QSize size);

// The window region of a skinned window (the pixels its picture keeps). A
// Wayland compositor applies no window shape, so there the window is also
// made translucent: the parts outside the region, which its paint leaves
// out, show the desktop instead of the picture's colour key.
void setSkinRegion(QWidget* window, const QRegion& region);

// The window a message window without an owner belongs to: the active
// window, else the topmost visible top-level window of the process; nullptr
// when none shows.
QWidget* defaultOwner();
// Makes `window` (top-level) stack on `owner`'s window: transient for it, so
// window managers keep it above its owner and never hide it under it.
void stackOn(QWidget* window, QWidget* owner);

// ---- One instance per user ----

// The lock file of a single-instance name: in the runtime folder, named by a
// hash of the name (names may hold any character).
std::string instanceLockPath(std::u16string_view name);

// The lock that stands for the named mutex, plus the window server a second
// start reaches the first one through.
class SingleInstance {
 public:
  enum class Result {
    First,      // this process holds the lock
    OtherRuns,  // another process holds it; it was asked to show itself
    Unusable,   // the lock cannot be made (runtime folder unusable): run on
  };

  explicit SingleInstance(std::u16string_view name);
  ~SingleInstance();

  // Takes the lock. When another process holds it, posts `wake` to that
  // process's window titled `title` (a second start wakes the first). When
  // the lock cannot be made at all, tells the user once, in a message box
  // naming the folder and the reason, and the program runs on without the
  // guard: a program that never opens would be worse.
  Result take(std::u16string_view title, unsigned wakeMessage, WPARAM w, LPARAM l);
  // Lets a later start reach `window` under `title` with the given messages
  // (only while this process holds the lock). False when it cannot listen.
  bool listen(MessageWindow* window, std::u16string_view title, std::initializer_list<unsigned> allowed);
  void release();

  const std::string& lockPath() const { return path_; }
  // Why the lock could not be made (for the message and the log).
  const QString& problem() const { return problem_; }

 private:
  std::string path_;
  QString problem_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<WindowServer> server_;
};

// ---- Notification-area icon ----

// What the icon posts to its window: `message` with lParam `click` for a
// left click, `doubleClick` for a double click and `context` for the context
// request (right button).
struct TrayCallback {
  unsigned message = 0;
  LPARAM click = 0;
  LPARAM doubleClick = 0;
  LPARAM context = 0;
};

// The icon behind an interface, so that windows are tested with a stand-in.
// A desktop without a tray host has no icon: the window must then stay
// reachable, and what would hide it ends the program instead.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Whether the desktop has a notification area at all.
  virtual bool isAvailable() const = 0;
  virtual bool add(MessageWindow* window, const QIcon& icon, const QString& tip) = 0;
  virtual void remove() = 0;
  virtual bool exists() const = 0;
  virtual void showBalloon(const QString& title, const QString& text, int timeoutMs) = 0;
};

// The desktop's notification area (QSystemTrayIcon), posting as `callback`.
std::unique_ptr<TrayIcon> makeSystemTrayIcon(TrayCallback callback);

// The icon's menu at the pointer: each item posts WM_COMMAND with its command
// to `owner`. The owner is not activated first (a window manager that moves
// the focus to it would close the menu at once); the menu takes the pointer
// and keyboard itself. Returns the open menu (deleted when it closes).
QMenu* popupTrayMenu(MessageWindow* owner, const std::vector<std::pair<QString, unsigned>>& items);

}  // namespace platform
