// Every text of Q350Config comes out whole in the rectangle it is given: the
// main window's four pages, the key captions on the keyboard picture, the key
// setting dialog and the information dialog, in each of the twelve
// languages. English and Chinese must have no findings; what is left in the
// other languages is printed (and each cut text is its owner's tooltip).
#include <QApplication>
#include <QtTest>

#include "platform/paths.h"
#include "q350config/app/app_files.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/app/main_dlg.h"
#include "q350config/app/main_set_dlg.h"
#include "q350config/app/setting_dlg.h"
#include "q350config/controls/skin_button.h"
#include "tests/q350config/app/app_fixture.h"
#include "tests/support/text_fit_check.h"

using namespace q350app;

namespace {

QString lang(const char* key) { return QString::fromStdU16String(languageLookup().text(key)); }

void chooseLanguage(CQ350ConfigDlg& d, int row) {
  apptest::clickCentre(d.languageButton());
  QTRY_VERIFY(d.languagePopup());
  d.languagePopup()->choose(row);
  QTRY_VERIFY(!d.languagePopup());
}

// The longest names a key can show (the function names of the key tables
// and the language's media names), each on every key of the picture.
QStringList keyCaptions() {
  return {QStringLiteral("Volume Up"), QStringLiteral("Disable key"), QStringLiteral("Combo On"),
          QStringLiteral("LCtrl + A"), lang("str_vol_up"),           lang("str_vol_dw"),
          lang("str_next_media"),      lang("str_pre_media"),         lang("str_mute")};
}

// Checks every window; with a `shot` name, saves pictures of the key
// captions, the key setting dialog and the information dialog as well.
std::vector<testsupport::TextFitFinding> checkEverything(CQ350ConfigDlg& d, const QString& shot = QString()) {
  auto save = [&shot](QWidget* w, const QString& what) {
    if (!shot.isEmpty()) w->grab().save(apptest::screenshotPath(QStringLiteral("q350config_fit_%1_%2").arg(shot, what)));
  };
  std::vector<testsupport::TextFitFinding> all;
  auto add = [&all](const std::vector<testsupport::TextFitFinding>& more) {
    all.insert(all.end(), more.begin(), more.end());
  };
  for (int t = 0; t < 4; ++t) {
    d.tab(t)->click();
    QCoreApplication::processEvents();
    add(testsupport::textFitFindings(&d));
  }
  d.tab(0)->click();
  auto* keys = dynamic_cast<CMainSetDlg*>(d.page(kKeysPage));
  for (const QString& caption : keyCaptions()) {
    if (caption.isEmpty()) continue;
    for (std::size_t i = 0; i < q350::kVisibleKeys; ++i)
      if (keys->keyButton(i)->isVisible()) keys->keyButton(i)->SetCaption(caption);
    add(testsupport::textFitFindings(keys));
    if (caption == QStringLiteral("Disable key") || caption == lang("str_next_media")) save(keys, "keys_" + caption);
  }
  keys->RefreshKeyCaptions();

  CSettingDlg setting(&d, 3);
  setting.show();
  for (int t : {CSettingDlg::kTabCombination, CSettingDlg::kTabMacro, CSettingDlg::kTabBase}) {
    setting.tabButton(t)->click();
    QCoreApplication::processEvents();
    add(testsupport::textFitFindings(&setting));
    save(&setting, QStringLiteral("setting%1").arg(t));
  }
  setting.hide();

  for (const QString& text :
       {builtInQ(u"A new version of firmware is available for the gaming keyboard, whether to update or not?",
                 u"游戏键盘固件有更新,是否更新到最新版本?"),
        languageTextOr("str_update_checkfail", u"", u""),
        builtInQ(u"Sorry,Not find Q350 keyboard, Click OK button if Connected, or Click Cancel button!",
                 u"Sorry,未识别到Q350键盘设备,设备已连接则单击OK,否则单击Cancel")}) {
    CInfoDlg info(&d, text, true);
    info.show();
    add(testsupport::textFitFindings(&info));
    save(&info, QStringLiteral("info%1").arg(text.size()));
    info.hide();
  }
  return all;
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTextFitsInEveryLanguage() {
    apptest::Simulator sim;
    QVERIFY(sim.ok());
    CQ350ConfigDlg dlg;
    QString others;
    apptest::runMainWindow(dlg, [&](CQ350ConfigDlg& d) {
      for (int row = 1; row <= kLanguageCount; ++row) {
        chooseLanguage(d, row);
        const QString shot = row == 1   ? QStringLiteral("zh")
                             : row == 2  ? QStringLiteral("en")
                             : row == 10 ? QStringLiteral("ru")
                                         : QString();
        const std::vector<testsupport::TextFitFinding> found = checkEverything(d, shot);
        const QString name = QString::fromUtf16(languages()[static_cast<std::size_t>(row - 1)].name);
        if (row == 1 || row == 2)
          QVERIFY2(found.empty(), qPrintable(name + ":\n" + testsupport::describeFindings(found)));
        else if (!found.empty())
          others += name + ":\n" + testsupport::describeFindings(found);
        for (int t = 0; t < 4 && !shot.isEmpty(); ++t) {
          d.tab(t)->click();
          d.grab().save(apptest::screenshotPath(QStringLiteral("q350config_fit_%1_page%2").arg(shot).arg(t)));
        }
      }
      chooseLanguage(d, 2);
    });
    if (!others.isEmpty()) qInfo().noquote() << "Texts cut in the other languages (shown whole as tooltips):\n" + others;
  }
};

int main(int argc, char** argv) {
  testsupport::SandboxHome home;
  QApplication app(argc, argv);
  apptest::recordMessageBoxes();
  apptest::ProgramFolder folder;
  folder.use();
  const std::string folderPath = platform::programFolder();
  setSkinFolder(platform::joinPath(platform::joinPath(folderPath, "skins"), skinEntryName(folderPath)));
  apptest::useProgramSettings();
  TextFitTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "text_fit_test.moc"
