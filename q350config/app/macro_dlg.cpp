/*
 * Runs the macro page. A category menu chooses which of the 21 categories of stored macros fill
 * the macro list, and selecting a macro loads its events into the event list as items whose top
 * byte marks a press, a release or a delay. Events come from the keyboard hook, either while
 * recording or while capturing one key for an insert or a change, or from the delay edit. Each
 * edit, repeat-mode change and rename is written back at once into the settings' macro library
 * through SaveListToMacro or StoreMacroImage. Shared members carry state between these steps:
 * recording_ and current_ fix which macro receives recorded keys, capture_ and modify_ decide what
 * the OK buttons do, and lastKey_, lastFlags_ and lastTick_ drop auto-repeats and time the gaps
 * between keys.
 */
#include "q350config/app/macro_dlg.h"

#include <QHideEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/ui/window_look.h"
#include "q350config/app/app_files.h"
#include "q350config/app/hook_library.h"
#include "q350config/app/info_dlg.h"
#include "q350config/app/language.h"
#include "q350config/controls/control_messages.h"
#include "q350config/device/macro_encoder.h"
#include "q350config/settings/key_tables.h"
#include "q350config/settings/settings_store.h"
#include "shared/orvane_binding.h"

namespace q350app {

using q350ui::CSkinButton;
using q350ui::rectLTRB;

namespace {

// One clock is shared by every page instance; while the function is empty, tickNow falls back to
// the platform tick count.
CMacroDlg::TickSource& tickSource() {
  static CMacroDlg::TickSource source;
  return source;
}

// Callers subtract two readings as unsigned values, so a wrap between them still gives the short
// gap: a last reading of 0xFFFFFF00 and a current one of 0x64 give 0x164, which is 356 ms.
std::uint32_t tickNow() {
  if (tickSource()) return tickSource()();
  return static_cast<std::uint32_t>(platform::tickCount());
}

// Language flag 1 selects the Chinese texts; any other value gives the English ones.
bool chinese() { return languageFlag() == 1; }

// One game category's captions in both languages; category n is stored at index n - 1.
struct Category {
  const char16_t* chinese;
  const char16_t* english;
  const char16_t* chineseMenu;  // nullptr: the caption
  const char16_t* englishMenu;
};

// Indexed by category number minus one, so its 21 entries match the 1..21 range that every lookup
// below checks.
const Category kCategories[21] = {
    {u"战地 3", u"Battlefield 3", u"战地 3 ", u"Battlefield 3 "},
    {u"星球大战:旧共和国", u"Star Wars: The Old Republic", nullptr, nullptr},
    {u"反恐精英:全球攻势", u"Counter-Strike: Global Offensive", nullptr, nullptr},
    {u"上古卷轴5：天际", u"Elder Scrolls V: Skyrim", nullptr, nullptr},
    {u"军团要塞 2", u"Team Fortress 2", u"军团要塞2", nullptr},
    {u"蝙蝠侠：阿甘之城", u"Batman Arkham City", nullptr, nullptr},
    {u"文明 5 ", u"Civilization 5 ", nullptr, nullptr},
    {u"坦克世界", u"World of Tanks", nullptr, nullptr},
    {u"无主之地 2", u"Borderlands 2", nullptr, nullptr},
    {u"纪元 2070：雷诺起源", u"Anno 2070", nullptr, nullptr},
    {u"英雄联盟(LOL)", u"League of Legends", nullptr, nullptr},
    {u"足球经理 2013 (EA)", u"Football Manager 2013 (EA)", nullptr, nullptr},
    {u"远古遗迹守卫2（Dota 2）", u"Dota 2 ", u"远古遗迹守卫2（Dota 2） ", nullptr},
    {u"战地 4", u"Battlefield 4", nullptr, nullptr},
    {u"战机世界", u"World of Warplanes", nullptr, nullptr},
    {u"足球经理 2013 (SEGA)", u"Football Manager 2013 (SEGA)", nullptr, nullptr},
    {u"我的世界", u"Minecraft", nullptr, nullptr},
    {u"无冬之夜", u"Neverwinter", nullptr, nullptr},
    {u"流亡黯道", u"Path of Exile", nullptr, nullptr},
    {u"战争雷霆", u"War Thunder", nullptr, nullptr},
    {u"玩家自定义", u"Customisze", nullptr, u"Customize"},
};

// Packs the kind into the top byte and the value into the low 24 bits, the layout that
// CListBoxEx::kindOf reads back. A press (3) of key 0x41 gives 0x03000041; value bits above bit 23
// are dropped.
std::uint32_t itemValue(std::uint32_t kind, std::uint32_t value) { return kind << 24 | (value & 0xFFFFFF); }

// Event-list text of a delay; 250 gives "250  ms".
QString delayText(std::uint32_t ms) { return QStringLiteral("%1  ms").arg(ms); }
QString keyText(std::uint32_t code) { return QString::fromStdU16String(q350::MacroKeyName(code)); }

// A whole decimal number (no sign, no blanks); nothing otherwise.
std::optional<long> wholeNumber(const QString& text) {
  // The nine-digit limit keeps the result at most 999999999, which fits a 32-bit long, so toLong
  // cannot overflow. "007" gives 7, while "-5", "1 0" and "" give nothing.
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  for (QChar c : text)
    if (!c.isDigit()) return std::nullopt;
  return text.toLong();
}

// Key entries the keyboard receives of a macro (the rest stays behind in
// the keyboard's buffer and is never played).
constexpr std::size_t kKeyboardKeyEntries =
    (q350::DeviceMacro::kSentSize - q350::DeviceMacro::kHeaderSize) / q350::DeviceMacro::kEntrySize;

// Counts presses and releases only, because delays do not count toward the keyboard's key-entry
// limit.
std::size_t keyEvents(const std::vector<std::uint32_t>& events) {
  return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](std::uint32_t e) {
    return q350::eventKind(e) != q350::kEventDelay;
  }));
}

