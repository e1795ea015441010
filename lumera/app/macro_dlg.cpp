/*
 * Runs the macro library dialog. The left tree mirrors folders and macro files on disk, and the
 * right list holds the events of the loaded macro, which can be recorded from the keyboard or
 * edited by hand. A click in the library copies that macro's record into edit_ and fills the event
 * list. Every later change sets bits in edit_.changeBits and calls save(), which tidies the rows,
 * packs them into edit_, writes the file and then updates the shared macro list. Button commands,
 * menu choices and tree clicks arrive as messages routed by onMessage, and most of them are
 * refused while a recording runs. Recording uses an application event filter that turns key
 * presses and releases into rows, holding each release back briefly so auto-repeat can be merged.
 */
#include "lumera/app/macro_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "lumera/app/msg_dlg.h"
#include "lumera/app/png_btn.h"
#include "lumera/model/config.h"
#include "lumera/model/log.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"
#include "shared/orvane_binding.h"

namespace lumera {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Colour of the labels drawn by paintEvent; it is the same grey as the loop-count field's style
// sheet.
const QColor kTextColour(0xC8, 0xC8, 0xC8);
// Upper bound for a typed loop count; it fits the 16-bit loopCount and is shown in the "1 ~ N"
// hint beside the field.
constexpr unsigned kMaxLoopCount = 65535;

// The size is cast to int, so views are expected to stay within int range.
QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<int>(s.size())); }
std::u16string u(const QString& s) { return s.toStdU16String(); }
// Rect keeps an exclusive right and bottom, while QRect(QPoint, QPoint) takes inclusive corners,
// hence the -1: {0,0,100,50} becomes a 100x50 QRect ending at (99,49).
QRect rectOf(const Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Delay rows read as milliseconds, so value 250 shows "250 ms"; key rows show the key's name.
QString rowText(const EditorEvent& r) {
  if (r.kind == EditorEvent::kDelay) return QString::asprintf("%d ms", static_cast<int>(r.value));
  return q(keyNameOf(r.value));
}

// The key code a key capture gives for an inserted or edited event: its
// first key, or, for a capture of modifiers only, the modifier's own code.
unsigned captureToCode(const CMsgDlg::Capture& c, bool inserting) {
  // A captured key always wins; the modifier bits are consulted only when key1 is zero.
  if (c.key1) return c.key1;
  const std::uint8_t m = c.modifiers;
  // The two branches test the modifier bits in different orders and map bit 0x01 to different
  // codes. A capture holding several modifiers therefore yields the first match of that branch's
  // order.
  if (inserting) {
    if (m & 0x01) return 17;
    if (m & 0x10) return 163;
    if (m & 0x08) return 91;
    if (m & 0x04) return 164;
    if (m & 0x40) return 165;
    if (m & 0x02) return 160;
    if (m & 0x20) return 161;
    if (m & 0x80) return 92;
    // Zero means nothing usable was captured; both callers then drop the insert or edit.
    return 0;
  }
  if (m & 0x01) return 162;
  if (m & 0x02) return 160;
  if (m & 0x04) return 164;
  if (m & 0x08) return 91;
  if (m & 0x10) return 163;
  if (m & 0x20) return 161;
  if (m & 0x40) return 165;
  if (m & 0x80) return 92;
  return 0;
}

// The code a recording keeps for a key event: the right-hand Ctrl, Alt and
// Shift apart from the left ones (which keep the plain codes), the keypad
// Enter apart from the main one.
unsigned recordCode(const QKeyEvent& e) { return CMsgDlg::captureCode(e); }

// Text ids of the mouse entries of the insert menu, indexed by bit n of MacroHasMsKey; the seven
// entries match the loop bound in openInsertMenu.
const char* const kMouseTexts[] = {"tc_click", "tc_menu", "tc_middle", "tc_forward", "tc_back", "tc_scrollup",
                                   "tc_scrolldown"};

}  // namespace

// tick_ defaults to the platform tick count, so recorded delays use that clock's units. The file
// dialogs are kept as function members, and the import and export commands treat an empty result
// from them as a cancel.
CMacroDlg::CMacroDlg(QWidget* parent, std::function<bool(int)> macroInUse)
    : CSkinWnd(parent), macroInUse_(std::move(macroInUse)), tick_([] { return platform::tickCount(); }) {
  setWindowTitle(QStringLiteral("MacroTopWindow"));
  chooser_.openMacro = [](QWidget* p) {
    return QFileDialog::getOpenFileName(p, QString(), QString(), QStringLiteral("mck(*.mck)"));
  };
  chooser_.saveMacro = [](QWidget* p, const QString& name) {
    QFileDialog d(p, QString(), name, QStringLiteral("mck(*.mck)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("mck"));
    // Returns an empty string on cancel or when nothing was selected.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
  };
  chooser_.chooseFolder = [](QWidget* p) { return QFileDialog::getExistingDirectory(p); };
}

// Undoes the keyboard grab and the application-wide filter if the dialog goes away mid-recording
// or after init.
CMacroDlg::~CMacroDlg() {
  if (grabbed_) releaseKeyboard();
  if (filtering_) qApp->removeEventFilter(this);
}

// Without the background skin the dialog ends at once with cancel and no control is created.
// Otherwise controls are placed in the column x_ taken from the options. The event filter is
// installed last, so keys reach eventFilter only once count_, library_ and events_ exist.
void CMacroDlg::onInitDialog() {
  const QImage bg = loadSkin(QStringLiteral("macro_nr.png"));
  if (bg.isNull()) {
    endDialog(platform::IDCANCEL);
    return;
  }
  setBackground(bg);
  placeOverParent();
  const Options& o = theConfig().options();
  x_ = o.Macro_Opt_X;
  const int w = bg.width();
  open_ = loadSkin("open.png");
  closed_ = loadSkin("close.png");
  pressedIcon_ = loadSkin("DN_N.png");
  releasedIcon_ = loadSkin("UP_N.png");
  delayIcon_ = loadSkin("TM_N.png");

  // Each button is drawn from three skin images (normal, hover, down) cut from the background;
  // check makes it a toggle.
  auto button = [&](const char* nr, const char* ov, const char* dn, bool check, const QString& text, QPoint at,
                    int id) {
    auto* b = new CPngBtn(this);
    b->CreateSkinButton(nr, ov, dn, this, bg, QPoint(), check, o.BtnTips != 0, text, at, id);
    return b;
  };
  exit_ = button("exit_nr.png", "exit_ov.png", "exit_ov.png", false, QString(), QPoint(w - 36, 10), kExitId);
  record_ = button("recbtn_nr.png", "recbtn_nr.png", "recbtn_dn.png", true, uiText("tc_macro_start"), QPoint(x_, 74),
                   kRecordId);
  record_->SetTextRoom(QRect(24, 0, record_->width() - 26, record_->height()));  // right of the red dot
  autoDelay_ = button("check_nr.png", "check_ov.png", "check_dn.png", true, QString(), QPoint(x_, 129), kAutoDelayId);
  // With auto-check the state flips on click, and OnCommand reads the new state through GetCheck.
  autoDelay_->SetAutoCheck(true);
  modeTwo_ = button("radio_nr.png", "radio_ov.png", "radio_dn.png", true, QString(), QPoint(x_, 156), kLoopModeTwoId);
  modeCount_ = button("radio_nr.png", "radio_ov.png", "radio_dn.png", true, QString(), QPoint(x_, 184), kLoopCountId);
  insert_ = button("combo_nr.png", "combo_ov.png", "combo_ov.png", false, uiText("tc_macro_loop"), QPoint(x_, 269),
                   kInsertId);
  insert_->SetTextIndent(6);
  newMacro_ = button("btn_nr.png", "btn_ov.png", "btn_ov.png", false, uiText("tc_macro_msg5"), QPoint(x_, 294),
                     kNewMacroId);

  // The count field is shown by showSettings only while the macro repeats a count (repeatMode 0)
  // and no recording runs.
  count_ = new QLineEdit(this);
  count_->setObjectName(QStringLiteral("loopCount"));
  count_->setGeometry(x_, 207, 80, 22);
  // Drawn into the skin's box under the second radio button.
  count_->setFrame(false);
  count_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #c8c8c8; padding-left: 4px; }"));
  // Only digits get through, but empty text is allowed; onCountEdited turns empty text into "1".
  count_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), count_));
  QObject::connect(count_, &QLineEdit::textEdited, count_, [this](const QString& t) { onCountEdited(t); });

  // Library items carry a kind (folder or macro) and a value; for a macro the value is its id,
  // which is used to find the record in theMacroList().
  library_ = new CTreeCtrlEx(this, kLibraryId);
  library_->setGeometry(rectOf(o.rcMacroList));
  library_->SetFolderKind(kFolderKind);
  library_->SetFolderImages(open_, closed_);
  library_->ApplySkinOptions(bg);
  // Event rows carry the EditorEvent kind and value (a key code or a delay), which rows() reads
  // back.
  events_ = new CTreeCtrlEx(this, kEventListId);
  events_->setGeometry(rectOf(o.rcKeyList));
  events_->ApplySkinOptions(bg);

  // Single-shot timer that ends the hold on a recorded release: 40 ms after a release with no
  // matching press, flushPendingRelease records it.
  pendingTimer_ = new QTimer(this);
  pendingTimer_->setSingleShot(true);
  pendingTimer_->setInterval(40);
  QObject::connect(pendingTimer_, &QTimer::timeout, this, [this] { flushPendingRelease(); });

  // The tree is filled from disk and the editor starts with no macro loaded.
  readLibrary();
  clearEditor();
  qApp->installEventFilter(this);
  filtering_ = true;
}

