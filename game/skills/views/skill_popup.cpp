/*
 * Builds the skill details popup in code, fills it from the player's data and handles equipping.
 * Open hands over the kind and the callbacks before Init, since Init binds the buttons and calls
 * Refresh, which reads them. After a change, OnEquip notifies the opener and refreshes in place,
 * while a full loadout closes the popup first and then asks for a replacement. LateUpdate watches
 * the size of the root and switches between a tall and a wide layout, scaling the panel down when
 * height is short.
 */
#include "game/skills/views/skill_popup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_icons.h"
#include "game/skills/views/skill_stat_display.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/state/player_data.h"

namespace orv::skills {
namespace kit = ui::kit;

namespace {
constexpr float kW = 620, kH = 900;
// Two columns on a short wide screen.
constexpr float kWideW = 1100, kWideH = 540;

}  // namespace

// The returned function builds a fresh hierarchy on each call. Texts start empty and are filled by
// Refresh.
Template SkillPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Palette& pal = th.palette;
    GameObject* root = ui::CreateUiObject("SkillPopup");
    kit::Element(root).Fill(0);
    auto* p = root->AddComponent<SkillPopup>();
    kit::ImageElement panel = kit::Panel(root, "Panel").Size(kW, kH);
    p->PanelRoot = panel.object()->transform();
    p->CloseButton = kit::CornerCloseButton(panel).button();
    auto plate = kit::Image(panel, th.ButtonSprite(), pal.raised, "Plate").Anchor({0.5f, 1}).Size(200, 200).Pos(0, -48);
    plate.image()->setType(ui::ImageType::Sliced);
    p->BackgroundImage = plate.image();
    p->IconImage = kit::Image(plate, nullptr, Color::white(), "Icon").Fill(28).PreserveAspect(true).Raycast(false).image();
    // Lines stretch across the panel with 32 of margin on either side, and y counts down from the
    // panel's top edge.
    auto text = [&](float y, float h, kit::TextStyle style, Color c) {
      return kit::Label(panel, "", style).Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Pos(0, y).Size(-64, h)
          .Align(ui::HAlign::Center).Wrap().Color(c).label();
    };
    p->NameText = text(-264, 56, kit::TextStyle::Title, pal.text);
    p->RarityText = text(-322, 40, kit::TextStyle::Body, pal.text);
    p->DescriptionText = text(-370, 120, kit::TextStyle::Body, pal.text_muted);
    for (int i = 0; i < kStatRows; ++i) {
      // Rows are 54 high at a step of 62, leaving gaps of 8. The four start at -500, -562, -624
      // and -686, so the last ends at -740.
      const float y = -500 - 62.0f * static_cast<float>(i);
      auto row = kit::Image(panel, th.ButtonSprite(), pal.raised, "Stat." + std::to_string(i)).Anchors({0, 1}, {1, 1})
                     .Pivot({0.5f, 1}).Pos(0, y).Size(-64, 54).Raycast(false);
      row.image()->setType(ui::ImageType::Sliced);
      // Header i and value i must share a row: Refresh hides a row and Lay moves it through the
      // header's parent.
      p->StatHeaderTexts.emplace_back(
          kit::Label(row, "", kit::TextStyle::Body).Fill(ui::Padding{20, 180, 0, 0}).Align(ui::HAlign::Left).Color(pal.text_muted).label());
      p->StatValueTexts.emplace_back(
          kit::Label(row, "", kit::TextStyle::Number).Fill(ui::Padding{0, 20, 0, 0}).Align(ui::HAlign::Right).Color(pal.text).label());
    }
    auto equip = kit::Button(panel, "", kit::Accent::Action).Anchor({0.5f, 0}).Size(320, 88).Pos(0, 36);
    p->EquipButton = equip.button();
    p->EquipButtonText = equip.caption();
    return root;
  };
}

