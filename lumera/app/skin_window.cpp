/*
 * Shared helpers for skinned windows: finding and loading skin files, text lookup, key names
 * routed through optional hooks, and placing and opening the skinned menu through the Orvane
 * binding. CSkinWnd is the base for skinned windows. It is either a frameless top-level window or
 * a child widget, and paints its background picture. It closes any open skin menu on WM_COMMAND
 * and on left presses, and can centre itself over its owner window within the work area.
 */
#include "lumera/app/skin_window.h"

#include <QMouseEvent>
#include <QPainter>

#include "lumera/model/config.h"
#include "lumera/model/keycodes.h"
#include "platform/paths.h"
#include "platform/ui/app_shell.h"
#include "platform/ui/window_look.h"
#include "shared/orvane_binding.h"
#include "shared/text_table.h"

namespace lumera {

// The name is resolved under the program folder's skins subfolder through resolveNoCase.
QString skinPath(const QString& name) {
  return QString::fromStdString(platform::resolveNoCase(platform::programFolder(), "skins/" + name.toStdString()));
}

QImage loadSkin(const QString& name) {
  return platform::loadImage(skinPath(name).toStdString());
}

QString uiText(std::string_view key) { return QString::fromStdU16String(shared::Text(key)); }

// A single hooks object is created on first use and stays empty until callers fill it in.
UiHooks& uiHooks() {
  static UiHooks hooks;
  return hooks;
}

namespace {
// The program's text table as the model's text lookup.
class TableTexts final : public TextLookup {
 public:
  // Each lookup goes straight to the program's text table.
  std::u16string text(std::string_view key) const override { return shared::Text(key); }
};
}  // namespace

const TextLookup& programTexts() {
  static const TableTexts texts;
  return texts;
}

std::u16string keyNameOf(unsigned vk) {
  // A key-name hook, when set, overrides the text-table lookup entirely.
  if (uiHooks().keyName) return uiHooks().keyName(vk);
  return KeyName(vk, programTexts());
}

// Without a hook, every function name is the empty string.
std::u16string functionNameOf(const KeyFunction& f) {
  return uiHooks().functionName ? uiHooks().functionName(f) : std::u16string();
}

// Each item is counted as 20 pixels. The menu opens below the control unless it would pass the
// screen height, in which case it opens above it. Example: control y 700, height 24, 10 items,
// screen 768; 724 + 200 > 768, so y = 500.
QPoint skinMenuPosition(const QRect& controlGlobal, int itemCount, int screenHeight) {
  const int bottom = controlGlobal.y() + controlGlobal.height();
  int y = bottom;
  if (bottom + itemCount * 20 > screenHeight) y = controlGlobal.y() - itemCount * 20;
  return QPoint(controlGlobal.x() + 2, y);
}

bool openSkinMenu(QWidget* owner, QWidget* control, const std::vector<OrvaneMenuItem>& items, int width,
                  std::intptr_t callerValue) {
  shared::OrvaneBinding& menu = shared::orvane();
  // Nothing opens when the binding cannot create menus or the list is empty, and false is
  // returned.
  if (!menu.hasCreate() || items.empty()) return false;
  const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
  const QPoint at = skinMenuPosition(global, static_cast<int>(items.size()), platform::fullScreenClientHeight());
  const Options& o = theConfig().options();
  // A width of 0 or less means the control's width minus 4.
  return menu.createLumera(owner, 20, width > 0 ? width : control->width() - 4, at.x(), at.y(),
                           {o.Menu_txt_clr_nr, o.Menu_txt_clr_ov, o.Menu_txt_clr_dn}, callerValue, items);
}

bool openSkinMenuAt(QWidget* owner, QPoint global, const std::vector<OrvaneMenuItem>& items, int width,
                    std::intptr_t callerValue) {
  shared::OrvaneBinding& menu = shared::orvane();
  if (!menu.hasCreate() || items.empty()) return false;
  // A zero-size rect makes the menu open below the point, or end just above it when it would not
  // fit.
  const QPoint at = skinMenuPosition(QRect(global, QSize(0, 0)), static_cast<int>(items.size()),
                                     platform::fullScreenClientHeight());
  const Options& o = theConfig().options();
  // Unlike openSkinMenu, the x is the point's own x, with no 2-pixel shift, and the width is
  // passed on unchanged.
  return menu.createLumera(owner, 20, width, global.x(), at.y(),
                           {o.Menu_txt_clr_nr, o.Menu_txt_clr_ov, o.Menu_txt_clr_dn}, callerValue, items);
}

void closeSkinMenu() { shared::orvane().destroy(); }

CSkinWnd::CSkinWnd(QWidget* parent, bool asChild)
    : platform::MessageWindow(parent, asChild ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint) {
  setFont(platform::dialogFont(14));
  // Only top-level windows are given background dragging.
  setBackgroundDrag(!asChild);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CSkinWnd::onMessage(unsigned message, platform::WPARAM w, platform::LPARAM l, platform::LRESULT& result) {
  // Any command, such as a button click, closes an open skin menu before the base handles it.
  if (message == platform::WM_COMMAND) closeSkinMenu();
  return platform::MessageWindow::onMessage(message, w, l, result);
}

void CSkinWnd::mousePressEvent(QMouseEvent* e) {
  // A left press anywhere on the window closes the skin menu.
  if (e->button() == Qt::LeftButton) closeSkinMenu();
  platform::MessageWindow::mousePressEvent(e);
}

void CSkinWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // With no background picture the window is filled with dark grey. Otherwise the picture is
  // stretched to the whole window.
  if (background_.isNull())
    p.fillRect(rect(), QColor(0x32, 0x32, 0x32));
  else
    p.drawImage(rect(), background_);
}

void CSkinWnd::placeOverParent() {
  // The background's size wins over the current size when there is a picture.
  const QSize size = background_.isNull() ? this->size() : background_.size();
  // A top-level window gets a fixed size, while a child is only resized.
  if (isWindow())
    platform::fixWindowSize(this, size);
  else
    resize(size);
  const QRect screen = platform::workArea();
  QRect r(QPoint(0, 0), size);
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  // The window is centred on the owner's whole top-level frame, not just the parent widget.
  if (owner) r.moveCenter(owner->frameGeometry().center());
  // Without an owner, or when the centred rect leaves the work area, each axis is centred on the
  // work area instead.
  if (!owner || !screen.contains(r)) {
    // A window as long as or longer than the work area on one axis starts 10 pixels in. Otherwise
    // it is centred: a work area 1280 wide with a window 400 wide gives x = 440.
    auto axis = [](int screenStart, int screenLen, int len) {
      return len >= screenLen ? screenStart + 10 : screenStart + (screenLen - len) / 2;
    };
    r.moveTo(axis(screen.x(), screen.width(), size.width()), axis(screen.y(), screen.height(), size.height()));
  }
  move(r.topLeft());
}

}  // namespace lumera
