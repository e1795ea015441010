/*
 * Paints the skin images that skingen produces, using the palette colours and a few fixed colours.
 * uiFont and headingFont set up the fonts, newImage and drawn create images, and prepare turns on
 * smooth rendering. The painting helpers (panels, wells, button and shaped faces in Normal, Over
 * and Down states, marks, key caps, dialog frames, menu item pictures and small glyphs) each save
 * and restore the painter. Because of that, they can be called one after another on the same
 * painter without their pens, brushes or clips leaking. All text goes through drawText, and keyCap
 * first shrinks or wraps its legend with platform::fitText.
 */
#include "tools/skingen/canvas.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "platform/ui/text_fit.h"

namespace skingen {

using namespace palette;

// A non-CJK font lists the CJK family second, so characters missing from the first family fall
// back to it. A CJK font names only the CJK family.
QFont uiFont(int pixelSize, int weight, bool cjk) {
  QFont f(cjk ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("DejaVu Sans"));
  if (!cjk) f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QFont headingFont(int pixelSize, bool cjk) {
  QFont f = uiFont(pixelSize, QFont::Bold, cjk);
  // Extra letter spacing is a tenth of the pixel size, so a 20 px heading gets 2 px between
  // letters. CJK headings get none.
  if (!cjk) f.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize / 10.0);
  return f;
}

QImage newImage(int w, int h, bool alpha) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // Images with alpha start fully transparent, and opaque ones start filled with the base colour.
  img.fill(alpha ? Qt::transparent : kBase);
  return img;
}

// The body receives a painter that prepare has already set up. end() runs before the image is
// returned, so all painting is finished in it.
QImage drawn(int w, int h, bool alpha, const std::function<void(QPainter&)>& body) {
  QImage img = newImage(w, h, alpha);
  QPainter p(&img);
  prepare(p);
  body(p);
  p.end();
  return img;
}

void prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

// Vertical gradient from the high base colour to the base colour at 35% of the height, ending near
// black at the bottom.
void fillFace(QPainter& p, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, kBaseHigh);
  g.setColorAt(0.35, kBase);
  g.setColorAt(1, QColor(9, 10, 12));
  p.fillRect(r, g);
  // Brushed texture: faint diagonal hairlines, the way anodised metal looks.
  p.save();
  p.setClipRect(r);
  p.setPen(QPen(QColor(255, 255, 255, 6), 1));
  // Lines start one height to the left of r so that the 45-degree strokes also cover the
  // lower-left corner. With r at x 0 and 100 high, the first line runs from (-100, bottom) to (0,
  // top), and one follows every 4 px. The clip keeps them inside r.
  for (qreal x = r.left() - r.height(); x < r.right(); x += 4)
    p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
  p.restore();
}

void panel(QPainter& p, const QRectF& r, qreal radius, const QColor& fill) {
  p.save();
  // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp: a rect from 0
  // to 10 is stroked at 0.5 and 9.5.
  QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, fill.lighter(112));
  g.setColorAt(1, fill);
  p.setPen(QPen(kEdgeSoft, 1));
  p.setBrush(g);
  p.drawRoundedRect(box, radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, 14), 1));
  // The faint highlight sits one pixel below the top and stops `radius` short of each end, so it
  // stays clear of the rounded corners.
  p.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
  p.restore();
}

void well(QPainter& p, const QRectF& r, const QColor& fill) {
  p.save();
  QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(kEdgeSoft, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 2, 2);
  p.setPen(QPen(QColor(0, 0, 0, 120), 1));
  // A dark line just inside the top edge, the inverse of the light one that panel draws.
  p.drawLine(QPointF(box.left() + 1, box.top() + 1), QPointF(box.right() - 1, box.top() + 1));
  p.restore();
}

// An octagon: each corner is cut back by `cut` along both edges. If cut is more than half a side,
// the points cross over.
QPainterPath chamfered(const QRectF& r, qreal cut) {
  QPainterPath path;
  path.moveTo(r.left() + cut, r.top());
  path.lineTo(r.right() - cut, r.top());
  path.lineTo(r.right(), r.top() + cut);
  path.lineTo(r.right(), r.bottom() - cut);
  path.lineTo(r.right() - cut, r.bottom());
  path.lineTo(r.left() + cut, r.bottom());
  path.lineTo(r.left(), r.bottom() - cut);
  path.lineTo(r.left(), r.top() + cut);
  path.closeSubpath();
  return path;
}

