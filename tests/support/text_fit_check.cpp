/*
 * Lists the texts in a window that do not fit their space, for window tests. It first installs a
 * recorder on the platform text-fit hook and paints the window offscreen with grab(). Every fitted
 * caption painted during that pass reports whether it came out whole. The recorder is then
 * removed, and the captions of visible unwrapped labels without a pixmap, and of buttons, are
 * measured against their contents width. describeFindings turns the combined list into one line
 * per finding.
 */
#include "tests/support/text_fit_check.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "platform/ui/text_fit.h"

namespace testsupport {

namespace {

// Builds the location label from the window title, or the window's class name when the title is
// empty, then adds the widget's class and object name; a null widget gives "?". For example, a
// QPushButton named "ok" in a window titled "Settings" gives "Settings / QPushButton ok".
QString whereOf(const QWidget* w) {
  if (!w) return QStringLiteral("?");
  const QWidget* top = w->window();
  QString where = top->windowTitle().isEmpty() ? QString::fromLatin1(top->metaObject()->className()) : top->windowTitle();
  if (w != top) where += QStringLiteral(" / ") + QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) where += QStringLiteral(" ") + w->objectName();
  return where;
}

}  // namespace

std::vector<TextFitFinding> textFitFindings(QWidget* top) {
  std::vector<TextFitFinding> found;
  // Drops fits that came out whole, and repeats with the same text and box.
  platform::setTextFitRecorder([&found](const platform::TextFitReport& r) {
    if (r.fit.whole) return;
    for (const TextFitFinding& f : found)
      if (f.text == r.text && f.box == r.box) return;  // painted twice
    found.push_back({whereOf(r.owner), r.text, r.fit.shown, r.box});
  });
  top->grab();
  // The recorder must be cleared before returning, because the lambda holds a reference to the
  // local vector.
  platform::setTextFitRecorder({});
  // Qt's own captions, measured against their rectangles.
  for (QWidget* w : top->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(top)) continue;
    QString text;
    int room = 0;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap() == nullptr) {
      text = l->text();
      room = l->contentsRect().width();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      text = b->text();
      // Buttons are given 8 px less room than their contents width.
      room = b->contentsRect().width() - 8;
    }
    if (text.isEmpty()) continue;
    // Measured captions have no shortened form, so their shown field stays empty.
    if (w->fontMetrics().horizontalAdvance(text) > room)
      found.push_back({whereOf(w), text, QString(), w->geometry()});
  }
  return found;
}

QString describeFindings(const std::vector<TextFitFinding>& findings) {
  QString out;
  for (const TextFitFinding& f : findings)
    out += QStringLiteral("  %1: \"%2\" shows as \"%3\" in %4x%5 at %6,%7\n")
               .arg(f.where, f.text, f.shown)
               .arg(f.box.width())
               .arg(f.box.height())
               .arg(f.box.x())
               .arg(f.box.y());
  return out;
}

}  // namespace testsupport