// ---- Message map -------------------------------------------------------------

bool CMacroDlg::onMessage(unsigned message, WPARAM w, LPARAM l, LRESULT& result) {
  // Message ids mapped to handlers; the table is static, so it is built only once.
  static const platform::MessageEntry<CMacroDlg> kMap[] = {
      {platform::WM_COMMAND, &CMacroDlg::OnCommand},     {kMsgMenuChoice, &CMacroDlg::OnMenuChoice},
      {kMsgTreeClick, &CMacroDlg::OnTreeClick},          {kMsgTreeDblClick, &CMacroDlg::OnTreeDblClick},
      {kMsgTreeRButtonUp, &CMacroDlg::OnTreeRButtonUp}, {kMsgTreeDeleteKey, &CMacroDlg::OnTreeDeleteKey},
  };
  // The base sees every message first; its result is ignored and dispatchMessages decides the
  // return value.
  CSkinWnd::onMessage(message, w, l, result);  // closes an open menu on commands
  return platform::dispatchMessages(this, kMap, message, w, l, result);
}

// Shared guard: while recording, library and editing commands show a notice and are not run.
bool CMacroDlg::refuseWhileRecording() {
  if (!recording_) return false;
  InfoBox(this, uiText("tc_macro_msg17"));
  return true;
}

// The record and exit buttons are handled before the recording guard because they are the ways a
// recording ends.
LRESULT CMacroDlg::OnCommand(WPARAM w, LPARAM) {
  const int id = static_cast<int>(platform::loWord(w));
  if (id == kRecordId) {
    if (recording_)
      stopRecording();
    else
      startRecording();
    return 0;
  }
  if (id == kExitId) {
    // Held keys of a recording must not stay in the macro without their
    // release: stop first, which stores what was recorded.
    if (recording_) stopRecording();
    endDialog(platform::IDCANCEL);
    return 0;
  }
  if (refuseWhileRecording()) {
    showSettings();  // undo what the click did to a check button
    return 0;
  }
  switch (id) {
    case kAutoDelayId:
      // With no macro loaded, showSettings resets the check to off.
      if (!current_) {
        showSettings();
        break;
      }
      edit_.autoDelay = autoDelay_->GetCheck() ? 1 : 0;
      edit_.changeBits |= kMacroSettingsChanged;
      save();
      break;
    // Modes 2 and 0 are the two radio buttons; setRepeatMode redraws both through showSettings.
    case kLoopModeTwoId: setRepeatMode(2); break;
    case kLoopCountId: setRepeatMode(0); break;
    case kInsertId: openInsertMenu(); break;
    case kNewMacroId: newMacro(); break;
    default: break;
  }
  return 0;
}

// The mode is stored in edit_ and written at once; with no macro loaded, the radio buttons are
// only reset.
void CMacroDlg::setRepeatMode(std::uint32_t mode) {
  if (!current_) {
    showSettings();
    return;
  }
  edit_.repeatMode = mode;
  edit_.changeBits |= kMacroSettingsChanged;
  showSettings();
  save();
}

// l names the menu the choice came from. Ids from the insert menu go to insertChoice, and the
// library and event context menus share the other id set.
LRESULT CMacroDlg::OnMenuChoice(WPARAM w, LPARAM l) {
  closeSkinMenu();
  if (refuseWhileRecording()) return 0;
  const unsigned id = static_cast<unsigned>(w);
  if (l == kInsertMenu) {
    insertChoice(id);
    return 0;
  }
  switch (id) {
    case kNewMacro: newMacro(); break;
    case kNewFolder: newFolder(); break;
    case kDeleteItem: deleteItem(); break;
    case kExportMacro: exportMacro(); break;
    case kImportMacro: importMacro(); break;
    case kRename: renameItem(); break;
    case kEditEvent: editEvent(); break;
    case kImportFolder: importFolder(); break;
    case kExportFolder: exportFolder(); break;
    case kDeleteEvent: deleteEvent(); break;
    default: break;
  }
  return 0;
}

// Only clicks in the library change the loaded macro.
LRESULT CMacroDlg::OnTreeClick(WPARAM w, LPARAM l) {
  if (static_cast<int>(w) != kLibraryId) return 0;
  const auto item = static_cast<TreeItem>(l);
  if (recording_) {
    // The recording goes on into the macro it started with.
    library_->SelectItem(current_);
    return 0;
  }
  // A macro item loads into the editor; a folder or empty space unloads it.
  if (library_->isItem(item) && library_->kind(item) == kMacroKind)
    loadMacro(item);
  else
    clearEditor();
  return 0;
}

