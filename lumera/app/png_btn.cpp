/*
 * Image buttons drawn from per-state pictures laid over a piece of the parent's background cut out
 * at creation. Mouse handlers keep the hover_, pressed_ and checked_ flags and call update(), and
 * paintEvent turns those flags into a picture and a text colour through stateImage. A left release
 * inside the button, after a press that is still held inside, calls clicked(), which sends
 * WM_COMMAND to the parent. CComboBtn suppresses that click path: a release opens a skinned menu
 * of the current list's first kShownItems items. The chosen id comes back as kMsgMenuChoice, which
 * selects the item, writes its id to the target variable and then sends the same WM_COMMAND.
 */
#include "lumera/app/png_btn.h"

#include <QMouseEvent>
#include <QPainter>

#include "lumera/app/skin_window.h"
#include "lumera/model/config.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"
#include "shared/orvane_binding.h"

namespace lumera {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

// The button stays hidden until CreateSkinButton succeeds, so a failed creation leaves nothing on
// screen.
CPngBtn::CPngBtn(QWidget* parent) : platform::MessageWindow(parent) {
  // Mouse tracking delivers move events with no button held, which mouseMoveEvent needs to set
  // hover_.
  setMouseTracking(true);
  // Opaque painting means Qt does not erase the area first, so paintEvent draws every pixel
  // itself: the background piece or a fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();  // until created
}

bool CPngBtn::CreateSkinButton(const QString& normal, const QString& over, const QString& down, QWidget* parent,
                               const QImage& parentBackground, QPoint parentOffset, bool checkStyle, bool tips,
                               const QString& text, QPoint pos, int controlId) {
  // All three pictures are loaded before any member, parent or geometry changes, so a failure
  // returns with the widget untouched.
  const QImage nr = loadSkin(normal), ov = loadSkin(over), dn = loadSkin(down);
  if (nr.width() <= 0 || ov.isNull() || dn.isNull()) return false;
  if (parent && parentWidget() != parent) setParent(parent);
  setControlId(controlId);
  checkStyle_ = checkStyle;
  // The button takes the normal picture's size, and the over and down pictures are drawn unscaled
  // at the origin. A picture of another size is cropped at the widget edge or leaves part of it
  // uncovered.
  setGeometry(QRect(pos, nr.size()));
  // The piece is taken in parent-picture coordinates: with pos (100,20) and parentOffset (0,30), a
  // normal picture of 40x24 copies the rect at (100,50) of size 40x24.
  background_ = parentBackground.isNull() ? QImage() : parentBackground.copy(QRect(pos + parentOffset, nr.size()));
  SetImages(nr, ov, dn);
  const Options& o = theConfig().options();
  SetTextColours(platform::colourFromRef(o.Btn_txt_clr_nr), platform::colourFromRef(o.Btn_txt_clr_ov),
                 platform::colourFromRef(o.Btn_txt_clr_dn));
  SetText(text);
  if (tips && !text.isEmpty()) setToolTip(text);
  created_ = true;
  show();
  return true;
}

void CPngBtn::SetImages(const QImage& normal, const QImage& over, const QImage& down) {
  // The fourth slot, used for the disabled state, repeats the normal picture.
  images_ = {normal, over, down, normal};
  update();
}

void CPngBtn::SetTextColours(QColor normal, QColor over, QColor down) {
  textColours_ = {normal, over, down};
  update();
}

void CPngBtn::SetCheck(bool checked) {
  // An unchanged state returns early and skips the repaint.
  if (checked == checked_) return;
  checked_ = checked;
  update();
}

void CPngBtn::SetText(const QString& text) {
  text_ = text;
  update();
}

// Precedence runs checked, then hover, then disabled, then normal. A set hover_ flag therefore
// wins over the disabled picture.
int CPngBtn::stateImage() const {
  // A check-style button ignores pressed_ here: only its checked state shows the down picture.
  if (checkStyle_) {
    if (checked_) return 2;
    if (hover_) return 1;
    if (!isEnabled()) return 3;
    return 0;
  }
  if (checked_ || pressed_) return 2;
  if (hover_) return 1;
  if (!isEnabled()) return 3;
  return 0;
}

// The offset follows pressed_ alone, so a checked button that is not being held is drawn
// unshifted.
bool CPngBtn::offsetApplies() const { return pressed_ && pressedOffset_; }

void CPngBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Without a background piece the button is filled with transparent colour instead.
  if (!background_.isNull())
    p.drawImage(0, 0, background_);
  else
    p.fillRect(rect(), Qt::transparent);
  const int state = stateImage();
  const bool offset = offsetApplies();
  // When the offset applies, the picture, icon and text all move one pixel left and one down
  // together.
  const QPoint shift = offset ? QPoint(-1, 1) : QPoint(0, 0);
  p.drawImage(shift, images_[static_cast<std::size_t>(state)]);
  // The disabled state (3) has no colour of its own and uses the normal colour.
  const QColor colour = state == 2 ? textColours_[2] : state == 1 ? textColours_[1] : textColours_[0];
  // The icon is centred vertically: with height 24 and a 16-pixel icon it goes at y 4. Check-style
  // buttons never show it.
  if (!checkStyle_ && !icon_.isNull())
    p.drawImage(QPoint(iconX_ + shift.x(), (height() - icon_.height()) / 2 + shift.y()), icon_);
  if (text_.isEmpty()) return;
  p.setFont(font());
  p.setPen(colour);
  // A null text room means the whole button. The indent then moves the caption right inside that
  // room.
  QRect r = textRect_.isNull() ? rect() : textRect_;
  r.translate(indent_ + shift.x(), shift.y());
  // An explicit format is drawn as given by QPainter::drawText, without the fitted-text helper.
  if (textFormat_ != 0) {
    p.drawText(r, textFormat_, text_);
    return;
  }
  // The caption is centred when there is no indent and left-aligned when the indent is 1 or more.
  const int align = (indent_ < 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  platform::drawFittedText(p, r, align, text_, this, platform::CutTextTip::OnOwner, 8);
}

void CPngBtn::mousePressEvent(QMouseEvent* e) {
  // Only the left button acts. Right and middle presses change nothing.
  if (e->button() != Qt::LeftButton) return;
  // The new state is in place before the parent hears of the click.
  if (checkStyle_ && autoCheck_) SetCheck(!checked_);
  // A press always begins inside the widget, so pressed_ starts true and the down picture shows at
  // once.
  pressed_ = true;
  update();
}

// Qt reports the second click of a double click as a double-click event rather than a press.
// Treating it as a press lets that click set pressed_, so its release also calls clicked().
void CPngBtn::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CPngBtn::mouseMoveEvent(QMouseEvent* e) {
  // Hover is set on the first move over the button and is cleared only by leaveEvent.
  if (!hover_) {
    hover_ = true;
    update();
  }
  // While the left button is held, leaving the button lifts it and coming back presses it again,
  // so the release test below sees the latest position.
  if (e->buttons() & Qt::LeftButton) {
    const bool inside = rect().contains(e->pos());
    if (inside != pressed_) {
      pressed_ = inside;
      update();
    }
  }
}

void CPngBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // pressed_ is cleared before clicked() runs, so the parent sees the button already drawn up.
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  // A release outside the button, or one after the pointer was dragged out, produces no click.
  if (wasPressed && rect().contains(e->pos())) clicked();
}