// The small marks the event list draws before its items: an arrow down for
// a press, up for a release, a clock for a delay.
QImage kindMark(std::uint32_t kind) {
  // Draws on a transparent 16 by 18 image in the lists' highlight blue. A press puts the arrow tip
  // at y 14, pointing down; a release puts it at y 4, pointing up. Any kind other than a delay or
  // a press is drawn as a release.
  QImage img(16, 18, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(21, 140, 185), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (kind == kItemDelay) {
    p.drawEllipse(QRectF(3, 4, 10, 10));
    p.drawLine(QPointF(8, 9), QPointF(8, 6));
    p.drawLine(QPointF(8, 9), QPointF(10.5, 9));
  } else {
    const bool down = kind == kItemPress;
    const double tip = down ? 14 : 4, tail = down ? 4 : 14, wing = down ? 10 : 8;
    p.drawLine(QPointF(8, tail), QPointF(8, tip));
    p.drawLine(QPointF(8, tip), QPointF(4.5, wing));
    p.drawLine(QPointF(8, tip), QPointF(11.5, wing));
  }
  return img;
}

}  // namespace

// Returns an empty string for numbers outside 1..21 instead of indexing past the table.
QString CategoryCaption(int n) {
  if (n < 1 || n > 21) return {};
  const Category& c = kCategories[n - 1];
  return QString::fromUtf16(chinese() ? c.chinese : c.english);
}

// Uses the menu text the table gives for the current language, or the caption when that entry is
// null, so most categories read the same in the menu and on the button.
QString CategoryMenuText(int n) {
  if (n < 1 || n > 21) return {};
  const Category& c = kCategories[n - 1];
  const char16_t* menu = chinese() ? c.chineseMenu : c.englishMenu;
  return menu ? QString::fromUtf16(menu) : CategoryCaption(n);
}

// Replaces the shared clock for all instances; an empty function restores the tick count.
void CMacroDlg::setTickSource(TickSource source) { tickSource() = std::move(source); }

// Controls are built before current_ is read, because current_ comes from the macro list that
// buildControls creates. The page starts on category 21 with an empty list until FillMacroList
// runs.
CMacroDlg::CMacroDlg(QWidget* parent) : CQ350Page(parent, "Macro/Macro_normal.bmp") {
  faces_ = skinFaces(background(), "Macro/Macro_");
  buildControls();
  category_ = 21;
  current_ = macroList_->GetCurSel();
}

// Switches the hook off whatever state recording or capture was left in.
CMacroDlg::~CMacroDlg() { hookStatus(false); }

// Button ids run on from kIdPreset, so id minus kIdPreset indexes buttons_; only ButtonId values
// may be passed.
CSkinButton* CMacroDlg::button(ButtonId id) const { return buttons_[id - kIdPreset]; }

// Creates one skinned button, files it in buttons_ under its id so that button() can find it
// later, and returns it for further setup.
CSkinButton* CMacroDlg::makeButton(const QRect& rect, int id, int hint, CSkinButton::Kind kind) {
  auto* b = new CSkinButton(this);
  b->Create(faces_, rect, id, kind);
  b->SetHint(hint);
  buttons_[id - kIdPreset] = b;
  return b;
}

// Places every control at a fixed pixel rectangle of the skin. The three repeat radios are put in
// group 1, with the count mode checked at the start.
void CMacroDlg::buildControls() {
  CSkinButton* preset = makeButton(rectLTRB(25, 49, 326, 70), kIdPreset, q350ui::kNoHint);
  preset->SetCaption(CategoryCaption(21));
  makeButton(rectLTRB(26, 412, 67, 440), kIdNewMacro, 33);
  makeButton(rectLTRB(77, 412, 119, 440), kIdDeleteMacro, 34);
  makeButton(rectLTRB(361, 412, 391, 440), kIdInsertEvent, 35);
  makeButton(rectLTRB(394, 412, 424, 440), kIdDeleteEvent, 36);
  makeButton(rectLTRB(427, 412, 457, 440), kIdModifyEvent, 37);
  CSkinButton* record = makeButton(rectLTRB(782, 20, 900, 53), kIdRecord, 38);
  record->SetCaptionPixelSize(13);
  // recording_ is still false here, so the button starts as Start Record.
  setRecordCaption();
  makeButton(rectLTRB(642, 87, 797, 113), kIdNoDelays, 39, CSkinButton::Kind::Check);
  const struct {
    QRect rect;
    int id, hint;
  } radios[] = {{rectLTRB(642, 126, 738, 148), kIdRepeatCount, 60},
                {rectLTRB(642, 161, 895, 187), kIdRepeatToggle, 61},
                {rectLTRB(642, 197, 787, 222), kIdRepeatHeld, 62}};
  for (const auto& r : radios) makeButton(r.rect, r.id, r.hint, CSkinButton::Kind::Radio)->SetGroup(1);
  button(kIdRepeatCount)->SetCheck(true);
  makeButton(rectLTRB(641, 275, 786, 295), kIdInsertKey, 41);
  makeButton(rectLTRB(850, 298, 894, 320), kIdKeyOk, 63);
  makeButton(rectLTRB(640, 321, 777, 345), kIdInsertDelay, 42);
  makeButton(rectLTRB(850, 347, 894, 390), kIdDelayOk, 64);

  macroList_ = new q350ui::CListBoxEx(this);
  macroList_->Create(rectLTRB(27, 89, 324, 405), kIdMacroList, 18);
  eventList_ = new q350ui::CListBoxEx(this);
  eventList_->Create(rectLTRB(345, 51, 625, 405), kIdEventList, 18);
  for (q350ui::CListBoxEx* list : {macroList_, eventList_})
    list->SetColours(QColor(20, 20, 20), QColor(83, 97, 103), QColor(21, 140, 185));
  // Gives the event list its press, release and delay marks, keyed by the same kind numbers stored
  // in each item's top byte.
  for (std::uint32_t kind : {kItemPress, kItemRelease, kItemDelay})
    eventList_->SetKindPicture(static_cast<int>(kind), kindMark(kind));

  auto makeEdit = [this](const QRect& rect, int id, int length) {
    auto* e = new q350ui::CSkinEdit(this);
    e->Create(rect, id, background());
    e->SetColours(QColor(21, 140, 185), QColor(15, 15, 15));
    e->setMaxLength(length);
    return e;
  };
  // Takes at most two characters; SaveListToMacro clamps any count to 255 in any case.
  repeatEdit_ = makeEdit(rectLTRB(856, 131, 890, 144), kIdRepeatEdit, 2);
  repeatEdit_->SetText(QStringLiteral("1"));
  // The key edit shows the captured key's name; the key itself comes from
  // the hook, never from typing.
  keyEdit_ = makeEdit(rectLTRB(666, 302, 821, 314), kIdKeyEdit, 32);
  keyEdit_->setReadOnly(true);
  // Five characters are enough for the 60000 ms limit that okPressed checks.
  delayEdit_ = makeEdit(rectLTRB(666, 351, 821, 363), kIdDelayEdit, 5);
  // The insert and change editors stay hidden until Insert or Modify shows them.
  hideEventEditors();
}

