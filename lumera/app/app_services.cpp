#include "lumera/app/app_services.h"

#include <QCoreApplication>
#include <QThread>

#include "lumera/app/msg_dlg.h"
#include "platform/ui/message_window.h"
#include "platform/ui/window_look.h"

namespace lumera {

namespace {

platform::MessageBoxIcon platformIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return platform::MessageBoxIcon::Information;
    case MessageIcon::Warning: return platform::MessageBoxIcon::Warning;
    case MessageIcon::Error: return platform::MessageBoxIcon::Error;
    default: return platform::MessageBoxIcon::None;
  }
}

}  // namespace

UiMessageBoxes::UiMessageBoxes() { setMessageBoxes(this); }

UiMessageBoxes::~UiMessageBoxes() { setMessageBoxes(nullptr); }

void UiMessageBoxes::show(std::u16string_view caption, std::u16string_view text, MessageIcon icon) {
  std::u16string c(caption), t(text);
  const auto box = [c, t, icon] { platform::messageBox(nullptr, t, c, platformIcon(icon)); };
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    box();
    return;
  }
  QMetaObject::invokeMethod(this, box, Qt::QueuedConnection);
}

namespace {

class SkinnedPrompts final : public Prompts {
 public:
  void info(QWidget* parent, const QString& text) override { InfoBox(parent, text); }
  bool askYesNo(QWidget* parent, const QString& text) override { return AskYesNo(parent, text) == 1; }
  bool askText(QWidget* parent, const QString& text, QString& out) override {
    return AskText(parent, text, out) == 1;
  }
};

}  // namespace

Prompts& skinnedPrompts() {
  static SkinnedPrompts prompts;
  return prompts;
}

}  // namespace lumera
