/*
 * Builds and runs the lighting page. Its controls are an on/off check, an effect list, two level
 * sliders, two direction buttons, a colour row, a colourful check and, for the per-key effect, a
 * group list with colours A and B. LoadFromProfile fills the controls from a profile and
 * StoreToProfile writes them back. The command, slider, key and colour handlers mostly store, then
 * pass apply flags to the owner's callback. showEffect and updateVisibility use the shown effect's
 * option flags to decide which controls show, and restartPreview and stopPreview drive the
 * keyboard view's animation. Most handlers return early until a profile is set.
 */
#include "lumera/app/led_dlg.h"

#include <QPainter>

#include "lumera/app/color_panel.h"
#include "lumera/app/png_btn.h"
#include "lumera/app/png_slider.h"
#include "lumera/device/apply.h"
#include "lumera/model/lighting.h"
#include "lumera/model/log.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/window_look.h"

namespace lumera {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Red, blue, green, yellow, magenta, cyan, white: the colour row's first colours.
constexpr Colour kRowColours[CLedDlg::kColourRow] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF,
                                                     0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Frame colour pairs handed to SetFrameColours: the grey pair for the colour row, the chosen/grey
// pair for colours A and B.
constexpr Colour kFrameGrey = 0x969696;
constexpr Colour kFrameChosen = 0x1513BD;

// Places of the controls on the page.
const QPoint kOnOffAt(5, 15);
const QPoint kEffectListAt(90, 15);
// QRect(QPoint, QPoint) takes inclusive corners, so each slider spans 180 by 18 pixels; the
// trailing comments give the exclusive corner.
const QRect kLevel2Rect(QPoint(15, 79), QPoint(194, 96));   // (15, 79)-(195, 97)
const QRect kLevel1Rect(QPoint(15, 137), QPoint(194, 154));  // (15, 137)-(195, 155)
// The direction buttons sit 62 pixels apart on one row; captions() treats them as one 104 by 28
// box starting at kFirstAt.
const QPoint kFirstAt(15, 205), kSecondAt(77, 205);
// The group list shares the level-2 slider's place; it shows only for the per-key effect, which
// has no options and so hides both sliders, so the two never show together.
const QPoint kGroupListAt(15, 79);
// The colour row right of the direction buttons, the colourful box below it.
const QPoint kRowAt(140, 209);
// Row buttons are 20 pixels square with 10 pixels between, so button i starts at x = 140 + 30·i;
// the seventh (i = 6) starts at 320.
constexpr int kRowButton = 20, kRowGap = 10;
const QPoint kColourfulAt(140, 236);
// Colours A and B where the sliders are, which the per-key effect never shows.
const QRect kColourARect(15, 137, 40, 20);
const QRect kColourBRect(15, 195, 40, 20);

// A caption from 24 to 4 pixels above its control, 220 wide within the page.
QRect captionAbove(const QRect& control, int pageWidth, int width = 220) {
  // The caption is clipped to the page: a control at x = 15 on a page 200 wide gets w = min(220,
  // 185) = 185, and a control at y = 79 gets a caption from y = 55 to 75.
  const int w = std::min(width, pageWidth - control.left());
  return QRect(control.left(), control.top() - 24, w, 20);
}

}  // namespace