// Recomputes the category and record captions so that a language change reaches them, then lets
// the page base class refresh the rest.
void CMacroDlg::RefreshTexts() {
  button(kIdPreset)->SetCaption(CategoryCaption(category_));
  setRecordCaption();
  CQ350Page::RefreshTexts();
}

// Caption, hint and check state all follow recording_, so this must run after every change to that
// flag.
void CMacroDlg::setRecordCaption() {
  CSkinButton* record = button(kIdRecord);
  record->SetCaption(recording_ ? builtInQ(u"Stop Record", u"停止录制") : builtInQ(u"Start Record", u"开始录制"));
  record->SetHint(recording_ ? 65 : 38);
  record->SetCheck(recording_);
}

// Only switching on sets the receive window; switching off leaves the last window set.
void CMacroDlg::hookStatus(bool on) {
  if (on) hookLibrary().SetReciveWindow(this);
  hookLibrary().SetHookStatus(on);
}

// ---- Message map ----

bool CMacroDlg::onMessage(unsigned message, platform::WPARAM w, platform::LPARAM l, platform::LRESULT& result) {
  // Messages in this table go to their handler; any other message falls through to the page base
  // class.
  static const platform::MessageEntry<CMacroDlg> map[] = {
      {platform::WM_COMMAND, &CMacroDlg::OnCommand},
      {WM_HOOK_KEY, &CMacroDlg::OnHookKey},
      {q350ui::WM_LIST_CLICKED, &CMacroDlg::OnListClicked},
      {q350ui::WM_LIST_EDIT_DONE, &CMacroDlg::OnListEditDone},
      {q350ui::WM_POPUP_SELECT, &CMacroDlg::OnPopupSelect},
      {q350ui::WM_EDIT_CHANGED, &CMacroDlg::OnEditChanged},
  };
  if (platform::dispatchMessages(this, map, message, w, l, result)) return true;
  return CQ350Page::onMessage(message, w, l, result);
}

platform::LRESULT CMacroDlg::OnCommand(platform::WPARAM w, platform::LPARAM) {
  // The low word of wParam carries the control id.
  switch (static_cast<int>(platform::loWord(w))) {
    case kIdPreset: openCategoryMenu(); break;
    case kIdNewMacro: newMacro(); break;
    case kIdDeleteMacro: deleteMacro(); break;
    case kIdInsertEvent: insertEvent(); break;
    case kIdDeleteEvent: deleteEvent(); break;
    case kIdModifyEvent: modifyEvent(); break;
    case kIdRecord: toggleRecording(); break;
    // A change of repeat mode is stored at once.
    case kIdRepeatCount:
    case kIdRepeatToggle:
    case kIdRepeatHeld: SaveListToMacro(); break;
    case kIdInsertKey: chooseInsertKey(); break;
    case kIdInsertDelay: chooseInsertDelay(); break;
    case kIdKeyOk: okPressed(false); break;
    case kIdDelayOk: okPressed(true); break;
    default: break;
  }
  return 0;
}