// A double-click on an event row selects it and opens the edit prompt for it.
LRESULT CMacroDlg::OnTreeDblClick(WPARAM w, LPARAM l) {
  if (static_cast<int>(w) == kEventListId && events_->isItem(static_cast<TreeItem>(l))) {
    if (refuseWhileRecording()) return 0;
    events_->SelectItem(static_cast<TreeItem>(l));
    editEvent();
  }
  return 0;
}

// The context menu's entries depend on where the right click landed, and folder actions appear
// only when the MacroDir option is nonzero.
LRESULT CMacroDlg::OnTreeRButtonUp(WPARAM w, LPARAM l) {
  if (refuseWhileRecording()) return 0;
  const auto item = static_cast<TreeItem>(l);
  const bool folders = theConfig().options().MacroDir != 0;
  std::vector<unsigned> ids;
  // w is the id of the clicked tree; any id other than the library is taken as the event list.
  CTreeCtrlEx* tree = static_cast<int>(w) == kLibraryId ? library_ : events_;
  if (tree == events_) {
    if (!events_->isItem(item)) return 0;
    ids = {kEditEvent, kDeleteEvent};
  } else if (!library_->isItem(item)) {
    ids = {kNewMacro, kImportMacro};
    if (folders) ids.insert(ids.end(), {kNewFolder, kImportFolder, kExportFolder});
  } else if (library_->kind(item) == kFolderKind) {
    ids = {kNewMacro, kNewFolder, kDeleteItem, kImportMacro, kRename, kImportFolder, kExportFolder};
    // With folders off, a folder item offers no subfolder and no folder import or export.
    if (!folders) ids = {kNewMacro, kDeleteItem, kImportMacro, kRename};
  } else {
    // A macro item.
    ids = {kRename, kExportMacro, kDeleteItem};
  }
  auto textOf = [](unsigned id) -> const char* {
    switch (id) {
      case kNewMacro: return "tc_macro_msg5";
      case kNewFolder: return "tc_macro_msg6";
      case kDeleteItem: return "tc_macro_msg10";
      case kExportMacro: return "tc_macro_msg4";
      case kImportMacro: return "tc_macro_msg3";
      case kRename: return "tc_macro_msg20";
      case kEditEvent: return "tc_macro_msg7";
      case kImportFolder: return "tc_macro_msg21";
      case kExportFolder: return "tc_macro_msg22";
      // Unknown ids fall back to the delete text.
      default: return "tc_macro_msg10";
    }
  };
  std::vector<OrvaneMenuItem> items;
  for (unsigned id : ids) items.push_back(shared::makeMenuItem(ORVANE_TOP_LEVEL, id, u(uiText(textOf(id)))));
  // The menu tag comes back as l in OnMenuChoice, where only the insert menu's tag is told apart.
  openSkinMenuAt(this, QCursor::pos(), items, 140, tree == events_ ? kEventMenu : kLibraryMenu);
  return 0;
}

// w tells which tree had the focus when the delete key was pressed.
LRESULT CMacroDlg::OnTreeDeleteKey(WPARAM w, LPARAM) {
  if (refuseWhileRecording()) return 0;
  if (static_cast<int>(w) == kLibraryId)
    deleteItem();
  else
    deleteEvent();
  return 0;
}

// ---- Keys --------------------------------------------------------------------

bool CMacroDlg::eventFilter(QObject* watched, QEvent* e) {
  // Only key and shortcut-override events are handled here; everything else goes to the base
  // filter.
  const QEvent::Type t = e->type();
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride)
    return CSkinWnd::eventFilter(watched, e);
  auto* target = qobject_cast<QWidget*>(watched);
  // Keys are taken only while this dialog runs modally and only for widgets of this window; other
  // windows keep their keys.
  if (!isRunningModal() || !target || target->window() != this) return CSkinWnd::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // While recording, every key event of the window is swallowed, so no control acts on the
  // recorded keys.
  if (recording_) {
    // Auto-repeat comes as release/press pairs on X11, flagged as repeats.
    if (t != QEvent::ShortcutOverride && !k->isAutoRepeat())
      keyWhileRecording(t == QEvent::KeyPress, recordCode(*k), k->timestamp());
    // The event is accepted and the filter returns true, so neither a shortcut nor a widget
    // handles it.
    e->accept();
    return true;
  }
  // Outside recording, shortcuts go on as normal.
  if (t == QEvent::ShortcutOverride) return false;
  switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    // Outside recording these keys are swallowed in this window, so no widget of it sees them.
    case Qt::Key_F1: return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // In the count field the arrows stay with the line edit.
      if (target == count_) return false;
      // Elsewhere Up and Down move the event list's selection on release, and the press is
      // swallowed so the move happens once per release.
      if (t == QEvent::KeyRelease) moveEventSelection(k->key() == Qt::Key_Up ? -1 : 1);
      return true;
    default: return CSkinWnd::eventFilter(watched, e);
  }
}

bool CMacroDlg::event(QEvent* e) {
  // Keys held when the window loses the keyboard would never be released
  // in the macro: the recording ends there.
  if (e->type() == QEvent::WindowDeactivate && recording_) stopRecording();
  return CSkinWnd::event(e);
}

// Moves the selection among the shown rows by step and stops at either end. With no selection, i
// starts at -1 or at size, so step +1 selects the first row and -1 the last. With 5 rows, the last
// selected and step +1, clamp(5,0,4) keeps it on the last row.
void CMacroDlg::moveEventSelection(int step) {
  const std::vector<TreeItem> shown = events_->visibleItems();
  if (shown.empty()) return;
  auto at = std::find(shown.begin(), shown.end(), events_->GetSelectedItem());
  int i = at == shown.end() ? (step > 0 ? -1 : static_cast<int>(shown.size())) : static_cast<int>(at - shown.begin());
  i = std::clamp(i + step, 0, static_cast<int>(shown.size()) - 1);
  events_->SelectItem(shown[static_cast<std::size_t>(i)]);
}

// A macro must be loaded, otherwise the record button is unchecked again. The recording starts
// from an empty list; the old events stay only in edit_ until stopRecording saves the new rows
// over them.
void CMacroDlg::startRecording() {
  if (!current_) {
    InfoBox(this, uiText("tc_macro_msg1"));
    record_->SetCheck(false);
    return;
  }
  recording_ = true;
  // Reset so the first key of the recording is never taken as a repeat.
  hasPrevious_ = false;
  record_->SetCheck(true);
  record_->SetText(uiText("tc_macro_stop"));
  events_->DeleteAllItems();
  // Hidden so no typed key reaches it; showSettings in stopRecording may show it again.
  count_->hide();
  // The keys go to the recorder, not to an input method composing text.
  setFocus(Qt::OtherFocusReason);
  if (QInputMethod* im = QGuiApplication::inputMethod()) {
    im->reset();
    im->hide();
  }
  // On X11 a grab brings the keys the desktop would take (Alt+Tab, the
  // Windows key); Wayland has no such grab for clients.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    grabKeyboard();
    grabbed_ = true;
  }
}