void CPngBtn::leaveEvent(QEvent*) {
  hover_ = false;
  update();
}

void CPngBtn::changeEvent(QEvent* e) {
  // The enable state decides whether the disabled picture is used, so any change to it needs a
  // repaint.
  if (e->type() == QEvent::EnabledChange) update();
  platform::MessageWindow::changeEvent(e);
}

void CPngBtn::clicked() {
  // wParam packs the control id with BN_CLICKED, and lParam carries this button's address.
  platform::sendMessageTo(parentWidget(), platform::WM_COMMAND,
                          platform::makeWParam(static_cast<unsigned>(controlId()), platform::BN_CLICKED),
                          reinterpret_cast<LPARAM>(this));
}

CComboBtn::CComboBtn(QWidget* parent) : CPngBtn(parent) {}

// An out-of-range list index is ignored. Ids may repeat, and SelectId then finds the first match.
void CComboBtn::AddItem(int list, std::uint32_t id, const QString& text) {
  if (list < 0 || list >= kLists) return;
  lists_[static_cast<std::size_t>(list)].push_back({id, text});
}

void CComboBtn::ClearList(int list) {
  if (list < 0 || list >= kLists) return;
  lists_[static_cast<std::size_t>(list)].clear();
  // Clearing the current list drops the selected index but leaves the shown text and the target
  // variable as they were.
  if (list == curList_) selected_ = -1;
}