// Builds every child before the closing updateVisibility, which touches all of them; a given
// colour panel is told this page is its owner.
CLedDlg::CLedDlg(QWidget* parent, const QImage& mainBackground, const QRect& pageRect, KeyboardView* view,
                 CColorPanelDlg* panel, ApplyRequest apply, const LumeraConfig& config)
    : CLightingPageBase(parent, mainBackground, pageRect), config_(config), view_(view), panel_(panel),
      apply_(std::move(apply)), keys_(PreviewKeysOf(config)) {
  if (panel_) panel_->SetOwner(this);
  const QImage& bg = background();

  onOff_ = new CPngBtn(this);
  onOff_->CreateSkinButton("check_nr.png", "check_nr.png", "check_dn.png", this, bg, QPoint(), true, false, QString(),
                           kOnOffAt, kOnOffId);
  // The page starts switched on; LoadFromProfile later sets the check from the profile.
  onOff_->SetCheck(true);

  effects_ = new CComboBtn(this);
  effects_->CreateSkinButton("combo_nr.png", "combo_nr.png", "combo_nr.png", this, bg, QPoint(), false, false,
                             QString(), kEffectListAt, kEffectListId);
  effects_->SetTextIndent(6);
  effects_->SetTarget(&effectChoice_);
  // Effect e is left out when bit e of LedMask is set: LedMask = 5 drops effects 0 and 2. The item
  // ids stay the effect numbers, so SelectId still finds effect 1 by id 1.
  const int mask = config_.options().LedMask;
  for (int e = 0; e < kLedModeCount; ++e) {
    if (mask & (1 << e)) continue;
    // Item texts are one-based: effect 0 reads its text from "tc_led_mode1".
    effects_->AddItem(0, static_cast<std::uint32_t>(e), uiText("tc_led_mode" + std::to_string(e + 1)));
  }

  // Creates a slider with n positions and a scale of 1..n (n = 4 gives 1, 2, 3, 4); the scale is
  // set only when CheckSliderScale agrees its length matches n.
  auto slider = [&](CPngSliderBar*& s, int n, const QRect& r, int id) {
    s = new CPngSliderBar(this);
    s->Create(n, r, this, bg, QPoint(), id);
    s->SetPixelTableFor(n);
    std::vector<int> scale;
    for (int i = 1; i <= n; ++i) scale.push_back(i);
    if (CheckSliderScale(n, scale)) s->SetScaleValues(scale);
  };
  slider(level2_, kLevel2Positions, kLevel2Rect, kLevel2Id);
  slider(level1_, kLevel1Positions, kLevel1Rect, kLevel1Id);

  first_ = new CPngBtn(this);
  first_->CreateSkinButton("lbtn_nr.png", "lbtn_ov.png", "lbtn_ov.png", this, bg, QPoint(), true, false, QString(),
                           kFirstAt, kFirstDirectionId);
  second_ = new CPngBtn(this);
  second_->CreateSkinButton("rbtn_nr.png", "rbtn_ov.png", "rbtn_ov.png", this, bg, QPoint(), true, false, QString(),
                            kSecondAt, kSecondDirectionId);

  groups_ = new CComboBtn(this);
  groups_->CreateSkinButton("combo_nr.png", "combo_nr.png", "combo_nr.png", this, bg, QPoint(), false, false,
                            QString(), kGroupListAt, kGroupListId);
  groups_->SetTextIndent(6);
  groups_->SetTarget(&groupChoice_);
  for (int g = 0; g < kColourGroups; ++g)
    groups_->AddItem(0, static_cast<std::uint32_t>(g), QString("%1 %2").arg(uiText("tc_page6")).arg(g + 1));

  // All row buttons are created, but only the first is ever shown: updateVisibility hides the
  // others on every call.
  for (int i = 0; i < kColourRow; ++i) {
    auto* b = new CColorBtnDlg(this);
    b->setGeometry(kRowAt.x() + i * (kRowButton + kRowGap), kRowAt.y(), kRowButton, kRowButton);
    b->SetId(i);
    b->SetColour(kRowColours[i]);
    b->SetFrameColours(kFrameGrey, kFrameGrey);
    b->setVisible(i == 0);
    row_[static_cast<std::size_t>(i)] = b;
  }
  // Colours A and B get start colours here; showGroup replaces them with the current group's
  // stored ones.
  colourA_ = new CColorBtnDlg(this);
  colourA_->setGeometry(kColourARect);
  colourA_->SetId(kColourAId);
  colourA_->SetColour(0x0000FF);
  colourA_->SetFrameColours(kFrameChosen, kFrameGrey);
  colourB_ = new CColorBtnDlg(this);
  colourB_->setGeometry(kColourBRect);
  colourB_->SetId(kColourBId);
  colourB_->SetColour(0xFF0000);
  colourB_->SetFrameColours(kFrameChosen, kFrameGrey);

  colourful_ = new CPngBtn(this);
  colourful_->CreateSkinButton("check_nr.png", "check_nr.png", "check_dn.png", this, bg, QPoint(), true, false,
                               QString(), kColourfulAt, kColourfulId);
  updateVisibility();
}

CLedDlg::~CLedDlg() = default;

