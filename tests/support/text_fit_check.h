// The window tests' text-fit check: every text a window shows must come out
// whole in the rectangle it is given. Painted captions report through
// platform::drawFittedText; Qt's own labels and buttons are measured.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace testsupport {

struct TextFitFinding {
  QString where;  // window title and the widget's class (and object name)
  QString text;   // the whole text
  QString shown;  // what could be shown
  QRect box;
};

// Paints `top` and every visible widget in it, and returns each text that
// did not come out whole.
std::vector<TextFitFinding> textFitFindings(QWidget* top);
// One line per finding, for a failure message or the closing list.
QString describeFindings(const std::vector<TextFitFinding>& findings);

}  // namespace testsupport