// The held release is flushed before recording_ goes false, because recordKeyAt drops keys once it
// is false.
void CMacroDlg::stopRecording() {
  if (!recording_) return;
  flushPendingRelease();
  recording_ = false;
  if (grabbed_) {
    releaseKeyboard();
    grabbed_ = false;
  }
  record_->SetCheck(false);
  record_->SetText(uiText("tc_macro_start"));
  // Both bits are set, so save() rebuilds the events from the rows and writes the file even when
  // nothing was recorded.
  edit_.changeBits |= kMacroSettingsChanged | kMacroEventsChanged;
  save();
  showSettings();
}

// Turns a filtered key into a row, holding each timed release in pending_. A press of the same key
// stamped at most 1 after the held release counts as auto-repeat: the release is dropped and the
// key stays held. So with a release of a key at stamp 1000, a press at 1001 records nothing, while
// a press at 1005 first records the release and then the press. Any other key flushes the release
// first, so the rows follow the order of the keys.
void CMacroDlg::keyWhileRecording(bool down, unsigned code, unsigned long stamp) {
  if (pending_.active) {
    if (down && code == pending_.code && stamp != 0 && stamp - pending_.stamp <= 1) {
      pending_.active = false;  // a repeat: the key is still held
      pendingTimer_->stop();
      return;
    }
    flushPendingRelease();
  }
  // A release without a timestamp (0) cannot be matched to a press and is recorded at once.
  if (!down && stamp != 0) {
    // Held back until it is clear that no repeat press follows.
    pending_ = {true, code, stamp, tick_()};
    pendingTimer_->start();
    return;
  }
  recordKey(down, code);
}

// Records the held release at the tick it arrived; the timer, the next different key and
// stopRecording all call it.
void CMacroDlg::flushPendingRelease() {
  if (!pending_.active) return;
  pending_.active = false;
  pendingTimer_->stop();
  recordKeyAt(false, pending_.code, pending_.tick);
}

// Records the key at the current tick.
bool CMacroDlg::recordKey(bool down, unsigned code) { return recordKeyAt(down, code, tick_()); }

// Appends one key row, preceded by a delay row when auto delay is on. Codes outside 1..255 are
// dropped, and so is the same key in the same direction twice in a row.
bool CMacroDlg::recordKeyAt(bool down, unsigned code, std::uint64_t now) {
  if (!recording_ || code == 0 || code > 0xFF) return false;
  if (hasPrevious_ && previousDown_ == down && previousCode_ == code) return false;  // key repeat
  hasPrevious_ = true;
  previousDown_ = down;
  previousCode_ = code;
  std::vector<EditorEvent> list = rows();
  std::uint32_t delay = 0;
  // The delay is the time since the last recorded key, capped at kMaxEditorDelay, and the first
  // row gets none. With lastKeyTime_ 1000 and now 1250, a 250 delay row goes in before the key.
  if (edit_.autoDelay && !list.empty())
    delay = static_cast<std::uint32_t>(std::min<std::uint64_t>(now - lastKeyTime_, kMaxEditorDelay));
  lastKeyTime_ = now;
  int keys = 0;
  for (const EditorEvent& r : list) keys += r.kind == EditorEvent::kDelay ? 0 : 1;
  // Estimates the stored size after this key: 2 bytes for the key, plus 4 when the delay exceeds
  // 127. Reaching the buffer size or the event limit ends the recording.
  const int grown = editorEventsSize(list) + 2 + (delay > 127 ? 4 : 0);
  if (grown >= kMacroBufferBytes || keys >= static_cast<int>(kMaxMacroEvents)) {
    // Full: what came so far is kept, and the user learns why keys stopped
    // arriving.
    stopRecording();
    InfoBox(this, uiText("tc_macro_full"));
    return false;
  }
  if (delay > 0) addRow({EditorEvent::kDelay, delay});
  // The new key row is scrolled into view.
  events_->EnsureVisible(addRow({down ? EditorEvent::kPressed : EditorEvent::kReleased, code}));
  return true;
}

// ---- Library tree ------------------------------------------------------------

void CMacroDlg::readLibrary() {
  // The tree is always rebuilt from disk, starting at depth 0 and keeping the ids found in the
  // files.
  library_->DeleteAllItems();
  readFolder(kTreeRoot, macroLibraryFolder(), 0, false);
}

// The item's value is the macro id, which loadMacro and itemOfMacro use to match the tree against
// the shared list.
TreeItem CMacroDlg::addMacroItem(TreeItem parent, const MacroRecord& m, const QString& name) {
  return library_->InsertItem(name, kMacroKind, m.id, parent);
}

// Adds one folder's entries under parent, recursing into subfolders until kMacroFolderDepth;
// deeper folders are skipped. With renumber, or when another tree item already has the id, a macro
// gets a new free id and its file is rewritten. If that write fails, the item is removed and the
// macro is not listed.
void CMacroDlg::readFolder(TreeItem parent, const std::string& folder, int depth, bool renumber) {
  const Options& o = theConfig().options();
  for (LibraryEntry& e : readLibraryFolder(folder, o.MacroDir != 0, o.MacroHasMsKey)) {
    if (e.folder) {
      if (depth >= kMacroFolderDepth) continue;
      const QImage icon = platform::loadImage(e.iconPath);
      const TreeItem f = library_->InsertItem(q(e.name), kFolderKind, 0, parent, kTreeLast, icon);
      readFolder(f, e.path, depth + 1, renumber);
      continue;
    }
    MacroRecord& m = e.macro;
    MacroList& list = theMacroList();
    // Another item of the tree with this id is another file with it.
    const bool taken = itemOfMacro(m.id) != 0;
    if (renumber || taken) {
      // Once the list holds kMaxMacros, further macros are left out of the tree.
      if (list.size() >= kMaxMacros) continue;
      if (taken) Log("ReadMacroLibrary: macro id 0x%x of %s is taken", m.id, e.path);
      m.id = freeMacroId(list, MakeMacroId());
      m.changeBits |= kMacroSettingsChanged;
      const TreeItem item = addMacroItem(parent, m, q(e.name));
      if (!writeMacro(item, m)) {
        library_->DeleteItem(item);
        continue;
      }
      list.push_back(m);
      continue;
    }
    // A macro already in the list keeps its record there; the file's record is added only when no
    // record has this id.
    if (!findMacro(list, m.id)) {
      if (list.size() >= kMaxMacros) continue;
      list.push_back(m);  // a file added since the start
    }
    addMacroItem(parent, m, q(e.name));
  }
}

// Depth-first search over the whole library tree for the macro item with this id; returns 0 when
// there is none.
TreeItem CMacroDlg::itemOfMacro(std::int32_t id) const {
  std::vector<TreeItem> stack = library_->children(kTreeRoot);
  while (!stack.empty()) {
    const TreeItem i = stack.back();
    stack.pop_back();
    if (library_->kind(i) == kMacroKind && library_->value(i) == id) return i;
    for (TreeItem c : library_->children(i)) stack.push_back(c);
  }
  return 0;
}

// Returns the first child of folder whose text matches name under sameLibraryName, or 0.
TreeItem CMacroDlg::childNamed(TreeItem folder, const QString& name) const {
  for (TreeItem c : library_->children(folder))
    if (sameLibraryName(u(library_->GetItemText(c)), u(name))) return c;
  return 0;
}