// On a length mismatch it shows a warning box with no parent and returns false, so the caller
// keeps the slider's own scale.
bool CLedDlg::CheckSliderScale(int positions, const std::vector<int>& scale) {
  if (static_cast<std::size_t>(positions) == scale.size()) return true;
  platform::messageBox(nullptr, u"CPngSlider::SetScalePos  dwScale and Range unmatch!", u"Warning",
                       platform::MessageBoxIcon::Warning);
  return false;
}

// The per-key effect (GameIndex) gets nullptr, as does any index outside 0..kEffectCount-1.
// Callers read nullptr as "no flag set", which hides every flag-driven control.
const EffectOption* CLedDlg::optionsOf(int e) const {
  if (e == config_.options().GameIndex) return nullptr;
  if (e < 0 || e >= kEffectCount) return nullptr;
  return &config_.options().effects[static_cast<std::size_t>(e)];
}

// nullptr without a profile or for e outside 0..kLedModeCount-1, such as the -1 of an empty
// choice; callers skip their work then.
LedModeSetting* CLedDlg::settingOf(int e) const {
  if (!profile_ || e < 0 || e >= kLedModeCount) return nullptr;
  return &profile_->effects[static_cast<std::size_t>(e)];
}

// A negative shown_ never counts as the per-key effect, whatever GameIndex holds.
bool CLedDlg::isPerKeyEffect() const { return shown_ >= 0 && shown_ == config_.options().GameIndex; }
bool CLedDlg::lightingOn() const { return onOff_->GetCheck(); }

// A stored group at or past kColourGroups reads as group 0, so the per-group arrays indexed by it
// stay in range.
int CLedDlg::currentGroup() const {
  if (!profile_ || profile_->colourGroup >= kColourGroups) return 0;
  return profile_->colourGroup;
}

// Level 2 reads as a percentage in steps of 25 from 0: position 1 gives "0 %", 3 gives "50 %", 5
// gives "100 %". Level 1 shows its raw position.
void CLedDlg::setLevelTexts(int level1, int level2) {
  level2Text_ = QString::asprintf("%d %%", level2 * 25 - 25);
  level1Text_ = QString::asprintf("%d", level1);
  update();
}

// Each option flag of the shown effect switches one control set: 0 the level-1 slider, 1 the
// level-2 slider, 2 both direction buttons, 3 the first row button, 4 the colourful check. With
// the page off all of these hide, and so does the effect list. The group list and colours A and B
// show only while on with the per-key effect.
void CLedDlg::updateVisibility() {
  const bool on = onOff_->GetCheck();
  const EffectOption* o = optionsOf(shown_);
  auto flag = [&](int i) { return on && o && o->flags[static_cast<std::size_t>(i)] != 0; };
  level1_->setVisible(flag(0));
  level2_->setVisible(flag(1));
  first_->setVisible(flag(2));
  second_->setVisible(flag(2));
  row_[0]->setVisible(flag(3));
  for (int i = 1; i < kColourRow; ++i) row_[static_cast<std::size_t>(i)]->hide();
  colourful_->setVisible(flag(4));
  const bool perKey = on && isPerKeyEffect();
  groups_->setVisible(perKey);
  colourA_->setVisible(perKey);
  colourB_->setVisible(perKey);
  effects_->setVisible(on);
  update();
}

// Records e as shown and refreshes visibility from it, then fills levels, colour, colourful state
// and direction from the stored settings. It then either shows the group colours with the
// animation stopped (per-key effect) or clears the view's colours and, if restart is true, starts
// the effect's preview.
void CLedDlg::showEffect(int e, bool restart) {
  shown_ = e;
  const LedModeSetting* s = settingOf(e);
  if (s) setLevelTexts(static_cast<int>(s->level1), static_cast<int>(s->level2));
  updateVisibility();
  if (s) {
    // A colour index past the palette shows the first palette colour instead.
    const Colour c = s->colourIndex < kPaletteSize ? s->colours[s->colourIndex] : s->colours[0];
    row_[0]->SetColour(c);
    // The first row button shows as selected only while colourful is off, as in the colourful
    // command.
    row_[0]->SetSelected(s->colourful == 0);
    colourful_->SetCheck(s->colourful != 0);
    level2_->SetPos(static_cast<int>(s->level2));
    level1_->SetPos(static_cast<int>(s->level1));
    // Any nonzero stored direction selects the second button.
    selectDirection(s->direction == 0 ? 0 : 1);
  }
  if (isPerKeyEffect()) {
    stopPreview();
    showGroup(currentGroup());
    if (view_) view_->ClearHover();
  } else {
    if (view_) view_->SetKeyColours(KeyColours{});
    if (restart) restartPreview();
  }
}

