/*
 * Owner-drawn list box whose items each hold a text and a 32-bit value, with selected_ as the
 * highlighted row (-1 for none) and top_ as the first row shown. paintEvent draws rows from top_
 * down, each with an optional picture looked up by kindOf of its value, plus a scroll bar when
 * hasScrollBar is true. EditItem puts a QLineEdit over one row to rename it. Enter or a loss of
 * focus keeps the typed text and sends WM_LIST_EDIT_DONE to the parent; Escape drops it. Changes
 * to row height, row count or widget size go back through SetTopIndex, which clamps top_ to
 * 0..maxTop and moves the editor.
 */
#include "q350config/controls/list_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"
#include "q350config/controls/control_messages.h"

namespace q350ui {

CListBoxEx::CListBoxEx(QWidget* parent) : platform::MessageWindow(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setFont(platform::dialogFont(13));
  // paintEvent fills the whole widget first, so Qt need not clear it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CListBoxEx::Create(const QRect& rect, int controlId, int itemHeight) {
  setControlId(controlId);
  // At least 1, since visibleRows and itemAt divide by the item height.
  itemHeight_ = std::max(1, itemHeight);
  setGeometry(rect);
  show();
}

void CListBoxEx::SetItemHeight(int h) {
  itemHeight_ = std::max(1, h);
  // Re-clamps top_ for the new number of visible rows.
  SetTopIndex(top_);
  placeEditor();
  update();
}

void CListBoxEx::SetColours(QColor background, QColor text, QColor selectedText) {
  background_ = background;
  text_ = text;
  selectedText_ = selectedText;
  // An open editor is restyled so that it matches the new colours.
  if (editor_)
    editor_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %2;}")
                               .arg(background_.name(), selectedText_.name()));
  update();
}

void CListBoxEx::SetKindPicture(int kind, const QImage& picture) {
  // Drawn for every item whose kindOf(value) equals this kind.
  kindPictures_[kind] = picture;
  update();
}

void CListBoxEx::SetScrollPictures(const QImage& track, const QImage& thumb) {
  trackPicture_ = track;
  thumbPicture_ = thumb;
  update();
}

int CListBoxEx::AddItem(const QString& text, std::uint32_t value, bool rename) {
  return InsertItem(GetCount(), text, value, rename);
}

int CListBoxEx::InsertItem(int index, const QString& text, std::uint32_t value, bool rename) {
  // An index out of range, such as -1, appends the item.
  if (index < 0 || index > GetCount()) index = GetCount();
  // An open rename is dropped first, since the inserted row would shift the item that editing_
  // points to.
  if (editor_) EndEdit(false);
  items_.insert(items_.begin() + index, Item{text, value});
  // The new item becomes the selection and is scrolled into view; rename opens its editor at once.
  selected_ = index;
  ensureVisible(index);
  update();
  if (rename) EditItem(index);
  return index;
}

bool CListBoxEx::DeleteItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (editor_) EndEdit(false);
  items_.erase(items_.begin() + index);
  // The selection follows its item: it clears when that item goes and moves up one when a row
  // above it goes.
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  // Re-clamps top_, since the list may now be too short for the old top.
  SetTopIndex(top_);
  update();
  return true;
}

void CListBoxEx::ResetContent() {
  if (editor_) EndEdit(false);
  items_.clear();
  selected_ = -1;
  top_ = 0;
  update();
}

QString CListBoxEx::GetText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].text : QString();
}

bool CListBoxEx::SetItemText(int index, const QString& text) {
  if (index < 0 || index >= GetCount()) return false;
  items_[static_cast<std::size_t>(index)].text = text;
  update();
  return true;
}

std::uint32_t CListBoxEx::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)].value : 0;
}

bool CListBoxEx::SetItemData(int index, std::uint32_t value) {
  if (index < 0 || index >= GetCount()) return false;
  items_[static_cast<std::size_t>(index)].value = value;
  update();
  return true;
}

bool CListBoxEx::SetCurSel(int index) {
  // -1 is accepted and clears the selection.
  if (index < -1 || index >= GetCount()) return false;
  selected_ = index;
  if (index >= 0) ensureVisible(index);
  update();
  return true;
}

