#include "platform/ui/text_fit.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>

namespace platform {

namespace {

int pixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return std::max(1, QFontMetrics(font).height() * 6 / 7);
}

// One try at one font size: a single line, else wrapped lines.
bool fitsAt(const QString& text, const QRect& box, const QFont& font, int alignment, FittedText& out) {
  const QFontMetrics fm(font);
  const int align = alignment & ~(Qt::TextSingleLine | Qt::TextWordWrap);
  if (fm.horizontalAdvance(text) <= box.width() && fm.height() <= box.height() + 2 && !text.contains('\n')) {
    out = {font, text, align | Qt::TextSingleLine, 1, true};
    return true;
  }
  // Two lines need one line's spacing and another line's height.
  if (box.height() + 2 < fm.lineSpacing() + fm.height() && !text.contains('\n')) return false;
  const QRect need = fm.boundingRect(QRect(0, 0, box.width(), INT_MAX / 4), align | Qt::TextWordWrap, text);
  if (need.width() > box.width() || need.height() > box.height() + 2) return false;
  out = {font, text, align | Qt::TextWordWrap, std::max(1, need.height() / std::max(1, fm.lineSpacing())), true};
  return true;
}

}  // namespace

FittedText fitText(const QString& text, const QRect& box, const QFont& font, int alignment, int smallestPixelSize) {
  FittedText fit;
  const int start = pixelSizeOf(font);
  const int smallest = smallestPixelSize > 0 ? std::min(start, smallestPixelSize) : std::min(start, std::max(8, start - 3));
  QFont f = font;
  for (int px = start; px >= smallest; --px) {
    if (px != start || font.pixelSize() > 0) f.setPixelSize(px);
    if (fitsAt(text, box, f, alignment, fit)) return fit;
  }
  // The smallest size, broken inside words: every letter still shows (a
  // long name on a small key).
  {
    const QFontMetrics fm(f);
    const int align = alignment & ~(Qt::TextSingleLine | Qt::TextWordWrap);
    const QRect need = fm.boundingRect(QRect(0, 0, box.width(), INT_MAX / 4), align | Qt::TextWrapAnywhere, text);
    if (need.width() <= box.width() && need.height() <= box.height() + 2)
      return {f, text, align | Qt::TextWrapAnywhere, std::max(1, need.height() / std::max(1, fm.lineSpacing())), true};
  }
  // Nothing holds it: the given font, cut at the end.
  const QFontMetrics fm(font);
  const int align = alignment & ~(Qt::TextSingleLine | Qt::TextWordWrap);
  return {font, fm.elidedText(text, Qt::ElideRight, box.width()), align | Qt::TextSingleLine, 1, false};
}

}  // namespace platform