// Handles each hooked key. During capture it fills the key edit; while recording it appends a
// press or release, preceded by the measured delay.
platform::LRESULT CMacroDlg::OnHookKey(platform::WPARAM w, platform::LPARAM l) {
  const int n = eventList_->GetCount();
  eventCount_ = n;
  // With n items, 3n + 4 must stay within 255. At 83 items this gives 253 and the key passes; at
  // 84 it gives 256 and the key is ignored, for capture and recording alike.
  if (3 * n + 4 > 255) return 0;
  const auto code = static_cast<std::uint32_t>(w);
  const auto flags = static_cast<std::uint32_t>(l);
  if (code == lastKey_ && (flags & 0x80) == (lastFlags_ & 0x80)) return 0;  // an auto-repeat
  // A captured key is only shown and kept in captured_; the OK button decides where it goes.
  if (capture_) {
    keyEdit_->SetText(keyText(code));
    captured_ = code;
    return 1;
  }
  if (!recording_) return 0;
  // When No Delays is checked, no delay items are made and lastTick_ is left unchanged.
  if (!button(kIdNoDelays)->GetCheck()) {
    const std::uint32_t now = tickNow();
    // A pause longer than an event can hold is kept at the longest one.
    if (lastTick_) eventList_->AddItem(delayText(std::min(now - *lastTick_, kMaxDelayMs)),
                                       itemValue(kItemDelay, std::min(now - *lastTick_, kMaxDelayMs)));
    // The first key of a recording has no lastTick_, so no delay goes before it. Keys at 1000 and
    // 1250 ms record key, 250 ms, key.
    lastTick_ = now;
  }
  // Bit 0x80 of the flags marks a release.
  const std::uint32_t kind = (flags & 0x80) ? kItemRelease : kItemPress;
  eventList_->AddItem(keyText(code), itemValue(kind, code));
  eventCount_ += 1;
  // The auto-repeat check needs both the code and the release bit to match, so a press followed by
  // the release of the same key is kept.
  lastKey_ = code;
  lastFlags_ = flags;
  return 1;
}

// Reacts only to the macro list, and only when the clicked index differs from current_. Recording
// is stopped first so that its keys are stored in the macro they were recorded for before current_
// moves.
platform::LRESULT CMacroDlg::OnListClicked(platform::WPARAM w, platform::LPARAM l) {
  if (static_cast<int>(w) != kIdMacroList) return 0;
  if (static_cast<int>(l) == current_) return 0;
  if (recording_) stopRecording();
  current_ = macroList_->GetCurSel();
  ShowSelectedMacro();
  // An empty macro shows a repeat count of 1.
  if (eventList_->GetCount() == 0) repeatEdit_->SetText(QStringLiteral("1"));
  eventCount_ = eventList_->GetCount();
  return 0;
}

// Runs after an in-place rename of a macro-list item; l is the item index.
platform::LRESULT CMacroDlg::OnListEditDone(platform::WPARAM w, platform::LPARAM l) {
  if (static_cast<int>(w) != kIdMacroList) return 0;
  const int index = static_cast<int>(l);
  if (index < 0 || index >= macroList_->GetCount()) return 0;
  const std::uint32_t id = macroList_->GetItemData(index);
  q350::SettingsStore& s = q350::settings();
  const q350::StoredMacro* stored = s.macroLibrary.find(id);
  // The name is cut to the list's rename limit before it is stored.
  QString name = macroList_->GetText(index).left(q350ui::CListBoxEx::kRenameLimit);
  if (name.trimmed().isEmpty()) {
    // A macro without a name could not be told apart in any list; it keeps
    // the one it had.
    name = stored ? QString::fromStdU16String(stored->nameText()) : builtInQ(u"New Macro", u"新建宏");
    macroList_->SetItemText(index, name);
  }
  // The new name is stored now, not only with the next change of events.
  if (stored && stored->tag != 0) {
    // Rebuilt field by field from the stored record, with events cut to eventCount(), so that only
    // the name differs from what is stored.
    q350::MacroImage image;
    image.size = stored->size;
    image.tag = stored->tag;
    image.id = stored->id;
    image.reserved = stored->reserved;
    image.repeat = stored->repeat;
    image.events.assign(stored->events.begin(), stored->events.begin() + static_cast<long>(stored->eventCount()));
    image.setName(name.toStdU16String());
    if (!s.StoreMacroImage(image, this))
      ShowInfo(this, builtInQ(u"The macro could not be renamed.", u"宏重命名失败。"));
  }
  // The registry copy is renamed whether or not the library held the macro.
  renameStoredCopy(id, name);
  return 0;
}

// l is the category number chosen in the menu; after the menus close, anything outside 1..21 is
// ignored.
platform::LRESULT CMacroDlg::OnPopupSelect(platform::WPARAM, platform::LPARAM l) {
  q350ui::closeSkinMenus();
  const int n = static_cast<int>(l);
  if (n < 1 || n > 21) return 0;
  // Stopping first stores the recorded keys in their macro before the list is replaced.
  if (recording_) stopRecording();
  button(kIdPreset)->SetCaption(CategoryCaption(n));
  category_ = n;
  FillMacroList(n);
  return 0;
}

platform::LRESULT CMacroDlg::OnEditChanged(platform::WPARAM w, platform::LPARAM) {
  // Every edit of the repeat count is stored at once, including partial input: an empty field
  // stores a count of 1.
  if (static_cast<int>(w) == kIdRepeatEdit) SaveListToMacro();
  return 0;
}

// ---- Lists ----

void CMacroDlg::FillMacroList(int category) {
  // A category outside 1..21 leaves category_ as it was, and that category is listed again.
  if (category >= 1 && category <= 21) category_ = category;
  macroList_->ResetContent();
  eventList_->ResetContent();
  const q350::MacroLibrary& lib = q350::settings().macroLibrary;
  // Each listed macro becomes an item whose value is the macro id, which later lookups use to find
  // it in the library.
  for (std::size_t i : lib.listed(static_cast<std::uint32_t>(category_))) {
    const q350::StoredMacro& m = lib.at(i);
    macroList_->AddItem(QString::fromStdU16String(m.nameText()), m.id);
  }
  // The selection after refilling decides which macro's events are shown; eventCount_ then follows
  // the new event list.
  current_ = macroList_->GetCurSel();
  ShowSelectedMacro();
  eventCount_ = eventList_->GetCount();
}

