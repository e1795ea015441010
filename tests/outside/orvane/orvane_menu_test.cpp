/*
 * Loads a menu library through OrvaneBinding from symlinked copies in two temporary folders, and
 * drives the menus it opens with synthetic mouse and key events. One copy is bound in the Lumera
 * form with skin bitmaps, the other in the Q350 form. Open menus are found as visible top-level
 * widgets named "OrvaneMenu", one per level, and each choice is read from the messages that reach
 * an Owner window. initTestCase must run first, because it creates the links, pictures and menu
 * items the other tests use. The last test inspects the library's exported symbols with nm and
 * skips itself when nm cannot run.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <vector>

#include "platform/ui/message_window.h"
#include "shared/orvane_binding.h"
#include "tests/support/test_env.h"

using platform::LPARAM;
using platform::WPARAM;
using shared::OrvaneBinding;

namespace {

// One message as the owner window received it.
struct Got {
  unsigned message;
  WPARAM w;
  LPARAM l;
};

class Owner : public platform::MessageWindow {
 public:
  std::vector<Got> got;

 protected:
  // Records every message and reports it as handled, so tests can check both the message number
  // and its two parameters.
  bool onMessage(unsigned m, WPARAM w, LPARAM l, platform::LRESULT&) override {
    got.push_back({m, w, l});
    return true;
  }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The global position is mapped from the widget, so both the local and the screen coordinates of
  // the event describe the same point.
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint local) {
  sendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
  // On release no buttons are held any more, which completes the click.
  sendMouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

// The visible menu levels, top level first.
QList<QWidget*> menuLevels() {
  QList<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "OrvaneMenu" && w->isVisible()) out << w;
  // Submenus open to the right, so sorting by x puts the top level first and each deeper level
  // after it.
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  return out;
}

// Draws a 120 by 20 bitmap with a lighter border. When arrow is set it adds a white triangle near
// the right edge; the submenu pictures use this.
void writePicture(const QString& path, QColor fill, bool arrow) {
  QImage img(120, 20, QImage::Format_RGB32);
  img.fill(fill);
  QPainter p(&img);
  p.setPen(fill.lighter(150));
  p.drawRect(0, 0, 119, 19);
  if (arrow) {
    p.setBrush(Qt::white);
    const QPoint tri[3] = {{108, 6}, {114, 10}, {108, 14}};
    p.drawPolygon(tri, 3);
  }
  // Inside this void helper, a failed QVERIFY records the failure and returns, so a picture that
  // cannot be saved fails the running test.
  QVERIFY(img.save(path, "BMP"));
}

void saveShot(const QList<QWidget*>& levels, const QString& name) {
  if (levels.isEmpty()) return;
  QRect all;
  // The shot is the size of the union of all level geometries, and each level is drawn at its
  // offset inside it. An empty list saves nothing.
  for (QWidget* w : levels) all |= w->geometry();
  QImage shot(all.size(), QImage::Format_RGB32);
  shot.fill(Qt::black);
  QPainter p(&shot);
  for (QWidget* w : levels) p.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  shot.save(dir + "/" + name + ".png");
}

}  // namespace

class OrvaneMenuTest : public QObject {
  Q_OBJECT

  testsupport::SandboxHome home_;
  testsupport::TempDir lumeraDir_, q350Dir_;
  OrvaneBinding lumera_, q350_;
  std::vector<OrvaneMenuItem> items_;

 private slots:
  void initTestCase() {
    // Each copy is a link named libOrvane.so in its own folder, so each binding loads from a
    // different place.
    QVERIFY(QFile::link(ORVANE_LUMERA_LIB, QString::fromStdString(lumeraDir_.file("libOrvane.so"))));
    QVERIFY(QFile::link(ORVANE_Q350_LIB, QString::fromStdString(q350Dir_.file("libOrvane.so"))));
    QDir().mkpath(QString::fromStdString(lumeraDir_.file("skins")));
    const QString skins = QString::fromStdString(lumeraDir_.file("skins/"));
    // Only the Lumera folder gets skins, and only the menusub pictures carry the arrow.
    writePicture(skins + "menu_nr.bmp", QColor(50, 50, 50), false);
    writePicture(skins + "menu_ov.bmp", QColor(30, 90, 160), false);
    writePicture(skins + "menusub_nr.bmp", QColor(50, 50, 50), true);
    writePicture(skins + "menusub_ov.bmp", QColor(30, 90, 160), true);
    QVERIFY(lumera_.load(lumeraDir_.path(), OrvaneBinding::Form::Lumera));
    QVERIFY(q350_.load(q350Dir_.path(), OrvaneBinding::Form::Q350));
    // Three top items, the middle one opening two sub-items.
    items_ = {shared::makeMenuItem(ORVANE_TOP_LEVEL, 0x04000021, u"Media select"),
              shared::makeMenuItem(ORVANE_TOP_LEVEL, 0x080000B4, u"Left button group"),
              shared::makeMenuItem(ORVANE_TOP_LEVEL, 0x080000A2, u"Key off"),
              shared::makeMenuItem(1, 0x080000B2, u"Sub one"),
              shared::makeMenuItem(1, 0x080000B3, u"Sub two")};
  }

  void bindingFindsTheEntriesOfEachCopy() {
    QVERIFY(lumera_.hasCreate() && lumera_.hasDestroy() && lumera_.hasPreTranslate() && lumera_.hasSetGdiInit());
    // All four found: Lumera's pictures are prepared, by absolute path.
    QCOMPARE(QString::fromStdString(lumera_.pictures()[0]), QString::fromStdString(lumeraDir_.file("skins/menu_nr.bmp")));
    // Index 6 holds the last picture written, menusub_ov.bmp, again as an absolute path.
    QCOMPARE(QString::fromStdString(lumera_.pictures()[6]), QString::fromStdString(lumeraDir_.file("skins/menusub_ov.bmp")));
    QVERIFY(q350_.hasCreate() && q350_.hasDestroy() && q350_.hasPreTranslate());
    // The Q350 copy has no SetGdiInit entry, and its binding prepares no pictures.
    QVERIFY(!q350_.hasSetGdiInit());
    QVERIFY(q350_.pictures()[0].empty());
    // A copy of the other form must not be called with this form's arguments.
    OrvaneBinding wrong;
    // Loading a Q350 copy in the Lumera form succeeds, but no create entry is found. createLumera
    // therefore refuses, while destroy stays available.
    QVERIFY(wrong.load(q350Dir_.path(), OrvaneBinding::Form::Lumera));
    QVERIFY(!wrong.hasCreate());
    QVERIFY(wrong.hasDestroy());
    Owner owner;
    QVERIFY(!wrong.createLumera(&owner, 20, 100, 0, 0, {0, 0, 0}, 0, items_));
    // No library: nothing opens, nothing crashes.
    testsupport::TempDir empty;
    OrvaneBinding none;
    QVERIFY(!none.load(empty.path(), OrvaneBinding::Form::Lumera));
    QVERIFY(!none.isLoaded() && !none.hasCreate());
    QVERIFY(!none.createLumera(&owner, 20, 100, 0, 0, {0, 0, 0}, 0, items_));
    none.destroy();
  }

  void makeMenuItemCutsTextAt39() {
    const std::u16string longText(60, u'x');
    // Sixty characters go in. Thirty-nine are kept, and the fortieth slot holds the terminating
    // zero.
    const OrvaneMenuItem item = shared::makeMenuItem(3, 77, longText);
    QCOMPARE(item.parent, 3);
    QCOMPARE(item.id, 77u);
    QCOMPARE(item.text[38], uint16_t(u'x'));
    QCOMPARE(item.text[39], uint16_t(0));
  }

  void lumeraChoiceCarriesIdAndCallerValue() {
    Owner owner;
    // Read against the geometry below, the arguments are item height 20, width 200 and position
    // (200, 120). They are followed by the three colours and the caller value 4242, which comes
    // back in the message.
    QVERIFY(lumera_.createLumera(&owner, 20, 200, 200, 120, {0xC8C8C8, 0xFFFFFF, 0x00FFFF}, 4242, items_));
    QList<QWidget*> levels = menuLevels();
    QCOMPARE(levels.size(), 1);
    // Three top items of 20 pixels each make the level 60 high.
    QCOMPARE(levels[0]->geometry(), QRect(200, 120, 200, 3 * 20));
    // Hovering the header opens its submenu to the right.
    sendMouse(levels[0], QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::NoButton);
    levels = menuLevels();
    QCOMPARE(levels.size(), 2);
    // The submenu starts at the top level's right edge, 200 + 200 = 400, and at the header's row,
    // 120 + 20 = 140.
    QCOMPARE(levels[1]->geometry(), QRect(400, 140, 200, 2 * 20));
    sendMouse(levels[1], QEvent::MouseMove, QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    saveShot(levels, "orvane_lumera_menu");
    click(levels[1], QPoint(30, 30));  // "Sub two"
    // The choice comes back as one message, with the item id in wParam and the caller value in
    // lParam. QTRY waits because it arrives through the event loop.
    QTRY_COMPARE(owner.got.size(), size_t(1));
    QCOMPARE(owner.got[0].message, 1143u);
    QCOMPARE(owner.got[0].w, WPARAM(0x080000B3));
    QCOMPARE(owner.got[0].l, LPARAM(4242));
    QTRY_VERIFY(menuLevels().isEmpty());
  }

  void aLevelGrowsForItsWidestItem() {
    // Narrower than its texts: each level widens to show every item whole.
    Owner owner;
    // A width of 40 pixels is asked for, far narrower than "Left button group".
    QVERIFY(lumera_.createLumera(&owner, 20, 40, 10, 10, {0, 0, 0}, 7, items_));
    QList<QWidget*> levels = menuLevels();
    QCOMPARE(levels.size(), 1);
    const QFontMetrics fm(QApplication::font());
    QVERIFY2(levels[0]->width() > fm.horizontalAdvance(QStringLiteral("Left button group")),
             qPrintable(QString::number(levels[0]->width())));
    // Hovering the second row opens the submenu, whose width is checked the same way.
    sendMouse(levels[0], QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::NoButton);
    levels = menuLevels();
    QCOMPARE(levels.size(), 2);
    QVERIFY(levels[1]->width() > fm.horizontalAdvance(QStringLiteral("Sub two")));
    // destroy closes every level, and QTRY waits for them to go.
    lumera_.destroy();
    QTRY_VERIFY(menuLevels().isEmpty());
  }

  void choosingASubmenuHeaderSendsItsOwnId() {
    Owner owner;
    QVERIFY(lumera_.createLumera(&owner, 20, 150, 10, 10, {0, 0, 0}, 7, items_));
    QWidget* top = menuLevels().value(0);
    QVERIFY(top);
    // y = 25 is the second row, the submenu header. Clicking it chooses the header itself and
    // sends its own id.
    click(top, QPoint(20, 25));
    QTRY_COMPARE(owner.got.size(), size_t(1));
    QCOMPARE(owner.got[0].w, WPARAM(0x080000B4));
  }

  void clickElsewhereOrDestroyClosesWithoutChoice() {
    Owner owner;
    QVERIFY(lumera_.createLumera(&owner, 20, 150, 10, 10, {0, 0, 0}, 7, items_));
    QWidget* top = menuLevels().value(0);
    QVERIFY(top);
    // (400, 300) lies outside the 150 by 60 top level, so the press lands outside the menu.
    sendMouse(top, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    QTRY_VERIFY(menuLevels().isEmpty());

    QVERIFY(lumera_.createLumera(&owner, 20, 150, 10, 10, {0, 0, 0}, 7, items_));
    QCOMPARE(menuLevels().size(), 1);
    lumera_.destroy();
    QTRY_VERIFY(menuLevels().isEmpty());
    // Waiting 20 ms gives any late message time to arrive before the test checks that none did.
    QTest::qWait(20);
    QVERIFY(owner.got.empty());
  }

  void ownerGoneBeforeTheChoiceGetsNothing() {
    auto* owner = new Owner;
    QVERIFY(lumera_.createLumera(owner, 20, 150, 10, 10, {0, 0, 0}, 7, items_));
    // The owner is deleted while the menu is still open.
    delete owner;
    QWidget* top = menuLevels().value(0);
    QVERIFY(top);
    click(top, QPoint(20, 5));  // must not post to a dead window
    QTRY_VERIFY(menuLevels().isEmpty());
  }

  void q350ChoiceCarriesIdInLParam() {
    Owner owner;
    std::vector<OrvaneMenuItem> games;
    // Four top-level items whose ids are 1 to 4.
    for (unsigned i = 1; i <= 4; ++i)
      games.push_back(shared::makeMenuItem(ORVANE_TOP_LEVEL, i, u"Category " + std::u16string(1, char16_t(u'0' + i))));
    QVERIFY(q350_.createQ350(&owner, 24, 50, 60, {0x676153, 0xFFFFFF, 0xB98C15}, games));
    QWidget* top = menuLevels().value(0);
    QVERIFY(top);
    // The Q350 form takes no width. Its level sits exactly at the given (50, 60) and is four rows
    // of 24 pixels high.
    QCOMPARE(top->pos(), QPoint(50, 60));
    QCOMPARE(top->height(), 4 * 24);
    saveShot({top}, "orvane_q350_menu");
    // y = 3 × 24 + 5 = 77 lies in the fourth row, so lParam carries that item's id 4 and wParam is
    // 0.
    click(top, QPoint(10, 3 * 24 + 5));
    QTRY_COMPARE(owner.got.size(), size_t(1));
    QCOMPARE(owner.got[0].message, 0x0501u);
    QCOMPARE(owner.got[0].w, WPARAM(0));
    QCOMPARE(owner.got[0].l, LPARAM(4));
  }

  void keyboardChoosesToo() {
    Owner owner;
    QVERIFY(lumera_.createLumera(&owner, 20, 150, 10, 10, {0, 0, 0}, 1, items_));
    QWidget* top = menuLevels().value(0);
    QVERIFY(top);
    // Down lands on the first item. Up from there wraps to the last, "Key off", which Return then
    // chooses.
    QTest::keyClick(top, Qt::Key_Down);
    QTest::keyClick(top, Qt::Key_Up);  // wraps to the last item
    QTest::keyClick(top, Qt::Key_Return);
    QTRY_COMPARE(owner.got.size(), size_t(1));
    QCOMPARE(owner.got[0].w, WPARAM(0x080000A2));
  }

  void onlyTheCEntriesAreExported() {
    QProcess nm;
    // -D lists the dynamic symbol table, and --defined-only drops the symbols the library imports.
    nm.start("nm", {"-D", "--defined-only", ORVANE_LUMERA_LIB});
    if (!nm.waitForFinished(10000) || nm.exitCode() != 0) QSKIP("nm is not available");
    QStringList names;
    for (const QString& line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      const QStringList f = line.split(' ', Qt::SkipEmptyParts);
      // Each kept line has three fields: address, type and name. T marks a function defined in the
      // text section, and W marks a defined weak symbol.
      if (f.size() == 3 && (f[1] == "T" || f[1] == "W")) names << f[2];
    }
    names.sort();
    // After sorting, the list must be exactly these five names, so no other function is exported
    // by the library.
    QCOMPARE(names, QStringList({"CreateOrvane", "DestroyOrvane", "DllPreTranslateMessage", "OrvaneCallForm",
                                 "SetGdiInit"}));
  }
};

QTEST_MAIN(OrvaneMenuTest)
#include "orvane_menu_test.moc"
