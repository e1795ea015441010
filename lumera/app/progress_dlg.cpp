/*
 * A skinned progress window. The caller first sets the paths of a background picture and a bar
 * picture. onInitDialog loads both pictures, sizes and centres the window, and adds an exit
 * button. kMsgProgress messages then set the position, and each paint lays over the background as
 * much of the bar picture as the position allows. Closing the window through the exit button
 * leaves the work it reports on untouched.
 */
#include "lumera/app/progress_dlg.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

#include "lumera/app/png_btn.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"

namespace lumera {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {
// An absolute path is loaded as it stands. Any other path is looked up under the skin folder.
QImage loadPicture(const QString& path) {
  if (QFileInfo(path).isAbsolute()) return platform::loadImage(path.toStdString());
  return loadSkin(path);
}
}  // namespace

CProgressDlg::CProgressDlg(QWidget* parent) : CSkinWnd(parent) {}

CProgressDlg::~CProgressDlg() {
  // Logging happens only when debug_ is set.
  if (debug_) platform::debugOutput("CProgressDlg::DestroyWindow");
}

void CProgressDlg::SetImages(const QString& background, const QString& bar) {
  backgroundPath_ = background;
  barPath_ = bar;
}

void CProgressDlg::onInitDialog() {
  const QImage bg = loadPicture(backgroundPath_);
  bar_ = loadPicture(barPath_);
  // If either picture is missing, an error box is shown and the dialog ends with IDCANCEL before
  // any background or button exists.
  if (bg.isNull() || bar_.isNull()) {
    platform::messageBox(parentWidget(), u"ProgressDlg skin loss", u"Error", platform::MessageBoxIcon::Error);
    endDialog(platform::IDCANCEL);
    return;
  }
  setBackground(bg);
  // The window takes the background's size before it is placed, and placeOverParent centres it
  // using that size.
  placeOverParent();
  setWindowTitle(QString::fromUtf16(kProgressDlgTitle));
  exit_ = new CPngBtn(this);
  // The exit button sits 36 pixels from the right edge and 10 from the top, and uses its over
  // picture for the down state as well. Its background is cut from the same picture with no offset
  // because the dialog draws that picture at its origin.
  exit_->CreateSkinButton("exit_nr.png", "exit_ov.png", "exit_ov.png", this, bg, QPoint(), false, false, QString(),
                          QPoint(bg.width() - 36, 10), kExitId);
}

bool CProgressDlg::onMessage(unsigned message, WPARAM w, LPARAM l, LRESULT& result) {
  // kMsgProgress is routed to OnSetPos through the dispatch table before anything else sees it.
  static const platform::MessageEntry<CProgressDlg> kMap[] = {{kMsgProgress, &CProgressDlg::OnSetPos}};
  if (platform::dispatchMessages(this, kMap, message, w, l, result)) return true;
  // The base runs first so that its WM_COMMAND handling, closing any skin menu, still happens. Its
  // return value is not used.
  CSkinWnd::onMessage(message, w, l, result);
  if (message == platform::WM_COMMAND && platform::loWord(w) == kExitId) {
    // Only the window goes; the apply carries on.
    endDialog(platform::IDCANCEL);
    return true;
  }
  return false;
}

LRESULT CProgressDlg::OnSetPos(WPARAM w, LPARAM) {
  // The position travels in wParam as a signed pointer-sized integer and is narrowed to int.
  int pos = static_cast<int>(static_cast<std::intptr_t>(w));
  // A position outside the range is reset to min_, not clamped: with a range of 0..100, a value of
  // 150 shows an empty bar.
  if (pos < min_ || pos > max_) pos = min_;
  pos_ = pos;
  if (debug_) platform::debugOutput(platform::format("CProgressDlg::OnSetPos = %d", pos_));
  // repaint draws at once instead of queuing a paint.
  repaint();
  return 0;
}

int CProgressDlg::barEnd() const {
  // A range where max_ is not above min_ would divide by zero or run backwards, so the bar stays
  // at its left edge.
  if (max_ <= min_) return barRect_.left();  // an empty range shows no progress
  const long long span = static_cast<long long>(barRect_.right()) - barRect_.left();
  // The bar end is worked out in 64 bits so the product cannot overflow. With left 10, right 210,
  // a range of 0..100 and a position of 25: 10 + 25*200/100 = 60.
  return barRect_.left() + static_cast<int>(static_cast<long long>(pos_ - min_) * span / (max_ - min_));
}

// Return, Enter, Escape and Space are swallowed and never reach the base, so none of them acts on
// the dialog.
void CProgressDlg::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
      return;
    default:
      CSkinWnd::keyPressEvent(e);
  }
}

void CProgressDlg::paintEvent(QPaintEvent* e) {
  CSkinWnd::paintEvent(e);
  QPainter p(this);
  // The end is an x in window coordinates, so the bar picture is laid over the window from its
  // top-left corner and cropped at that column.
  const int end = std::max(0, barEnd());
  if (!bar_.isNull() && end > 0) p.drawImage(QPoint(0, 0), bar_, QRect(0, 0, end, bar_.height()));
  if (text_.isEmpty()) return;
  p.setFont(font());
  p.setPen(Qt::white);
  // The caption is drawn in white, left-aligned, inside textRect_.
  platform::drawFittedText(p, textRect_, Qt::AlignLeft | Qt::AlignVCenter, text_, this);
}

}  // namespace lumera