// The list selection changes even without a profile. With one, the keys are painted from that
// group and its colours A and B loaded; a stored B of 0 is shown as "no colour".
void CLedDlg::showGroup(int group) {
  groups_->SelectId(static_cast<std::uint32_t>(group));
  if (!profile_) return;
  if (view_) view_->SetKeyColours(GroupColoursByKey(*profile_, config_, group));
  const Colour a = profile_->colourA[static_cast<std::size_t>(group)];
  const Colour b = profile_->colourB[static_cast<std::size_t>(group)];
  colourA_->SetColour(a);
  colourB_->SetColour(b);
  colourB_->SetNoColour(b == 0);
}

void CLedDlg::selectDirection(int i) {
  first_->SetCheck(i == 0);
  second_->SetCheck(i != 0);
}

// Replaces any running preview with one built from a request holding only 0 in its first field and
// the page's preview keys.
void CLedDlg::stopPreview() {
  if (view_) view_->StartPreview(BuildPreviewDescriptor(PreviewRequest{0}, keys_));
}

// Nothing starts without a view, when the ShowEffect option is 0, or for the per-key effect. Key
// colours are cleared first. An effect without options previews with kind 0; levels, colour and
// colourful state are read from the controls, not the profile.
void CLedDlg::restartPreview() {
  if (!view_ || config_.options().ShowEffect == 0 || isPerKeyEffect()) return;
  view_->SetKeyColours(KeyColours{});
  const EffectOption* o = optionsOf(shown_);
  PreviewRequest q;
  q.effectKind = o ? o->code : 0;
  q.level1 = level1_->GetPos();
  q.level2 = level2_->GetPos();
  q.colour = row_[0]->colour();
  q.colourful = colourful_->GetCheck();
  q.colourfulShown = o && o->flags[4] != 0;
  q.level1Option = o && o->flags[0] != 0;
  view_->StartPreview(BuildPreviewDescriptor(q, keys_));
}

// Sends only when the ApplyNow option is nonzero and an apply callback was given; otherwise
// nothing goes to the keyboard.
void CLedDlg::applyNow(unsigned flags) {
  if (config_.options().ApplyNow != 0 && apply_) apply_(flags);
}

// Entries of 0xFF in KeyNotRec are skipped and never match a key.
bool CLedDlg::isExcludedKey(int k) const {
  for (std::uint8_t x : config_.options().KeyNotRec)
    if (x != 0xFF && x == k) return true;
  return false;
}

void CLedDlg::LoadFromProfile() {
  if (!profile_) return;
  const int e = profile_->effectIndex;
  // An effect the list does not show (masked, or no effect at all) selects
  // nothing; storing then keeps the profile's own.
  if (e < 0 || !effects_->SelectId(static_cast<std::uint32_t>(e))) effects_->SelectIndex(-1);
  // The list holds the profile's group even while the effect does not show
  // it, so that storing keeps the group chosen.
  groups_->SelectId(static_cast<std::uint32_t>(currentGroup()));
  // A stored lightingSwitch of 0 means on; any other value means off. StoreToProfile writes the
  // same encoding.
  const bool on = profile_->lightingSwitch == 0;
  onOff_->SetCheck(on);
  // The keyboard view takes lighting mode while on and key-assignment mode while off.
  if (view_) view_->setMode(on ? KeyboardView::kLighting : KeyboardView::kKeyAssignment);
  // The preview starts again here too: one left running from the profile
  // shown before would animate the wrong effect. With the page off nothing
  // runs and no key has a colour.
  showEffect(e, on);
  // showEffect may have painted group colours; with lighting off those are cleared and the preview
  // stopped.
  if (!on) {
    stopPreview();
    if (view_) view_->SetKeyColours(KeyColours{});
  }
  updateVisibility();
}