// Switching lists changes neither the selected index, the text nor the target.
void CComboBtn::SetCurList(int list) {
  if (list < 0 || list >= kLists) return;
  curList_ = list;
}

void CComboBtn::SelectIndex(int index) {
  const auto& items = lists_[static_cast<std::size_t>(curList_)];
  // Any index outside the current list, negative or too large, clears the text and writes -1 to
  // the target.
  if (index < 0 || index >= static_cast<int>(items.size())) {
    selected_ = -1;
    SetText(QString());
    if (target_) *target_ = -1;
    return;
  }
  selected_ = index;
  SetText(items[static_cast<std::size_t>(index)].text);
  // The 32-bit id is widened into the caller's 64-bit variable when a target is set.
  if (target_) *target_ = items[static_cast<std::size_t>(index)].id;
}

bool CComboBtn::SelectId(std::uint32_t id) {
  const auto& items = lists_[static_cast<std::size_t>(curList_)];
  // Only the first kShownItems items are searched, the same ones the menu shows. With 25 items, an
  // id held only by item 22 returns false.
  const int n = std::min<int>(static_cast<int>(items.size()), kShownItems);
  for (int i = 0; i < n; ++i) {
    if (items[static_cast<std::size_t>(i)].id == id) {
      SelectIndex(i);
      return true;
    }
  }
  return false;
}

// Neither press handler sets pressed_, so a drop-down never shows the down picture or reaches the
// click path.
void CComboBtn::mousePressEvent(QMouseEvent*) {}  // no BN_CLICKED from a drop-down

void CComboBtn::mouseDoubleClickEvent(QMouseEvent*) {}

void CComboBtn::mouseReleaseEvent(QMouseEvent* e) {
  // The menu opens only on a left release inside the button.
  if (e->button() != Qt::LeftButton || !rect().contains(e->pos())) return;
  const auto& items = lists_[static_cast<std::size_t>(curList_)];
  std::vector<OrvaneMenuItem> menu;
  // Items past kShownItems are left out of the menu. An empty list builds no items, and
  // openSkinMenu then refuses to open.
  const int n = std::min<int>(static_cast<int>(items.size()), kShownItems);
  for (int i = 0; i < n; ++i)
    menu.push_back(shared::makeMenuItem(ORVANE_TOP_LEVEL, items[static_cast<std::size_t>(i)].id,
                                        items[static_cast<std::size_t>(i)].text.toStdU16String()));
  // The control id is passed as the caller value.
  openSkinMenu(this, this, menu, menuWidth_, controlId());
}

bool CComboBtn::onMessage(unsigned message, WPARAM w, LPARAM l, LRESULT& result) {
  // wParam carries the chosen item's id.
  if (message == kMsgMenuChoice) {
    // The menu is closed before selecting, so the parent's handling of the command cannot run
    // while it is still open.
    closeSkinMenu();
    // The parent hears a click only when the id is found among the current list's shown items.
    if (SelectId(static_cast<std::uint32_t>(w)))
      platform::sendMessageTo(parentWidget(), platform::WM_COMMAND,
                              platform::makeWParam(static_cast<unsigned>(controlId()), platform::BN_CLICKED),
                              reinterpret_cast<LPARAM>(this));
    result = 0;
    return true;
  }
  return CPngBtn::onMessage(message, w, l, result);
}

}  // namespace lumera
