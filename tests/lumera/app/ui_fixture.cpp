/*
 * Builds a temporary program folder for the window tests and supplies the helpers the tests use to
 * drive and inspect widgets. setUpProgramFolder fills the folder held in gFolder with flat-colour
 * pictures, placeholder texts, fixed text colours and a link to the menu library, so
 * programFolder, writeSkin and removeSkin only work after it has run. The input helpers build Qt
 * mouse and key events and deliver them synchronously with sendEvent, and saveShot and pixelAt
 * read back what a widget paints. runOnStagedProgram takes the other route: it starts a simulated
 * keyboard and the application's own start-up on a staged folder, runs the tests, then tears
 * everything down in reverse order. Both setUpProgramFolder and runOnStagedProgram send platform
 * message boxes into the shownBoxes list instead of showing them.
 */
#include "tests/lumera/app/ui_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <optional>

#include "lumera/app/lumera_app.h"
#include "lumera/model/config.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/window_look.h"
#include "shared/orvane_binding.h"
#include "shared/text_table.h"
#include "sim/sim_process.h"
#include "tests/sim/kernel_env.h"
#include "tests/support/test_env.h"

namespace uitest {

// The colours are far apart in every channel, so one pixel read with pixelAt shows which picture
// filled it: normal, hover, pressed, the main background or the progress bar.
const QColor kNormal(200, 40, 40), kOver(40, 200, 40), kDown(40, 40, 200), kMainBackground(90, 90, 30),
    kBar(250, 160, 0);

namespace {

// Owns the temporary folder for the rest of the run. It is null until setUpProgramFolder runs, and
// every helper that calls path() or file() on it depends on that call.
std::unique_ptr<testsupport::TempDir> gFolder;

// The set-up runs outside any test function, where QVERIFY cannot report.
void require(bool ok, const char* what) {
  if (!ok) qFatal("test set-up failed: %s", what);
}

// Fills a picture of the given size and colour, adds a lighter one-pixel frame and an optional
// centred white label, and saves it under skins/ in the temporary folder. QImage::save picks the
// format from the extension, so names ending in .bmp come out as BMP files. A failed save ends the
// run through require.
void picture(const QString& name, QSize size, QColor colour, const QString& label = QString()) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(colour);
  QPainter p(&img);
  p.setPen(colour.lighter(150));
  // A one-pixel pen draws the rectangle one pixel wider and taller than the size given, so width-1
  // and height-1 keep the frame on the edge pixels; for a 57x30 picture it covers columns 0..56
  // and rows 0..29.
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  if (!label.isEmpty()) {
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, label);
  }
  // The painter must release the image before it is saved, otherwise the saved file may lack the
  // frame or label.
  p.end();
  const QString path = QString::fromStdString(gFolder->file("skins/" + name.toStdString()));
  // Creating the parent folder first lets names that contain a subfolder, such as
  // "Gest/gest1_nr.png", be written.
  QDir().mkpath(QFileInfo(path).path());
  require(img.save(path), "save a picture");
}

}  // namespace

// Ends in a slash, so callers can append a file name directly.
std::string programFolder() { return gFolder->path() + "/"; }

// Writes to the same path that setUpProgramFolder used, so an existing name is overwritten. The
// picture has no label.
void writeSkin(const QString& name, QSize size, QColor colour) { picture(name, size, colour); }

void removeSkin(const QString& name) {
  // Lets a test check how the program behaves when a picture is missing. A name that does not
  // exist simply makes QFile::remove return false.
  QFile::remove(QString::fromStdString(gFolder->file("skins/" + name.toStdString())));
}

