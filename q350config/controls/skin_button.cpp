/*
 * A skinned push, check or radio button that cuts its normal, hover and pressed faces out of
 * whole-window images at its own rectangle, and may be shaped by a polygon. Create or
 * CreatePolygon must succeed before the button is shown or usable. Mouse events update the pressed
 * and hover flags, currentFace turns those flags and the check state into one face, and paintEvent
 * draws that face clipped to the shape. A completed click updates the check state and then sends
 * the parent a WM_COMMAND with BN_CLICKED.
 */
#include "q350config/controls/skin_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"
#include "q350config/controls/control_messages.h"

namespace q350ui {

// The button stays hidden until createAt succeeds. Mouse tracking lets mouseMoveEvent follow hover
// inside a polygon shape without a button held.
CSkinButton::CSkinButton(QWidget* parent) : platform::MessageWindow(parent) {
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  hide();
}

bool CSkinButton::Create(const FaceSet& faces, const QRect& rect, int controlId, Kind kind) {
  // The shape is the whole rectangle in widget-local coordinates, so createAt sets no mask for it.
  return createAt(faces, rect, QRegion(QRect(QPoint(0, 0), rect.size())), controlId, kind);
}

bool CSkinButton::CreatePolygon(const FaceSet& faces, const QPolygon& corners, int controlId, Kind kind) {
  // Fewer than three corners cannot enclose an area, so the button is not created.
  if (corners.size() < 3) return false;
  int left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
  for (const QPoint& c : corners) {
    left = std::min(left, c.x());
    right = std::max(right, c.x());
    top = std::min(top, c.y());
    bottom = std::max(bottom, c.y());
  }
  // The polygon's region lies inside its corners (the right and bottom
  // edges excluded), as the face rectangle does.
  const QRect bounds = rectLTRB(left, top, right, bottom);
  // The corners move into widget-local coordinates. For example, corners (10,20), (50,20) and
  // (30,60) give a top-left of (10,20) and local corners (0,0), (40,0) and (20,40).
  return createAt(faces, bounds, QRegion(corners.translated(-bounds.topLeft()), Qt::WindingFill), controlId, kind);
}

bool CSkinButton::createAt(const FaceSet& faces, const QRect& rect, const QRegion& shape, int controlId,
                           Kind kind) {
  // On failure nothing is changed and the button stays hidden: there is no normal face, the face
  // does not overlap rect, or the shape is empty.
  if (faces.normal.isNull() || !faces.normal.rect().intersects(rect) || shape.isEmpty()) return false;
  faces_[kNormal] = cutFace(faces.normal, rect);
  // A missing hover or pressed image falls back to the normal cut, so every face index has an
  // image to draw.
  faces_[kOver] = faces.over.isNull() ? faces_[kNormal] : cutFace(faces.over, rect);
  faces_[kDown] = faces.down.isNull() ? faces_[kNormal] : cutFace(faces.down, rect);
  shape_ = shape;
  kind_ = kind;
  setControlId(controlId);
  setGeometry(rect);
  // Child widgets honour their mask when Qt picks the widget under the
  // mouse, which keeps overlapping bounding boxes apart.
  if (shape_ != QRegion(QRect(QPoint(0, 0), rect.size()))) setMask(shape_);
  show();
  return true;
}

void CSkinButton::SetCheck(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  update();
}

void CSkinButton::SetMarked(bool marked) {
  if (marked_ == marked) return;
  marked_ = marked;
  update();
}

void CSkinButton::SetCaption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  update();
}

void CSkinButton::SetCaptionColours(QColor normal, QColor over, QColor down) {
  captionColours_ = {normal, over, down};
  update();
}

void CSkinButton::SetCaptionPixelSize(int px) {
  captionPx_ = px;
  update();
}

// Disabled always shows normal. Checked shows down with no mouse involved. Pressed with the cursor
// dragged off shows over, and pressed with the cursor inside shows down.
CSkinButton::Face CSkinButton::currentFace() const {
  if (!isEnabled()) return kNormal;
  if ((pressed_ && hover_) || checked_) return kDown;
  if (hover_ || pressed_) return kOver;
  return kNormal;
}

// A radio click unchecks only the other radio buttons of the same group that are direct children
// of the same parent. The parent hears of the click after the check state has changed.
void CSkinButton::click() {
  if (!isEnabled()) return;
  if (kind_ == Kind::Check) {
    checked_ = !checked_;
  } else if (kind_ == Kind::Radio) {
    checked_ = true;
    if (QWidget* p = parentWidget()) {
      for (CSkinButton* other : p->findChildren<CSkinButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this && other->kind_ == Kind::Radio && other->group_ == group_) other->SetCheck(false);
    }
  }
  update();
  // The control id and BN_CLICKED are packed into wParam, and the button's handle goes in lParam.
  notifyParent(this, platform::WM_COMMAND, platform::makeWParam(static_cast<unsigned>(controlId()), platform::BN_CLICKED),
               static_cast<platform::LPARAM>(handle()));
}

void CSkinButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Clipping keeps face pixels outside a polygon shape from being drawn.
  p.setClipRegion(shape_);
  const Face f = currentFace();
  p.drawImage(0, 0, faces_[f]);
  if (marked_) {
    p.setPen(QPen(markColour_, 2));
    p.setBrush(Qt::NoBrush);
    // The one-pixel inset keeps the two-pixel pen inside the widget.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  if (!caption_.isEmpty()) {
    p.setFont(platform::dialogFont(captionPx_));
    // The caption colour follows the same face index as the image, except that a disabled button
    // uses grey.
    p.setPen(isEnabled() ? captionColours_[f] : QColor(0x80, 0x80, 0x80));
    const QRect box = rect().adjusted(2, 0, -2, 0);
    platform::drawFittedText(p, box, Qt::AlignCenter, caption_, this);
  }
}

void CSkinButton::mousePressEvent(QMouseEvent* e) {
  // An ignored press outside the shape goes on to the parent widget.
  if (e->button() != Qt::LeftButton || !hitTest(e->pos())) {
    e->ignore();
    return;
  }
  pressed_ = true;
  setHover(true);
  update();
}

void CSkinButton::mouseMoveEvent(QMouseEvent* e) {
  setHover(hitTest(e->pos()));
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* e) {
  // A release counts only if the press started on this button.
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  const bool inside = hitTest(e->pos());
  update();
  // Releasing outside the shape cancels the click.
  if (inside) click();
}

// A second click in quick succession is a click too, not a double click the
// button would otherwise swallow.
void CSkinButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CSkinButton::enterEvent(QEvent*) {
  // Entering the bounding box does not mean the cursor is inside the polygon, so the cursor
  // position is tested.
  const QPoint local = mapFromGlobal(QCursor::pos());
  if (hitTest(local)) setHover(true);
}

void CSkinButton::leaveEvent(QEvent*) { setHover(false); }

void CSkinButton::setHover(bool on) {
  if (hover_ == on) return;
  hover_ = on;
  // The hint is posted only when hover turns on while the button is enabled.
  if (on && isEnabled()) postHint(hint_);
  update();
}

void CSkinButton::changeEvent(QEvent* e) {
  // Clearing pressed_ while the button is disabled makes a later release return early in
  // mouseReleaseEvent instead of clicking.
  if (e->type() == QEvent::EnabledChange) {
    pressed_ = false;
    update();
  }
  platform::MessageWindow::changeEvent(e);
}

}  // namespace q350ui