bool CListBoxEx::EditItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (editor_) EndEdit(false);
  // Set before placeEditor, which positions the editor by editing_.
  editing_ = index;
  ensureVisible(index);
  editor_ = new QLineEdit(this);
  editor_->setObjectName(QStringLiteral("renameEditor"));
  editor_->setMaxLength(kRenameLimit);
  editor_->setFont(font());
  editor_->setFrame(false);
  editor_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %2;}")
                             .arg(background_.name(), selectedText_.name()));
  editor_->setText(GetText(index).left(kRenameLimit));
  editor_->selectAll();
  // The filter gives Enter, Escape and loss of focus their meaning.
  editor_->installEventFilter(this);
  placeEditor();
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

void CListBoxEx::EndEdit(bool take) {
  // ending_ stops a nested call while the editor is being taken down.
  if (!editor_ || ending_) return;
  ending_ = true;
  QLineEdit* editor = editor_;
  const int index = editing_;
  // Members are cleared before the editor is hidden, so a call made meanwhile finds no editor;
  // deleteLater is used because EndEdit runs from inside the editor's own event filter.
  editor_ = nullptr;
  editing_ = -1;
  const QString text = editor->text();
  editor->removeEventFilter(this);
  editor->hide();
  editor->deleteLater();
  ending_ = false;
  // The text is kept only when asked and when its item still exists.
  if (!take || index < 0 || index >= GetCount()) return;
  items_[static_cast<std::size_t>(index)].text = text;
  update();
  notifyParent(this, WM_LIST_EDIT_DONE, static_cast<platform::WPARAM>(controlId()), index);
}

bool CListBoxEx::eventFilter(QObject* watched, QEvent* e) {
  if (watched == editor_ && editor_) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        EndEdit(true);
        return true;
      }
      if (k->key() == Qt::Key_Escape) {
        EndEdit(false);
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      // Returns false so that the editor still receives the focus-out event.
      EndEdit(true);
      return false;
    }
  }
  return platform::MessageWindow::eventFilter(watched, e);
}

// At least one row, even when the widget is shorter than a row; height 100 with rows of 22 gives
// 4, and 10 items then give a maxTop of 6.
int CListBoxEx::visibleRows() const { return std::max(1, height() / itemHeight_); }
int CListBoxEx::maxTop() const { return std::max(0, GetCount() - visibleRows()); }

void CListBoxEx::SetTopIndex(int index) {
  const int t = std::clamp(index, 0, maxTop());
  if (t == top_) return;
  top_ = t;
  placeEditor();
  update();
}

void CListBoxEx::ensureVisible(int index) {
  // Scrolls as little as possible: a row above comes to the top, a row below becomes the last one;
  // index 9 with 4 visible rows gives top 6.
  if (index < top_)
    SetTopIndex(index);
  else if (index >= top_ + visibleRows())
    SetTopIndex(index - visibleRows() + 1);
}

QRect CListBoxEx::itemRect(int index) const {
  const int w = width() - (hasScrollBar() ? kScrollBarWidth : 0);
  // Rows are measured from top_, so rows above it get a negative y; the scroll bar, when shown,
  // narrows every row.
  return QRect(0, (index - top_) * itemHeight_, w, itemHeight_);
}

int CListBoxEx::itemAt(QPoint local) const {
  // Points on the scroll bar or below the last item give -1.
  if (local.x() < 0 || local.y() < 0 || local.x() >= itemRect(0).width()) return -1;
  const int i = top_ + local.y() / itemHeight_;
  return i < GetCount() ? i : -1;
}

