// The services the Lumera program plugs into its model and windows: the
// model's message boxes and the skinned message dialogs of the main window, each behind a small interface so that
// tests can put stand-ins in their place.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "lumera/model/services.h"

class QWidget;

namespace platform {
class MessageWindow;
}

namespace lumera {

// The model's message boxes as platform message boxes. On the
// user-interface thread a box is shown at once (and returns when closed);
// from any other thread it is handed to the user-interface thread and the
// caller goes on at once, so a worker never waits on a box while the
// window waits on the worker. Installs itself for its lifetime.
class UiMessageBoxes final : public QObject, public MessageBoxes {
 public:
  UiMessageBoxes();
  ~UiMessageBoxes() override;
  void show(std::u16string_view caption, std::u16string_view text, MessageIcon icon) override;
};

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