void CMacroDlg::ShowSelectedMacro() {
  // With no selection, the event list and the repeat buttons are left unchanged.
  const int sel = macroList_->GetCurSel();
  if (sel < 0) return;
  eventList_->ResetContent();
  const q350::StoredMacro* m = q350::settings().macroLibrary.find(macroList_->GetItemData(sel));
  if (m) LoadMacroToList(*m);
  // A listed macro the library does not hold, such as a new one not yet stored, shows no events
  // and the count mode.
  setRepeatMode(m ? m->repeat : 1);
}

void CMacroDlg::setRepeatMode(std::uint32_t repeat) {
  // Any value other than the two mode markers is a repeat count and is shown on the count radio.
  const int on = repeat == q350::kRepeatToggle ? kIdRepeatToggle
                 : repeat == q350::kRepeatWhilePressed ? kIdRepeatHeld
                                                       : kIdRepeatCount;
  for (int id : {kIdRepeatCount, kIdRepeatToggle, kIdRepeatHeld}) button(static_cast<ButtonId>(id))->SetCheck(id == on);
}

void CMacroDlg::LoadMacroToList(const q350::StoredMacro& record) {
  eventList_->ResetContent();
  // In toggle and held modes the edit shows 1, because the stored repeat value is then a mode
  // marker, not a count.
  const bool mode = record.repeat == q350::kRepeatToggle || record.repeat == q350::kRepeatWhilePressed;
  repeatEdit_->SetText(mode ? QStringLiteral("1") : QString::number(record.repeat));
  // eventCount() keeps a damaged count from reading past the record.
  for (std::size_t i = 0; i < record.eventCount(); ++i) {
    const std::uint32_t e = record.events[i];
    const std::uint32_t v = q350::eventValue(e);
    // Each stored event becomes a list item with the same key or delay and the list's kind in its
    // top byte. An unknown kind stops the loading and keeps the items read so far.
    switch (q350::eventKind(e)) {
      case q350::kEventRelease: eventList_->AddItem(keyText(v), itemValue(kItemRelease, v)); break;
      case q350::kEventPress: eventList_->AddItem(keyText(v), itemValue(kItemPress, v)); break;
      case q350::kEventDelay: eventList_->AddItem(delayText(v), itemValue(kItemDelay, v)); break;
      default: platform::debugOutput("LoadMacroToList:  Not a vaild item"); return;
    }
  }
}

// Merges neighbouring delays, builds a MacroImage from the list and the repeat controls, and
// stores it under the id of the recorded or selected macro. If the library refuses it, the list is
// reloaded from the library.
void CMacroDlg::SaveListToMacro() {
  const int count = eventList_->GetCount();
  // An empty event list stores nothing, so the library keeps the earlier events.
  if (count == 0) return;
  // Neighbouring delays become one.
  for (int i = 1; i < eventList_->GetCount();) {
    const std::uint32_t a = eventList_->GetItemData(i - 1), b = eventList_->GetItemData(i);
    if (q350ui::CListBoxEx::kindOf(a) == kItemDelay && q350ui::CListBoxEx::kindOf(b) == kItemDelay) {
      const std::uint32_t sum = std::min((a & 0xFFFFFF) + (b & 0xFFFFFF), kMaxDelayMs);
      const int sel = eventList_->GetCurSel();
      eventList_->SetItemText(i - 1, delayText(sum));
      eventList_->SetItemData(i - 1, itemValue(kItemDelay, sum));
      eventList_->DeleteItem(i);
      // A selection at or after the removed item moves up by one, so it stays on the same item or
      // on the merged delay.
      eventList_->SetCurSel(sel >= i ? sel - 1 : sel);
    } else {
      ++i;
    }
  }
  q350::MacroImage image;
  image.size = static_cast<std::uint32_t>(q350::MacroImage::kHeaderSize + 4 * eventList_->GetCount());
  // Delays before the first key are dropped from the image; delays between and after keys are
  // kept.
  bool keySeen = false;
  for (const q350ui::CListBoxEx::Item& item : eventList_->items()) {
    const std::uint32_t value = item.value & 0xFFFFFF;
    switch (q350ui::CListBoxEx::kindOf(item.value)) {
      case kItemPress: image.events.push_back(q350::makeEvent(q350::kEventPress, value)); keySeen = true; break;
      case kItemRelease: image.events.push_back(q350::makeEvent(q350::kEventRelease, value)); keySeen = true; break;
      case kItemDelay:
        if (keySeen) image.events.push_back(q350::makeEvent(q350::kEventDelay, value));  // never a leading delay
        break;
      default: break;
    }
  }
  if (button(kIdRepeatToggle)->GetCheck()) {
    image.repeat = q350::kRepeatToggle;
  } else if (button(kIdRepeatHeld)->GetCheck()) {
    image.repeat = q350::kRepeatWhilePressed;
  } else {
    // In count mode, empty text, non-numeric text and 0 give 1, and larger numbers stop at 255, so
    // "300" gives 255.
    const std::optional<long> n = wholeNumber(repeatEdit_->text().trimmed());
    image.repeat = !n || *n == 0 ? 1u : static_cast<std::uint32_t>(std::min<long>(*n, 255));
  }
  // While recording, current_ holds the macro being recorded even if the selection has moved.
  const int index = recording_ ? current_ : macroList_->GetCurSel();
  if (index < 0 || index >= macroList_->GetCount()) return;
  image.id = macroList_->GetItemData(index);
  image.setName(macroList_->GetText(index).toStdU16String());

  q350::SettingsStore& s = q350::settings();
  const q350::StoredMacro* before = s.macroLibrary.find(image.id);
  // The stored version's key count is taken before storing, so the warning below appears only when
  // this store first pushes the macro past the keyboard's limit.
  const std::size_t keysBefore = before ? keyEvents({before->events.begin(), before->events.begin() +
                                                                                 static_cast<long>(before->eventCount())})
                                        : 0;
  if (!s.StoreMacroImage(image, this)) {
    // The message depends on whether the event count exceeds the per-macro maximum; any other
    // refusal is reported as a full library.
    ShowInfo(this, image.events.size() > q350::StoredMacro::kMaxEvents
                       ? builtInQ(u"The macro has too many events and was not stored.", u"宏事件过多，未能保存。")
                       : builtInQ(u"The macro could not be stored: the macro library is full.",
                                  u"宏未能保存：宏列表已满。"));
    // What the library did not take is not shown as if it had.
    if (index == macroList_->GetCurSel()) ShowSelectedMacro();
    eventCount_ = eventList_->GetCount();
    return;
  }
  const std::size_t keys = keyEvents(image.events);
  // With a limit L, going from L to L + 1 key events warns once; later saves at L + 2 stay quiet.
  if (keys > kKeyboardKeyEntries && keysBefore <= kKeyboardKeyEntries)
    ShowInfo(this, chinese() ? QStringLiteral("此宏有%1个按键事件，键盘只执行前%2个。").arg(keys).arg(kKeyboardKeyEntries)
                             : QStringLiteral("This macro has %1 key events; the keyboard plays only the first %2.")
                                   .arg(keys)
                                   .arg(kKeyboardKeyEntries));
}

