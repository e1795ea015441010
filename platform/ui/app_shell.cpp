/*
 * Wraps Qt for the desktop needs of the programs. It restores, sizes, shapes and stacks top-level
 * windows. It keeps one instance per user through a QLockFile named by a hash, and a WindowServer
 * that a later start posts its wake message to. It provides a QSystemTrayIcon and a popup menu,
 * and both turn user actions into messages posted to a MessageWindow. SingleInstance::take must
 * succeed with First before listen can work.
 */
#include "platform/ui/app_shell.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <cstdio>

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_server.h"

namespace platform {

void prepareApplication(const char* desktopFileName) {
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
}

void showRestored(QWidget* window) {
  if (!window) return;
  // Called with a child widget, this acts on that widget's top-level window.
  window = window->window();
  // showNormal alone leaves a window that still counts as visible iconified
  // under some window managers: the state is cleared explicitly.
  window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                         Qt::WindowActive);
  window->show();
  const QString platform = QGuiApplication::platformName();
  // On the offscreen platform the window is shown but not raised.
  if (platform != QLatin1String("offscreen")) window->raise();
  // A Wayland client cannot take the focus (the compositor gives it to a
  // window that maps); asking only prints a warning each time.
  if (!platform.startsWith(QLatin1String("wayland"))) window->activateWindow();
}

void fixWindowSize(QWidget* window, QSize size) {
  if (!window) return;
  window->setFixedSize(size);
}

void setSkinRegion(QWidget* window, const QRegion& region) {
  if (!window) return;
  window->setMask(region);
  // An empty region clears the mask and leaves the translucency attribute as it was; once set, it
  // is never removed here.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !region.isEmpty())
    window->setAttribute(Qt::WA_TranslucentBackground);
}

QWidget* defaultOwner() {
  // With no active window, this falls back to the most recently created visible top-level
  // MessageWindow.
  if (QWidget* active = QApplication::activeWindow()) return active;
  return MessageWindow::lastShownTopLevel();
}

void stackOn(QWidget* window, QWidget* owner) {
  if (!window || !owner) return;
  owner = owner->window();
  // A window is never made transient for itself, which also covers an owner that is a child of
  // `window`.
  if (owner == window) return;
  // winId() creates the native windows, so windowHandle() is not null even before the widgets are
  // shown.
  window->winId();
  owner->winId();
  if (window->windowHandle() && owner->windowHandle()) window->windowHandle()->setTransientParent(owner->windowHandle());
}

// ---- One instance ----

std::string instanceLockPath(std::u16string_view name) {
  // Each unit goes into the hash as its low byte and then its high byte, so the same name always
  // gives the same 16-hex-digit file name.
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the UTF-16 units
  for (char16_t c : name) {
    h = (h ^ (c & 0xFF)) * 1099511628211ull;
    h = (h ^ (c >> 8)) * 1099511628211ull;
  }
  return runtimePath(format("kavro-instance-%016llx.lock", static_cast<unsigned long long>(h)));
}

SingleInstance::SingleInstance(std::u16string_view name) : path_(instanceLockPath(name)) {}

SingleInstance::~SingleInstance() { release(); }

