/*
 * A custom-drawn tree control. Each node lives in nodes_, keyed by a TreeItem handle that
 * InsertItem takes from the counter next_, and keeps its own ordered child list, while top-level
 * order is kept in top_. The visible rows are rebuilt on demand by a depth-first walk that enters
 * only expanded nodes. HitTest, itemRect, EnsureVisible, clampScroll and painting all work from
 * that list, placing row i at y = i*kRowHeight - scroll_. Mouse input changes selected_ and posts
 * kMsgTree* messages to the parent, carrying the control id and the item. The up and down keys are
 * left to the parent. Handle 0 stands for no item throughout.
 */
#include "lumera/app/tree_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "lumera/model/config.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"

namespace lumera {

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent, int controlId) : platform::MessageWindow(parent) {
  setControlId(controlId);
  // Focus is taken only by clicking, and the Delete key handling needs that focus.
  setFocusPolicy(Qt::ClickFocus);
  // Opaque painting: paintEvent fills or draws the whole area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(platform::dialogFont(13));
}

CTreeCtrlEx::~CTreeCtrlEx() = default;

void CTreeCtrlEx::SetFolderImages(const QImage& open, const QImage& closed) {
  open_ = open;
  closed_ = closed;
  update();
}

void CTreeCtrlEx::SetColours(QColor text, QColor selectedText, QColor background, QColor selectedRow) {
  text_ = text;
  selectedText_ = selectedText;
  background_ = background;
  selectedRow_ = selectedRow;
  update();
}

// The piece is drawn at the control's origin as given, so it must already be cut to the control.
void CTreeCtrlEx::SetTransparent(bool on, const QImage& parentBackground) {
  transparent_ = on;
  parentPiece_ = parentBackground;
  update();
}

void CTreeCtrlEx::ApplySkinOptions(const QImage& parentBackground) {
  const Options& o = theConfig().options();
  SetColours(platform::colourFromRef(o.LstBox_txt_clr_nr), platform::colourFromRef(o.LstBox_txt_clr_dn),
             platform::colourFromRef(o.LstBox_bkg_clr), platform::colourFromRef(o.LstBox_item_clr));
  // The piece is cut at geometry(), which is in parent coordinates. The picture passed in must
  // therefore be the parent's whole background, and the control must already be placed.
  SetTransparent(o.ListTrans != 0, parentBackground.isNull() ? QImage() : parentBackground.copy(geometry()));
}

// Returns null for any handle not in nodes_, including 0.
CTreeCtrlEx::Node* CTreeCtrlEx::node(TreeItem item) {
  auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : &it->second;
}

const CTreeCtrlEx::Node* CTreeCtrlEx::node(TreeItem item) const {
  auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : &it->second;
}

// Any handle without a node, the root included, gets the top-level list.
std::vector<TreeItem>& CTreeCtrlEx::childList(TreeItem parent) {
  if (Node* n = node(parent)) return n->children;
  return top_;
}

const std::vector<TreeItem>* CTreeCtrlEx::childList(TreeItem parent) const {
  // The const form maps only kTreeRoot to top_ and returns null for other unknown handles.
  if (parent == kTreeRoot) return &top_;
  const Node* n = node(parent);
  return n ? &n->children : nullptr;
}

TreeItem CTreeCtrlEx::InsertItem(const QString& text, int kind, std::int64_t value, TreeItem parent, TreeItem after,
                                 const QImage& icon) {
  // An unknown parent makes the insert fail and return 0.
  if (parent != kTreeRoot && !isItem(parent)) return 0;
  // next_ only grows, even across DeleteAllItems, so a deleted handle is never handed out again.
  const TreeItem item = next_++;
  Node n;
  n.parent = parent;
  n.text = text;
  n.kind = kind;
  n.value = value;
  n.icon = icon;
  nodes_.emplace(item, std::move(n));
  std::vector<TreeItem>& list = childList(parent);
  // Insertion position: with the list [5,7] and after = 5, the list becomes [5,new,7]. An after
  // that is not in the list appends at the end.
  if (after == kTreeFirst) {
    list.insert(list.begin(), item);
  } else {
    auto at = std::find(list.begin(), list.end(), after);
    list.insert(at == list.end() ? list.end() : at + 1, item);
  }
  update();
  return item;
}