// ---- Macros ----

void CMacroDlg::openCategoryMenu() {
  // The menu item ids are the category numbers 1..21, the same range that OnPopupSelect accepts.
  std::vector<OrvaneMenuItem> items;
  for (int n = 1; n <= 21; ++n)
    items.push_back(shared::makeMenuItem(ORVANE_TOP_LEVEL, static_cast<std::uint32_t>(n),
                                         CategoryMenuText(n).toStdU16String()));
  const QRect preset = button(kIdPreset)->geometry();
  // The menu opens just below the preset button's left edge, in screen coordinates.
  const QPoint at = mapToGlobal(QPoint(preset.left() + 1, preset.top() + preset.height() + 1));
  shared::orvane().createQ350(this, 24, at.x(), at.y(), {0x00676153, 0x00FFFFFF, 0x00B98C15}, items);
}

// List items are checked as well, so a new macro that is not yet stored still reserves its id.
bool CMacroDlg::listHasId(std::uint32_t id) const {
  for (const q350ui::CListBoxEx::Item& item : macroList_->items())
    if (item.value == id) return true;
  return false;
}

std::uint32_t CMacroDlg::freeMacroId() const {
  const q350::MacroLibrary& lib = q350::settings().macroLibrary;
  // Puts the category in the top byte over the low 24 bits of the clock. Category 21 with tick
  // 0x12345678 gives 0x15345678; if that id is taken, 0x15345679 is tried next, wrapping within
  // the low 24 bits.
  std::uint32_t low = tickNow() & 0xFFFFFF;
  const auto top = static_cast<std::uint32_t>(category_) << 24;
  // Two macros made within the same tick, or a tick count that came round
  // again, must not share an id: the second would overwrite the first.
  for (std::uint32_t tries = 0; tries < 0x1000000; ++tries, low = (low + 1) & 0xFFFFFF) {
    const std::uint32_t id = top | low;
    if (id != 0 && !lib.find(id) && !listHasId(id)) return id;
  }
  return top | low;
}

// Only the list holds the new macro at first; it reaches the library under its id with the first
// SaveListToMacro.
void CMacroDlg::newMacro() {
  const std::uint32_t id = freeMacroId();
  current_ = macroList_->AddItem(builtInQ(u"New Macro", u"新建宏"), id, true);
  ShowSelectedMacro();
  // After ShowSelectedMacro, the controls are set back to count mode with a count of 1.
  setRepeatMode(1);
  repeatEdit_->SetText(QStringLiteral("1"));
  eventCount_ = 0;
}

bool CMacroDlg::macroInUse(std::uint32_t id) const {
  const q350::SettingsStore& s = q350::settings();
  // The profile in use is checked through the loaded settings; the others are checked through
  // their files.
  if (s.keyExtra.usesMacro(id)) return true;
  // The other profiles play their macros once the user switches to them; a
  // macro gone from the library would leave their keys without a function.
  for (int n = 0; n < static_cast<int>(q350::kProfileCount); ++n) {
    if (n == s.currentProfile()) continue;
    std::string bytes;
    // Profile files that cannot be read, or that lack the profile signature, are skipped rather
    // than counted as using the macro.
    if (!platform::readFile(s.profilePath(n), bytes, q350::kProfileFileSize)) continue;
    const q350::ProfileImage image = q350::ProfileImage::fromBytes(bytes);
    if (image.settings.signature == q350::kProfileSignature && image.extra.usesMacro(id)) return true;
  }
  return false;
}

// Deletes the selected macro from the library and from the list, unless any profile uses it.
void CMacroDlg::deleteMacro() {
  const int sel = macroList_->GetCurSel();
  if (sel < 0) return;
  const std::uint32_t id = macroList_->GetItemData(sel);
  if (macroInUse(id)) {
    ShowInfo(this, builtInQ(u"The macro is being applied and cannot be deleted!", u"当前宏正在被使用，不能删除！"));
    return;
  }
  q350::settings().DeleteMacro(id, this);  // false for a new macro never stored
  macroList_->DeleteItem(sel);
  eventList_->ResetContent();
  current_ = macroList_->GetCurSel();
  eventCount_ = 0;
}

