/*
 * Routes the model's messages and the main window's prompts to the screen, and gives Lumera a
 * notification-area icon. UiMessageBoxes shows a message directly when it is called on the
 * application's thread. Calls from other threads instead get a ticket, join a queue and block
 * until the message is shown and closed or the wait is released. On the user-interface thread,
 * scheduleNext and showNext drain that queue one message at a time, all sharing the mutex, the
 * queue and the issued_/done_ counters. SystemTray turns Qt tray activations into posted messages
 * to a window, and SkinnedPrompts forwards to the CMsgDlg helper functions.
 */
#include "lumera/app/app_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThread>
#include <algorithm>

#include "lumera/app/msg_dlg.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_look.h"

namespace lumera {

namespace {

// Any icon not listed here falls back to None.
platform::MessageBoxIcon platformIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return platform::MessageBoxIcon::Information;
    case MessageIcon::Warning: return platform::MessageBoxIcon::Warning;
    case MessageIcon::Error: return platform::MessageBoxIcon::Error;
    default: return platform::MessageBoxIcon::None;
  }
}

}  // namespace

// Installs itself as the model's message boxes for as long as it exists.
UiMessageBoxes::UiMessageBoxes() { setMessageBoxes(this); }

// Uninstalls first. Setting done_ to issued_ then satisfies every waiter's predicate, so each
// blocked show() returns.
UiMessageBoxes::~UiMessageBoxes() {
  setMessageBoxes(nullptr);
  // Nobody will show what is still queued: its callers stop waiting.
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
  done_ = issued_;
  closed_.notify_all();
}

void UiMessageBoxes::show(std::u16string_view caption, std::u16string_view text, MessageIcon icon) {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application object, or on the application's own thread, the platform box is shown
  // synchronously, and nothing is queued or waited for.
  if (!app || QThread::currentThread() == app->thread()) {
    platform::messageBox(nullptr, std::u16string(text), std::u16string(caption), platformIcon(icon));
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  // Tickets increase by one under the lock. For example, two workers queueing in turn get tickets
  // 1 and 2. After the first message closes, done_ is 1: worker 1 wakes and worker 2 keeps
  // waiting.
  const std::uint64_t ticket = ++issued_;
  pending_.push_back({QString::fromStdU16String(std::u16string(text)), ticket});
  // Queued so that scheduleNext runs later in this object's thread, not in the calling worker.
  QMetaObject::invokeMethod(this, [this] { scheduleNext(); }, Qt::QueuedConnection);
  // The wait releases the mutex while blocked, so showNext can take it. The wait ends once this
  // ticket is done or messageWaitsReleased() holds; wakeWaiters makes the waiters check again.
  closed_.wait(lock, [this, ticket] { return done_ >= ticket || messageWaitsReleased(); });
}

std::size_t UiMessageBoxes::waitingMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

// Only wakes the waiters so that they re-check their predicate. It changes no state.
void UiMessageBoxes::wakeWaiters() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_.notify_all();
}

void UiMessageBoxes::scheduleNext() {
  // Keeps at most one showNext pending. scheduled_ is touched only on the user-interface thread,
  // so it is not under the mutex.
  if (scheduled_) return;
  scheduled_ = true;
  // If this object is destroyed before the callback runs, the callback does nothing.
  const QPointer<UiMessageBoxes> self(this);
  WhenNoMessageOpen([self] {
    if (self) self->showNext();
  });
}

void UiMessageBoxes::showNext() {
  scheduled_ = false;
  Pending next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return;
    next = pending_.front();
    pending_.pop_front();
  }
  // Over the program's main window when it has one.
  InfoBox(QApplication::activeWindow(), next.text);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The queue is served in ticket order, so max only guards done_ against going backwards.
    done_ = std::max(done_, next.ticket);
    closed_.notify_all();
    if (pending_.empty()) return;
  }
  scheduleNext();
}

// ---- Tray ------------------------------------------------------------------

namespace {

class SystemTray final : public TrayIcon {
 public:
  bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
  bool add(platform::MessageWindow* window, const QIcon& icon, const QString& tip) override {
    // Without a notification area, nothing is created and the caller gets false.
    if (!isAvailable()) return false;
    // A second add replaces the earlier icon.
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(tip);
    QPointer<platform::MessageWindow> target(window);
    // Once the target window is gone, activations are dropped instead of posted.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [target](QSystemTrayIcon::ActivationReason r) {
      if (!target) return;
      if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
        target->postMessage(kMsgTray, 0, kLeftButtonDown);
      else if (r == QSystemTrayIcon::Context)
        target->postMessage(kMsgTray, 0, kRightButtonUp);
    });
    icon_->show();
    return true;
  }
  void remove() override { icon_.reset(); }
  bool exists() const override { return icon_ != nullptr; }
  void showBalloon(const QString& title, const QString& text, int timeoutSeconds) override {
    // Converts the seconds to the milliseconds Qt expects. This does nothing before add succeeds
    // or after remove.
    if (icon_) icon_->showMessage(title, text, QSystemTrayIcon::Information, timeoutSeconds * 1000);
  }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

class SkinnedPrompts final : public Prompts {
 public:
  void info(QWidget* parent, const QString& text) override { InfoBox(parent, text); }
  // AskYesNo reports the yes answer as 1.
  bool askYesNo(QWidget* parent, const QString& text) override { return AskYesNo(parent, text) == 1; }
  bool askText(QWidget* parent, const QString& text, QString& out) override {
    return AskText(parent, text, out) == 1;
  }
};

}  // namespace

std::unique_ptr<TrayIcon> makeSystemTrayIcon() { return std::make_unique<SystemTray>(); }

Prompts& skinnedPrompts() {
  // A single shared instance, created on first use.
  static SkinnedPrompts prompts;
  return prompts;
}

}  // namespace lumera
