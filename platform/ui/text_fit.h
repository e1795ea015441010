// Fitting a caption into the rectangle a window gives it, without ever
// changing the text: one line in the given font when it fits; else as many
// word-wrapped lines as the rectangle is tall enough for; else the same with
// the font a pixel smaller at a time, down to a smallest size; at that size,
// lines broken inside words. Only a text that fits in none of these ways is
// cut with an ellipsis, and then the owner shows the whole text as its
// tooltip.
//
// Every text drawn through drawFittedText is also told to the installed
// TextFitRecorder (when there is one), with whether it came out whole: the
// window tests walk every window in every language with one installed.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QWidget;

namespace platform {

struct FittedText {
  QFont font;
  QString shown;  // the text itself, or cut with an ellipsis when !whole
  int flags = 0;  // alignment, with Qt::TextWordWrap when on several lines
  int lines = 1;
  bool whole = true;
};

// `smallestPixelSize` 0: three pixels below the font, at least 8.
FittedText fitText(const QString& text, const QRect& box, const QFont& font, int alignment,
                   int smallestPixelSize = 0);

enum class CutTextTip {
  OnOwner,  // the owner's only caption: a cut text becomes the owner's tooltip
  InBox,    // one of several texts the owner paints: the tip shows over its box
};

// Fits and draws `text` into `box` with the painter's font; `owner` is the
// widget that paints it (named in findings). Returns how it was fitted.
FittedText drawFittedText(QPainter& p, const QRect& box, int alignment, const QString& text, QWidget* owner,
                          CutTextTip tip = CutTextTip::OnOwner, int smallestPixelSize = 0);

struct TextFitReport {
  const QWidget* owner = nullptr;
  QString text;
  QRect box;  // in the owner's coordinates
  FittedText fit;
};
using TextFitRecorder = std::function<void(const TextFitReport&)>;
// Installs the recorder (an empty function removes it); user-interface
// thread only.
void setTextFitRecorder(TextFitRecorder recorder);

}  // namespace platform