// Returns the ancestor texts from the top down, without the root and the item itself; an item in
// A/B gives {"A","B"}.
std::vector<std::u16string> CMacroDlg::folderNames(TreeItem item) const {
  std::vector<std::u16string> names;
  for (TreeItem p = library_->GetParentItem(item); p != kTreeRoot; p = library_->GetParentItem(p))
    names.insert(names.begin(), u(library_->GetItemText(p)));
  return names;
}

// Builds the disk path from the library folder, the ancestor names and the item's own text. The
// last argument tells libraryPath whether the item is a macro file, and an item not in the tree
// gives an empty path.
std::string CMacroDlg::itemPath(TreeItem item) const {
  if (!library_->isItem(item)) return std::string();
  return libraryPath(macroLibraryFolder(), folderNames(item), u(library_->GetItemText(item)),
                     library_->kind(item) == kMacroKind);
}

// The root stands for the library folder itself.
std::string CMacroDlg::folderPath(TreeItem folder) const {
  return folder == kTreeRoot ? macroLibraryFolder() : itemPath(folder);
}

// Chooses where new or imported entries go: the selected folder, the parent of a selected macro,
// or the root when nothing is selected.
TreeItem CMacroDlg::targetFolder() const {
  const TreeItem sel = library_->GetSelectedItem();
  if (!library_->isItem(sel)) return kTreeRoot;
  return library_->kind(sel) == kFolderKind ? sel : library_->GetParentItem(sel);
}

// A name must pass checkLibraryName and must differ from every sibling under parent; except keeps
// a renamed item out of its own comparison.
bool CMacroDlg::acceptName(const QString& name, TreeItem parent, TreeItem except) {
  if (checkLibraryName(u(name)) != NameCheck::Ok) {
    InfoBox(this, uiText("tc_tip1"));
    return false;
  }
  for (TreeItem c : library_->children(parent))
    if (c != except && sameLibraryName(u(library_->GetItemText(c)), u(name))) {
      InfoBox(this, uiText("tc_macro_msg8"));
      return false;
    }
  return true;
}

// ---- Editor ------------------------------------------------------------------

std::vector<EditorEvent> CMacroDlg::rows() const {
  // Returns the event list's top-level rows in display order; while a macro is loaded they are the
  // working copy of its events.
  std::vector<EditorEvent> out;
  for (TreeItem i : events_->children(kTreeRoot))
    out.push_back({events_->kind(i), static_cast<std::uint32_t>(events_->value(i))});
  return out;
}

// The icon follows the kind, and any kind other than pressed or released gets the delay icon.
TreeItem CMacroDlg::addRow(const EditorEvent& row, TreeItem after) {
  const QImage& icon =
      row.kind == EditorEvent::kPressed ? pressedIcon_ : row.kind == EditorEvent::kReleased ? releasedIcon_ : delayIcon_;
  return events_->InsertItem(rowText(row), row.kind, row.value, kTreeRoot, after, icon);
}

void CMacroDlg::fillEventList(const std::vector<EditorEvent>& list) {
  // Replaces all rows with list, in list order.
  events_->DeleteAllItems();
  for (const EditorEvent& r : list) addRow(r);
}

// edit_ becomes a copy of the item's record with no change bits, and the rows come from its stored
// events. An item without a record in the list unloads the editor instead.
void CMacroDlg::loadMacro(TreeItem item) {
  const MacroRecord* m = findMacro(theMacroList(), static_cast<std::int32_t>(library_->value(item)));
  if (!m) {
    clearEditor();
    return;
  }
  current_ = item;
  edit_ = *m;
  edit_.changeBits = 0;
  fillEventList(editorEventsOf(edit_));
  showSettings();
}

// current_ 0 means no macro is loaded; every editing command checks it.
void CMacroDlg::clearEditor() {
  current_ = 0;
  edit_ = MacroRecord{};
  events_->DeleteAllItems();
  showSettings();
}

// With no macro every check is off. A stored loop count of 0 shows as 1, and the count field stays
// hidden while recording.
void CMacroDlg::showSettings() {
  autoDelay_->SetCheck(current_ && edit_.autoDelay != 0);
  modeTwo_->SetCheck(current_ && edit_.repeatMode == 2);
  modeCount_->SetCheck(current_ && edit_.repeatMode == 0);
  const bool countShown = current_ && edit_.repeatMode == 0 && !recording_;
  count_->setVisible(countShown);
  if (countShown) count_->setText(QString::number(edit_.loopCount == 0 ? 1 : edit_.loopCount));
  update();
}

// Over 65535 the text becomes 65535, and empty or 0 becomes 1; only an in-range value goes into
// edit_ and is saved. setText does not emit textEdited, so these corrections do not re-enter this
// slot.
void CMacroDlg::onCountEdited(const QString& text) {
  bool ok = false;
  const qulonglong v = text.toULongLong(&ok);
  if (ok && v > kMaxLoopCount) {
    count_->setText(QString::number(kMaxLoopCount));
    count_->setCursorPosition(count_->text().size());
  } else if (!ok || v == 0) {
    count_->setText(QStringLiteral("1"));
    count_->setCursorPosition(1);
  } else if (current_ && !recording_) {
    edit_.loopCount = static_cast<std::uint16_t>(v);
    edit_.changeBits |= kMacroSettingsChanged;
    save();
  }
}

// With the events changed, the rows are first tidied by tidyEditorEvents, redrawn if that altered
// them, and packed into edit_. The method returns false only with no macro or a failed write, and
// the shared list is updated only after the file is written.
bool CMacroDlg::save() {
  if (!current_) return false;
  if (edit_.changeBits & kMacroEventsChanged) {
    std::vector<EditorEvent> list = rows();
    tidyEditorEvents(list);
    if (list != rows()) fillEventList(list);
    storeEditorEvents(list, edit_);
  }
  // No change bits means nothing needs writing.
  if (!edit_.changeBits) return true;
  if (!writeMacro(current_, edit_)) return false;
  updateList(edit_);
  return true;
}

// Clears m's change bits only on success, so a failed write leaves them set for a later save.
bool CMacroDlg::writeMacro(TreeItem item, MacroRecord& m) {
  const std::string path = itemPath(item);
  if (path.empty()) {
    Log("Flush_Dirty_Macro: TreeItem_To_FilePath failed");
    InfoBox(this, QStringLiteral("Get file path failed."));
    return false;
  }
  if (!writeMacroFile(path, m)) {
    // Saved before the message box can change errno.
    const int err = errno;
    InfoBox(this, uiText("tc_macro_savefail") + QStringLiteral("\n") + QString::fromStdString(path) +
                      QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + QStringLiteral(")"));
    return false;
  }
  m.changeBits = 0;
  return true;
}

// Replaces the list record with the same id, or adds it when none exists and there is room.
void CMacroDlg::updateList(const MacroRecord& m) {
  for (MacroRecord& r : theMacroList())
    if (r.id == m.id) {
      const std::uint32_t buffer = r.Macro_Buffer_ID;  // the apply pipeline's, not the file's
      r = m;
      r.Macro_Buffer_ID = buffer;
      r.changeBits = 0;
      return;
    }
  if (theMacroList().size() < kMaxMacros) theMacroList().push_back(m);
}