// Looks for a registry copy under the base key plus the id as eight hex digits (0x15345678 gives
// "15345678"), renames it and stores it again through the library. A missing key, or a value that
// is not binary, is left alone.
void CMacroDlg::renameStoredCopy(std::uint32_t id, const QString& name) {
  char key[16];
  std::snprintf(key, sizeof key, "%08x", id);
  platform::RegistryKey reg;
  if (reg.open(std::string(kMacroRegistryBase) + key) != platform::kRegOk) return;
  std::uint32_t type = 0;
  std::string bytes;
  if (reg.queryValue("", type, bytes) != platform::kRegOk || type != platform::kRegBinary) return;
  // The copy is checked against its own sizes before anything is read.
  q350::MacroImage image;
  if (!q350::MacroImage::fromBytes(bytes, image)) return;
  image.setName(name.toStdU16String());
  // A failure is reported in a fixed English warning box.
  if (!q350::settings().StoreMacroImage(image, this))
    platform::messageBox(this, u"      Rename Error     ", u"Warning", platform::MessageBoxIcon::Warning);
}

// ---- Recording ----

void CMacroDlg::toggleRecording() {
  // Recording works on the selected macro; without a selection nothing happens.
  if (macroList_->GetCurSel() < 0) return;
  if (recording_) {
    stopRecording();
    return;
  }
  // Any key capture for an insert or a change ends first, so that hooked keys go only to
  // recording.
  captureOff();
  hideEventEditors();
  recording_ = true;
  // New, delete and event editing are disabled so that the list being recorded cannot be changed
  // meanwhile.
  for (int id : {kIdNewMacro, kIdDeleteMacro, kIdInsertEvent, kIdDeleteEvent, kIdModifyEvent})
    button(static_cast<ButtonId>(id))->setEnabled(false);
  // Recording replaces the macro's events: the list starts empty, and the stored events are
  // overwritten when recording stops.
  eventList_->ResetContent();
  eventCount_ = 0;
  // With no previous tick, the first recorded key gets no delay before it.
  lastTick_.reset();
  // A key recorded into the previous macro is no repeat in this one.
  lastKey_ = 0;
  lastFlags_ = 0;
  current_ = macroList_->GetCurSel();
  setRecordCaption();
  hookStatus(true);
}

// Switches the hook off, then saves while recording_ is still true, so that SaveListToMacro uses
// current_. Clearing the flag first would store the list into whichever macro is selected.
void CMacroDlg::stopRecording() {
  if (!recording_) return;
  for (int id : {kIdNewMacro, kIdDeleteMacro, kIdInsertEvent, kIdDeleteEvent, kIdModifyEvent})
    button(static_cast<ButtonId>(id))->setEnabled(true);
  hookStatus(false);
  SaveListToMacro();  // into the macro that was recorded
  recording_ = false;
  setRecordCaption();
}

void CMacroDlg::hideEvent(QHideEvent* e) {
  // Keys typed on another page must not land in a macro.
  stopRecording();
  // A key capture left open is closed and its editors hidden.
  if (capture_) {
    captureOff();
    hideEventEditors();
  }
  CQ350Page::hideEvent(e);
}

// ---- Events ----

void CMacroDlg::deleteEvent() {
  // Removes the selected event; SaveListToMacro then merges any delays that have become
  // neighbours.
  const int sel = eventList_->GetCurSel();
  if (sel < 0) return;
  eventList_->DeleteItem(sel);
  if (eventList_->GetCount() > 0) SaveListToMacro();
  eventCount_ = eventList_->GetCount();
}

// Unchecks and hides the insert and OK buttons and hides both edits, leaving the hook state to the
// caller.
void CMacroDlg::hideEventEditors() {
  for (int id : {kIdInsertKey, kIdKeyOk, kIdInsertDelay, kIdDelayOk}) {
    button(static_cast<ButtonId>(id))->SetCheck(false);
    button(static_cast<ButtonId>(id))->hide();
  }
  keyEdit_->hide();
  delayEdit_->hide();
}

// Also ends capture after OK and when switching to delay entry.
void CMacroDlg::captureOff() {
  hookStatus(false);
  capture_ = false;
}

// Only offers the key and delay choices; with modify_ false, OK inserts instead of changing.
void CMacroDlg::insertEvent() {
  modify_ = false;
  button(kIdInsertKey)->show();
  button(kIdInsertDelay)->show();
}

// Shows the key editor and switches the hook on to capture one key for insertion before the
// selected event.
void CMacroDlg::chooseInsertKey() {
  button(kIdInsertKey)->SetCheck(true);
  button(kIdInsertDelay)->SetCheck(false);
  keyEdit_->SetText(QString());
  keyEdit_->show();
  button(kIdKeyOk)->show();
  delayEdit_->hide();
  button(kIdDelayOk)->hide();
  hookStatus(true);
  capture_ = true;
  captured_ = 0;
  lastKey_ = 0;  // the key pressed last while recording may be captured
  lastFlags_ = 0;
}

// Shows the delay editor and ends any key capture, because a delay is typed.
void CMacroDlg::chooseInsertDelay() {
  button(kIdInsertDelay)->SetCheck(true);
  button(kIdInsertKey)->SetCheck(false);
  delayEdit_->SetText(QString());
  delayEdit_->show();
  delayEdit_->setFocus();
  button(kIdDelayOk)->show();
  keyEdit_->hide();
  button(kIdKeyOk)->hide();
  captureOff();
}