void setUpProgramFolder() {
  // Each call makes a new temporary folder, and the unique_ptr releases the previous one.
  gFolder = std::make_unique<testsupport::TempDir>();
  // The program folder is set before any picture is written, so lookups made from now on resolve
  // inside the temporary folder.
  platform::setProgramFolder(gFolder->path());
  picture("main_nr.png", {1000, 650}, kMainBackground);
  picture("msg_nr.png", {520, 210}, QColor(45, 48, 56));
  picture("msgico.png", {40, 40}, QColor(30, 120, 220), "i");
  for (const char* n : {"exit", "btn", "min"}) {
    // "btn" is the 57x30 push button, matching the size the main-window layout test expects. Exit
    // and min are 20x15, and only btn gets a pressed picture, added below.
    const QSize s = QString(n) == "btn" ? QSize(57, 30) : QSize(20, 15);
    picture(QString(n) + "_nr.png", s, kNormal);
    picture(QString(n) + "_ov.png", s, kOver);
  }
  picture("btn_dn.png", {57, 30}, kDown);
  picture("combo_nr.png", {193, 27}, QColor(60, 60, 70));
  picture("combo_ov.png", {193, 27}, QColor(80, 80, 110));
  picture("check_nr.png", {14, 14}, kNormal);
  picture("check_ov.png", {14, 14}, kOver);
  picture("check_dn.png", {14, 14}, kDown);
  picture("slider.png", {18, 18}, QColor(220, 220, 220));
  picture("dpi_bar.png", {180, 6}, QColor(120, 120, 120));
  picture("progress_nr.png", {500, 140}, QColor(40, 40, 48));
  {
    // The hover picture of the progress window is its background plus a kBar strip from (45,101)
    // to (486,123), corners included. A test can sample inside that strip to tell the filled bar
    // from the background.
    QImage bar(500, 140, QImage::Format_ARGB32);
    bar.fill(QColor(40, 40, 48));
    QPainter p(&bar);
    p.fillRect(QRect(QPoint(45, 101), QPoint(486, 123)), kBar);
    p.end();
    bar.save(QString::fromStdString(gFolder->file("skins/progress_ov.png")));
  }
  // Seven gesture pictures, each in three states and labelled G1..G7, so a screenshot shows which
  // gesture button is which.
  for (int i = 1; i <= 7; ++i) {
    const QString n = QString::number(i);
    picture("Gest/gest" + n + "_nr.png", {100, 100}, kNormal, "G" + n);
    picture("Gest/gest" + n + "_ov.png", {100, 100}, kOver, "G" + n);
    picture("Gest/gest" + n + "_dn.png", {100, 100}, kDown, "G" + n);
  }
  // The key function picker and the macro library.
  picture("pickfundlg.png", {545, 360}, QColor(36, 40, 46));
  // Pictures for the key function picker and the macro library, in the sizes those windows are
  // laid out for.
  picture("btn2_nr.png", {150, 40}, QColor(70, 70, 90));
  picture("button_nr.png", {224, 26}, QColor(20, 20, 24));
  picture("Check_nr.png", {11, 11}, kNormal);
  picture("Check_dn.png", {11, 11}, kDown);
  picture("open.png", {12, 12}, kOver);
  picture("close.png", {12, 12}, kDown);
  picture("macro_nr.png", {560, 380}, QColor(32, 36, 42));
  picture("recbtn_nr.png", {148, 29}, kNormal, "rec");
  picture("recbtn_dn.png", {148, 29}, kDown, "rec");
  picture("radio_nr.png", {16, 16}, kNormal);
  picture("radio_ov.png", {16, 16}, kOver);
  picture("radio_dn.png", {16, 16}, kDown);
  // Three small markers in distinct flat colours, so their pictures can be told apart in a
  // screenshot.
  picture("DN_N.png", {12, 12}, QColor(0, 160, 255));
  picture("UP_N.png", {12, 12}, QColor(255, 160, 0));
  picture("TM_N.png", {12, 12}, QColor(160, 160, 160));
  // Menu pictures are written as BMP files. Top-level menus and sub-menus share one look: dark
  // grey for normal and blue for hover.
  for (const char* n : {"menu_nr", "menusub_nr"}) picture(QString(n) + ".bmp", {120, 20}, QColor(50, 50, 50));
  for (const char* n : {"menu_ov", "menusub_ov"}) picture(QString(n) + ".bmp", {120, 20}, QColor(30, 90, 160));

  // The menu library is loaded from inside the program folder, so a symbolic link to the built
  // library is placed there first. If either the link or the load fails, the run ends.
  require(QFile::link(ORVANE_LUMERA_LIB, QString::fromStdString(gFolder->file("libOrvane.so"))), "link the menu library");
  require(shared::orvane().load(gFolder->path(), shared::OrvaneBinding::Form::Lumera), "load the menu library");

  // Every key in this list gets a visible placeholder, so a screenshot or assertion shows which
  // text key was drawn. Only tc_ok and tc_cancel get real words, short enough for the 57-pixel
  // buttons.
  for (const char* key : {"tc_ok", "tc_cancel", "tc_msg10", "tc_msg21", "tc_combo_tips", "tc_msg12", "tc_msg3",
                          "tc_msg14", "tc_msg34", "tc_msg9", "tc_msg6", "tc_msg7", "tc_page1", "tc_page3", "tc_msg25",
                          "tc_macro_list", "tc_macro_key_list", "tc_tip1", "tc_tip2", "tc_tip3", "tc_macro_msg1",
                          "tc_macro_msg3", "tc_macro_msg4", "tc_macro_msg5", "tc_macro_msg6", "tc_macro_msg7",
                          "tc_macro_msg8", "tc_macro_msg9", "tc_macro_msg10", "tc_macro_msg11", "tc_macro_msg12",
                          "tc_macro_msg13", "tc_macro_msg14", "tc_macro_msg15", "tc_macro_msg16", "tc_macro_msg17",
                          "tc_macro_msg18", "tc_macro_msg20", "tc_macro_msg21", "tc_macro_msg22", "tc_macro_auto",
                          "tc_macro_loop", "tc_macro_loop1", "tc_macro_loop2", "tc_macro_start", "tc_macro_stop",
                          "tc_click", "tc_menu", "tc_middle", "tc_forward", "tc_back", "tc_scrollup",
                          "tc_scrolldown", "tc_macro_full", "tc_macro_deep", "tc_macro_itself",
                          "tc_macro_savefail"}) {
    const std::string k(key);
    // For example, "tc_msg10" becomes "[tc_msg10]"; the two button keys get "OK" and "Cancel".
    const std::u16string t = k == "tc_ok" ? u"OK" : k == "tc_cancel" ? u"Cancel" : platform::toUtf16("[" + k + "]");
    shared::lumeraTexts().SetText(key, t);
  }
  // These six keys get short English words instead of bracketed placeholders.
  for (const auto& e : std::vector<std::pair<const char*, const char16_t*>>{
           {"tc_kbmedia_msel", u"Media"}, {"tc_msg18", u"Left group"}, {"tc_msg19", u"Right group"},
           {"tc_adv_str1", u"Left one"}, {"tc_adv_str2", u"Left two"}, {"tc_adv_str16", u"Group"}})
    shared::lumeraTexts().SetText(e.first, e.second);
  // Sets the text colours of buttons, list boxes and menus to fixed values, so tests that read
  // pixels know what to expect.
  lumera::Options& o = lumera::theConfig().options();
  o.Btn_txt_clr_nr = 0xFFFFFF;
  o.Btn_txt_clr_ov = 0x00FFFF;
  o.Btn_txt_clr_dn = 0x0000FF;
  o.LstBox_txt_clr_nr = 0xCAC2BA;
  o.LstBox_txt_clr_dn = 0xF0DE5E;
  o.LstBox_bkg_clr = 0x1D1916;
  o.LstBox_item_clr = 0x2B2520;
  o.Menu_txt_clr_nr = 0xC8C8C8;
  o.Menu_txt_clr_ov = 0xFFFFFF;
  o.Menu_txt_clr_dn = 0x00FFFF;
  // Every platform message box is recorded and answered with 1 instead of being shown, so a test
  // never blocks on a modal box and can inspect shownBoxes afterwards.
  platform::setMessageBoxHandler([](QWidget*, const std::u16string& t, const std::u16string& c, platform::MessageBoxIcon) {
    shownBoxes().push_back({t, c});
    return 1;
  });
}