// Removes every record with this id.
void CMacroDlg::removeFromList(std::int32_t id) {
  MacroList& list = theMacroList();
  list.erase(std::remove_if(list.begin(), list.end(), [id](const MacroRecord& m) { return m.id == id; }), list.end());
}

// ---- Library commands -------------------------------------------------------

void CMacroDlg::newMacro() {
  // The limit is checked before the user is asked for a name.
  if (theMacroList().size() >= kMaxMacros) {
    InfoBox(this, QStringLiteral("The number of macro is up to the maximum"));
    return;
  }
  const TreeItem parent = targetFolder();
  QString name;
  // A cancelled prompt or a rejected name ends the command.
  if (AskText(this, uiText("tc_macro_msg11"), name) != 1 || !acceptName(name, parent, 0)) return;
  MacroRecord m = NewMacro(u(name));
  // The id from NewMacro goes through freeMacroId against the shared list.
  m.id = freeMacroId(theMacroList(), m.id);
  m.changeBits = kMacroSettingsChanged;
  // The item is added before writing because writeMacro builds the file path from the tree.
  const TreeItem item = addMacroItem(parent, m, name);
  if (!writeMacro(item, m)) {
    library_->DeleteItem(item);  // not stored, so not shown
    return;
  }
  theMacroList().push_back(m);
  library_->SelectItem(item);
  loadMacro(item);
}

// The new folder's level is the parent's depth, plus one for a non-root parent, plus one for
// itself; a level above kMacroFolderDepth is refused.
void CMacroDlg::newFolder() {
  const TreeItem parent = targetFolder();
  if (library_->depth(parent) + (parent == kTreeRoot ? 0 : 1) + 1 > kMacroFolderDepth) {
    InfoBox(this, uiText("tc_macro_deep"));
    return;
  }
  QString name;
  if (AskText(this, uiText("tc_macro_msg13"), name) != 1 || !acceptName(name, parent, 0)) return;
  // The name is joined to the parent's disk path.
  const std::string path = platform::joinPath(folderPath(parent), name.toStdString());
  // Made at once: an empty folder that exists only in the tree would be
  // gone the next time the library is read.
  if (!platform::makeFolders(path)) {
    Log("MakeSureFolderExist: create dir %s, err=0x%x", path, errno);
    InfoBox(this, uiText("tc_macro_savefail") + QStringLiteral("\n") + QString::fromStdString(path));
    return;
  }
  const TreeItem item = library_->InsertItem(name, kFolderKind, 0, parent);
  library_->SelectItem(item);
  clearEditor();
}

// A macro rename moves the file, loads the macro if it is not the current one, and saves the new
// name into its record. A folder rename moves the folder's icon first and then the folder itself.
void CMacroDlg::renameItem() {
  const TreeItem item = library_->GetSelectedItem();
  if (!library_->isItem(item)) return;
  const bool macro = library_->kind(item) == kMacroKind;
  QString name;
  if (AskText(this, uiText(macro ? "tc_macro_msg11" : "tc_macro_msg13"), name) != 1) return;
  const TreeItem parent = library_->GetParentItem(item);
  if (!acceptName(name, parent, item)) return;
  const QString oldName = library_->GetItemText(item);
  const std::string from = itemPath(item);
  const std::string to = libraryPath(macroLibraryFolder(), folderNames(item), u(name), macro);
  auto failed = [this](int err) {
    Log("Rename failed. err=0x%x", err);
    InfoBox(this, QStringLiteral("Rename failed."));
  };
  if (macro) {
    // When the paths are equal, nothing is renamed on disk.
    if (from != to && std::rename(from.c_str(), to.c_str()) != 0) {
      failed(errno);
      return;
    }
    library_->SetItemText(item, name);
    // A macro that is not loaded gets loaded, so the rename always ends with it in the editor.
    if (current_ != item) loadMacro(item);
    setMacroName(edit_, u(name));
    edit_.changeBits |= kMacroSettingsChanged;
    save();
    return;
  }
  // The folder's icon is named after it and lives inside it.
  const std::string icon = platform::findFileNoCase(from, oldName.toStdString() + ".png");
  // The icon is renamed inside the old folder before the folder moves, so it ends up inside the
  // renamed folder under the new name.
  const std::string renamedIcon = platform::joinPath(from, name.toStdString() + ".png");
  const bool iconMoved = isPlainFile(icon) && std::rename(icon.c_str(), renamedIcon.c_str()) == 0;
  if (from != to && std::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    // The icon goes back to its old name, so a failed folder rename leaves the disk as it was.
    if (iconMoved) std::rename(renamedIcon.c_str(), icon.c_str());
    failed(err);
    return;
  }
  library_->SetItemText(item, name);
  // Rebuild the folder from the disk.
  for (TreeItem c : library_->children(item)) library_->DeleteItem(c);
  readFolder(item, to, library_->depth(item) + 1, false);
  const std::string newIcon = platform::joinPath(to, name.toStdString() + ".png");
  // The icon is reloaded from the new place; when there is none, the item gets an empty image.
  library_->SetItemIcon(item, isPlainFile(newIcon) ? platform::loadImage(newIcon) : QImage());
  clearEditor();
}

// After confirmation, collects every macro id the deletion removes and stops if macroInUse_
// reports any of them. For a folder, ids come from the files on disk and from the tree items below
// it, so one id may appear twice; removing it twice has no further effect.
void CMacroDlg::deleteItem() {
  const TreeItem item = library_->GetSelectedItem();
  if (!library_->isItem(item)) {
    // The second value is always 0.
    InfoBox(this, QString::asprintf("Operation failed, hItem = 0x%x, pItem = 0x%x.", static_cast<unsigned>(item), 0u));
    return;
  }
  if (AskYesNo(this, uiText("tc_msg6")) != 1) return;
  const std::string path = itemPath(item);
  if (path.empty()) {
    InfoBox(this, QStringLiteral("Get file path failed."));
    return;
  }
  const bool macro = library_->kind(item) == kMacroKind;
  std::vector<std::int32_t> ids;
  if (macro) {
    ids.push_back(static_cast<std::int32_t>(library_->value(item)));
  } else {
    // What is on the disk, also below folders the tree never read.
    ids = macroIdsUnder(path, theConfig().options().MacroHasMsKey);
    std::vector<TreeItem> stack = library_->children(item);
    while (!stack.empty()) {
      const TreeItem i = stack.back();
      stack.pop_back();
      if (library_->kind(i) == kMacroKind) ids.push_back(static_cast<std::int32_t>(library_->value(i)));
      for (TreeItem c : library_->children(i)) stack.push_back(c);
    }
  }
  // One id in use stops the whole deletion without a message, before anything is removed from
  // disk.
  if (macroInUse_)
    for (std::int32_t id : ids)
      if (macroInUse_(id)) return;
  if (macro) {
    // A macro file that is already missing counts as deleted, so the item still leaves the tree.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      const int err = errno;
      Log("DeleteFile %s, err=%d", path, err);
      InfoBox(this, QString::asprintf("Delete File failed, err = %d.", err));
      return;
    }
  } else {
    int err = 0;
    if (!removeLibraryFolder(path, &err)) {
      InfoBox(this, QString::asprintf("Remove Directory failed, err = %d.", err));
      return;
    }
  }
  // Records leave the shared list only after the disk delete succeeded.
  for (std::int32_t id : ids) removeFromList(id);
  library_->DeleteItem(item);
  clearEditor();
}