SingleInstance::Result SingleInstance::take(std::u16string_view title, unsigned wakeMessage, WPARAM w, LPARAM l) {
  QString folder;
  if (path_.empty()) {
    // The lock's name in the runtime folder is taken by something that is
    // not this user's own (another user's file, a symbolic link).
    folder = QString::fromStdString(runtimeFolder());
    problem_ = QStringLiteral("its lock file belongs to another user or is a link");
  } else {
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(path_));
    // A lock left by a holder that crashed is taken over (its process is gone).
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait for the lock.
    if (lock_->tryLock(0)) return Result::First;
    const QLockFile::LockError error = lock_->error();
    // Only the holder keeps lock_, so listen() returns false after this.
    lock_.reset();
    // Only LockFailedError means another process holds the lock; any other error falls through to
    // finding out why the folder cannot be used.
    if (error == QLockFile::LockFailedError) {
      if (!postToOtherProcess(title, wakeMessage, w, l))
        std::fprintf(stderr, "%s: another instance runs, but its window could not be reached\n",
                     programName().c_str());
      return Result::OtherRuns;
    }
    folder = QFileInfo(QString::fromStdString(path_)).absolutePath();
  }
  // The reason is found from the folder in this order: missing, not a folder, not writable. When
  // all three checks pass, a generic reason is used.
  if (problem_.isEmpty()) {
    const QFileInfo info(folder);
    if (!info.exists())
      problem_ = QStringLiteral("the folder does not exist");
    else if (!info.isDir())
      problem_ = QStringLiteral("it is not a folder");
    else if (!info.isWritable())
      problem_ = QStringLiteral("it is not writable");
    else
      problem_ = QStringLiteral("the lock file cannot be made");
  }
  const QString text = QStringLiteral("The folder %1 cannot be used (%2).\nThe program runs, but a second start "
                                      "will not find this one and may run beside it.")
                           .arg(QDir::toNativeSeparators(folder), problem_);
  std::fprintf(stderr, "%s: %s\n", programName().c_str(), text.toLocal8Bit().constData());
  messageBox(nullptr, text.toStdU16String(), u"Warning", MessageBoxIcon::Warning);
  return Result::Unusable;
}

bool SingleInstance::listen(MessageWindow* window, std::u16string_view title, std::initializer_list<unsigned> allowed) {
  // Only the holder of the lock may listen: listening removes a stale socket
  // of the same name, which would cut another instance off.
  if (!lock_) return false;
  // Each call replaces any earlier server.
  server_ = std::make_unique<WindowServer>();
  return server_->listen(window, title, allowed);
}

void SingleInstance::release() {
  // The server goes first, while the lock is still held. release is called again by the
  // destructor, and that second call does nothing because lock_ is already null.
  server_.reset();
  if (lock_) lock_->unlock();
  lock_.reset();
}

// ---- Tray ----

namespace {

class SystemTray final : public TrayIcon {
 public:
  explicit SystemTray(TrayCallback callback) : callback_(callback) {}
  bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  // Calling add again replaces the earlier icon, and destroying the old icon drops its connection.
  bool add(MessageWindow* window, const QIcon& icon, const QString& tip) override {
    if (!isAvailable()) return false;
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    // The QPointer drops clicks that arrive after the window is gone, and the callback is copied
    // so the lambda does not capture this.
    QPointer<MessageWindow> target(window);
    const TrayCallback cb = callback_;
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [target, cb](QSystemTrayIcon::ActivationReason r) {
      if (!target) return;
      // Other activation reasons, such as a middle click, post nothing, and wParam is always 0.
      if (r == QSystemTrayIcon::Trigger)
        target->postMessage(cb.message, 0, cb.click);
      else if (r == QSystemTrayIcon::DoubleClick)
        target->postMessage(cb.message, 0, cb.doubleClick);
      else if (r == QSystemTrayIcon::Context)
        target->postMessage(cb.message, 0, cb.context);
    });
    icon_->show();
    return true;
  }
  void remove() override { icon_.reset(); }
  bool exists() const override { return icon_ != nullptr; }
  void showBalloon(const QString& title, const QString& text, int timeoutMs) override {
    if (icon_) icon_->showMessage(title, text, QSystemTrayIcon::Information, timeoutMs);
  }

 private:
  TrayCallback callback_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

std::unique_ptr<TrayIcon> makeSystemTrayIcon(TrayCallback callback) { return std::make_unique<SystemTray>(callback); }

QMenu* popupTrayMenu(MessageWindow* owner, const std::vector<std::pair<QString, unsigned>>& items) {
  // The menu has no parent; WA_DeleteOnClose frees it when it closes, so the returned pointer is
  // only good while the menu is open.
  auto* menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<MessageWindow> target(owner);
  for (const auto& [text, command] : items) {
    // A command of 0 stands for a separator, and its text is ignored.
    if (command == 0) {
      menu->addSeparator();
      continue;
    }
    const unsigned cmd = command;
    menu->addAction(text, [target, cmd] {
      // The command is posted, not sent, so the window handles it only after the menu action has
      // returned.
      if (target) target->postMessage(WM_COMMAND, cmd, 0);
    });
  }
  menu->popup(QCursor::pos());
  return menu;
}

}  // namespace platform
