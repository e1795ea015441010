/*
 * Draws a caption as fitText fits it, keeps the owner's tooltip in step with whether the text came
 * out whole, and reports each drawn text to the installed recorder. For InBox texts, each cut box
 * and its full text are kept as an alternating rectangle/string pair in a dynamic property of the
 * owner. One shared event filter answers ToolTip events on such owners by looking for the pair
 * whose rectangle holds the mouse.
 */
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include "platform/ui/text_fit.h"

namespace platform {

namespace {

// A function-local static, so it exists on first use; it stays empty until setTextFitRecorder
// installs one.
TextFitRecorder& recorder() {
  static TextFitRecorder r;
  return r;
}

constexpr char kCutTexts[] = "kavroCutTexts";

// Shows the whole text of a cut caption that a window painted among others,
// when the mouse rests on its rectangle.
class CutTextTips final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    const auto* help = static_cast<QHelpEvent*>(e);
    const QVariantList cut = w->property(kCutTexts).toList();
    // Even entries are rectangles and odd entries are texts; the i + 1 bound skips an unpaired
    // last entry. The first rectangle holding the mouse wins, and passing r keeps the tip up while
    // the mouse stays inside it.
    for (int i = 0; i + 1 < cut.size(); i += 2) {
      const QRect r = cut[i].toRect();
      if (!r.contains(help->pos())) continue;
      QToolTip::showText(help->globalPos(), cut[i + 1].toString(), w, r);
      return true;
    }
    return false;
  }
};

void rememberCutText(QWidget* owner, const QRect& box, const QString& text) {
  // One filter object serves every owner; it is created once and never deleted.
  static CutTextTips* tips = new CutTextTips;
  QVariantList cut = owner->property(kCutTexts).toList();
  for (int i = 0; i + 1 < cut.size(); i += 2)
    if (cut[i].toRect() == box && cut[i + 1].toString() == text) return;
  if (cut.isEmpty()) owner->installEventFilter(tips);
  cut << box << text;
  owner->setProperty(kCutTexts, cut);
}

// A box whose text fits now (another language) shows no old tip.
void forgetCutText(QWidget* owner, const QRect& box) {
  QVariantList cut = owner->property(kCutTexts).toList();
  for (int i = 0; i + 1 < cut.size();) {
    // Removes every pair for this box whatever its text, and advances only when nothing was
    // erased.
    if (cut[i].toRect() == box) cut.erase(cut.begin() + i, cut.begin() + i + 2);
    else i += 2;
  }
  owner->setProperty(kCutTexts, cut);
}

}  // namespace

FittedText drawFittedText(QPainter& p, const QRect& box, int alignment, const QString& text, QWidget* owner,
                          CutTextTip tip, int smallestPixelSize) {
  const FittedText fit = fitText(text, box, p.font(), alignment, smallestPixelSize);
  if (!text.isEmpty()) {
    const QFont before = p.font();
    p.setFont(fit.font);
    p.drawText(box, fit.flags, fit.shown);
    p.setFont(before);
  }
  if (owner && !fit.whole) {
    if (tip == CutTextTip::OnOwner && owner->toolTip() != text) owner->setToolTip(text);
    if (tip == CutTextTip::InBox) rememberCutText(owner, box, text);
  } else if (owner && tip == CutTextTip::OnOwner && owner->toolTip() == text) {
    owner->setToolTip(QString());
  } else if (owner && tip == CutTextTip::InBox && owner->property(kCutTexts).isValid()) {
    forgetCutText(owner, box);
  }
  // An empty text is neither drawn nor reported.
  if (recorder() && !text.isEmpty()) recorder()({owner, text, box, fit});
  return fit;
}

void setTextFitRecorder(TextFitRecorder r) { recorder() = std::move(r); }

}  // namespace platform
