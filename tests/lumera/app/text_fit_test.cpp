// Every text of Lumera comes out whole in the rectangle it is given: the
// main window with its lighting page and keyboard picture in both view
// modes, the gesture page with its function menu, the colour panel, the
// key function picker with each category, the progress window, the macro
// library window and the message window, with the shipped (English) texts,
// where nothing may be cut, and with a table of longer German and Russian
// texts made for this test, whose leftovers are printed (each cut text is
// its owner's tooltip).
#include <QApplication>
#include <QtTest>

#include "lumera/app/app_services.h"
#include "lumera/app/color_panel.h"
#include "lumera/app/gest_dlg.h"
#include "lumera/app/kb_view.h"
#include "lumera/app/key_fun_pick_dlg.h"
#include "lumera/app/lumera_dlg.h"
#include "lumera/app/macro_dlg.h"
#include "lumera/app/msg_dlg.h"
#include "lumera/app/png_btn.h"
#include "lumera/app/progress_dlg.h"
#include "lumera/model/config.h"
#include "lumera/model/profile.h"
#include "platform/paths.h"
#include "platform/ui/window_look.h"
#include "shared/text_keys.h"
#include "shared/text_table.h"
#include "tests/lumera/app/ui_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/text_fit_check.h"

using namespace lumera;

namespace {

std::vector<testsupport::TextFitFinding> checkEverything(const QString& shotPrefix) {
  std::vector<testsupport::TextFitFinding> all;
  // The main window is walked once per page; what stays on it is told once.
  auto check = [&all, &shotPrefix](QWidget* w, const QString& shot) {
    for (const testsupport::TextFitFinding& f : testsupport::textFitFindings(w)) {
      bool seen = false;
      for (const testsupport::TextFitFinding& g : all) seen = seen || (g.where == f.where && g.text == f.text && g.box == f.box);
      if (!seen) all.push_back(f);
    }
    if (!shotPrefix.isEmpty()) uitest::saveShot(w, shotPrefix + "_" + shot);
  };
  // The shipped configuration has no gesture page ("Gest" 0); the check
  // turns it on so that the page is laid out as a keyboard with gestures
  // shows it.
  const int gestures = theConfig().options().Gest;
  theConfig().options().Gest = 1;
  CLumeraDlg::Services services;
  services.watchDevices = false;
  CLumeraDlg dlg(std::move(services));
  QTimer::singleShot(0, &dlg, [&] {
    check(&dlg, "main");
    // The keyboard picture in key-assignment mode, then the gesture page
    // with a gesture selected and its function menu open.
    dlg.sendMessage(kMsgViewMode, 0);
    check(&dlg, "main_keys");
    dlg.sendMessage(platform::WM_COMMAND, CLumeraDlg::kIdGestView);
    for (int i = 0; i < kGestureCount; ++i) {
      uitest::clickCentre(dlg.gesturePage()->gestureButton(i));
      check(&dlg, "gestures");
    }
    uitest::clickCentre(dlg.gesturePage()->functionButton());
    const std::vector<QWidget*> levels = uitest::menuLevels();
    if (levels.empty()) all.push_back({"gesture function menu did not open", QString(), QString(), QRect()});
    for (QWidget* level : levels) check(level, "gesture_menu");
    closeSkinMenu();
    dlg.sendMessage(platform::WM_COMMAND, CLumeraDlg::kIdKbView);
    dlg.sendMessage(kMsgViewMode, 1);
    // The colour panel over the lighting page.
    auto* panel = dynamic_cast<CColorPanelDlg*>(dlg.colourPanel());
    if (panel) {
      panel->Open(false);
      check(&dlg, "colour_panel");
      panel->hide();
    } else {
      all.push_back({"the main window has no colour panel", QString(), QString(), QRect()});
    }

    ProfileRecord* profile = dlg.currentProfile();
    CKeyFunPickDlg picker(&dlg, 0, profile ? profile->keys[0] : KeyInfo{});
    QTimer::singleShot(0, &picker, [&] {
      check(&picker, "picker");
      for (int c : {CKeyFunPickDlg::kComboCategory, CKeyFunPickDlg::kMacroCategory, CKeyFunPickDlg::kMediaCategory}) {
        picker.OpenCategory(c);
        check(&picker, "picker_" + QString::number(c));
      }
      picker.endDialog(CKeyFunPickDlg::kCancelId);
    });
    picker.doModal();

    CProgressDlg progress(&dlg);
    CLumeraDlg::SetUpApplyProgress(progress);
    QTimer::singleShot(0, &progress, [&] {
      check(&progress, "progress");
      progress.endDialog(platform::IDOK);
    });
    progress.doModal();

    CMacroDlg macros(&dlg, [](int) { return false; });
    QTimer::singleShot(0, &macros, [&] {
      check(&macros, "macros");
      macros.postMessage(platform::WM_CLOSE);
    });
    macros.doModal();
    CMsgDlg message(&dlg, CMsgDlg::kQuestion, uiText("tc_page5"));
    QTimer::singleShot(0, &message, [&] {
      check(&message, "message");
      message.endDialog(CMsgDlg::kCancelId);
    });
    message.doModal();
    dlg.postMessage(platform::WM_CLOSE);
  });
  dlg.doModal();
  theConfig().options().Gest = gestures;
  return all;
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

 private slots:
  void shippedTextsAreWhole() {
    const std::vector<testsupport::TextFitFinding> found = checkEverything(QStringLiteral("fit_en"));
    QVERIFY2(found.empty(), qPrintable("\n" + testsupport::describeFindings(found)));
  }

  void longerTextsAreFittedOrListed() {
    shared::TextTable longer;
    QVERIFY(longer.LoadTexts(testsupport::sourceDir() + "/tests/lumera/app/long_texts.xml"));
    std::vector<std::pair<std::string, std::u16string>> saved;
    for (const std::string_view key : shared::kLumeraTextKeys) {
      const std::u16string t = longer.Text(key);
      if (t.empty()) continue;
      saved.emplace_back(std::string(key), shared::lumeraTexts().Text(key));
      shared::lumeraTexts().SetText(key, t);
    }
    const std::vector<testsupport::TextFitFinding> found = checkEverything(QStringLiteral("fit_long"));
    for (const auto& [key, text] : saved) shared::lumeraTexts().SetText(key, text);
    if (!found.empty())
      qInfo().noquote() << "Texts of the long-text table cut (shown whole as tooltips):\n" +
                               testsupport::describeFindings(found);
    // The fixed buttons hold their texts whole however long the translation.
    for (const testsupport::TextFitFinding& f : found)
      QVERIFY2(f.text != QStringLiteral("Übernehmen") && f.text != QStringLiteral("Abbrechen"), qPrintable(f.where));
  }
};

int main(int argc, char** argv) {
  return uitest::runOnStagedProgram(argc, argv, KAVRO_KBSIM_PATH, KAVRO_STAGE_Q350RGB "/", [&](sim::SimProcess&) {
    TextFitTest test;
    return QTest::qExec(&test, argc, argv);
  });
}

#include "text_fit_test.moc"
