/*
 * Runs a modal dialog that picks a new function for one key, working on record_, a copy of the
 * key's current record. Three categories share the dialog: a key combination, a macro from the
 * library tree, and a media function from a list. onInitDialog builds the controls and picks the
 * starting category. OpenCategory shows only that category's controls. While the combination
 * category is open, an application-wide event filter feeds key presses to captureKey, which builds
 * capture_. onOk turns the open category's choice into record_ and ends with kOkId, while the
 * close area and Cancel end with kCancelId.
 */
#include "lumera/app/key_fun_pick_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "lumera/app/msg_dlg.h"
#include "lumera/app/png_btn.h"
#include "lumera/model/config.h"
#include "lumera/model/macro_library.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"

namespace lumera {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

const QColor kTextColour(0xC8, 0xC8, 0xC8);
const QRect kComboBoxRect(QPoint(245, 144), QPoint(468, 169));
const QPoint kMediaAt(245, 144);
const QRect kTreeRect(QPoint(228, 95), QPoint(457, 280));
const QRect kCategoryArea(QPoint(193, 50), QPoint(538, 310));
const QRect kTitleRect(QPoint(20, 10), QPoint(350, 30));
// Inside the frame the background draws round the category's controls.
const QRect kControlPanel(QPoint(223, 53), QPoint(526, 300));
constexpr int kRadioTops[] = {90, 154, 218};
const char* const kRadioTexts[] = {"tc_page1", "tc_msg25", "tc_page3"};
// The modifier check buttons, left to right, and their bits.
struct CheckDef {
  const char* label;
  std::uint8_t bit;
};
// These bits are the left-hand bits that modifierBit gives the same keys, so buttons and captured
// keys build the same mask.
constexpr CheckDef kChecks[] = {{"Shift", 0x02}, {"Ctrl", 0x01}, {"Alt", 0x04}, {"Win", 0x08}};

// Item kinds in the tree. Only kMacroKind items can be picked.
constexpr int kFolderKind = 2, kMacroKind = 1;

// The bit a modifier key's capture code sets; 0 for other keys.
std::uint8_t modifierBit(unsigned code) {
  // The right-hand keys set the left-hand bits shifted up by four, so each modifier's two keys
  // differ by 0x11, 0x22, 0x44 or 0x88.
  switch (code) {
    case 0x10: return 0x02;  // left Shift
    case 0x11: return 0x01;  // left Ctrl
    case 0x12: return 0x04;  // left Alt
    case 0x5B: return 0x08;  // left Win
    case 0x5C: return 0x80;  // right Win
    case 0xA1: return 0x20;  // right Shift
    case 0xA3: return 0x10;  // right Ctrl
    case 0xA5: return 0x40;  // right Alt
    case 0xA0: return 0x02;
    case 0xA2: return 0x01;
    case 0xA4: return 0x04;
    default: return 0;
  }
}

}  // namespace

const QRect CKeyFunPickDlg::kCloseArea(QPoint(429, 11), QPoint(472, 29));
const QRect CKeyFunPickDlg::kRestoreArea(QPoint(479, 5), QPoint(517, 34));

const std::array<CKeyFunPickDlg::MediaEntry, 12>& CKeyFunPickDlg::mediaFunctions() {
  // Built once. The order of the table is the order of the entries in the media list.
  static const std::array<MediaEntry, 12> table = {{
      {"tc_kbmedia_msel", 0x04000021},
      {"tc_PL", 0x04000022},
      {"tc_next_media", 0x04000025},
      {"tc_pre_media", 0x04000024},
      {"tc_stop", 0x04000023},
      {"tc_mute", 0x04000028},
      {"tc_vol_up", 0x04000026},
      {"tc_vol_dw", 0x04000027},
      {"tc_kbmedia_mail", 0x04000030},
      {"tc_kbmedia_cal", 0x04000031},
      {"tc_kbmedia_explore", 0x04000032},
      {"tc_kbmedia_main", 0x04000034},
  }};
  return table;
}

// Resets every function field so that nothing from the previous function (a macro id, a
// combination) survives into the new one.
void clearPickedFunction(KeyInfo& k) {
  k.funA.dwFunID = 0;
  k.funA.nMacroId = 0;
  k.funA.stCombo = KeyCombo{};
  k.funA.dwParam = 0;
}

CKeyFunPickDlg::CKeyFunPickDlg(QWidget* parent, int keyIndex, const KeyInfo& current)
    : CSkinWnd(parent), keyIndex_(keyIndex), record_(current), tick_([] { return platform::tickCount(); }) {
  setWindowTitle(QStringLiteral("KeyFunPickTopWindow"));
}