SkillPopup* SkillPopup::Open(SkillKind kind, Transform* fallback_parent, std::function<void()> on_equip_changed,
                             std::function<void(SkillKind)> on_replace) {
  // Captures by value, so the callbacks are copied into the popup and don't depend on the
  // arguments of Open.
  auto handover = [=](gameui::Popup& popup) {
    auto& p = dynamic_cast<SkillPopup&>(popup);
    p.Kind = kind;
    p.EquipStateChanged = on_equip_changed;
    p.ReplaceRequested = on_replace;
  };
  if (gameui::GamePopupController* popups = gameui::GamePopupController::Instance()) {
    SkillPopup* opened = nullptr;
    // InitFirst goes with the handover, which has to set Kind before the popup fills itself. The
    // result is whatever the callback recorded by the time OpenKind returns, and null if it has
    // not run.
    popups->OpenKind(gameui::TemplateRef(MakeTemplate()), gameui::InitOrder::InitFirst, {}, false, [&](gameui::Popup& p) {
      handover(p);
      opened = dynamic_cast<SkillPopup*>(&p);
    });
    return opened;
  }
  if (!fallback_parent) return nullptr;
  GameObject* go = MakeTemplate()();
  go->transform()->SetParent(fallback_parent, false);
  // The service's backdrop is missing here: the popup dims what it covers itself.
  auto dim = kit::Box(go, Color{0, 0, 0, 0.7f}, "Backdrop").Fill(0).Raycast(true);
  // First among the siblings, so the backdrop is drawn behind the panel and doesn't cover its
  // buttons.
  dim.object()->transform()->SetSiblingIndex(0);
  auto* p = go->GetComponent<SkillPopup>();
  handover(*p);
  p->Init({});
  p->Show();
  return p;
}

void SkillPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  if (EquipButton) kit::Rebind(EquipButton->onClick, this, [this] { OnEquip(); });
  if (CloseButton) kit::Rebind(CloseButton->onClick, this, [this] { OnClose(); });
  Refresh();
}

// Reads the player's data afresh, so it can be called again after any change to the skill.
void SkillPopup::Refresh() {
  const SkillState s = PlayerData::GetSkillState(Kind);
  const Color rc = RarityLook::ColorOf(s.Rarity);
  const kit::Palette& pal = kit::Theme::Current().palette;
  // Mixes 35% of the rarity colour into the raised colour: a channel of 0.2 with a rarity value of
  // 1.0 becomes 0.48. Alpha is fixed at 1.
  if (auto* bg = BackgroundImage.get()) bg->setColor(Color{pal.raised.r + (rc.r - pal.raised.r) * 0.35f,
                                                          pal.raised.g + (rc.g - pal.raised.g) * 0.35f,
                                                          pal.raised.b + (rc.b - pal.raised.b) * 0.35f, 1});
  if (auto* icon = IconImage.get()) {
    SpritePtr sprite = SkillIcons::For(Kind, 128);
    // SkillIcons::For may return null, in which case the icon object is switched off and the bare
    // plate remains.
    icon->gameObject()->SetActive(sprite != nullptr);
    if (sprite) {
      icon->setSprite(sprite);
      icon->setColor(SkillIcons::Tint(Kind));
    }
  }
  if (auto* t = NameText.get()) {
    Loc::SetText(*t, Loc::SkillName(Kind));
    t->setColor(rc);
  }
  if (auto* t = RarityText.get()) {
    Loc::SetText(*t, "[" + Loc::RarityName(s.Rarity) + "]");
    t->setColor(rc);
  }
  if (auto* t = DescriptionText.get()) Loc::SetText(*t, Loc::SkillDescription(Kind));
  const auto rows = SkillStatDisplay::BuildRows(Kind, s.Rarity);
  // The loop runs over the rows that were built, so surplus rows are hidden and any figures beyond
  // the fourth are not shown.
  for (std::size_t i = 0; i < StatHeaderTexts.size() && i < StatValueTexts.size(); ++i) {
    ui::Label* h = StatHeaderTexts[i].get();
    ui::Label* v = StatValueTexts[i].get();
    const bool has = i < rows.size();
    if (h && h->transform()->parent()) h->transform()->parent()->gameObject()->SetActive(has);
    if (!has) continue;
    if (h) Loc::SetText(*h, rows[i].Header);
    if (v) Loc::SetText(*v, rows[i].Value);
  }
  if (EquipButton) EquipButton->gameObject()->SetActive(s.Owned);
  if (auto* t = EquipButtonText.get()) Loc::Set(*t, PlayerData::IsSkillEquipped(Kind) ? "Popups.Skill.Unequip" : "Popups.Skill.Equip");
}

// Toggles the skill. Paths that change nothing return before the notification at the end, so the
// opener hears of real changes only.
void SkillPopup::OnEquip() {
  if (PlayerData::IsSkillEquipped(Kind)) {
    // A skill active in the current run can't be taken off: the player gets a warning and the
    // popup stays open.
    if (IsSkillActiveInRun(Kind)) return SkillsViewHooks::Warn("Messages.SkillActive");
    if (!PlayerData::UnequipSkill(Kind)) return;
  } else if (PlayerData::EquippedSkillCount() >= PlayerData::kMaxEquippedSkills) {
    // The screen asks for a slot to overwrite once this popup is gone.
    const SkillKind kind = Kind;
    // Kind and the callback are copied because the closure runs once the popup has closed, when
    // its members may no longer exist.
    auto replace = ReplaceRequested;
    return CloseThen([replace, kind] {
      if (replace) replace(kind);
    });
  } else if (!PlayerData::TryEquipSkill(Kind, -1)) {
    return;
  }
  if (EquipStateChanged) EquipStateChanged();
  Refresh();
}