void accentLine(QPainter& p, QPointF a, QPointF b, qreal width) {
  p.save();
  QColor glow = kTealBright;
  glow.setAlpha(40);
  // The wide translucent stroke (width + 4) goes down first, and the narrower bright core is drawn
  // over it.
  p.setPen(QPen(glow, width + 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.setPen(QPen(kTeal.lighter(130), width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a, b);
  p.restore();
}

// Fills `brush` and `pen` for the given state. The gradient runs top to bottom across `box`, so
// callers pass the area the fill covers.
static void faceBrushAndPen(Face face, const QRectF& box, QBrush& brush, QPen& pen) {
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  switch (face) {
    case Face::Normal:
      g.setColorAt(0, kRaised);
      g.setColorAt(1, kRaisedLow);
      pen = QPen(kEdge, 1);
      break;
    case Face::Over:
      g.setColorAt(0, kRaised.lighter(125));
      g.setColorAt(1, kRaisedLow.lighter(125));
      pen = QPen(kTealBright, 1);
      break;
    case Face::Down:
      g.setColorAt(0, kTeal.lighter(115));
      g.setColorAt(1, kTealDeep);
      pen = QPen(kTealBright, 1);
      break;
  }
  brush = QBrush(g);
}

void buttonFace(QPainter& p, const QRectF& r, Face face, const QString& caption, const QFont& font,
                qreal radius) {
  p.save();
  QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QBrush brush;
  QPen pen;
  faceBrushAndPen(face, box, brush, pen);
  // For Over and Down, a glow ring is painted first, inset 1 px, and the body and its border are
  // then painted over it. Down gets the stronger alpha.
  if (face != Face::Normal) {
    QColor glow = kTealBright;
    glow.setAlpha(face == Face::Down ? 70 : 45);
    p.setPen(QPen(glow, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
  }
  p.setPen(pen);
  p.setBrush(brush);
  p.drawRoundedRect(box, radius, radius);
  // Lit top edge.
  p.setPen(QPen(QColor(255, 255, 255, face == Face::Down ? 40 : 22), 1));
  p.drawLine(QPointF(box.left() + radius, box.top() + 1), QPointF(box.right() - radius, box.top() + 1));
  // The caption is centred in the full r, not the inset box. It is white in the Over and Down
  // states.
  if (!caption.isEmpty())
    drawText(p, r, Qt::AlignCenter, caption, font, face == Face::Normal ? kText : QColor(255, 255, 255));
  p.restore();
}

void shapedFace(QPainter& p, const QPainterPath& shape, Face face) {
  p.save();
  QBrush brush;
  QPen pen;
  // Same as buttonFace but for any path, with the gradient spanning the path's bounding rect. The
  // 4 px glow is centred on the outline, so its outer half stays visible around the body painted
  // after it.
  faceBrushAndPen(face, shape.boundingRect(), brush, pen);
  if (face != Face::Normal) {
    QColor glow = kTealBright;
    glow.setAlpha(face == Face::Down ? 80 : 50);
    p.setPen(QPen(glow, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
  }
  p.setPen(pen);
  p.setBrush(brush);
  p.drawPath(shape);
  p.restore();
}

void radioMark(QPainter& p, const QRectF& r, Face face, bool on) {
  p.save();
  QRectF box = r.adjusted(1, 1, -1, -1);
  // The circle's diameter is the smaller side after a 1 px inset, centred in r. A 16x12 rect gives
  // a 14x10 box and d = 10.
  qreal d = std::min(box.width(), box.height());
  QRectF c(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
  p.setPen(QPen(face == Face::Normal ? kEdge.lighter(130) : kTealBright, 1.2));
  p.setBrush(kPanelDeep);
  p.drawEllipse(c);
  if (on || face == Face::Down) {
    QRadialGradient g(c.center(), d / 2);
    g.setColorAt(0, kTealBright);
    g.setColorAt(1, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The dot is inset by a quarter of d on each side, so it is half the circle's diameter.
    p.drawEllipse(c.adjusted(d * 0.25, d * 0.25, -d * 0.25, -d * 0.25));
  }
  p.restore();
}

void checkMark(QPainter& p, const QRectF& r, Face face, bool on) {
  p.save();
  QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(face == Face::Normal ? kEdge.lighter(130) : kTealBright, 1));
  p.setBrush(on || face == Face::Down ? kTeal : kPanelDeep);
  p.drawRoundedRect(box, 2, 2);
  if (on || face == Face::Down) {
    // Tick width grows with the box, at no less than 1.4. A 16 px rect gives a 15 px box and a
    // width of 1.875. The tick points are fractions of the box, so the tick scales with it.
    p.setPen(QPen(QColor(255, 255, 255), std::max<qreal>(1.4, box.width() / 8), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    QPolygonF tick;
    tick << QPointF(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52)
         << QPointF(box.left() + box.width() * 0.43, box.top() + box.height() * 0.74)
         << QPointF(box.left() + box.width() * 0.80, box.top() + box.height() * 0.28);
    p.drawPolyline(tick);
  }
  p.restore();
}

void keyCap(QPainter& p, const QRectF& r, const QString& legend, Face face, int fontPx) {
  p.save();
  QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
  // Skirt (the cap's sides) and the dished top surface.
  QColor skirtTop = face == Face::Down ? kTealDeep : QColor(30, 34, 39);
  QColor skirtLow = face == Face::Down ? QColor(3, 40, 48) : QColor(17, 19, 23);
  QLinearGradient skirt(box.topLeft(), box.bottomLeft());
  skirt.setColorAt(0, skirtTop);
  skirt.setColorAt(1, skirtLow);
  p.setPen(QPen(face == Face::Normal ? QColor(6, 7, 9) : kTealBright, 1));
  p.setBrush(skirt);
  p.drawRoundedRect(box, 3, 3);
  QRectF top = box.adjusted(2, 1.5, -2, -3.5);
  QLinearGradient cap(top.topLeft(), top.bottomLeft());
  if (face == Face::Down) {
    cap.setColorAt(0, kTeal.lighter(120));
    cap.setColorAt(1, kTeal);
  } else {
    cap.setColorAt(0, face == Face::Over ? QColor(58, 66, 75) : QColor(44, 50, 57));
    cap.setColorAt(1, face == Face::Over ? QColor(42, 48, 55) : QColor(33, 38, 44));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(cap);
  p.drawRoundedRect(top, 2, 2);
  if (!legend.isEmpty()) {
    QColor ink = face == Face::Normal ? QColor(214, 220, 226) : QColor(255, 255, 255);
    // Centred and whole: a legend wider than the cap goes on two lines or
    // smaller rather than losing letters at both edges.
    const QRect room = top.adjusted(1, 0, -1, 0).toAlignedRect().adjusted(0, 0, -1, 0);
    const platform::FittedText fit =
        platform::fitText(legend, room, uiFont(fontPx, QFont::DemiBold), Qt::AlignCenter, std::min(fontPx, 6));
    drawText(p, top.adjusted(1, 0, -1, 0), fit.flags, fit.shown, fit.font, ink);
  }
  p.restore();
}

// Font and pen are set inside save/restore, so the caller's font and pen come back unchanged.
// `flags` are Qt alignment and text flags.
void drawText(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
              const QColor& colour) {
  p.save();
  p.setFont(font);
  p.setPen(colour);
  p.drawText(r, flags, text);
  p.restore();
}

// `at` is the text baseline. The 3 px bar rises from the baseline to one pixel short of the
// ascent.
void sectionTitle(QPainter& p, QPointF at, const QString& text, const QFont& font) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(kTealBright);
  QFontMetricsF fm(font);
  qreal h = fm.ascent();
  p.drawRect(QRectF(at.x(), at.y() - h + 1, 3, h - 1));
  // The text box starts one ascent above `at` and is top-aligned, so the text's baseline lands on
  // at.y. Its width is a fixed 600.
  drawText(p, QRectF(at.x() + 9, at.y() - fm.ascent(), 600, fm.height()), Qt::AlignLeft | Qt::AlignTop,
           text, font, kText);
  p.restore();
}

void brandMark(QPainter& p, QPointF at, const QString& product, qreal scale) {
  p.save();
  // The mark: a stylised "K" in a teal chevron.
  qreal s = 22 * scale;
  QPainterPath mark;
  mark.moveTo(at.x(), at.y() - s);
  mark.lineTo(at.x() + s * 0.42, at.y() - s);
  mark.lineTo(at.x() + s * 0.42, at.y() - s * 0.58);
  mark.lineTo(at.x() + s * 0.86, at.y() - s);
  mark.lineTo(at.x() + s * 1.3, at.y() - s);
  mark.lineTo(at.x() + s * 0.72, at.y() - s * 0.5);
  mark.lineTo(at.x() + s * 1.3, at.y());
  mark.lineTo(at.x() + s * 0.86, at.y());
  mark.lineTo(at.x() + s * 0.42, at.y() - s * 0.42);
  mark.lineTo(at.x() + s * 0.42, at.y());
  mark.lineTo(at.x(), at.y());
  mark.closeSubpath();
  tealFill(p, mark);
  QFont word = headingFont(int(18 * scale));
  word.setLetterSpacing(QFont::AbsoluteSpacing, 3 * scale);
  QFontMetricsF fm(word);
  // The wordmark starts 1.55 s from `at`: 34.1 px at scale 1.
  qreal x = at.x() + s * 1.55;
  drawText(p, QRectF(x, at.y() - fm.ascent() - 1, 400, fm.height()), Qt::AlignLeft | Qt::AlignTop,
           QStringLiteral("KAVRO"), word, QColor(236, 240, 244));
  x += fm.horizontalAdvance(QStringLiteral("KAVRO")) + 10 * scale;
  QFont prod = uiFont(int(13 * scale), QFont::DemiBold);
  prod.setLetterSpacing(QFont::AbsoluteSpacing, 2 * scale);
  QFontMetricsF pm(prod);
  p.setPen(QPen(kEdge, 1));
  p.drawLine(QPointF(x - 5 * scale, at.y() - s + 2), QPointF(x - 5 * scale, at.y() - 1));
  drawText(p, QRectF(x, at.y() - pm.ascent() - 2, 400, pm.height()), Qt::AlignLeft | Qt::AlignTop, product,
           prod, kTealBright);
  p.restore();
}

// `direction` counts clockwise quarter turns around the rect's centre. 0 points up, because the
// tip is at negative y, and 1 points right.
void glyphArrow(QPainter& p, const QRectF& r, int direction, const QColor& colour) {
  p.save();
  p.translate(r.center());
  p.rotate(90.0 * direction);
  qreal s = std::min(r.width(), r.height()) / 2;
  QPolygonF tri;
  tri << QPointF(0, -s * 0.8) << QPointF(s * 0.7, s * 0.1) << QPointF(s * 0.25, s * 0.1)
      << QPointF(s * 0.25, s * 0.8) << QPointF(-s * 0.25, s * 0.8) << QPointF(-s * 0.25, s * 0.1)
      << QPointF(-s * 0.7, s * 0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(tri);
  p.restore();
}

void glyphMinus(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  // A 2 px line spanning the middle half of the width, set half a pixel below the centre.
  qreal y = r.center().y() + 0.5;
  p.drawLine(QPointF(r.left() + r.width() * 0.25, y), QPointF(r.right() - r.width() * 0.25, y));
  p.restore();
}

void glyphClose(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
  // The cross is inset 28% horizontally and 26% vertically.
  QRectF b = r.adjusted(r.width() * 0.28, r.height() * 0.26, -r.width() * 0.28, -r.height() * 0.26);
  p.drawLine(b.topLeft(), b.bottomRight());
  p.drawLine(b.topRight(), b.bottomLeft());
  p.restore();
}

}  // namespace skingen

namespace skingen {

void dialogFrame(QPainter& p, const QRectF& r, int headerHeight, const QColor& outside, qreal cut) {
  p.save();
  // Filling the whole rect with `outside` first means the cut corners show that colour. Clipping
  // to the chamfer then keeps the face and header inside the octagon.
  p.fillRect(r, outside);
  QPainterPath shape = chamfered(r, cut);
  p.setClipPath(shape);
  fillFace(p, r);
  // Header band.
  QRectF header(r.left(), r.top(), r.width(), headerHeight);
  QLinearGradient hg(header.topLeft(), header.bottomLeft());
  hg.setColorAt(0, QColor(30, 35, 41));
  hg.setColorAt(1, QColor(18, 21, 25));
  p.fillRect(header, hg);
  // Clipping is switched off before the accent and outline, so the glow line and the 1 px border
  // are not cut at the shape's edge. With headerHeight 0, no accent line is drawn.
  p.setClipping(false);
  if (headerHeight > 0)
    accentLine(p, QPointF(r.left() + cut, r.top() + headerHeight), QPointF(r.right() - cut, r.top() + headerHeight),
               1.5);
  p.setPen(QPen(palette::kEdge, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(chamfered(r.adjusted(0.5, 0.5, -0.5, -0.5), cut));
  p.restore();
}

void glyphGear(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  p.translate(r.center());
  qreal s = std::min(r.width(), r.height()) / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // Eight teeth at 45-degree steps, each reaching from radius s in to 0.6 s. The 0.72 s disc then
  // covers their inner ends.
  for (int i = 0; i < 8; ++i) {
    p.save();
    p.rotate(45.0 * i);
    p.drawRect(QRectF(-s * 0.16, -s, s * 0.32, s * 0.4));
    p.restore();
  }
  p.drawEllipse(QPointF(0, 0), s * 0.72, s * 0.72);
  // The hole is painted in the base colour rather than cleared, so it is opaque even on a
  // transparent image.
  p.setBrush(palette::kBase);
  p.drawEllipse(QPointF(0, 0), s * 0.3, s * 0.3);
  p.restore();
}

void glyphKeyboard(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  QRectF body(r.left(), r.center().y() - r.height() * 0.3, r.width(), r.height() * 0.6);
  p.setPen(QPen(colour, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, 2, 2);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // Six keys per row at a pitch of 1.1 kw, starting 0.55 kw in. The last one ends at 6.75 kw of
  // the 7.5 kw body, followed by a wider bar along the bottom.
  qreal kw = body.width() / 7.5;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 6; ++i)
      p.drawRect(QRectF(body.left() + kw * 0.55 + i * kw * 1.1, body.top() + 2 + row * body.height() * 0.28,
                        kw * 0.7, body.height() * 0.18));
  p.drawRect(QRectF(body.left() + body.width() * 0.25, body.bottom() - body.height() * 0.3, body.width() * 0.5,
                    body.height() * 0.16));
  p.restore();
}

void glyphHand(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  qreal s = std::min(r.width(), r.height());
  QPointF c = r.center();
  // A pointing finger with a swipe trail.
  QPainterPath finger;
  finger.moveTo(c.x() - s * 0.05, c.y() + s * 0.45);
  finger.lineTo(c.x() - s * 0.05, c.y() - s * 0.3);
  // A half-circle arc from 180 degrees back to 0 rounds the fingertip between the two upright
  // strokes.
  finger.arcTo(QRectF(c.x() - s * 0.05, c.y() - s * 0.42, s * 0.18, s * 0.2), 180, -180);
  finger.lineTo(c.x() + s * 0.13, c.y() + s * 0.45);
  p.drawPath(finger);
  // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. The two
  // 70-degree arcs sit upper-left (100 to 170) and upper-right (10 to 80) of the finger.
  p.drawArc(QRectF(c.x() - s * 0.45, c.y() - s * 0.45, s * 0.9, s * 0.9), 100 * 16, 70 * 16);
  p.drawArc(QRectF(c.x() - s * 0.45, c.y() - s * 0.45, s * 0.9, s * 0.9), 10 * 16, 70 * 16);
  p.restore();
}

void glyphFolder(QPainter& p, const QRectF& r, bool open) {
  p.save();
  QRectF b = r.adjusted(1, 2, -1, -2);
  QPainterPath back;
  back.moveTo(b.left(), b.bottom());
  back.lineTo(b.left(), b.top());
  back.lineTo(b.left() + b.width() * 0.4, b.top());
  back.lineTo(b.left() + b.width() * 0.5, b.top() + b.height() * 0.2);
  back.lineTo(b.right(), b.top() + b.height() * 0.2);
  back.lineTo(b.right(), b.bottom());
  back.closeSubpath();
  p.setPen(QPen(palette::kTeal.darker(130), 1));
  p.setBrush(palette::kTeal.darker(150));
  p.drawPath(back);
  QPainterPath front;
  // Open folders get a slanted front flap that starts 42% down. Closed ones get a rectangle over
  // the lower 65%.
  if (open) {
    front.moveTo(b.left(), b.bottom());
    front.lineTo(b.left() + b.width() * 0.18, b.top() + b.height() * 0.42);
    front.lineTo(b.right() + 0.5, b.top() + b.height() * 0.42);
    front.lineTo(b.right() - b.width() * 0.15, b.bottom());
  } else {
    front.addRect(QRectF(b.left(), b.top() + b.height() * 0.35, b.width(), b.height() * 0.65));
  }
  front.closeSubpath();
  tealFill(p, front);
  p.restore();
}

void glyphRestore(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  qreal s = std::min(r.width(), r.height());
  QRectF c(r.center().x() - s * 0.32, r.center().y() - s * 0.32, s * 0.64, s * 0.64);
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  // The arc starts at 120 degrees and sweeps 290 degrees counter-clockwise, leaving a gap where
  // the arrow head goes.
  p.drawArc(c, 120 * 16, 290 * 16);
  // Arrow head at the open end.
  QPointF tip(c.center().x() + c.width() / 2 * std::cos(2.094), c.center().y() - c.height() / 2 * std::sin(2.094));
  QPolygonF head;
  head << tip + QPointF(-s * 0.14, -s * 0.02) << tip + QPointF(s * 0.06, -s * 0.14) << tip + QPointF(s * 0.05, s * 0.1);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(head);
  p.restore();
}

void glyphClock(QPainter& p, const QRectF& r, const QColor& colour) {
  p.save();
  qreal s = std::min(r.width(), r.height());
  QRectF c(r.center().x() - s * 0.4, r.center().y() - s * 0.4, s * 0.8, s * 0.8);
  p.setPen(QPen(colour, 1.3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c);
  p.setPen(QPen(colour, 1.3, Qt::SolidLine, Qt::RoundCap));
  // A long hand pointing straight up and a shorter one pointing right and slightly down.
  p.drawLine(c.center(), c.center() + QPointF(0, -s * 0.27));
  p.drawLine(c.center(), c.center() + QPointF(s * 0.2, s * 0.05));
  p.restore();
}

void glyphInfo(QPainter& p, const QRectF& r) {
  p.save();
  const qreal s = std::min(r.width(), r.height());
  const QRectF c(r.center().x() - s * 0.45, r.center().y() - s * 0.45, s * 0.9, s * 0.9);
  // The gradient centre is shifted up and left, so the bright spot sits off-centre. The white dot
  // and stem are drawn above and below the middle.
  QRadialGradient g(c.center() - QPointF(s * 0.12, s * 0.12), s * 0.6);
  g.setColorAt(0, palette::kTealBright);
  g.setColorAt(1, palette::kTeal);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(r.center().x(), r.center().y() - s * 0.21), s * 0.065, s * 0.065);
  p.drawRoundedRect(QRectF(r.center().x() - s * 0.06, r.center().y() - s * 0.1, s * 0.12, s * 0.375), 1.5, 1.5);
  p.restore();
}

// The gradient spans the shape's own bounding rect, so the top of any shape is bright teal
// wherever it sits.
void tealFill(QPainter& p, const QPainterPath& shape) {
  p.save();
  const QRectF b = shape.boundingRect();
  QLinearGradient g(b.topLeft(), b.bottomLeft());
  g.setColorAt(0, palette::kTealBright);
  g.setColorAt(1, palette::kTeal);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(shape);
  p.restore();
}

void keyboardBody(QPainter& p, const QRectF& r, qreal radius) {
  p.save();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(29, 32, 37));
  g.setColorAt(1, QColor(14, 16, 19));
  p.setPen(QPen(QColor(59, 66, 74), 1));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
  p.setPen(QPen(QColor(8, 124, 144, 100), 1));
  p.setBrush(Qt::NoBrush);
  // The inner line is inset 2.5 px with a radius 2 px smaller, so it follows the outer corners.
  p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), radius - 2, radius - 2);
  p.restore();
}

// Paints its own opaque image rather than going through drawn. For Over and Down, a horizontal
// teal gradient, inset 1 px, is drawn with a 3 px bright bar on the left.
QImage menuItemPicture(int w, int h, bool hasSub, Face face) {
  QImage img = newImage(w, h, false);
  QPainter p(&img);
  prepare(p);
  const QRectF r(0, 0, w, h);
  p.fillRect(r, QColor(20, 23, 27));
  if (face != Face::Normal) {
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, face == Face::Down ? palette::kTeal.darker(115) : palette::kTeal);
    g.setColorAt(1, palette::kTealDeep);
    p.fillRect(r.adjusted(1, 1, -1, -1), g);
    p.fillRect(QRectF(1, 1, 3, h - 2), palette::kTealBright);
  }
  p.setPen(QPen(QColor(34, 39, 45), 1));
  // Separator drawn on the last pixel row.
  p.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
  if (hasSub) {
    const QColor ink = face == Face::Normal ? palette::kTealBright : QColor(255, 255, 255);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The chevron is centred 11 px from the right edge and is 0.2 h tall on each side. With h =
    // 30, d = 6 and the strokes run (cx-3, 9) to (cx+3, 15) to (cx-3, 21).
    const qreal cx = w - 11, cy = h / 2.0, d = h * 0.2;
    p.drawLine(QPointF(cx - d / 2, cy - d), QPointF(cx + d / 2, cy));
    p.drawLine(QPointF(cx + d / 2, cy), QPointF(cx - d / 2, cy + d));
  }
  p.end();
  return img;
}

}  // namespace skingen