CKeyFunPickDlg::~CKeyFunPickDlg() {
  // The filter is only installed once onInitDialog gets past the skin check, so it is only removed
  // if it was installed.
  if (filtering_) qApp->removeEventFilter(this);
}

void CKeyFunPickDlg::onInitDialog() {
  const QImage bg = loadSkin(QStringLiteral("pickfundlg.png"));
  // Without the background skin, the dialog cancels at once: no controls are built and no filter
  // is installed.
  if (bg.isNull()) {
    endDialog(kCancelId);
    return;
  }
  setBackground(bg);
  placeOverParent();
  title_ = uiText("tc_msg34") + QString::fromStdU16String(functionNameOf(record_.funA));

  for (int c = 0; c < 3; ++c) {
    auto* b = new CPngBtn(this);
    // Radio ids run from kRadioBaseId + 1 to kRadioBaseId + 3, so OnCommand gets the category
    // number back by subtracting kRadioBaseId.
    b->CreateSkinButton("btn2_nr.png", "btn2_nr.png", "btn2_nr.png", this, bg, QPoint(), true, false,
                        uiText(kRadioTexts[c]), QPoint(27, kRadioTops[c]), kRadioBaseId + c + 1);
    radios_[static_cast<std::size_t>(c)] = b;
  }
  ok_ = new CPngBtn(this);
  ok_->CreateSkinButton("btn_nr.png", "btn_ov.png", "btn_ov.png", this, bg, QPoint(), false, false, uiText("tc_ok"),
                        QPoint(390, 312), kOkId);
  cancel_ = new CPngBtn(this);
  cancel_->CreateSkinButton("btn_nr.png", "btn_ov.png", "btn_ov.png", this, bg, QPoint(), false, false,
                            uiText("tc_cancel"), QPoint(465, 312), kCancelId);

  comboBox_ = new CPngBtn(this);
  comboBox_->CreateSkinButton("button_nr.png", "button_nr.png", "button_nr.png", this, bg, QPoint(), false, false,
                              QString(), kComboBoxRect.topLeft(), 0);
  // The combination box only shows captureText() and takes no clicks.
  comboBox_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a display, not a button
  for (int i = 0; i < 4; ++i) {
    auto* c = new CPngBtn(this);
    // Check buttons sit 50 pixels apart, 16 pixels below the box. Button 1 lands at (297, 185).
    c->CreateSkinButton("Check_nr.png", "Check_nr.png", "Check_dn.png", this, bg, QPoint(), true, false, QString(),
                        QPoint(kComboBoxRect.left() + 2 + 50 * i, kComboBoxRect.bottom() + 1 + 15), kCheckBaseId + i);
    c->SetAutoCheck(true);
    checks_[static_cast<std::size_t>(i)] = c;
  }
  media_ = new CComboBtn(this);
  media_->CreateSkinButton("combo_nr.png", "combo_ov.png", "combo_ov.png", this, bg, QPoint(), false, false, QString(),
                           kMediaAt, kMediaId);
  media_->SetTextIndent(6);
  for (const MediaEntry& m : mediaFunctions()) media_->AddItem(0, m.functionId, uiText(m.textKey));
  // mediaValue_ holds the chosen function id; a negative value means nothing is chosen.
  media_->SetTarget(&mediaValue_);

  tree_ = new CTreeCtrlEx(this, kTreeId);
  tree_->setGeometry(kTreeRect);
  tree_->SetFolderKind(kFolderKind);
  tree_->SetFolderImages(loadSkin("open.png"), loadSkin("close.png"));
  tree_->ApplySkinOptions(bg);

  // Opening no category first hides every category's controls.
  OpenCategory(kNoCategory);
  if (macroOnly_) {
    radios_[kComboCategory - 1]->hide();
    radios_[kMediaCategory - 1]->hide();
    fillMacroTree();
    OpenCategory(kMacroCategory);
  } else {
    const KeyInfo& layout = theConfig().keyLayout()[static_cast<std::size_t>(
        std::clamp(keyIndex_, 0, static_cast<int>(kKeyCount) - 1))];
    const KeyCombo& a = record_.funA.stCombo;
    const KeyCombo& b = layout.funA.stCombo;
    const bool changed = record_.funA.dwFunID != layout.funA.dwFunID || a.mask != b.mask || a.VkCode1 != b.VkCode1 ||
                         a.VkCode2 != b.VkCode2;
    const std::uint32_t type = record_.funA.type();
    // The media category opens at start only for a function that differs from the key's default
    // and has type 3 or 4. Any other function starts with no category open.
    if (changed && (type == 3 || type == 4)) {
      OpenCategory(kMediaCategory);
      // A function of the other media type is not in the list: it stays the
      // value, so that OK keeps it rather than asking for a choice.
      if (!media_->SelectId(record_.funA.dwFunID)) mediaValue_ = record_.funA.dwFunID;
      showMediaName();
    }
  }
  // Keys are taken before any control sees them, shortcuts included.
  qApp->installEventFilter(this);
  filtering_ = true;
}