void CTreeCtrlEx::removeNode(TreeItem item) {
  Node* n = node(item);
  if (!n) return;
  // Children are removed depth-first before the node itself.
  const std::vector<TreeItem> kids = n->children;
  for (TreeItem k : kids) removeNode(k);
  // A selection anywhere in the removed subtree becomes 0.
  if (selected_ == item) selected_ = 0;
  // Only the map entry goes here; DeleteItem has already unlinked the item from its parent's list.
  nodes_.erase(item);
}

bool CTreeCtrlEx::DeleteItem(TreeItem item) {
  Node* n = node(item);
  if (!n) return false;
  // The item is unlinked from its parent's order first, then its subtree is dropped.
  std::vector<TreeItem>& list = childList(n->parent);
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
  removeNode(item);
  // Fewer rows can leave scroll_ past the end, so it is clamped again.
  clampScroll();
  update();
  return true;
}

void CTreeCtrlEx::DeleteAllItems() {
  nodes_.clear();
  top_.clear();
  selected_ = 0;
  // The scroll offset and selection are reset, but next_ is kept.
  scroll_ = 0;
  update();
}

TreeItem CTreeCtrlEx::GetParentItem(TreeItem item) const {
  const Node* n = node(item);
  return n ? n->parent : 0;
}

// For kTreeRoot this gives the first top-level item, and 0 when there is none or the handle is
// unknown.
TreeItem CTreeCtrlEx::GetChildItem(TreeItem item) const {
  const std::vector<TreeItem>* list = childList(item);
  return list && !list->empty() ? list->front() : 0;
}

// Siblings are found by a linear search of the parent's list, and 0 is returned at either end.
TreeItem CTreeCtrlEx::GetNextSiblingItem(TreeItem item) const {
  const Node* n = node(item);
  if (!n) return 0;
  const std::vector<TreeItem>& list = *childList(n->parent);
  auto at = std::find(list.begin(), list.end(), item);
  return at != list.end() && at + 1 != list.end() ? *(at + 1) : 0;
}

TreeItem CTreeCtrlEx::GetPrevSiblingItem(TreeItem item) const {
  const Node* n = node(item);
  if (!n) return 0;
  const std::vector<TreeItem>& list = *childList(n->parent);
  auto at = std::find(list.begin(), list.end(), item);
  return at != list.end() && at != list.begin() ? *(at - 1) : 0;
}

std::vector<TreeItem> CTreeCtrlEx::children(TreeItem item) const {
  const std::vector<TreeItem>* list = childList(item);
  return list ? *list : std::vector<TreeItem>();
}

// Depth counts the ancestors below the root: a top-level item is 0, its child 1.
int CTreeCtrlEx::depth(TreeItem item) const {
  int d = 0;
  for (const Node* n = node(item); n && n->parent != kTreeRoot; n = node(n->parent)) ++d;
  return d;
}

QString CTreeCtrlEx::GetItemText(TreeItem item) const {
  const Node* n = node(item);
  return n ? n->text : QString();
}

void CTreeCtrlEx::SetItemText(TreeItem item, const QString& text) {
  if (Node* n = node(item)) {
    n->text = text;
    update();
  }
}

// Unknown items report kind 0 and value 0.
int CTreeCtrlEx::kind(TreeItem item) const {
  const Node* n = node(item);
  return n ? n->kind : 0;
}

std::int64_t CTreeCtrlEx::value(TreeItem item) const {
  const Node* n = node(item);
  return n ? n->value : 0;
}

// Changing a value does not repaint, since values are not drawn.
void CTreeCtrlEx::SetValue(TreeItem item, std::int64_t value) {
  if (Node* n = node(item)) n->value = value;
}

void CTreeCtrlEx::SetItemIcon(TreeItem item, const QImage& icon) {
  if (Node* n = node(item)) {
    n->icon = icon;
    update();
  }
}

void CTreeCtrlEx::SelectItem(TreeItem item) {
  // An unknown handle clears the selection.
  selected_ = isItem(item) ? item : 0;
  if (selected_) {
    // Open the folders above it so that it can be seen.
    for (TreeItem p = GetParentItem(selected_); p != kTreeRoot; p = GetParentItem(p)) {
      Node* n = node(p);
      n->expanded = n->everExpanded = true;
    }
    // EnsureVisible follows the expanding because itemRect finds only rows that are visible.
    EnsureVisible(selected_);
  }
  update();
}