std::vector<ShownBox>& shownBoxes() {
  // A function-local static, created on first use and shared by both message-box handlers and the
  // tests. Nothing here clears it, so tests compare its size before and after an action.
  static std::vector<ShownBox> boxes;
  return boxes;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The global position is derived from the widget's own mapping, for handlers that read it.
  // sendEvent is synchronous, so the widget has already reacted when this returns.
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint local) {
  // Press then release at the same point. The release reports no buttons held, as a real release
  // does.
  sendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

void clickCentre(QWidget* w) { click(w, w->rect().center()); }

void sendKey(QWidget* w, QEvent::Type type, int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods) {
  // Only the scan code is set; the native virtual key and native modifiers are zero. Handlers
  // reading nativeScanCode therefore see the value the test passes.
  QKeyEvent e(type, qtKey, mods, scanCode, 0, 0);
  QApplication::sendEvent(w, &e);
}

void saveShot(QWidget* w, const QString& name) {
  // Screenshots go into a folder beside the test binary, created on demand. The result of the save
  // is not checked.
  const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
  QDir().mkpath(dir);
  w->grab().save(dir + "/" + name + ".png");
}

// Each call grabs the whole widget again, so it reflects the latest paint; p is in widget
// coordinates.
QColor pixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }

void whenOpen(const std::u16string& title, std::function<void(platform::MessageWindow*)> action) {
  // The timer is created on the heap and deletes itself later. The try counter is shared, so every
  // copy of the lambda counts the same tries.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, title, action] {
    const platform::WindowHandle h = platform::windowMessenger().findWindow(title);
    platform::MessageWindow* w = platform::MessageWindow::fromHandle(h);
    // Stops once the window is visible and running modally, or after 400 tries. On a timeout,
    // action still runs if a window with that title exists, even if it is not yet modal.
    if ((w && w->isRunningModal() && w->isVisible()) || ++*tries > 400) {
      timer->stop();
      timer->deleteLater();
      if (w) action(w);
    }
  });
  // A 5 ms interval times 400 tries gives up after about two seconds of event-loop time.
  timer->start(5);
}