void SkillPopup::OnClose() { CloseThen({}); }

// Checked every frame, so a resize or rotation is picked up without an event. Rooms not yet laid
// out, with a side of 1 or less, are skipped.
void SkillPopup::LateUpdate() {
  Transform* panel = PanelRoot.get();
  auto* room = ui::RectTransform::On(gameObject());
  if (!panel || !room || hidden()) return;
  const Rect r = room->rect();
  if (r.width <= 1 || r.height <= 1) return;
  // Wide needs a room at least 1164 across and less than 932 high. At 1280 by 720 the panel goes
  // wide at full scale, as 688 exceeds 540. At 800 by 700 it stays tall and shrinks to 668/900,
  // about 0.74.
  const bool wide = r.width - 64 >= kWideW && r.height - 32 < kH;
  // wide_ starts at -1, which equals neither layout, so the first valid frame calls Lay and the
  // built positions are recorded before anything moves.
  if (static_cast<int>(wide) != wide_) Lay(wide);
  const float h = r.height - 32;
  const float k = std::min(1.0f, h / (wide ? kWideH : kH));
  if (std::abs(panel->localScale().x - k) > 0.001f) panel->setLocalScale({k, k, 1});
}

void SkillPopup::Lay(bool wide) {
  wide_ = wide ? 1 : 0;
  Transform* panel = PanelRoot.get();
  if (!panel) return;
  auto rect_of = [](const Component* c) { return c ? c->gameObject()->GetComponent<ui::RectTransform>() : nullptr; };
  // Positions in this list matter below: 0 is the panel, 1 the plate, 2 to 4 the texts, 5 the
  // button, and stat rows follow from 6. Missing parts among the first six stay as null to keep
  // the indices steady.
  std::vector<ui::RectTransform*> parts = {ui::RectTransform::On(panel->gameObject()), rect_of(BackgroundImage.get()),
                                           rect_of(NameText.get()), rect_of(RarityText.get()), rect_of(DescriptionText.get()),
                                           rect_of(EquipButton.get())};
  for (const Ref<ui::Label>& l : StatHeaderTexts)
    if (ui::RectTransform* text = rect_of(l.get())) parts.push_back(ui::RectTransform::On(text->transform()->parent()->gameObject()));
  if (tall_.empty())
    for (ui::RectTransform* p : parts)
      if (p) tall_.push_back({p, p->anchorMin(), p->anchorMax(), p->sizeDelta(), p->anchoredPosition()});
  // The tall layout is restored before the wide one is applied, so switching back and forth starts
  // from the same numbers and no shift builds up.
  for (const Placement& t : tall_) {
    if (ui::RectTransform* p = t.rect.get()) {
      p->setAnchors(t.anchor_min, t.anchor_max);
      p->setSizeDelta(t.size_delta);
      p->setAnchoredPosition(t.position);
    }
  }
  if (!wide) return;
  // The skill (icon, name, rarity, description) in the left half; the figures from the top of
  // the right half and the button at its foot.
  auto half = [](ui::RectTransform* p, float from, float to) {
    if (!p) return;
    p->setAnchors({from, p->anchorMin().y}, {to, p->anchorMax().y});
    p->setAnchoredPosition({0, p->anchoredPosition().y});
  };
  if (ui::RectTransform* p = parts[0]) p->setSizeDelta({kWideW, kWideH});
  half(parts[1], 0.25f, 0.25f);
  for (int i = 2; i <= 4; ++i) half(parts[static_cast<std::size_t>(i)], 0, 0.5f);
  half(parts[5], 0.75f, 0.75f);
  for (std::size_t i = 6; i < parts.size(); ++i) {
    ui::RectTransform* p = parts[i];
    if (!p) continue;
    half(p, 0.5f, 1);
    // Replaces the height that half kept: rows start at -104 and step by 62, so four of them end
    // at -344, inside the panel's 540.
    p->setAnchoredPosition({0, -104 - 62.0f * static_cast<float>(i - 6)});  // under the close button
  }
}

// The completion callback runs before `after`, with or without the popup service. It is copied
// into the closure and then cleared from the popup, so a second call would not carry it again.
void SkillPopup::CloseThen(Action after) {
  Action done = [cb = Callback(), after] {
    if (cb) cb();
    if (after) after();
  };
  SetCallback({});
  if (gameui::GamePopupController::Instance()) {
    PopupFactory::CloseActivePopup(true, done);
    return;
  }
  Hide(done, true);
}

}  // namespace orv::skills
