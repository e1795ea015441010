/*
 * Runs the main window of the Q350 configuration program and its language pop-up. onInitDialog
 * loads the menu library, builds the skinned frame and pages, opens the keyboard link, loads the
 * profile table and starts the tray icon and the removal watch. Every message then passes through
 * onMessage. While ApplySettingsToKeyboard runs a write thread under a modal progress dialog,
 * writing_ is set and the messages picked by isHeldDuringWrite are queued in held_. The write's
 * result is parked in writeResult_, and both are handled once the thread is joined. COrvaneA
 * reports a chosen row, or its closing, by posting message 1025 to its owner, which OnLanguage
 * turns into a language change.
 */
#include "q350config/app/main_dlg.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>

#include "platform/clock.h"
#include "platform/hid/qt_device_watcher.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"
#include "q350config/app/app_files.h"
#include "q350config/app/hook_library.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/app/main_set_dlg.h"
#include "q350config/controls/control_messages.h"
#include "q350config/settings/settings_store.h"
#include "shared/device_access.h"
#include "shared/orvane_binding.h"

namespace q350app {

using q350ui::CSkinButton;
using q350ui::rectLTRB;

namespace {

// Set in onInitDialog only after the pages, profiles and tray exist. The destructor clears it only
// while it still points at that window, so an older pointer is never left dangling by a newer
// window.
CQ350ConfigDlg* g_mainWindow = nullptr;

// Hint numbers of the tabs (key assignment, lighting, macros, support) and
// of the apply button; profile buttons give 0..4.
constexpr int kTabHints[4] = {6, 7, 8, 10};
constexpr int kApplyHint = 5;

// Window pixels of the frame picture, one quadrilateral per tab. buildWindow gives polygon i the
// id kIdTabFirst + i and the hint kTabHints[i], so all three must stay in the same order as
// PageIndex.
const QPolygon kTabCorners[4] = {
    QPolygon({{30, 84}, {222, 84}, {245, 121}, {30, 121}}),
    QPolygon({{229, 84}, {463, 84}, {485, 121}, {251, 121}}),
    QPolygon({{471, 84}, {706, 84}, {728, 121}, {493, 121}}),
    QPolygon({{713, 84}, {927, 84}, {927, 121}, {734, 121}}),
};
// Profile button i gets this polygon, the id kIdProfileFirst + i and hint i, so the order here is
// the profile order.
const QPolygon kProfileCorners[5] = {
    QPolygon({{344, 606}, {438, 606}, {414, 634}, {321, 635}}),
    QPolygon({{440, 606}, {534, 606}, {510, 634}, {417, 635}}),
    QPolygon({{534, 606}, {628, 606}, {605, 635}, {511, 635}}),
    QPolygon({{629, 606}, {724, 606}, {700, 635}, {606, 635}}),
    QPolygon({{724, 608}, {820, 608}, {797, 635}, {701, 635}}),
};
const QPolygon kApplyCorners({{837, 589}, {943, 589}, {943, 635}, {799, 635}});
// Top-left corner of every page, just below the tab row, whose polygons end at y 121.
constexpr QPoint kPageOrigin(17, 128);

}  // namespace

// Null before onInitDialog reaches the point where it sets the pointer, and after that window is
// destroyed.
CQ350ConfigDlg* mainWindow() { return g_mainWindow; }

bool updateCheckAtStartByDefault() { return KAVRO_UPDATE_CHECK_AT_START; }

// The digits are padded on the right, not the left. 5 gives V500, 42 gives V420 and 137 gives
// V137, while 0 and 255 both give V000.
QString FirmwareVersionText(unsigned v) {
  if (v == 0 || v > 254) return QStringLiteral("V000");
  const QString digits = QString::number(v);
  if (v < 10) return QLatin1Char('V') + digits + QLatin1String("00");
  if (v < 100) return QLatin1Char('V') + digits + QLatin1Char('0');
  return QLatin1Char('V') + digits;
}

// paintEvent draws the status line in this box, and OnShowHint and changeLanguage repaint only
// this box, so moving it moves both.
QRect CQ350ConfigDlg::statusRect() { return rectLTRB(67, 598, 300, 628); }

// Empty Services: every callback is null, the desktop's tray icon is used, and the updater start
// follows the build default.
CQ350ConfigDlg::CQ350ConfigDlg() : CQ350ConfigDlg(Services{}) {}

CQ350ConfigDlg::CQ350ConfigDlg(Services services)
    : q350ui::CSkinDialog(nullptr, false),
      services_(std::move(services)),
      tray_(services_.tray ? std::move(services_.tray)
                           : platform::makeSystemTrayIcon({kMsgTray, kTrayButtonUp, kTrayDoubleClick, kTrayRightButtonUp})) {
  setWindowTitle(QString::fromUtf16(kMainWindowTitle));
}

// The thread is joined first, so it has finished with the driver, the mutex and the settings
// before these members go away.
CQ350ConfigDlg::~CQ350ConfigDlg() {
  writeThread_.Join();
  closeLanguagePopup();
  if (trayMenu_) delete trayMenu_.data();
  if (g_mainWindow == this) g_mainWindow = nullptr;
  if (q350ui::hintWindow() == this) q350ui::setHintWindow(nullptr);
}

COrvaneA* CQ350ConfigDlg::languagePopup() const { return popup_.data(); }

// ---- Start ----

void CQ350ConfigDlg::onInitDialog() {
  // startUpdater runs before the menu-library check below, so the updater can start even when the
  // dialog then ends at once.
  setWindowIcon(QIcon(iconPath()));
  startUpdater();
  setWindowTitle(QString::fromUtf16(kMainWindowTitle));

  // Without the menu library's entries the program ends, without a word.
  shared::OrvaneBinding& menus = shared::orvane();
  menus.load(platform::programFolder(), shared::OrvaneBinding::Form::Q350);
  if (!menus.hasCreate() || !menus.hasDestroy()) {
    // Leaving here means no window parts, pages, driver link or tray exist and g_mainWindow stays
    // null.
    endDialog(platform::IDCANCEL);
    return;
  }
  menus.setPictures(shared::q350MenuPictures(skinFolder()));

  // Must precede every page(...) call below: pages_ holds nulls until buildWindow fills it.
  buildWindow();

  driver_.Init();
  driver_.CloseDevice();
  q350::CUSBDriver::ProbeHidInterface(nullptr);
  // A failed open costs only a 10 ms pause; the program goes on without the link, and IsOpen
  // decides later messages.
  if (!driver_.OpenDevice()) platform::sleepMs(10);
  // Present but not ours to open (no udev rule applied): said once the
  // window is up, and again instead of "Setting Error" on Apply.
  accessDenied_ = !driver_.IsOpen() && keyboardAccessDenied();

  flag_ = new q350ui::CSkinPicture(this);
  flag_->Create(rectLTRB(19, 592, 56, 614), kIdFlagPicture);
  // languageFlag() is set to 1 only by changeLanguage for language 1, so this picks the flag for
  // the language last in effect.
  flag_->SetPicture(resPicture(languageFlag() == 1 ? 166 : 159));

  buildTray();

  q350::SettingsStore& s = q350::settings();
  // Both tables must be loaded before currentProfile is read and the profile buttons are marked.
  s.LoadProfileTable();
  s.LoadMacroLibrary();
  current_ = s.currentProfile();
  markProfiles();
  page(kKeysPage)->SetProfileIndex(current_);

  g_mainWindow = this;
  q350ui::setHintWindow(this);

  page(kSupportPage)->SetFirmwareVersion(FirmwareVersionText(driver_.ReadFirmwareVersion()));
  // One-shot timer: OnTimer kills it on its first tick.
  setWindowTimer(kBringForwardTimer, 500);
  refreshPages();
  page(kMacrosPage)->FillMacroList(21);

  StartRemovalWatch();

  // Presence check; the answer for the other product id decides nothing.
  q350::CUSBDriver::IsDevicePresent(u"VID_24AE&PID_4012");
  if (!q350::CUSBDriver::IsDevicePresent(q350::kQ350DeviceId)) {
    const QString question =
        builtInQ(u"Sorry,Not find Q350 keyboard, Click OK button if Connected, or Click Cancel button!",
                 u"Sorry,未识别到Q350键盘设备,设备已连接则单击OK,否则单击Cancel");
    // Only when the keyboard is present is the access-denied notice shown; an absent keyboard gets
    // the OK/Cancel question instead.
    if (ShowInfo(this, question, true) == platform::IDOK)
      page(kSupportPage)->StartFirmwareUpdater();
    else
      postMessage(platform::WM_CLOSE);
  } else if (accessDenied_) {
    ShowInfo(this, accessDeniedText());
  }
}

bool CQ350ConfigDlg::keyboardAccessDenied() const {
  // The test hook, when set, replaces the system check entirely.
  if (services_.keyboardAccessDenied) return services_.keyboardAccessDenied();
  return shared::keyboardAccessDenied(q350::kQ350VendorId, q350::kQ350ProductId);
}

QString CQ350ConfigDlg::accessDeniedText() {
  return builtInQ(shared::accessDeniedMessage("Q350"), shared::accessDeniedMessage("Q350", true));
}

void CQ350ConfigDlg::StartRemovalWatch() {
  // A second call while a watcher exists does nothing. The watcher is a child of this window, and
  // its third signal argument is dropped.
  if (watcher_) return;
  watcher_ = new platform::QtDeviceWatcher(platform::kUsbDeviceInterfaceClass, this);
  QObject::connect(watcher_, &platform::QtDeviceWatcher::deviceChanged, this,
                   [this](bool arrival, const QString& name, unsigned) { deviceChanged(arrival, name); });
  watcher_->start();
}

void CQ350ConfigDlg::StopRemovalWatch() {
  // Deleting a null pointer does nothing, so a repeated stop is harmless.
  delete watcher_;
  watcher_ = nullptr;
}

void CQ350ConfigDlg::startUpdater() {
  // A build for a distribution leaves updates to the package manager
  // (KAVRO_UPDATE_CHECK_AT_START off); the support page still checks.
  if (!services_.updateCheckAtStart) return;
  // The updater is looked up case-insensitively beside the program. A missing file or one without
  // execute permission ends this quietly.
  const std::string path = platform::resolveNoCase(platform::programFolder(), "kavro_update/KavroUpdate");
  const QFileInfo info(QString::fromStdString(path));
  if (!info.isFile() || !info.isExecutable()) return;
  if (services_.startProgramUpdater)
    services_.startProgramUpdater(info.filePath());
  else
    QProcess::startDetached(info.filePath(), {}, info.path());
}

void CQ350ConfigDlg::buildWindow() {
  faces_ = skinFaces(orPlain(skinPicture("Config/Q350_Frame_Normal.bmp"), QSize(960, 640), QColor(0x16, 0x18, 0x1B)),
                     "Config/Q350_Frame_");
  setBackground(faces_.normal);
  // Sizing to the background before centring lets the window centre at the picture's size.
  sizeToBackground();
  centreOnScreen();
  SetRegion(platform::regionFromColourKey(faces_.normal, qRgb(255, 0, 253), 0));

  minimise_ = new CSkinButton(this);
  minimise_->Create(faces_, rectLTRB(888, 3, 921, 34), kIdMinimise);
  hide_ = new CSkinButton(this);
  hide_->Create(faces_, rectLTRB(923, 3, 956, 35), kIdHide);
  for (int i = 0; i < 4; ++i) {
    // tab(i) reads tabs_, so the slot is filled before CreatePolygon is called through it.
    tabs_[static_cast<std::size_t>(i)] = new CSkinButton(this);
    tab(i)->CreatePolygon(faces_, kTabCorners[i], kIdTabFirst + i);
    tab(i)->SetHint(kTabHints[i]);
  }
  for (int i = 0; i < 5; ++i) {
    profiles_[static_cast<std::size_t>(i)] = new CSkinButton(this);
    profileButton(i)->CreatePolygon(faces_, kProfileCorners[i], kIdProfileFirst + i);
    profileButton(i)->SetHint(i);
  }
  apply_ = new CSkinButton(this);
  apply_->CreatePolygon(faces_, kApplyCorners, kIdApply);
  apply_->SetHint(kApplyHint);
  language_ = new CSkinButton(this);
  language_->Create(faces_, rectLTRB(15, 617, 57, 635), kIdLanguage);

  const PageFactories& make = pageFactories();
  pages_[kKeysPage] = make.keys(this);
  pages_[kMacrosPage] = make.macros(this);
  pages_[kLightingPage] = make.lighting(this);
  pages_[kSupportPage] = make.support(this);
  // Every page starts hidden at the same origin. The key page and tab 0 are then shown, matching
  // showTab(0) without its refresh.
  for (CQ350Page* p : pages_) {
    p->move(kPageOrigin);
    p->hide();
  }
  page(kKeysPage)->show();
  tab(0)->SetCheck(true);
}

void CQ350ConfigDlg::buildTray() {
  // When the icon can't be added no balloon shows, hasTray() stays false, and the hide button
  // closes the program instead.
  if (!tray_->add(this, QIcon(iconPath()), QStringLiteral("Kavro Q350 KEYBOARD Driver"))) return;
  tray_->showBalloon(QStringLiteral("Running"), QStringLiteral("Kavro Q350 KEYBOARD Driver"), 5000);
}

// ---- Message map ----

bool CQ350ConfigDlg::isHeldDuringWrite(unsigned message, platform::WPARAM w) const {
  // wParam plays no part: every WM_COMMAND is held, whatever its id. The two write-result messages
  // are not held, since they must reach writeResult_ while the write runs.
  switch (message) {
    case platform::WM_CLOSE:
    case kMsgTray:
    case kMsgStartWrite:
    case kMsgRestoreFactory:
    case kMsgRefreshPages:
    case kMsgLanguage:
    case WM_DEVICECHANGE:
      return true;
    case platform::WM_COMMAND: return true;  // tray menu and buttons alike
    default: (void)w; return false;
  }
}

bool CQ350ConfigDlg::onMessage(unsigned message, platform::WPARAM w, platform::LPARAM l, platform::LRESULT& result) {
  if (writing_ && isHeldDuringWrite(message, w)) {
    // Answered with 0 now. ApplySettingsToKeyboard reposts the queue in arrival order after the
    // write.
    held_.push_back({message, w, l});
    result = 0;
    return true;
  }
  // Built once. dispatchMessages calls the handler whose message matches; anything unmatched goes
  // to the base dialog.
  static const platform::MessageEntry<CQ350ConfigDlg> map[] = {
      {kMsgLanguage, &CQ350ConfigDlg::OnLanguage},
      {kMsgTray, &CQ350ConfigDlg::OnTray},
      {kMsgWriteSucceeded, &CQ350ConfigDlg::OnWriteSucceeded},
      {kMsgWriteFailed, &CQ350ConfigDlg::OnWriteFailed},
      {kMsgStartWrite, &CQ350ConfigDlg::OnStartWrite},
      {kMsgRefreshPages, &CQ350ConfigDlg::OnRefreshPages},
      {q350ui::WM_SHOW_HINT, &CQ350ConfigDlg::OnShowHint},
      {kMsgRestoreFactory, &CQ350ConfigDlg::OnRestoreFactory},
      {WM_DEVICECHANGE, &CQ350ConfigDlg::OnDeviceChange},
      {platform::WM_TIMER, &CQ350ConfigDlg::OnTimer},
      {platform::WM_COMMAND, &CQ350ConfigDlg::OnCommand},
      {platform::WM_CLOSE, &CQ350ConfigDlg::OnClose},
  };
  if (platform::dispatchMessages(this, map, message, w, l, result)) return true;
  return q350ui::CSkinDialog::onMessage(message, w, l, result);
}

platform::LRESULT CQ350ConfigDlg::OnLanguage(platform::WPARAM w, platform::LPARAM l) {
  // The pop-up posts wParam 0, so once closeLanguagePopup has cleared popup_, its late closing
  // notice (lParam 0) stops here. A message with wParam 272 still gets through.
  if (!popup_ && w != 272) return 0;
  // lParam 0 means closed without a choice, so only the pop-up is closed. Row n changes to
  // language n and stores the choice.
  if (l >= 1 && l <= kLanguageCount) {
    changeLanguage(static_cast<int>(l));
    StoreLanguageChoice(static_cast<int>(l));
  }
  closeLanguagePopup();
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnTray(platform::WPARAM, platform::LPARAM l) {
  if (l == kTrayButtonUp || l == kTrayDoubleClick) {
    refreshPages();
    platform::showRestored(this);
  } else if (l == kTrayRightButtonUp) {
    showTrayMenu();
  }
  return 0;
}

// During a write the result is kept until the thread has ended.
platform::LRESULT CQ350ConfigDlg::OnWriteSucceeded(platform::WPARAM, platform::LPARAM) {
  // Inside a write the result is only parked; handleWriteResult sees it after the join.
  if (writing_)
    writeResult_ = kMsgWriteSucceeded;
  else
    handleWriteResult(kMsgWriteSucceeded);
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnWriteFailed(platform::WPARAM, platform::LPARAM) {
  if (writing_)
    writeResult_ = kMsgWriteFailed;
  else
    handleWriteResult(kMsgWriteFailed);
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnStartWrite(platform::WPARAM, platform::LPARAM) {
  ApplySettingsToKeyboard();
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnRefreshPages(platform::WPARAM, platform::LPARAM) {
  refreshPages();
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnShowHint(platform::WPARAM, platform::LPARAM l) {
  // hint_ is kept so changeLanguage can redo the status text in the new language.
  hint_ = static_cast<int>(l);
  status_ = hintText(hint_);
  update(statusRect());
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnRestoreFactory(platform::WPARAM, platform::LPARAM) {
  // The settings are reset and the current profile's macro ids cleared, the pages show the reset
  // values, and the result is written to the keyboard.
  q350::settings().RestoreFactorySettings();
  profileMacroIds().clearRow(current_);
  refreshPages();
  ApplySettingsToKeyboard();
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnDeviceChange(platform::WPARAM w, platform::LPARAM) {
  // deviceChanged posts exactly this wParam for a Q350 departure, so native and watcher notices
  // end up here alike.
  if (w != DBT_DEVICEREMOVECOMPLETE) return 0;
  // One interface after the other reports its removal: the first notice
  // shows the message and ends the program; later ones change nothing.
  if (removalShown_) return 0;
  removalShown_ = true;
  ShowInfoAutoClose(this, builtInQ(u"The Q350 gaming keyboard cannot be found.", u"没有找到Q350游戏键盘."));
  postMessage(platform::WM_CLOSE);
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnTimer(platform::WPARAM w, platform::LPARAM) {
  if (w != kBringForwardTimer) return 0;
  // Killed before the check, so the timer fires at most once.
  killWindowTimer(kBringForwardTimer);
  // Brought forward only while the tick count is above 300000; otherwise the window is left as it
  // is.
  if (platform::tickCount() > 300000) platform::showRestored(this);
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnCommand(platform::WPARAM w, platform::LPARAM) {
  q350ui::closeSkinMenus();
  // The low word of wParam is the control or menu id. For example, 1113 falls in the profile range
  // and selects profile 2. Any open skin menu is closed first, whatever was clicked.
  const int id = static_cast<int>(platform::loWord(w));
  if (id >= kIdTabFirst && id < kIdTabFirst + 4) {
    showTab(id - kIdTabFirst);
  } else if (id >= kIdProfileFirst && id < kIdProfileFirst + 5) {
    switchProfile(id - kIdProfileFirst);
  } else if (id == kIdApply) {
    ApplySettingsToKeyboard();
  } else if (id == kIdMinimise) {
    hookOff();
    showMinimized();
  } else if (id == kIdHide) {
    hookOff();
    // Without a tray icon a hidden window could never come back: the
    // program ends instead.
    if (hasTray())
      hide();
    else
      postMessage(platform::WM_CLOSE);
  } else if (id == kIdLanguage) {
    openLanguagePopup();
  } else if (static_cast<unsigned>(id) == kCmdTrayConfig) {
    refreshPages();
    platform::showRestored(this);
  } else if (static_cast<unsigned>(id) == kCmdTrayExit) {
    postMessage(platform::WM_CLOSE);
  }
  return 0;
}

platform::LRESULT CQ350ConfigDlg::OnClose(platform::WPARAM, platform::LPARAM) {
  // Pages are deleted and set to null, so the null checks in refreshPages and changeLanguage skip
  // them after this.
  tray_->remove();
  closeLanguagePopup();
  hookOff();
  for (CQ350Page*& p : pages_) {
    delete p;
    p = nullptr;
  }
  endDialog(platform::IDCANCEL);
  hide();
  return 0;
}

// ---- Actions ----

void CQ350ConfigDlg::hookOff() {
  // The hook is switched off only when the hook library reports that it has a status.
  if (hookLibrary().hasStatus()) hookLibrary().SetHookStatus(false);
}

void CQ350ConfigDlg::refreshPages() {
  // The null checks matter once OnClose has deleted the pages.
  if (page(kLightingPage)) page(kLightingPage)->RefreshFromSettings();
  if (page(kKeysPage)) page(kKeysPage)->RefreshKeyCaptions();
}

void CQ350ConfigDlg::showTab(int t) {
  // Choosing the key page turns the hook off. On showing, only the key and lighting pages refresh
  // from the settings.
  if (t == kKeysPage) hookOff();
  for (int i = 0; i < 4; ++i) {
    tab(i)->SetCheck(i == t);
  }
  // Tabs are in screen order; pages are indexed the same way.
  for (int i = 0; i < 4; ++i) page(i)->setVisible(i == t);
  if (t == kKeysPage || t == kLightingPage) refreshPages();
}

void CQ350ConfigDlg::markProfiles() {
  // The checks follow each profile's active state in the settings, not current_.
  for (int i = 0; i < 5; ++i) profileButton(i)->SetCheck(q350::settings().isActive(i));
}

void CQ350ConfigDlg::switchProfile(int n) {
  // Only a profile that loaded becomes current; otherwise the old one stays
  // in use, checked, and the key page keeps its index.
  if (q350::settings().SelectProfile(n) != q350::kLoadOk) return;
  current_ = n;
  markProfiles();
  page(kKeysPage)->SetProfileIndex(n);
  refreshPages();
}

void CQ350ConfigDlg::ApplySettingsToKeyboard() {
  // Re-entry guard. A write requested through kMsgStartWrite during a write is already held and
  // replayed later instead.
  if (writing_) return;
  driver_.WriteControlByte();  // its answer is not needed
  CProgressDlg progress(this);
  q350::FullWrite job(driver_, q350::settings(), writeMutex_, platform::windowMessenger(), handle());
  // With the lighting page gone, the job gets no zone selection.
  job.setZoneSelection(page(kLightingPage) ? page(kLightingPage)->ZoneSelection() : std::nullopt);
  // Set before the thread starts, so a result message arriving at any point is parked. A 0 left in
  // writeResult_ means none came, and handleWriteResult ignores 0.
  writing_ = true;
  writeResult_ = 0;
  writeThread_.Start(job, progress.handle());
  // Runs a nested message loop. Messages arriving meanwhile go through onMessage and are held or
  // parked.
  progress.doModal();
  // The thread closes the dialog as its last act; wait until it is gone
  // before anything reads or rewrites what it used.
  writeThread_.Join();
  writing_ = false;
  handleWriteResult(writeResult_);
  writeResult_ = 0;
  std::vector<Held> held;
  // Swapped out first so held_ is empty again. The reposted messages are handled after this
  // returns with writing_ false, so they are not held again.
  held.swap(held_);
  for (const Held& h : held) postMessage(h.message, h.w, h.l);
}

void CQ350ConfigDlg::handleWriteResult(unsigned message) {
  if (message == kMsgWriteSucceeded) {
    // A save that fails after a good write must not pass for success; the
    // settings say why when they can, and this message covers the rest.
    const std::size_t before = messagesShown();
    // If the count of shown messages rose, the store explained its own failure, and no second
    // notice is added.
    if (!q350::settings().StoreProfileTable() && messagesShown() == before)
      ShowInfo(this, builtInQ(u"The keyboard took the settings, but the profile could not be saved.",
                              u"设置已写入键盘，但配置文件保存失败。"));
  } else if (message == kMsgWriteFailed) {
    // A failed write with the link closed and access denied gets the permission text; any other
    // failure gets "Setting Error".
    if (!driver_.IsOpen() && keyboardAccessDenied())
      ShowInfo(this, accessDeniedText());
    else
      ShowInfo(this, QStringLiteral("Setting Error"));
  }
}

void CQ350ConfigDlg::changeLanguage(int n) {
  // n is 1-based: language n is languages()[n - 1]. OnLanguage checks the range before calling.
  const Language& lang = languages()[static_cast<std::size_t>(n - 1)];
  setLanguageFlag(0);
  const QImage picture = resPicture(lang.flagPicture);
  LoadLanguageTexts(platform::joinPath(platform::programFolder(), lang.file));
  // The flag is 1 only for language 1 and 0 for every other; onInitDialog reads it at the next
  // start to pick the flag picture.
  if (n == 1) setLanguageFlag(1);
  if (flag_) flag_->SetPicture(picture);
  // Texts shown now follow at once: the status line, the key captions and
  // every caption a page took from the language.
  status_ = hintText(hint_);
  update(statusRect());
  if (page(kKeysPage)) page(kKeysPage)->RefreshKeyCaptions();
  for (int i : {kKeysPage, kLightingPage, kMacrosPage, kSupportPage})
    if (page(i)) page(i)->RefreshTexts();
}

void CQ350ConfigDlg::openLanguagePopup() {
  closeLanguagePopup();
  popup_ = new COrvaneA(this);
  const QPoint buttonBottomLeft = language_->mapToGlobal(QPoint(0, language_->height()));
  // Global position: the pop-up's left edge is 4 px left of the button's, and its top is 287 px
  // above the button's bottom edge.
  popup_->move(buttonBottomLeft.x() - 4, buttonBottomLeft.y() - 287);
  popup_->show();
}

void CQ350ConfigDlg::closeLanguagePopup() {
  if (!popup_) return;
  COrvaneA* p = popup_.data();
  // popup_ is cleared before close(), so the closing notice that closeEvent posts finds no pop-up
  // in OnLanguage and is dropped. Deletion waits for the event loop.
  popup_ = nullptr;
  p->close();
  p->deleteLater();
}

void CQ350ConfigDlg::showTrayMenu() {
  // Only one tray menu at a time. trayMenu_ is a QPointer, so it reads null once the menu is
  // destroyed.
  if (trayMenu_) trayMenu_->close();
  trayMenu_ = platform::popupTrayMenu(
      this, {{builtInQ(u"Config", u"配置键盘"), kCmdTrayConfig}, {builtInQ(u"Exit", u"退出程序"), kCmdTrayExit}});
}

void CQ350ConfigDlg::deviceChanged(bool arrival, const QString& name) {
  if (arrival) return;
  // Only departures whose name contains this vendor and product text, compared case-insensitively.
  // They become the same posted message a native notice would, so they are held during a write
  // too.
  if (!name.contains(QStringLiteral("VID_24AE&PID_4011"), Qt::CaseInsensitive)) return;
  postMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
}

void CQ350ConfigDlg::paintEvent(QPaintEvent* e) {
  q350ui::CSkinDialog::paintEvent(e);
  // An empty status draws nothing over the frame; otherwise the text is fitted to statusRect.
  if (status_.isEmpty()) return;
  QPainter p(this);
  p.setFont(platform::dialogFont(14, QFont::Light));
  p.setPen(QColor(0x53, 0x61, 0x67));
  const QRect box = statusRect();
  platform::drawFittedText(p, box, Qt::AlignLeft | Qt::AlignVCenter, status_, this, platform::CutTextTip::InBox);
}

// ---- COrvaneA ----

COrvaneA::COrvaneA(QWidget* owner) : q350ui::CSkinDialog(owner, false), owner_(owner) {
  // As a Qt popup it gets mouse presses outside itself, which mousePressEvent turns into closing.
  // Mouse tracking gives hover without a pressed button.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setBackgroundDrag(false);
  setMouseTracking(true);
  // The kTop margin appears above and below the rows; twelve languages, for example, give 6 + 264
  // + 6 = 276 px.
  resize(kWidth, kTop + kLanguageCount * kRowHeight + kTop);
  QImage bg(size(), QImage::Format_RGB32);
  bg.fill(QColor(0x1E, 0x21, 0x25));
  setBackground(bg);
}

COrvaneA::~COrvaneA() = default;

int COrvaneA::rowAt(QPoint p) const {
  if (p.x() < 0 || p.x() >= width() || p.y() < kTop) return 0;
  // For example, y 6..27 is row 1 and y 50 gives 44 / 22 + 1 = 3. Points below the last row, in
  // the top margin or beside the list give 0.
  const int row = (p.y() - kTop) / kRowHeight + 1;
  return row <= kLanguageCount ? row : 0;
}

void COrvaneA::choose(int row) {
  if (row < 1 || row > kLanguageCount) return;
  // Set before posting, so the close or hide that follows sends no second notice with lParam 0.
  told_ = true;  // the choice is the answer; no closing notice after it
  if (owner_) platform::postMessageTo(owner_.data(), kMsgLanguage, 0, row);
}

void COrvaneA::paintEvent(QPaintEvent* e) {
  q350ui::CSkinDialog::paintEvent(e);
  QPainter p(this);
  p.setFont(platform::dialogFont(13));
  for (int i = 0; i < kLanguageCount; ++i) {
    const QRect row(0, kTop + i * kRowHeight, width(), kRowHeight);
    // hover_ is 1-based and i is 0-based, hence i + 1.
    if (i + 1 == hover_) p.fillRect(row, QColor(21, 140, 185));
    const QImage icon = resPicture(languages()[static_cast<std::size_t>(i)].menuIcon);
    // A missing icon is skipped; present ones are centred vertically, and text always starts 32 px
    // in.
    if (!icon.isNull()) p.drawImage(QPoint(6, row.y() + (kRowHeight - icon.height()) / 2), icon);
    p.setPen(Qt::white);
    p.drawText(row.adjusted(32, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf16(languages()[static_cast<std::size_t>(i)].name));
  }
}

void COrvaneA::mousePressEvent(QMouseEvent* e) {
  // A press outside closes the list. A press inside the top margin gives row 0 and does nothing.
  if (!rect().contains(e->pos())) {
    close();
    return;
  }
  const int row = rowAt(e->pos());
  if (row) choose(row);
}

void COrvaneA::mouseMoveEvent(QMouseEvent* e) {
  const int row = rowAt(e->pos());
  // Repaints only when the hovered row changes, not on every move.
  if (row != hover_) {
    hover_ = row;
    update();
  }
}

void COrvaneA::tellClosed() {
  // Closing also hides the window, so both events call this; told_ lets only one notice out.
  if (told_) return;
  told_ = true;
  if (owner_) platform::postMessageTo(owner_.data(), kMsgLanguage, 0, 0);
}

void COrvaneA::closeEvent(QCloseEvent* e) {
  tellClosed();
  q350ui::CSkinDialog::closeEvent(e);
}

void COrvaneA::hideEvent(QHideEvent* e) {
  tellClosed();
  q350ui::CSkinDialog::hideEvent(e);
}

}  // namespace q350app
