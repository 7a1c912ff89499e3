/*
 * Runs the HUD's skill bar and builds its widgets. Each LateUpdate polls the unlock state, then
 * Refresh asks SkillBarModel for every slot's state and Show copies it to the widgets, with the
 * last shown kind, rarity and cost kept per slot to skip repeated work. Clicks go through Clicked,
 * which reads the equipped skill afresh and either opens the skills page or fires through the
 * ship. BuildSkillBar keeps the object inactive until its slots exist, because OnEnable attaches
 * the click handlers by walking them.
 */
#include "game/skills/views/skill_bar_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_icons.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/ui/widgets/pointers.h"
#include "game/state/player_data.h"

namespace orv::skills {
namespace {

namespace kit = ui::kit;

constexpr float kButton = 96;
constexpr float kEnergyBar = 26;

// Null when no run is set up or it has no ship yet; Refresh passes that on to the model and
// Clicked checks for it.
run::PlayerShip* RunningShip() {
  run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
  return d && d->Ship() ? &d->Ship()->Logic() : nullptr;
}

EnergyEconomy* RunningEnergy() {
  run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
  return d ? d->Energy() : nullptr;
}

// Does not clamp t, so callers keep it within 0 to 1.
Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Refreshes once even while locked, so the slots already hold current content when the bar first
// appears. The zero step leaves the energy glow unchanged.
void SkillBarUI::Init(std::function<void()> open_skills_page) {
  open_skills_ = std::move(open_skills_page);
  ApplyUnlockState();
  Refresh(0);
}

void SkillBarUI::OnEnable() {
  // The handler captures the slot's index rather than its view, so the order of Slots must stay
  // that of the equip slots.
  for (std::size_t i = 0; i < Slots.size(); ++i)
    if (ui::Button* b = Slots[i].Button.get()) Listen(b->onClick, [this, i] { Clicked(i); });
  Listen(run::PlanetMiningSetup::PlanetBuilt, [this](run::PlanetRenderer*) { ApplyUnlockState(); });
}

void SkillBarUI::ApplyUnlockState() {
  const bool revealed = !SkillsRevealed || SkillsRevealed();
  // With no sector hook set, the unlock sector itself stands in for the current one.
  const std::int32_t sector = CurrentSector ? CurrentSector() : Model.UnlockSector;
  unlocked_ = Model.Unlocked(sector, revealed);
  // Covering hides the bar without touching unlocked_, so Refresh keeps running behind the page
  // and the bar is up to date when it returns. Only Content is toggled: this component's own
  // object stays active, or LateUpdate would stop and could not show the bar again.
  const bool show = unlocked_ && !(Covered && Covered());
  if (GameObject* c = Content.get(); c && c->activeSelf() != show) c->SetActive(show);
  if (widgets::TutorialUI* t = ActivateTutorial.get()) {
    // The pointer needs a visible bar, a skill in the first slot and the hook's consent.
    // SetSkillPointer is called only when the wish changes, not every frame.
    const bool point = show && PlayerData::GetEquippedSkillAt(0).has_value() && SkillsViewHooks::Ask(SkillsViewHooks::ShouldPointActivate);
    if (point != t->wantsPlay()) SetSkillPointer(t, point);
  }
}

void SkillBarUI::LateUpdate() {
  // Unscaled time keeps the glow and halo moving when game time is slowed or stopped.
  const float dt = Time::unscaledDeltaTime();
  time_ += dt;
  ApplyUnlockState();
  if (unlocked_) Refresh(dt);
}

void SkillBarUI::Refresh(float dt) {
  run::PlayerShip* ship = RunningShip();
  const EnergyEconomy* energy = RunningEnergy();
  for (std::size_t i = 0; i < Slots.size(); ++i)
    Show(Slots[i], SkillBarModel::Slot(static_cast<std::int32_t>(i), ship, energy), time_);
  const std::int64_t e = PlayerData::Energy();
  if (ui::Image* fill = EnergyFill.get()) {
    fill->setFillAmount(SkillBarModel::EnergyFill(e, PlayerData::MaxEnergy));
    const float target = time_ < glow_until_ ? 1.0f : 0.0f;
    // Closes a share of the gap that depends on elapsed time, so the glow looks alike at any frame
    // rate: at 60 frames a second about 15% a frame. A single arrival holds the target at 1 for
    // 0.25 seconds, which brings the glow to about 0.92 before it decays.
    glow_ += (target - glow_) * std::clamp(1 - std::exp(-10 * dt), 0.0f, 1.0f);
    const Color base = kit::Theme::Current().palette.action;
    fill->setColor(Lerp(base, Lerp(base, Color::white(), 0.55f), std::clamp(glow_, 0.0f, 1.0f)));
  }
  if (ui::Label* t = EnergyText.get()) {
    const std::string text = SkillBarModel::EnergyText(e, PlayerData::MaxEnergy);
    if (t->text() != text) Loc::SetText(*t, text);
  }
}

void SkillBarUI::Show(SlotView& v, const SkillSlotState& s, float time) {
  const kit::Palette& pal = kit::Theme::Current().palette;
  // Icon, plate and colours are touched only when the kind or rarity changes. A new view counts as
  // an empty Common slot, so for such a slot this block is skipped on the first pass.
  if (v.shown_kind != s.kind || v.shown_rarity != s.rarity) {
    v.shown_kind = s.kind;
    v.shown_rarity = s.rarity;
    v.shown_cost = SkillSlotState::kNoCost + 1;  // no slot's cost: the cost text is rewritten
    if (GameObject* e = v.Empty.get()) e->SetActive(!s.kind);
    if (ui::Image* icon = v.Icon.get()) {
      SpritePtr sprite = s.kind ? SkillIcons::For(*s.kind, 96) : nullptr;
      icon->gameObject()->SetActive(sprite != nullptr);
      // A kind without a sprite keeps its icon object hidden, so no blank square is drawn.
      if (sprite) {
        icon->setSprite(sprite);
        icon->setColor(SkillIcons::Tint(*s.kind));
      }
    }
    if (ui::Image* bg = v.Background.get())
      bg->setColor(s.kind ? Lerp(pal.raised, RarityLook::ColorOf(s.rarity), 0.35f) : pal.raised.WithAlpha(0.45f));
    if (GameObject* plate = v.CostPlate ? v.CostPlate->gameObject() : nullptr) plate->SetActive(s.kind.has_value());
  }
  if (s.cost != v.shown_cost) {
    v.shown_cost = s.cost;
    if (ui::Label* c = v.Cost.get()) Loc::SetText(*c, s.CostText());
  }
  if (ui::Button* b = v.Button.get()) b->setInteractable(s.interactable);
  if (ui::Image* o = v.Overlay.get()) {
    o->setFillAmount(s.fill);
    // With a fill of zero nothing of the overlay is drawn, so its old colour can stay.
    if (s.fill > 0) o->setColor(s.tint);
  }
  if (ui::Image* plate = v.CostPlate.get())
    plate->setColor(s.unaffordable ? Color{0.5f, 0.5f, 0.5f, 1} : pal.action);
  if (ui::Image* g = v.Glow.get()) {
    const bool on = s.override_glow;
    if (g->gameObject()->activeSelf() != on) g->gameObject()->SetActive(on);
    if (on) {
      // A slow breath between the two strengths and sizes, as the halo's loop.
      const float k = 0.5f - 0.5f * std::cos(time * 3.14159265f / 0.55f);
      const Color c = ToColor(SkillFxConfig::ResolveOrDefault(SkillFxConfig::Current.get(), SkillKind::SystemicOverride).Color);
      // k goes from 0 to 1 and back every 1.1 seconds: at 0 the halo has alpha 0.22 and scale
      // 1.08, at 0.55 seconds alpha 0.65 and scale 1.16.
      g->setColor(c.WithAlpha(0.22f + (0.65f - 0.22f) * k));
      const float scale = 1.08f + (1.16f - 1.08f) * k;
      g->transform()->setLocalScale({scale, scale, 1});
    }
  }
}

void SkillBarUI::Clicked(std::size_t slot) {
  const auto kind = PlayerData::GetEquippedSkillAt(static_cast<std::int32_t>(slot));
  // Tested before the ship, so an empty slot opens the skills page even when no run is going.
  if (!kind) {
    if (open_skills_) open_skills_();
    return;
  }
  run::PlayerShip* ship = RunningShip();
  if (!ship) {
    log::Info("SkillBarUI", "click ignored: no run driver or ship in the scene.");
    return;
  }
  // A refusal (active, cooling, unaffordable) shows only in the button's own state.
  SkillBarModel::Fire(static_cast<std::int32_t>(slot), ship);
}

SkillBarUI* BuildSkillBar(Transform* hud_root, float bottom) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  const float height = kEnergyBar + 14 + kButton + 12;
  auto holder = kit::Rect(kit::Parent(hud_root), "SkillBar").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(0, height).Pos(0, bottom);
  GameObject* go = holder.object();
  // Inactive while the tree is built. If the component were enabled now, OnEnable would find no
  // slots and no button would get its handler.
  go->SetActive(false);
  auto* bar = go->AddComponent<SkillBarUI>();
  auto content = kit::Rect(holder, "Content").Fill();
  // Comes first in Content so that it lies behind the bar and the slots.
  bar->Content = content.object();
  // A panel of its own, so nothing of the page behind shows between the slots.
  kit::Panel(content, "Back").Fill(ui::Padding{8, 8, 0, 0});
  // The energy bar across the top, with its readout.
  auto track = kit::Image(content, th.PillSprite(), pal.raised, "EnergyTrack")
                   .Anchors({0, 1}, {1, 1})
                   .Pivot({0, 1})
                   .Size(-(52 + 200), kEnergyBar)
                   .Pos(52, -6);
  // The fill is inset within the track and cut horizontally by its fill amount, so its rectangle
  // never has to be resized.
  auto fill = kit::Box(track, pal.action, "EnergyFill").Fill(ui::Padding{10, 10, 6, 6});
  fill.image()->setType(ui::ImageType::Filled);
  fill.image()->setFillMethod(ui::FillMethod::Horizontal);
  bar->EnergyFill = fill.image();
  kit::Icon(content, kIconEnergy, 32).Anchor({0, 1}).Pivot({0.5f, 0.5f}).Pos(32, -6 - kEnergyBar / 2).Color(pal.action);
  // Ends 16 from the right edge and is 176 wide, so it takes 192 of the 200 units the track leaves
  // free there. Its centre lies at -6 - 13 = -19, level with the track and the icon.
  auto text = kit::Label(content, "", kit::TextStyle::Number)
                  .Anchor({1, 1})
                  .Pivot({1, 0.5f})
                  .Size(176, 40)
                  .Pos(-16, -6 - kEnergyBar / 2)
                  .Align(ui::HAlign::Left)
                  .Color(pal.action);
  bar->EnergyText = text.label();
  // Six slots, centred.
  // Slots share the width on narrow screens and stay square-ish where there is room.
  auto row = kit::Row(content, 12).Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-40, kButton).Pos(0, 8);
  row.Align(ui::Alignment::MiddleCenter).ControlSize(true, true).Expand(false, true);
  for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i) {
    SkillBarUI::SlotView v;
    auto cell = kit::Rect(row, "Slot." + std::to_string(i)).Size(kButton, kButton).Preferred(kButton, kButton).Flexible(0, 0);
    // Six slots at full width need 6 * 96 + 5 * 12 = 636 units; shrunk to the minimum of 60 they
    // still fit in 420.
    cell.MinSize(60, kButton);
    // Created before the background so it is drawn behind it, and 10 units larger on every side so
    // the halo shows around the button. The decorative images ignore raycasts, which leaves the
    // click to the background's button.
    auto glow = kit::Image(cell, SpriteFactory::Glow(128), Color::white().WithAlpha(0), "SystemicGlow").Fill(-10).Raycast(false);
    glow.object()->SetActive(false);
    v.Glow = glow.image();
    auto bg = kit::Image(cell, th.ButtonSprite(), pal.raised, "Background").Fill();
    bg.image()->setType(ui::ImageType::Sliced);
    bg.Raycast(true);
    v.Background = bg.image();
    v.Button = bg.object()->AddComponent<ui::Button>();
    auto icon = kit::Image(bg, nullptr, Color::white(), "Icon").Fill(18).Raycast(false).PreserveAspect(true);
    // Starts hidden like the cost plate, because Show does not touch them until a skill fills the
    // slot.
    icon.object()->SetActive(false);
    v.Icon = icon.image();
    // Drawn over the icon and emptied as a radial sweep from the top; Show sets the amount and the
    // colour.
    auto overlay = kit::Image(bg, th.ButtonSprite(), Color{0, 0, 0, 0.55f}, "Overlay").Fill().Raycast(false);
    overlay.image()->setType(ui::ImageType::Filled);
    overlay.image()->setFillMethod(ui::FillMethod::Radial360);
    overlay.image()->setFillOrigin(ui::FillOrigin::RadialTop);
    overlay.image()->setFillClockwise(false);
    overlay.image()->setFillAmount(0);
    v.Overlay = overlay.image();
    auto empty = kit::Icon(bg, kIconPlus, 44).Color(pal.text_muted);
    v.Empty = empty.object();
    auto plate = kit::Image(cell, th.PillSprite(), pal.action, "CostPlate")
                     .Anchor({0.5f, 0})
                     .Pivot({0.5f, 0.5f})
                     .Size(78, 30)
                     .Pos(0, 2)
                     .Raycast(false);
    plate.object()->SetActive(false);
    v.CostPlate = plate.image();
    auto cost = kit::Label(plate, "", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.text_on_accent);
    v.Cost = cost.label();
    if (i == 0) bar->ActivateTutorial = MakeSkillPointer(cell.object()->transform(), {0.5f, 1}, {0, 44}, -90, false);
    bar->Slots.push_back(std::move(v));
  }
  // Enables the component now that Slots is complete.
  go->SetActive(true);
  return bar;
}

}  // namespace orv::skills