void CKeyFunPickDlg::OpenCategory(int category) {
  category_ = category;
  for (int c = 0; c < 3; ++c)
    if (radios_[static_cast<std::size_t>(c)]) radios_[static_cast<std::size_t>(c)]->SetCheck(c + 1 == category);
  const bool combo = category == kComboCategory, macro = category == kMacroCategory, media = category == kMediaCategory;
  if (comboBox_) comboBox_->setVisible(combo);
  // The modifier check buttons appear only for combinations, and only when ModifyOpt is set.
  const bool checks = combo && theConfig().options().ModifyOpt != 0;
  for (CPngBtn* c : checks_)
    if (c) c->setVisible(checks);
  if (media_) media_->setVisible(media);
  if (tree_) {
    // The tree is filled the first time the macro category opens with it empty.
    if (macro && tree_->GetCount() == 0) fillMacroTree();
    tree_->setVisible(macro);
  }
  if (macro && tree_) tree_->setFocus();
  // Only the category area is repainted, which also redraws the captions that paintEvent draws
  // there.
  update(kCategoryArea);
}

void CKeyFunPickDlg::fillMacroTree() {
  tree_->DeleteAllItems();
  treeMacros_.clear();
  fillFolder(kTreeRoot, macroLibraryFolder(), 0);
  update();
}

void CKeyFunPickDlg::fillFolder(TreeItem parent, const std::string& folder, int depth) {
  const Options& o = theConfig().options();
  for (const LibraryEntry& e : readLibraryFolder(folder, o.MacroDir != 0, o.MacroHasMsKey)) {
    const QString name = QString::fromStdU16String(e.name);
    if (e.folder) {
      // A folder at the depth limit is left out together with everything inside it.
      if (depth >= kMacroFolderDepth) continue;
      const TreeItem f = tree_->InsertItem(name, kFolderKind, 0, parent, kTreeLast,
                                           platform::loadImage(e.iconPath));
      fillFolder(f, e.path, depth + 1);
    } else {
      const TreeItem m = tree_->InsertItem(name, kMacroKind, e.macro.id, parent);
      // Only macro items enter treeMacros_. Folders have no entry, which onOk relies on to refuse
      // them.
      treeMacros_[m] = e.macro;
    }
  }
}

// Linear search over the tree's macros. Returns 0 when no item has that id.
TreeItem CKeyFunPickDlg::macroItem(std::int32_t id) const {
  for (const auto& [item, m] : treeMacros_)
    if (m.id == id) return item;
  return 0;
}

QString CKeyFunPickDlg::captureText() const {
  QStringList parts;
  // Each test covers both keys of a modifier: modifiers 0x01 or 0x10 both give "Ctrl". The order
  // is fixed, so Shift, Ctrl and A give "Ctrl + Shift + " followed by the key's name.
  if (capture_.modifiers & 0x11) parts << QStringLiteral("Ctrl");
  if (capture_.modifiers & 0x44) parts << QStringLiteral("Alt");
  if (capture_.modifiers & 0x22) parts << QStringLiteral("Shift");
  if (capture_.modifiers & 0x88) parts << QStringLiteral("Win");
  if (capture_.key) parts << QString::fromStdU16String(keyNameOf(capture_.key));
  return parts.join(QStringLiteral(" + "));
}