std::vector<QWidget*> menuLevels() {
  // Menu levels are top-level widgets with the menu library's object name; hidden levels are
  // skipped.
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "OrvaneMenu" && w->isVisible()) out.push_back(w);
  // Sorted by left edge. This puts the top level first only when its sub-levels open to its right.
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  return out;
}

// Keeps arrival order among the messages with the given number.
std::vector<Recorder::Got> Recorder::only(unsigned message) const {
  std::vector<Got> out;
  for (const Got& g : got)
    if (g.message == message) out.push_back(g);
  return out;
}

bool Recorder::onMessage(unsigned m, platform::WPARAM w, platform::LPARAM l, platform::LRESULT&) {
  // Every message is stored and reported as handled. onGot, if set, receives the stored entry just
  // after it is appended.
  got.push_back({m, w, l});
  if (onGot) onGot(got.back());
  return true;
}

int runOnStagedProgram(int argc, char** argv, const char* kbsim, const std::string& programFolder,
                       const std::function<int(sim::SimProcess&)>& tests) {
  // The private home and the switch that keeps real devices out are declared first, so they are
  // destroyed last and outlive the application and the simulator.
  testsupport::SandboxHome home;
  testsupport::ScopedEnv noReal("KAVRO_HID_REAL", "0");
  sim::SimProcess sim;
  const bool kernel = testsupport::kernelPathRequested();
  // The kernel path only works under the preload library, so the run stops with 1 before anything
  // is started.
  if (kernel && !testsupport::underUmockdevPreload()) {
    std::fprintf(stderr, "the kernel path needs LD_PRELOAD=libumockdev-preload.so.0\n");
    return 1;
  }
  // The simulator is prepared for the kernel path before start, because it has to start in that
  // form.
  if (kernel) testsupport::prepareKernelSim(sim);
  if (!sim.start({"q350rgb"}, kbsim)) {
    std::fprintf(stderr, "kbsim: %s\n", sim.error().c_str());
    return 1;
  }
  // Exactly one of the two environments is set up: the kernel-path environment or the simulator's
  // socket variable. The optionals keep whichever one was chosen alive until the function returns.
  std::optional<testsupport::ScopedEnv> socket;
  std::optional<testsupport::KernelPathEnv> kernelPath;
  if (kernel)
    kernelPath.emplace(sim, home.home());
  else
    socket.emplace("KAVRO_SIM_SOCKET", sim.socketPath());
  // This attribute must be set before QApplication is constructed. It keeps widget sizes equal to
  // picture pixel sizes, which the geometry comparisons in the tests rely on.
  QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
  QApplication app(argc, argv);
  // Here the program folder is the staged folder passed in, not the temporary folder from
  // setUpProgramFolder.
  platform::setProgramFolder(programFolder);
  // The application object's start, up to the main window: texts,
  // configuration, menu library, skin marker, application-data folder and
  // the single-instance lock.
  lumera::CLumeraApp lumeraApp;
  // Any result other than reaching the main window counts as a failed start, reported on stderr
  // with status 1.
  if (lumeraApp.InitInstance(false) != lumera::CLumeraApp::Start::MainWindowRan) {
    std::fprintf(stderr, "the application start failed\n");
    return 1;
  }
  // Installed after the start, so every message box from this point on is recorded and answered
  // with 1.
  platform::setMessageBoxHandler([](QWidget*, const std::u16string& t, const std::u16string& c, platform::MessageBoxIcon) {
    shownBoxes().push_back({t, c});
    return 1;
  });
  int status = tests(sim);
  // The application is shut down before the simulator it talks to is stopped.
  lumeraApp.ExitInstance();
  // A failed stop sets bit 0 of the status, so the run fails even when every test passed; a status
  // of 0 becomes 1.
  if (!sim.stop()) status |= 1;
  return status;
}

}  // namespace uitest