// Opens the editor that matches the selected event's kind: the delay edit for a delay, key capture
// otherwise. modify_ is set even without a selection, in which case applyModification only closes
// the editors.
void CMacroDlg::modifyEvent() {
  hookStatus(false);
  modify_ = true;
  const int sel = eventList_->GetCurSel();
  if (sel < 0) return;
  if (q350ui::CListBoxEx::kindOf(eventList_->GetItemData(sel)) == kItemDelay) {
    button(kIdInsertDelay)->show();
    button(kIdInsertDelay)->SetCheck(true);
    delayEdit_->SetText(QString());
    delayEdit_->show();
    delayEdit_->setFocus();
    button(kIdDelayOk)->show();
    button(kIdInsertKey)->hide();
    button(kIdKeyOk)->hide();
    keyEdit_->hide();
    capture_ = false;
  } else {
    // The captured key replaces the key of the selected press or release; the auto-repeat state is
    // cleared so that any key can be taken.
    hookStatus(true);
    capture_ = true;
    captured_ = 0;
    lastKey_ = 0;
    lastFlags_ = 0;
    button(kIdInsertKey)->show();
    button(kIdInsertKey)->SetCheck(true);
    keyEdit_->SetText(QString());
    keyEdit_->show();
    button(kIdKeyOk)->show();
    delayEdit_->hide();
    button(kIdDelayOk)->hide();
    button(kIdInsertDelay)->hide();
  }
}

// The delay edit must hold a value from 0 to 60000 before anything changes; on bad input the edit
// is emptied and the editors stay open. The key OK passes straight on, and the apply step handles
// a key that was never captured.
void CMacroDlg::okPressed(bool delayOk) {
  if (delayOk) {
    const std::optional<long> n = wholeNumber(delayEdit_->text().trimmed());
    if (!n || *n > kMaxTypedDelayMs) {
      ShowInfo(this, builtInQ(u"value input rang from 0 to 60000!", u"数值输入范围0至60000!"));
      delayEdit_->selectAll();
      delayEdit_->SetText(QString());
      return;
    }
  }
  if (modify_)
    applyModification();
  else
    applyInsertion();
  // The list is stored after every OK, whether or not an item changed.
  SaveListToMacro();
}

// Writes the edit into the selected event. A delay gets the typed value; a key gets captured_ and
// keeps its press or release kind. With nothing captured, the event stays as it was.
void CMacroDlg::applyModification() {
  const int sel = eventList_->GetCurSel();
  if (sel < 0) {
    captureOff();
    hideEventEditors();
    modify_ = false;
    return;
  }
  const std::uint32_t value = eventList_->GetItemData(sel);
  const std::uint32_t kind = static_cast<std::uint32_t>(q350ui::CListBoxEx::kindOf(value));
  if (kind == kItemDelay) {
    if (const std::optional<long> n = wholeNumber(delayEdit_->text().trimmed())) {
      eventList_->SetItemText(sel, delayText(static_cast<std::uint32_t>(*n)));
      eventList_->SetItemData(sel, itemValue(kItemDelay, static_cast<std::uint32_t>(*n)));
    }
  } else {
    capture_ = false;
    if (captured_ != 0) {
      eventList_->SetItemText(sel, keyText(captured_));
      eventList_->SetItemData(sel, itemValue(kind, captured_));
    }
  }
  captureOff();
  hideEventEditors();
  modify_ = false;
}

// Inserts before the selected event; with no selection nothing is added, but capture and the
// editors still close.
void CMacroDlg::applyInsertion() {
  const int sel = eventList_->GetCurSel();
  const bool keyMode = button(kIdInsertKey)->GetCheck();
  const bool delayMode = button(kIdInsertDelay)->GetCheck();
  captureOff();
  // A captured key is inserted as a press followed by its release, so [A, B] with B selected and
  // key C becomes [A, C press, C release, B].
  if (sel >= 0 && keyMode && captured_ != 0) {
    eventList_->InsertItem(sel, keyText(captured_), itemValue(kItemPress, captured_));
    eventList_->InsertItem(sel + 1, keyText(captured_), itemValue(kItemRelease, captured_));
  } else if (sel >= 0 && delayMode) {
    if (const std::optional<long> n = wholeNumber(delayEdit_->text().trimmed())) {
      const auto d = static_cast<std::uint32_t>(*n);
      auto addTo = [this, d](int i) {
        const std::uint32_t sum = std::min((eventList_->GetItemData(i) & 0xFFFFFF) + d, kMaxDelayMs);
        eventList_->SetItemText(i, delayText(sum));
        eventList_->SetItemData(i, itemValue(kItemDelay, sum));
        eventList_->SetCurSel(i);
      };
      const auto isDelay = [this](int i) { return q350ui::CListBoxEx::kindOf(eventList_->GetItemData(i)) == kItemDelay; };
      // Where a new delay would sit next to another delay, its value is added to that delay
      // instead. [press A, release A] with item 1 selected and 100 ms gives [press A, 100 ms,
      // release A]; selecting a 200 ms item whose previous item is a key and adding 100 ms makes
      // it 300 ms.
      if (sel == 0) {
        // A macro never starts with a delay.
      } else if (isDelay(sel - 1)) {
        addTo(sel - 1);
      } else if (!isDelay(sel)) {
        eventList_->InsertItem(sel, delayText(d), itemValue(kItemDelay, d));
      } else {
        addTo(sel);
      }
    }
  }
  hideEventEditors();
  modify_ = false;
}

}  // namespace q350app