// Takes the name from the file's base name and checks it before reading the file. The record then
// gets a fresh id, its name cut to kLibraryNameChars and Macro_Buffer_ID 0, and is written into
// the library as a new file.
void CMacroDlg::importMacro() {
  const QString file = chooser_.openMacro ? chooser_.openMacro(this) : QString();
  if (file.isEmpty()) return;
  const TreeItem parent = targetFolder();
  const QString name = QFileInfo(file).completeBaseName();
  if (!acceptName(name, parent, 0)) return;
  const std::string path = file.toStdString();
  if (!isPlainFile(path)) {
    InfoBox(this, QString::asprintf("%s  0x%x", uiText("tc_tip2").toUtf8().constData(), EINVAL));
    return;
  }
  MacroRecord m;
  const MacroFileStatus status = readMacroFile(path, theConfig().options().MacroHasMsKey, m);
  switch (status) {
    case MacroFileStatus::Ok: break;
    case MacroFileStatus::CannotRead:
      // Shows whatever errno readMacroFile left.
      InfoBox(this, QString::asprintf("%s  0x%x", uiText("tc_tip2").toUtf8().constData(), errno));
      return;
    case MacroFileStatus::WrongSize:
      InfoBox(this, QString::asprintf("Read macro file failed. error=0x%x", 0));
      return;
    case MacroFileStatus::WrongMagic: InfoBox(this, uiText("tc_tip3")); return;
    case MacroFileStatus::UnsupportedKey: InfoBox(this, QStringLiteral("This macro contains unsupported key.")); return;
  }
  // The macro limit is checked only after the file has been read.
  if (theMacroList().size() >= kMaxMacros) {
    InfoBox(this, QStringLiteral("The number of macro is up to the maximum"));
    return;
  }
  setMacroName(m, u(name).substr(0, kLibraryNameChars));
  m.id = freeMacroId(theMacroList(), MakeMacroId());
  m.Macro_Buffer_ID = 0;
  m.changeBits = kMacroSettingsChanged;
  const TreeItem item = addMacroItem(parent, m, name);
  if (!writeMacro(item, m)) {
    library_->DeleteItem(item);
    return;
  }
  theMacroList().push_back(m);
  library_->SelectItem(item);
  loadMacro(item);
}

// Suggests the record's name, or the item text when there is no record, and copies the item's
// library file to the chosen path with copyMacroFile.
void CMacroDlg::exportMacro() {
  const TreeItem item = library_->GetSelectedItem();
  if (!library_->isItem(item) || library_->kind(item) != kMacroKind) return;
  const MacroRecord* m = findMacro(theMacroList(), static_cast<std::int32_t>(library_->value(item)));
  const QString name = q(m ? macroName(*m) : u(library_->GetItemText(item)));
  const QString to = chooser_.saveMacro ? chooser_.saveMacro(this, name + ".mck") : QString();
  if (to.isEmpty()) return;
  if (!copyMacroFile(itemPath(item), to.toStdString())) {
    const int err = errno;
    Log("ExportMacro: copy file err=0x%x", err);
    InfoBox(this, uiText("tc_macro_savefail") + QStringLiteral("\n") + to);
  }
}

void CMacroDlg::importFolder() {
  const QString from = chooser_.chooseFolder ? chooser_.chooseFolder(this) : QString();
  if (from.isEmpty()) return;
  const TreeItem parent = targetFolder();
  // cleanPath drops a trailing slash, so "/data/Macros/" gives the name "Macros" rather than an
  // empty one.
  const QString name = QFileInfo(QDir::cleanPath(from)).fileName();
  if (!acceptName(name, parent, 0)) return;
  if (library_->depth(parent) + (parent == kTreeRoot ? 0 : 1) + 1 > kMacroFolderDepth) {
    InfoBox(this, uiText("tc_macro_deep"));
    return;
  }
  std::string copied;
  const CopyStatus status = copyLibraryFolder(from.toStdString(), folderPath(parent), &copied);
  // A folder copied into itself, or a source that is not a folder, adds nothing.
  if (status == CopyStatus::IntoItself || status == CopyStatus::NotAFolder) {
    InfoBox(this, uiText("tc_macro_itself"));
    return;
  }
  // After a failed copy, what was copied is still shown: the item is added and read from the
  // copied path.
  if (status == CopyStatus::Failed) InfoBox(this, uiText("tc_macro_savefail") + QStringLiteral("\n") + QString::fromStdString(copied));
  const std::string icon = platform::findFileNoCase(copied, name.toStdString() + ".png");
  const TreeItem item = library_->InsertItem(name, kFolderKind, 0, parent, kTreeLast,
                                             isPlainFile(icon) ? platform::loadImage(icon) : QImage());
  // With renumber, each imported macro gets a fresh id and is rewritten, so ids from another
  // library cannot clash.
  readFolder(item, copied, library_->depth(item) + 1, true);
  library_->SelectItem(item);
  clearEditor();
}

void CMacroDlg::exportFolder() {
  const TreeItem sel = library_->GetSelectedItem();
  // A selection that is not a folder exports the whole library.
  const TreeItem folder = library_->isItem(sel) && library_->kind(sel) == kFolderKind ? sel : kTreeRoot;
  const QString to = chooser_.chooseFolder ? chooser_.chooseFolder(this) : QString();
  if (to.isEmpty()) return;
  const CopyStatus status = copyLibraryFolder(folderPath(folder), to.toStdString());
  if (status == CopyStatus::IntoItself)
    InfoBox(this, uiText("tc_macro_itself"));
  else if (status != CopyStatus::Ok)
    InfoBox(this, uiText("tc_macro_savefail") + QStringLiteral("\n") + to);
}

// ---- Event editing ------------------------------------------------------------

void CMacroDlg::openInsertMenu() {
  // Shows entries for pressed, released and delay, plus one per set bit among the low seven of
  // MacroHasMsKey.
  if (!current_) {
    InfoBox(this, uiText("tc_macro_msg1"));
    return;
  }
  std::vector<OrvaneMenuItem> items = {
      shared::makeMenuItem(ORVANE_TOP_LEVEL, kInsertPressed, u(uiText("tc_macro_msg14"))),
      shared::makeMenuItem(ORVANE_TOP_LEVEL, kInsertReleased, u(uiText("tc_macro_msg15"))),
      shared::makeMenuItem(ORVANE_TOP_LEVEL, kInsertDelay, u(uiText("tc_macro_msg16")))};
  const auto mask = static_cast<std::uint32_t>(theConfig().options().MacroHasMsKey);
  for (unsigned n = 0; n < 7; ++n)
    if (mask & (1u << n)) items.push_back(shared::makeMenuItem(ORVANE_TOP_LEVEL, kInsertMouse + 0x10000 * n, u(uiText(kMouseTexts[n]))));
  openSkinMenu(this, insert_, items, 0, kInsertMenu);
}