void CLedDlg::StoreToProfile() {
  if (!profile_) return;
  // An empty or out-of-range choice leaves the profile's effect index unchanged; the settings
  // below go to whatever effect that index names.
  if (effectChoice_ >= 0 && effectChoice_ < kLedModeCount) profile_->effectIndex = static_cast<std::int32_t>(effectChoice_);
  if (LedModeSetting* s = settingOf(profile_->effectIndex)) {
    s->level1 = static_cast<std::uint32_t>(level1_->GetPos());
    s->level2 = static_cast<std::uint32_t>(level2_->GetPos());
    // The row colour goes into the palette slot the effect uses; with an index past the palette
    // nothing is stored.
    if (s->colourIndex < kPaletteSize) s->colours[s->colourIndex] = row_[0]->colour();
    s->colourful = colourful_->GetCheck() ? 1 : 0;
    s->direction = first_->GetCheck() ? 0 : 1;
  }
  profile_->lightingSwitch = onOff_->GetCheck() ? 0 : 1;
  std::int64_t group = groupChoice_;
  if (group < 0 || group > 4) {
    Log("Get wrong nCurGameGroup value");
    group = 0;
  }
  profile_->colourGroup = static_cast<std::uint16_t>(group);
  // Key colours are read back only for the per-key effect in lighting mode, because key-assignment
  // mode clears the view's colours and storing them then would blank the group.
  if (profile_->effectIndex == config_.options().GameIndex && view_ && view_->mode() == KeyboardView::kLighting)
    StoreGroupColoursByKey(*profile_, config_, static_cast<int>(group), view_->GetKeyColours());
}

// The base window sees the message first for its menu; the result returned is the table's, so a
// message without an entry reports false although the base handled it.
bool CLedDlg::onMessage(unsigned message, WPARAM w, LPARAM l, LRESULT& result) {
  static const platform::MessageEntry<CLedDlg> kMap[] = {
      {platform::WM_COMMAND, &CLedDlg::OnCommand},   {kMsgSliderSet, &CLedDlg::OnSliderSet},
      {kMsgSliderDrag, &CLedDlg::OnSliderDrag},      {kMsgKeyClicked, &CLedDlg::OnKeyClicked},
      {kMsgColourButton, &CLedDlg::OnColourButton},  {kMsgColourPicked, &CLedDlg::OnColourPicked},
      {kMsgMenuChoice, &CLedDlg::OnMenuChoice},
  };
  CSkinWnd::onMessage(message, w, l, result);  // closes an open menu on commands
  return platform::dispatchMessages(this, kMap, message, w, l, result);
}

// A skin menu choice only closes the menu; this page acts on no item.
LRESULT CLedDlg::OnMenuChoice(WPARAM, LPARAM) {
  closeSkinMenu();
  return 0;
}

// Every command is ignored until a profile is loaded, since each branch writes into it.
LRESULT CLedDlg::OnCommand(WPARAM w, LPARAM) {
  if (!profile_) return 0;
  switch (static_cast<int>(platform::loWord(w))) {
    case kOnOffId: {
      const bool on = !onOff_->GetCheck();
      onOff_->SetCheck(on);
      // The parent gets 1 for on and 0 for off and switches its keyboard view's mode to match,
      // clearing key colours when off.
      platform::postMessageTo(parentWidget(), kMsgViewMode, on ? 1 : 0, 0);
      updateVisibility();
      // Written at once so the profile agrees with the check before any later store or apply.
      profile_->lightingSwitch = on ? 0 : 1;
      if (panel_) panel_->hide();
      // Back on, the view gets the set's colours again (key assignment
      // cleared them, and storing an empty view would lose them) or the
      // effect's preview; off, no preview runs for nothing.
      if (on)
        showEffect(shown_, true);
      else
        stopPreview();
      break;
    }
    case kEffectListId:
      // An empty choice (-1) changes nothing.
      if (effectChoice_ < 0) break;
      showEffect(static_cast<int>(effectChoice_), true);
      // The current group is flagged in groupTouched; StoreToProfile then records the new effect
      // index and the apply sends both.
      profile_->groupTouched[static_cast<std::size_t>(currentGroup())] = 1;
      StoreToProfile();
      applyNow(kApplyProfile | kApplyLedMatrix);
      break;
    case kColourfulId: {
      // Colourful on deselects the first row button and closes the colour panel; off selects the
      // button again.
      const bool on = !colourful_->GetCheck();
      colourful_->SetCheck(on);
      row_[0]->SetSelected(!on);
      if (on && panel_) panel_->hide();
      // The preview restarts before storing; it reads its values straight from the controls.
      restartPreview();
      StoreToProfile();
      applyNow(kApplyProfile | kApplyLedMatrix);
      break;
    }
    case kFirstDirectionId:
    case kSecondDirectionId:
      // Both ids share one branch: the first button selects direction 0, the second direction 1.
      selectDirection(static_cast<int>(platform::loWord(w)) == kFirstDirectionId ? 0 : 1);
      StoreToProfile();
      applyNow(kApplyProfile | kApplyLedMatrix);
      break;
    case kGroupListId:
      // A choice outside 0..kColourGroups-1 is ignored. The group is written to the profile before
      // showGroup repaints the keys from it.
      if (groupChoice_ < 0 || groupChoice_ >= kColourGroups) break;
      profile_->colourGroup = static_cast<std::uint16_t>(groupChoice_);
      showGroup(static_cast<int>(groupChoice_));
      StoreToProfile();
      applyNow(kApplyProfile | kApplyLedMatrix);
      break;
    default:
      break;
  }
  return 0;
}