QRect CListBoxEx::scrollBarRect() const {
  if (!hasScrollBar()) return QRect();
  return QRect(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
}

QRect CListBoxEx::thumbRect() const {
  const QRect bar = scrollBarRect();
  if (bar.isNull()) return QRect();
  const int rows = visibleRows();
  const int count = GetCount();
  // The thumb's length is the visible share of the bar, at least 12 px: a 100 px bar with 4 of 10
  // rows gives 40, leaving 60 of travel, so top 3 of maxTop 6 puts it at y 30.
  const int len = std::max(12, bar.height() * rows / count);
  const int travel = bar.height() - len;
  const int y = maxTop() > 0 ? travel * top_ / maxTop() : 0;
  return QRect(bar.x(), y, bar.width(), len);
}

void CListBoxEx::placeEditor() {
  if (!editor_) return;
  const QRect r = itemRect(editing_);
  // The editor starts after the picture column, one row height wide, when the item's kind has a
  // picture registered; otherwise 2 px in.
  editor_->setGeometry(r.adjusted(kindPictures_.count(kindOf(GetItemData(editing_))) ? itemHeight_ : 2, 0, 0, 0));
  // Shown while its row lies among the visible rows or the partly shown row below them.
  editor_->setVisible(editing_ >= top_ && editing_ < top_ + visibleRows() + 1);
}

void CListBoxEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  p.setFont(font());
  // One extra row is drawn for the partly visible row at the bottom.
  const int last = std::min(GetCount(), top_ + visibleRows() + 1);
  for (int i = top_; i < last; ++i) {
    const QRect r = itemRect(i);
    const Item& item = items_[static_cast<std::size_t>(i)];
    const bool selected = i == selected_;
    if (selected) {
      if (!selectionPicture_.isNull())
        p.drawImage(r, selectionPicture_);
      else
        p.fillRect(r, background_.lighter(160));
    }
    int x = 2;
    const auto pic = kindPictures_.find(kindOf(item.value));
    if (pic != kindPictures_.end() && !pic->second.isNull()) {
      const QImage& img = pic->second;
      p.drawImage(QPoint(r.x() + 2, r.y() + (r.height() - img.height()) / 2), img);
      // The text starts after the picture and a 4 px gap, but never before one row height minus 2.
      x = 2 + std::max(img.width() + 4, itemHeight_ - 2);
    }
    p.setPen(selected ? selectedText_ : text_);
    const QRect textRect = r.adjusted(x, 0, -2, 0);
    platform::drawFittedText(p, textRect, Qt::AlignLeft | Qt::AlignVCenter, item.text, this, platform::CutTextTip::InBox);
  }
  if (hasScrollBar()) {
    const QRect bar = scrollBarRect();
    if (!trackPicture_.isNull())
      p.drawImage(bar, trackPicture_);
    else
      p.fillRect(bar, background_.darker(140));
    const QRect thumb = thumbRect();
    if (!thumbPicture_.isNull())
      p.drawImage(thumb, thumbPicture_);
    else
      p.fillRect(thumb.adjusted(2, 1, -2, -1), text_);
  }
}

void CListBoxEx::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Scroll bar clicks neither select nor notify: on the thumb they start a drag from the current y
  // and top; elsewhere they page one screen up or down.
  if (hasScrollBar() && scrollBarRect().contains(e->pos())) {
    const QRect thumb = thumbRect();
    if (thumb.contains(e->pos())) {
      draggingThumb_ = true;
      dragStartY_ = e->pos().y();
      dragStartTop_ = top_;
    } else {
      SetTopIndex(top_ + (e->pos().y() < thumb.y() ? -visibleRows() : visibleRows()));
    }
    return;
  }
  // A click on the list commits an open rename first.
  if (editor_) EndEdit(true);
  const int index = itemAt(e->pos());
  if (index >= 0) {
    selected_ = index;
    update();
  }
  // The parent is told of every left click off the scroll bar, with -1 for empty space.
  notifyParent(this, WM_LIST_CLICKED, static_cast<platform::WPARAM>(controlId()), index);
}

void CListBoxEx::mouseMoveEvent(QMouseEvent* e) {
  if (!draggingThumb_ || !(e->buttons() & Qt::LeftButton)) return;
  const int travel = scrollBarRect().height() - thumbRect().height();
  if (travel <= 0) return;
  const int dy = e->pos().y() - dragStartY_;
  // Pixels moved become rows as dy times maxTop over travel, rounded to the nearest: travel 60,
  // maxTop 6 and dy 25 give (150 + 30) / 60 = 3 rows.
  SetTopIndex(dragStartTop_ + (dy * maxTop() + (dy >= 0 ? travel / 2 : -travel / 2)) / travel);
}

void CListBoxEx::mouseReleaseEvent(QMouseEvent*) { draggingThumb_ = false; }

// A double click counts as another press.
void CListBoxEx::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CListBoxEx::wheelEvent(QWheelEvent* e) {
  // One wheel notch is 120; each scrolls 3 rows, upward for positive deltas, and deltas under one
  // notch are ignored.
  const int steps = e->angleDelta().y() / 120;
  if (steps != 0) SetTopIndex(top_ - 3 * steps);
  e->accept();
}

void CListBoxEx::resizeEvent(QResizeEvent*) {
  // Re-clamps top_, since the number of visible rows follows the height.
  SetTopIndex(top_);
  placeEditor();
}

}  // namespace q350ui
