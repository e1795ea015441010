// Every text of Lumera comes out whole in the rectangle it is given: the
// main window with its lighting page and keyboard picture, the macro
// library window and the message window, with the shipped (English) texts,
// where nothing may be cut, and with a table of longer German and Russian
// texts made for this test, whose leftovers are printed (each cut text is
// its owner's tooltip).
#include <QApplication>
#include <QtTest>

#include "lumera/app/app_services.h"
#include "lumera/app/lumera_dlg.h"
#include "lumera/app/macro_dlg.h"
#include "lumera/app/msg_dlg.h"
#include "lumera/app/png_btn.h"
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
  auto add = [&all](const std::vector<testsupport::TextFitFinding>& more) {
    all.insert(all.end(), more.begin(), more.end());
  };
  CLumeraDlg::Services services;
  services.watchDevices = false;
  CLumeraDlg dlg(std::move(services));
  QTimer::singleShot(0, &dlg, [&] {
    add(testsupport::textFitFindings(&dlg));
    if (!shotPrefix.isEmpty()) uitest::saveShot(&dlg, shotPrefix + "_main");
    CMacroDlg macros(&dlg, [](int) { return false; });
    QTimer::singleShot(0, &macros, [&] {
      add(testsupport::textFitFindings(&macros));
      if (!shotPrefix.isEmpty()) uitest::saveShot(&macros, shotPrefix + "_macros");
      macros.postMessage(platform::WM_CLOSE);
    });
    macros.doModal();
    CMsgDlg message(&dlg, CMsgDlg::kQuestion, uiText("tc_page5"));
    QTimer::singleShot(0, &message, [&] {
      add(testsupport::textFitFindings(&message));
      message.endDialog(CMsgDlg::kCancelId);
    });
    message.doModal();
    dlg.postMessage(platform::WM_CLOSE);
  });
  dlg.doModal();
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
