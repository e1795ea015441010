// Fitting a caption into its rectangle, step by step: one line, wrapped
// lines where the rectangle is tall enough, a smaller font, lines broken
// inside words, and only then cut (with the whole text as tooltip).
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"

class TextFitTest : public QObject {
  Q_OBJECT

 private slots:
  void stepsInOrder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");  // the rectangle, as a part of the text's width at 12 px
    QTest::addColumn<int>("lineCount");  // its height, in 12 px lines
    QTest::addColumn<QString>("how");
    QTest::newRow("fits") << "Apply" << 1.1 << 1 << "line";
    QTest::newRow("two words, tall enough") << "Repeat until the key is pressed again" << 0.7 << 2 << "wrapped";
    QTest::newRow("too low for two lines") << "Lighting effects" << 0.85 << 1 << "smaller";
    QTest::newRow("one long word") << "Übernehmen" << 0.85 << 2 << "smaller";
    QTest::newRow("a word wider than the smallest size") << "Следующий" << 0.4 << 3 << "broken";
    QTest::newRow("nothing holds it") << "Repeat until the key is pressed again" << 0.3 << 1 << "cut";
  }
  void stepsInOrder() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(int, lineCount);
    QFETCH(QString, how);
    QFont font = platform::dialogFont(14);
    font.setPixelSize(12);
    const QFontMetrics fm(font);
    const QRect box(0, 0, static_cast<int>(width * fm.horizontalAdvance(text)), lineCount * fm.lineSpacing());
    const platform::FittedText fit = platform::fitText(text, box, font, Qt::AlignCenter);
    QCOMPARE(fit.whole, how != "cut");
    if (fit.whole) QCOMPARE(fit.shown, text);  // never changed
    else QVERIFY(fit.shown.endsWith(QChar(0x2026)));
    const bool smaller = fit.font.pixelSize() < 12;
    QCOMPARE(smaller, how == "smaller" || how == "broken");
    QCOMPARE(bool(fit.flags & Qt::TextWordWrap), how == "wrapped");
    QCOMPARE(bool(fit.flags & Qt::TextWrapAnywhere), how == "broken");
    QVERIFY(fit.font.pixelSize() >= 8 || how == "broken");
    // What is drawn stays inside the rectangle.
    const QRect need = QFontMetrics(fit.font).boundingRect(box, fit.flags, fit.shown);
    QVERIFY2(need.width() <= box.width(), qPrintable(QStringLiteral("%1 > %2").arg(need.width()).arg(box.width())));
  }

  // A cut caption becomes its owner's tooltip (or the tip over its box when
  // the owner paints several), and the recorder hears of every caption.
  void cutTextsAreToldAndShownAsTips() {
    QWidget owner;
    owner.resize(200, 40);
    std::vector<platform::TextFitReport> heard;
    platform::setTextFitRecorder([&heard](const platform::TextFitReport& r) { heard.push_back(r); });
    QImage canvas(200, 40, QImage::Format_ARGB32);
    QPainter p(&canvas);
    p.setFont(platform::dialogFont(14));
    platform::drawFittedText(p, QRect(0, 0, 150, 20), Qt::AlignLeft, QStringLiteral("OK"), &owner);
    platform::drawFittedText(p, QRect(0, 0, 12, 12), Qt::AlignLeft, QStringLiteral("Repeat until the key is pressed"),
                             &owner);
    platform::setTextFitRecorder({});
    QCOMPARE(heard.size(), std::size_t(2));
    QVERIFY(heard[0].fit.whole);
    QVERIFY(!heard[1].fit.whole);
    QCOMPARE(heard[1].owner, &owner);
    QCOMPARE(owner.toolTip(), QStringLiteral("Repeat until the key is pressed"));
    // Fitting whole again takes the tip away.
    platform::drawFittedText(p, QRect(0, 0, 200, 40), Qt::AlignLeft, QStringLiteral("Repeat until the key is pressed"),
                             &owner);
    QVERIFY(owner.toolTip().isEmpty());
  }
};

QObject* makeTextFitTest() { return new TextFitTest; }

#include "text_fit_test.moc"