// While dragging, only the value texts follow: w carries the new position and l the slider id.
// Nothing is stored or applied until OnSliderSet.
LRESULT CLedDlg::OnSliderDrag(WPARAM w, LPARAM l) {
  if (!profile_) return 0;
  const int v = static_cast<int>(w);
  if (l == kLevel1Id) setLevelTexts(v, level2_->GetPos());
  if (l == kLevel2Id) setLevelTexts(level1_->GetPos(), v);
  return 0;
}

// On a released slider the profile is updated, the preview restarted with the new levels, and the
// apply sent with kApplyProfile alone, unlike the other handlers, which add kApplyLedMatrix.
LRESULT CLedDlg::OnSliderSet(WPARAM, LPARAM l) {
  if (!profile_ || (l != kLevel1Id && l != kLevel2Id)) return 0;
  setLevelTexts(level1_->GetPos(), level2_->GetPos());
  StoreToProfile();
  restartPreview();
  applyNow(kApplyProfile);
  return 0;
}

// Only the per-key effect takes key clicks, and each click toggles the key: a coloured key goes to
// 0, an uncoloured one takes colour A. Key 12 at 0 becomes colour A; clicked again it returns to
// 0. Keys outside 0..kKeyCount-1 or listed in KeyNotRec are left alone.
LRESULT CLedDlg::OnKeyClicked(WPARAM w, LPARAM) {
  if (!profile_ || !isPerKeyEffect() || !view_) return 0;
  const int k = static_cast<int>(w);
  Log("OnKeySeleted: wParam=%d\n", k);
  if (k < 0 || k >= kKeyCount || isExcludedKey(k)) return 0;
  KeyColours colours = view_->GetKeyColours();
  view_->SetKeyColour(k, colours[static_cast<std::size_t>(k)] != 0 ? 0 : colourA_->colour());
  StoreToProfile();
  applyNow(kApplyProfile | kApplyLedMatrix);
  return 0;
}

// Clicking A or B makes it the target of the next picked colour and marks it selected. The panel
// opens with true for these two and false for any other button, such as the colour row.
LRESULT CLedDlg::OnColourButton(WPARAM, LPARAM l) {
  if (!profile_) return 0;
  const int id = static_cast<int>(l);
  if (id == kColourAId || id == kColourBId) {
    aSelected_ = id == kColourAId;
    bSelected_ = id == kColourBId;
    colourA_->SetSelected(aSelected_);
    colourB_->SetSelected(bSelected_);
  }
  if (panel_) panel_->Open(id == kColourAId || id == kColourBId);
  return 0;
}