void CTreeCtrlEx::Expand(TreeItem item, bool open) {
  Node* n = node(item);
  if (!n) return;
  n->expanded = open;
  // everExpanded stays true after collapsing, and wasExpanded reports it.
  if (open) n->everExpanded = true;
  // A selection inside a closed folder moves to the folder.
  if (!open)
    for (TreeItem p = GetParentItem(selected_); selected_ && p != kTreeRoot; p = GetParentItem(p))
      if (p == item) selected_ = item;
  // Collapsing removes rows, so the scroll offset is clamped again. Example: with A > B > C and C
  // selected, collapsing A walks up from B to A and moves the selection to A.
  clampScroll();
  update();
}

bool CTreeCtrlEx::isExpanded(TreeItem item) const {
  const Node* n = node(item);
  return n && n->expanded;
}

bool CTreeCtrlEx::wasExpanded(TreeItem item) const {
  const Node* n = node(item);
  return n && n->everExpanded;
}

// Items are added in display order, and only expanded nodes add their children.
void CTreeCtrlEx::collectVisible(TreeItem parent, std::vector<TreeItem>& out) const {
  const std::vector<TreeItem>* list = childList(parent);
  if (!list) return;
  for (TreeItem i : *list) {
    out.push_back(i);
    if (node(i)->expanded) collectVisible(i, out);
  }
}

std::vector<TreeItem> CTreeCtrlEx::visibleItems() const {
  std::vector<TreeItem> out;
  collectVisible(kTreeRoot, out);
  return out;
}

TreeItem CTreeCtrlEx::HitTest(QPoint p) const {
  if (!rect().contains(p)) return 0;
  // A click at y 5 with scroll_ equal to 2*kRowHeight lands in row 2.
  const int row = (p.y() + scroll_) / kRowHeight;
  const std::vector<TreeItem> shown = visibleItems();
  // A row past the last visible item, such as empty space at the bottom, gives 0.
  return row >= 0 && row < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(row)] : 0;
}

QRect CTreeCtrlEx::itemRect(TreeItem item) const {
  const std::vector<TreeItem> shown = visibleItems();
  auto at = std::find(shown.begin(), shown.end(), item);
  if (at == shown.end()) return QRect();
  const int row = static_cast<int>(at - shown.begin());
  // The rect spans the full width and is in widget coordinates after scrolling. A null rect means
  // the item is not shown.
  return QRect(0, row * kRowHeight - scroll_, width(), kRowHeight);
}

void CTreeCtrlEx::EnsureVisible(TreeItem item) {
  const QRect r = itemRect(item);
  if (r.isNull()) return;
  // An item above the top scrolls up by exactly its overshoot, and one below the bottom scrolls
  // down so its last pixel row is the widget's last.
  if (r.top() < 0) scroll_ += r.top();
  if (r.bottom() >= height()) scroll_ += r.bottom() - height() + 1;
  clampScroll();
  update();
}

void CTreeCtrlEx::clampScroll() {
  const int content = static_cast<int>(visibleItems().size()) * kRowHeight;
  // The maximum offset is the content height minus the widget height, and 0 when the content is
  // shorter, because the outer max is applied last.
  scroll_ = std::max(0, std::min(scroll_, content - height()));
}

// Messages are posted, not sent, and only when the parent is a MessageWindow. wParam is the
// control id and lParam the item handle.
void CTreeCtrlEx::notifyParent(unsigned message, TreeItem item) {
  if (auto* p = qobject_cast<platform::MessageWindow*>(parentWidget()))
    p->postMessage(message, static_cast<platform::WPARAM>(controlId()), static_cast<platform::LPARAM>(item));
}

void CTreeCtrlEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Transparency takes effect only when a parent piece exists; otherwise the plain background
  // colour is used.
  if (transparent_ && !parentPiece_.isNull())
    p.drawImage(0, 0, parentPiece_);
  else
    p.fillRect(rect(), background_);
  p.setFont(font());
  const std::vector<TreeItem> shown = visibleItems();
  // Drawing starts at the first row touched by the scroll offset and stops once a row's top passes
  // the bottom edge.
  const int first = scroll_ / kRowHeight;
  for (int row = first; row < static_cast<int>(shown.size()); ++row) {
    const int y = row * kRowHeight - scroll_;
    if (y >= height()) break;
    const TreeItem item = shown[static_cast<std::size_t>(row)];
    const Node& n = *node(item);
    const bool sel = item == selected_;
    const QRect rowRect(0, y, width(), kRowHeight);
    if (sel) p.fillRect(rowRect, selectedRow_);
    // Each level of depth indents the row by kIndent, after a 2-pixel margin.
    int x = 2 + depth(item) * kIndent;
    auto drawPicture = [&](const QImage& img) {
      if (img.isNull()) return;
      // Pictures taller than the row less 2 pixels are scaled down to that height. Each picture
      // moves the text start right by its width plus 3.
      const QImage fit = img.height() > kRowHeight - 2 ? img.scaledToHeight(kRowHeight - 2, Qt::SmoothTransformation) : img;
      p.drawImage(x, y + (kRowHeight - fit.height()) / 2, fit);
      x += fit.width() + 3;
    };
    // A folder picture is shown for the folder kind, or for any node that has children, and its
    // open or closed form follows the expanded flag.
    if (n.kind == folderKind_ || !n.children.empty()) drawPicture(n.expanded ? open_ : closed_);
    drawPicture(n.icon);
    p.setPen(sel ? selectedText_ : text_);
    // The text fills the rest of the row up to a 2-pixel right margin.
    platform::drawFittedText(p, QRect(x, y, width() - x - 2, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, n.text,
                             this, platform::CutTextTip::InBox);
  }
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  const TreeItem hit = HitTest(e->pos());
  if (e->button() == Qt::LeftButton) {
    // A left click notifies when the selection changes and on every click on empty space, where
    // the selection becomes 0.
    if (hit != selected_ || hit == 0) {
      selected_ = hit;
      update();
      notifyParent(kMsgTreeClick, hit);
    }
  } else if (e->button() == Qt::RightButton) {
    // The context menu acts on what is under the pointer.
    if (hit != selected_) {
      // A right click notifies only on a change, including a change to 0 on empty space.
      selected_ = hit;
      update();
      notifyParent(kMsgTreeClick, hit);
    }
  }
  e->accept();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* e) {
  // The release reports the item under the pointer at release time, which may differ from the one
  // pressed.
  if (e->button() == Qt::RightButton) notifyParent(kMsgTreeRButtonUp, HitTest(e->pos()));
  e->accept();
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const TreeItem hit = HitTest(e->pos());
  if (!hit) return;
  Node* n = node(hit);
  // A double click toggles a folder before the parent hears of it, so the parent sees the new open
  // state.
  if (n->kind == folderKind_ || !n->children.empty()) Expand(hit, !n->expanded);
  notifyParent(kMsgTreeDblClick, hit);
  e->accept();
}

// Moves are accepted so they do not pass on to the parent.
void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

void CTreeCtrlEx::wheelEvent(QWheelEvent* e) {
  // Each 120-unit wheel step scrolls one row, and rolling up lowers scroll_. Integer division
  // makes any delta under 120, for example 60, scroll nothing.
  scroll_ -= e->angleDelta().y() / 120 * kRowHeight;
  clampScroll();
  update();
  e->accept();
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* e) {
  // The arrow keys are the dialog's: it moves the selection and loads it.
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    e->ignore();
    return;
  }
  // Delete is accepted on press so the base never sees it. The action comes on release.
  if (e->key() == Qt::Key_Delete) {
    e->accept();
    return;
  }
  platform::MessageWindow::keyPressEvent(e);
}

void CTreeCtrlEx::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
    e->ignore();
    return;
  }
  // Auto-repeat releases are skipped, so holding Delete posts only one message, for the item
  // selected at that moment.
  if (e->key() == Qt::Key_Delete && !e->isAutoRepeat()) {
    notifyParent(kMsgTreeDeleteKey, selected_);
    e->accept();
    return;
  }
  platform::MessageWindow::keyReleaseEvent(e);
}

}  // namespace lumera