// Builds the rows to add, checks the whole list including them against the limits, inserts them
// after the selected row or at the end, and saves.
void CMacroDlg::insertChoice(unsigned id) {
  if (!current_) return;
  const std::vector<EditorEvent> before = rows();
  std::vector<EditorEvent> add;
  if (id == kInsertPressed || id == kInsertReleased) {
    CMsgDlg dlg(this, CMsgDlg::kKeyCapture, uiText("tc_msg7"));
    if (dlg.doModal() != CMsgDlg::kOkId) return;
    // A modifier-only capture uses the inserting order; 0 cancels.
    const unsigned code = captureToCode(dlg.capture(), true);
    if (!code) return;
    add.push_back({id == kInsertPressed ? EditorEvent::kPressed : EditorEvent::kReleased, code});
  } else if (id == kInsertDelay) {
    CMsgDlg dlg(this, CMsgDlg::kNumber, uiText("tc_macro_msg12"));
    if (dlg.doModal() != CMsgDlg::kOkId) return;
    // A delay of 0 becomes 1.
    add.push_back({EditorEvent::kDelay, std::max(1u, dlg.resultNumber())});
  } else {
    const unsigned code = (id >> 16) & 0xFF;
    const unsigned n = code - kMouseLeft;
    // An id whose code is outside the mouse range, or whose option bit is clear, adds nothing.
    if (code < kMouseLeft || code > kMouseScrollDown ||
        !(static_cast<std::uint32_t>(theConfig().options().MacroHasMsKey) & (1u << n)))
      return;
    // Scroll up is a single release row and scroll down a single press row; the other buttons get
    // press then release, with a 50 delay between them when auto delay is on.
    if (code == kMouseScrollUp) {
      add.push_back({EditorEvent::kReleased, code});
    } else if (code == kMouseScrollDown) {
      add.push_back({EditorEvent::kPressed, code});
    } else {
      add.push_back({EditorEvent::kPressed, code});
      if (edit_.autoDelay) add.push_back({EditorEvent::kDelay, 50});
      add.push_back({EditorEvent::kReleased, code});
    }
  }
  std::vector<EditorEvent> grown = before;
  grown.insert(grown.end(), add.begin(), add.end());
  int keys = 0;
  for (const EditorEvent& r : grown) keys += r.kind == EditorEvent::kDelay ? 0 : 1;
  // A list over the buffer or event limit gets nothing inserted, and no message is shown.
  if (editorEventsSize(grown) >= kMacroBufferBytes || keys > static_cast<int>(kMaxMacroEvents)) return;
  // After a selected row, each added row chains after the previous one to keep their order; at the
  // end, kTreeLast simply appends.
  TreeItem after = events_->isItem(events_->GetSelectedItem()) ? events_->GetSelectedItem() : kTreeLast;
  TreeItem last = 0;
  for (const EditorEvent& r : add) {
    last = addRow(r, after);
    if (after != kTreeLast) after = last;
  }
  edit_.changeBits |= kMacroEventsChanged;
  save();
  if (events_->isItem(last)) events_->EnsureVisible(last);
}

// A delay row gets a new value clamped to 1..kMaxEditorDelay; a key row gets a new captured code
// and keeps its kind.
void CMacroDlg::editEvent() {
  const TreeItem item = events_->GetSelectedItem();
  if (!current_ || !events_->isItem(item)) {
    InfoBox(this, uiText("tc_macro_msg1"));
    return;
  }
  EditorEvent row{events_->kind(item), static_cast<std::uint32_t>(events_->value(item))};
  if (row.kind == EditorEvent::kDelay) {
    CMsgDlg dlg(this, CMsgDlg::kNumber, uiText("tc_macro_msg12"));
    if (dlg.doModal() != CMsgDlg::kOkId) return;
    row.value = std::clamp(dlg.resultNumber(), 1u, kMaxEditorDelay);
  } else {
    CMsgDlg dlg(this, CMsgDlg::kKeyCapture, uiText("tc_msg7"));
    if (dlg.doModal() != CMsgDlg::kOkId) return;
    const unsigned code = captureToCode(dlg.capture(), false);
    if (!code) return;
    row.value = code;
  }
  // Checked again after the modal dialog, so a row that is gone is not written to.
  if (!events_->isItem(item)) return;
  events_->SetValue(item, row.value);
  events_->SetItemText(item, rowText(row));
  edit_.changeBits |= kMacroEventsChanged;
  save();
}

// Removes the selected row and saves the macro at once.
void CMacroDlg::deleteEvent() {
  const TreeItem item = events_->GetSelectedItem();
  if (!current_ || !events_->isItem(item)) return;
  events_->DeleteItem(item);
  edit_.changeBits |= kMacroEventsChanged;
  save();
}

// ---- Painting ----------------------------------------------------------------

void CMacroDlg::paintEvent(QPaintEvent* e) {
  // The base paints the skin first. A null library_ means init created no controls, for example
  // when the skin was missing.
  CSkinWnd::paintEvent(e);
  if (!library_) return;
  QPainter p(this);
  p.setFont(font());
  p.setPen(kTextColour);
  const int single = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  auto above = [&](const QWidget* w, const QString& text) {
    // Each label sits 20 px above its control and is at least 200 px wide.
    platform::drawFittedText(p, QRect(w->x(), w->y() - 20, std::max(200, w->width()), 18), single, text, this, platform::CutTextTip::InBox);
  };
  above(library_, uiText("tc_macro_list"));
  above(events_, uiText("tc_macro_key_list"));
  // The hint under the library tree, 300 px wide.
  platform::drawFittedText(p,
                           QRect(QPoint(library_->x(), library_->geometry().bottom() + 11),
                                 QPoint(library_->x() + 300, library_->geometry().bottom() + 30)),
                           single, uiText("tc_macro_msg9"), this, platform::CutTextTip::InBox);
  // A label beside a control may use the room up to the window's edge; a
  // text longer than that (a translation) ends in "…" rather than cut off.
  auto beside = [&](const QWidget* w, const QString& text) {
    // The room runs to 10 px before the window's right edge and is never negative.
    const int left = w->geometry().right() + 8, room = std::max(0, width() - left - 10);
    platform::drawFittedText(p, QRect(left, w->y() - 2, room, w->height() + 4), single, text, this, platform::CutTextTip::InBox);
  };
  beside(autoDelay_, uiText("tc_macro_auto"));
  // The long one may take two lines, in the gap between the rows above and
  // below it.
  {
    const int left = modeTwo_->geometry().right() + 8, room = std::max(0, width() - left - 10);
    // The box runs from 3 px below the auto-delay check to 2 px above the count radio.
    const int top = autoDelay_->geometry().bottom() + 3, bottom = modeCount_->y() - 2;
    platform::drawFittedText(p, QRect(left, top, room, bottom - top), single, uiText("tc_macro_loop2"), this,
                             platform::CutTextTip::InBox);
  }
  beside(modeCount_, uiText("tc_macro_loop1"));
  // The range hint shows only while the count field does.
  if (count_->isVisible()) beside(count_, QString::asprintf("1 ~ %d", kMaxLoopCount));
}

}  // namespace lumera
