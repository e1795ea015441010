// The services the Lumera program plugs into its model and windows: the
// model's message boxes, the notification-area icon and the skinned
// message dialogs of the main window, each behind a small interface so that
// tests can put stand-ins in their place.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "lumera/model/services.h"

class QSystemTrayIcon;
class QWidget;

namespace platform {
class MessageWindow;
}

namespace lumera {

// The model's message boxes. On the user-interface thread a platform
// message box is shown at once (and returns when closed). A message from
// any other thread (the apply worker's failures and bad keys) is shown in
// Lumera's own message window (CMsgDlg), one at a time and never over
// another CMsgDlg (such as the removal message), and the caller waits until
// the user has closed it, so a damaged profile brings its messages one
// after another. A window stopping the worker releases that wait
// (MessageWaitRelease). Installs itself for its lifetime.
class UiMessageBoxes final : public QObject, public MessageBoxes {
 public:
  UiMessageBoxes();
  ~UiMessageBoxes() override;
  void show(std::u16string_view caption, std::u16string_view text, MessageIcon icon) override;
  void wakeWaiters() override;
  // Messages handed over and not shown yet.
  std::size_t waitingMessages() const;

 private:
  struct Pending {
    QString text;
    std::uint64_t ticket;
  };
  void scheduleNext();  // user-interface thread
  void showNext();      // user-interface thread

  mutable std::mutex mutex_;
  std::condition_variable closed_;
  std::deque<Pending> pending_;
  std::uint64_t issued_ = 0;
  std::uint64_t done_ = 0;  // every ticket up to this one was closed
  bool scheduled_ = false;
};

// The notification-area icon. A left click arrives at the window as
// message 1132 with lParam 513, the context request as 1132 with lParam 517.
class TrayIcon {
 public:
  static constexpr unsigned kMsgTray = 1132;
  static constexpr long kLeftButtonDown = 513;
  static constexpr long kRightButtonUp = 517;

  virtual ~TrayIcon() = default;
  // Whether the desktop has a notification area at all.
  virtual bool isAvailable() const = 0;
  virtual bool add(platform::MessageWindow* window, const QIcon& icon, const QString& tip) = 0;
  virtual void remove() = 0;
  virtual bool exists() const = 0;
  virtual void showBalloon(const QString& title, const QString& text, int timeoutSeconds) = 0;
};

// The desktop's notification area (QSystemTrayIcon).
std::unique_ptr<TrayIcon> makeSystemTrayIcon();

// The skinned message dialogs the main window asks the user with.
class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual void info(QWidget* parent, const QString& text) = 0;
  virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
  // True with a non-empty text when the user pressed OK.
  virtual bool askText(QWidget* parent, const QString& text, QString& out) = 0;
};

// CMsgDlg (InfoBox, AskYesNo, AskText).
Prompts& skinnedPrompts();

}  // namespace lumera