LRESULT CLedDlg::OnColourPicked(WPARAM w, LPARAM) {
  if (!profile_) return 0;
  // Only the low 24 bits of w are kept as the colour.
  const Colour c = static_cast<Colour>(w) & 0xFFFFFFu;
  // Stores the controls before anything changes, so the profile matches the page when the new
  // colour is written into it.
  StoreToProfile();
  // For the per-key effect the colour goes to whichever of A or B is selected, in the current
  // group; with neither selected it is dropped, yet the store and the LED-matrix apply still run.
  if (isPerKeyEffect()) {
    const auto g = static_cast<std::size_t>(currentGroup());
    if (aSelected_) {
      colourA_->SetColour(c);
      profile_->colourA[g] = c;
    } else if (bSelected_) {
      // Every key that carried the old B colour is repainted, except keys in KeyNotRec; with old B
      // at 0, every uncoloured key takes the new colour.
      const Colour old = colourB_->colour();
      colourB_->SetColour(c);
      profile_->colourB[g] = c;
      colourB_->SetNoColour(c == 0);
      if (view_) {
        KeyColours colours = view_->GetKeyColours();
        for (int k = 0; k < kKeyCount; ++k)
          if (colours[static_cast<std::size_t>(k)] == old && !isExcludedKey(k)) view_->SetKeyColour(k, c);
      }
    }
    // The recoloured keys belong in the profile before the keyboard gets it.
    StoreToProfile();
    applyNow(kApplyLedMatrix);
  } else {
    // Other effects put the colour into the first row button, preview it, store it in the effect's
    // palette slot and apply.
    row_[0]->SetColour(c);
    restartPreview();
    StoreToProfile();
    applyNow(kApplyProfile | kApplyLedMatrix);
  }
  return 0;
}

// Pairs each caption's rectangle and text key with the control it labels, so paintEvent can skip
// captions of hidden controls; the direction buttons share one caption 120 wide.
std::vector<CLedDlg::Caption> CLedDlg::captions() const {
  const int w = width();
  return {
      {captionAbove(kLevel2Rect, w), "tc_adv_str7", level2_},
      {captionAbove(kLevel1Rect, w), "tc_adv_str19", level1_},
      {captionAbove(QRect(kFirstAt, QSize(104, 28)), w, 120), "tc_adv_str13", first_},
      {captionAbove(QRect(kGroupListAt, QSize(138, 15)), w), "tc_msg28", groups_},
      {captionAbove(row_[0]->geometry(), w), "tc_adv_str12", row_[0]},
      {captionAbove(kColourARect, w), "tc_adv_str3", colourA_},
      {captionAbove(kColourBRect, w), "tc_adv_str4", colourB_},
  };
}

// Draws over the skin in the configured text colour, each text cut to fit its box. It draws
// captions of visible controls, the on/off label, the colourful label when shown, and each level
// value beside its visible slider.
void CLedDlg::paintEvent(QPaintEvent* e) {
  CSkinWnd::paintEvent(e);
  QPainter p(this);
  p.setFont(font());
  p.setPen(platform::colourFromRef(config_.options().Txt_clr));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  auto draw = [&](const QRect& r, const QString& text) {
    platform::drawFittedText(p, r, flags, text, this, platform::CutTextTip::InBox);
  };
  for (const Caption& c : captions())
    if (c.control && c.control->isVisible()) draw(c.rect, uiText(c.key));
  // The check boxes' labels, right of their boxes.
  // Up to the effect list (the page's edge while the list is hidden), and two
  // lines high around the check box, above the first caption below.
  const int labelRight = effects_->isVisible() ? kEffectListAt.x() - 2 : width() - 10;
  // The on/off label is 36 pixels high, centred on the check box: with the box's centre at c it
  // spans c - 18 to c + 18.
  const int labelMiddle = onOff_->geometry().center().y();
  draw(QRect(onOff_->geometry().right() + 6, labelMiddle - 18, labelRight - onOff_->geometry().right() - 6, 36),
       uiText("tc_msg1"));
  if (colourful_->isVisible())
    draw(QRect(colourful_->geometry().right() + 6, colourful_->y() - 3, width() - colourful_->geometry().right() - 6, 20),
         uiText("tc_adv_str14"));
  // The slider values, right of the sliders.
  if (level2_->isVisible()) draw(QRect(kLevel2Rect.right() + 6, kLevel2Rect.top(), 40, kLevel2Rect.height()), level2Text_);
  if (level1_->isVisible()) draw(QRect(kLevel1Rect.right() + 6, kLevel1Rect.top(), 40, kLevel1Rect.height()), level1Text_);
}

}  // namespace lumera