bool CKeyFunPickDlg::captureKey(bool down, unsigned code) {
  // Only codes 1 to 0xFF are captured.
  if (code == 0 || code > 0xFF) return false;
  // The same direction and code twice in a row counts as a repeat and is dropped.
  if (hasPrevious_ && previousDown_ == down && previousCode_ == code) return false;  // key repeat
  hasPrevious_ = true;
  previousDown_ = down;
  previousCode_ = code;
  // Releases only update the repeat check above.
  if (!down) return false;
  const std::uint8_t bit = modifierBit(code);
  if (bit) {
    // With the check buttons the modifiers come from them, not the keys.
    if (theConfig().options().ModifyOpt != 0) return false;
    // Pressing a modifier that is already in the capture starts a fresh capture.
    if (capture_.modifiers & bit) capture_ = Capture{};
  }
  const std::uint64_t now = tick_();
  // A press that comes kComboGapMs or more after the previous one also starts afresh. For example,
  // Ctrl then A in quick succession gives Ctrl + A, but a later B alone gives just B.
  if (hasLastDown_ && now - lastDown_ >= kComboGapMs) capture_ = Capture{};
  hasLastDown_ = true;
  lastDown_ = now;
  if (bit)
    capture_.modifiers |= bit;
  else
    capture_.key = static_cast<std::uint8_t>(code);
  if (comboBox_) comboBox_->SetText(captureText());
  return true;
}

bool CKeyFunPickDlg::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  auto* target = qobject_cast<QWidget*>(watched);
  // Key events for any widget in this window are taken, but only while the combination category is
  // open and the dialog runs modally.
  if (category_ == kComboCategory && isRunningModal() && target && target->window() == this &&
      (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Auto-repeats reach captureKey's own repeat check only if marked otherwise, and the override
    // event is only accepted. Accepting it keeps shortcuts from firing, and the key then arrives
    // as a KeyPress that this filter takes.
    if (t != QEvent::ShortcutOverride && !k->isAutoRepeat())
      captureKey(t == QEvent::KeyPress, CMsgDlg::captureCode(*k));
    e->accept();
    return true;
  }
  return CSkinWnd::eventFilter(watched, e);
}

bool CKeyFunPickDlg::onMessage(unsigned message, WPARAM w, LPARAM l, LRESULT& result) {
  static const platform::MessageEntry<CKeyFunPickDlg> kMap[] = {
      {platform::WM_COMMAND, &CKeyFunPickDlg::OnCommand},
      {kMsgTreeDblClick, &CKeyFunPickDlg::OnTreeNotice},
  };
  CSkinWnd::onMessage(message, w, l, result);  // closes an open menu on commands
  return platform::dispatchMessages(this, kMap, message, w, l, result);
}

LRESULT CKeyFunPickDlg::OnCommand(WPARAM w, LPARAM) {
  const int id = static_cast<int>(platform::loWord(w));
  // Radio commands open their category. The ids are kRadioBaseId + 1 to kRadioBaseId + 3.
  if (id > kRadioBaseId && id <= kRadioBaseId + 3) {
    OpenCategory(id - kRadioBaseId);
  } else if (id == kOkId) {
    onOk();
  } else if (id == kCancelId) {
    endDialog(kCancelId);
  } else if (id == kMediaId) {
    // A media pick is written into record_ at once, so the dialog's result carries it even before
    // OK.
    if (mediaValue_ >= 0) {
      record_.funA.dwFunID = static_cast<std::uint32_t>(mediaValue_);
      showMediaName();
    }
  }
  return 0;
}

// Double clicks in the tree are accepted and do nothing.
LRESULT CKeyFunPickDlg::OnTreeNotice(WPARAM, LPARAM) { return 0; }

void CKeyFunPickDlg::showMediaName() {
  KeyFunction f;
  // A function holding only the id is enough for its name. If no name is found, the shown text
  // stays as it was.
  f.dwFunID = static_cast<std::uint32_t>(mediaValue_);
  const std::u16string name = functionNameOf(f);
  if (!name.empty()) media_->SetText(QString::fromStdU16String(name));
}

void CKeyFunPickDlg::onOk() {
  switch (category_) {
    case kComboCategory: {
      Capture c = capture_;
      // A combination needs a key. A combination of modifiers alone is refused when the modifiers
      // come from the check buttons.
      if (c.key == 0 && (c.modifiers == 0 || theConfig().options().ModifyOpt != 0)) {
        InfoBox(this, uiText("tc_msg3"));
        return;
      }
      if (theConfig().options().ModifyOpt != 0)
        for (std::size_t i = 0; i < checks_.size(); ++i)
          if (checks_[i]->GetCheck()) c.modifiers |= kChecks[i].bit;
      clearPickedFunction(record_);
      record_.funA.dwFunID = kComboFunction;
      record_.funA.stCombo.mask = c.modifiers;
      record_.funA.stCombo.VkCode1 = c.key;
      record_.funA.stCombo.VkCode2 = c.extra;
      break;
    }
    case kMacroCategory: {
      const TreeItem item = tree_->GetSelectedItem();
      auto it = treeMacros_.find(item);
      // The selection must be a macro item that was filled into treeMacros_; a folder or no
      // selection is refused.
      if (!item || tree_->kind(item) != kMacroKind || it == treeMacros_.end()) {
        InfoBox(this, uiText("tc_msg3"));
        return;
      }
      // A macro file added after the start is not in the program's list
      // yet: the apply would find no macro for the key.
      MacroList& list = theMacroList();
      // The macro is appended only when it is missing and the list is below kMaxMacros. Otherwise
      // the list stays as it is.
      if (!findMacro(list, it->second.id) && list.size() < kMaxMacros) list.push_back(it->second);
      clearPickedFunction(record_);
      record_.funA.dwFunID = kMacroFunction;
      // Only the low 24 bits of the macro id are stored.
      record_.funA.nMacroId = it->second.id & 0xFFFFFF;
      break;
    }
    case kMediaCategory:
      if (mediaValue_ < 0) {
        InfoBox(this, uiText("tc_msg3"));
        return;
      }
      clearPickedFunction(record_);
      record_.funA.dwFunID = static_cast<std::uint32_t>(mediaValue_);
      break;
    // With no category open, OK ends the dialog with record_ unchanged.
    default:
      break;
  }
  endDialog(kOkId);
}

void CKeyFunPickDlg::onRestoreDefault() {
  // AskYesNo returns 1 for yes; any other answer keeps the dialog open.
  if (AskYesNo(this, uiText("tc_msg14")) != 1) return;
  // The whole default record replaces record_, not only its function.
  record_ = theConfig().keyLayout()[static_cast<std::size_t>(std::clamp(keyIndex_, 0, static_cast<int>(kKeyCount) - 1))];
  endDialog(kOkId);
}

void CKeyFunPickDlg::mousePressEvent(QMouseEvent* e) {
  // The close and restore areas work only in the full dialog, not when it is limited to macros.
  if (e->button() == Qt::LeftButton && !macroOnly_) {
    if (kCloseArea.contains(e->pos())) {
      closeSkinMenu();
      endDialog(kCancelId);
      return;
    }
    if (kRestoreArea.contains(e->pos())) {
      closeSkinMenu();
      onRestoreDefault();
      return;
    }
  }
  CSkinWnd::mousePressEvent(e);
}

void CKeyFunPickDlg::paintEvent(QPaintEvent* e) {
  CSkinWnd::paintEvent(e);
  QPainter p(this);
  p.setFont(font());
  p.setPen(kTextColour);
  const int single = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  platform::drawFittedText(p, kTitleRect, single, title_, this, platform::CutTextTip::InBox);
  auto caption = [&](const QWidget* control, const QString& text, int above, int below) {
    // Captions span 260 pixels, ending one pixel above the gap. For the combination box at (245,
    // 144), with above 25 and below 5, the rectangle is (245, 119)-(505, 138).
    const QRect r(QPoint(control->x(), control->y() - above), QPoint(control->x() + 260, control->y() - below - 1));
    platform::drawFittedText(p, r, single, text, this, platform::CutTextTip::InBox);
  };
  if (category_ == kComboCategory && comboBox_) {
    caption(comboBox_, uiText("tc_combo_tips"), 25, 5);
    if (checks_[0] && checks_[0]->isVisible())
      for (std::size_t i = 0; i < checks_.size(); ++i) {
        const QRect c = checks_[i]->geometry();
        // Each label starts 4 pixels right of its check button, runs 47 pixels wide and reaches 3
        // pixels beyond it above and below.
        p.drawText(QRect(QPoint(c.right() + 1 + 3, c.top() - 3), QPoint(c.right() + 1 + 30 + 20, c.bottom() + 3)), single,
                   QString::fromLatin1(kChecks[i].label));
      }
  } else if (category_ == kMediaCategory && media_) {
    caption(media_, uiText("tc_page3"), 25, 5);
  } else if (category_ == kMacroCategory && tree_) {
    caption(tree_, uiText("tc_macro_list"), 20, 2);
    // Below the empty tree, in the rest of the frame (the tree's left margin
    // on the right as well). Its 20 rows hold one line only, and the
    // English hint needs the font down to 8 pixels for that.
    const int margin = tree_->x() - kControlPanel.left();
    if (tree_->GetCount() == 0)
      platform::drawFittedText(p,
                               QRect(QPoint(tree_->x(), tree_->geometry().bottom() + 1),
                                     QPoint(kControlPanel.right() - margin, kControlPanel.bottom())),
                               single, uiText("tc_msg9"), this, platform::CutTextTip::InBox, 8);
  }
}

}  // namespace lumera
