/*
 * Builds the overlay's widgets once, then copies the model into them. Create makes the canvas,
 * adds the component and runs Build, which fills the widget references and sets built_ last; until
 * then Apply returns at once. Apply picks which roots are active, writes texts and bar anchors
 * only where they differ, and drives the hint's pulse and the banner's alpha. PlaceIntroBelow and
 * TopReservePixels translate between screen pixels and canvas units through the canvas's scale
 * factor.
 */
#include "game/events/gates/scene/gates_hud_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "engine/ui/safe_area_fitter.h"
#include "game/localization/localization.h"

namespace orv::gates {
namespace {

namespace kit = ui::kit;

// A bar is filled by moving its fill's right anchor: the left anchor stays at 0 and the size
// offset is 0, so u = 0.25 covers a quarter of the bar's width at any screen size. An unchanged
// value is not written again.
void SetRightAnchor(ui::RectTransform* r, float u) {
  if (!r) return;
  const Vec2 max = r->anchorMax();
  if (max.x != u) r->setAnchorMax({u, max.y});
}

void SetText(ui::Label* l, const std::string& text) {
  if (l && l->text() != text) Loc::SetText(*l, text);
}

}  // namespace

GatesHudUI* GatesHudUI::Create(Transform* parent) {
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud, "GatesHud");
  // Just below the popups' layer, so every popup draws over the run.
  canvas->setSortingOrder(kit::kPopupSortingOrder - 1);
  if (parent) canvas->transform()->SetParent(parent, false);
  auto* hud = canvas->gameObject()->AddComponent<GatesHudUI>();
  hud->canvas_ = canvas;
  hud->Build();
  return hud;
}

void GatesHudUI::Build() {
  const kit::Theme& t = kit::Theme::Current();
  GameObject* safe = kit::Rect(canvas_.get(), "SafeArea").Fill().object();
  safe->AddComponent<ui::SafeAreaFitter>();
  lobby_ = kit::Rect(safe, "Lobby").Fill().object();
  run_root_ = kit::Rect(safe, "Run").Fill().object();

  // Top bar, inside the field's top reserve: level on the left, countdown on the right, the stage
  // (or boss) bar along its bottom.
  auto bar = kit::Panel(run_root_.get(), "TopBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-24, 104).Pos(0, -8);
  level_ = kit::Label(bar, "", ui::kit::TextStyle::Title).Anchors({0, 1}, {0.65f, 1}).Pivot({0, 1}).Size(0, 52).Pos(24, -6)
               .FontSize(38).Align(ui::HAlign::Left).label();
  timer_ = kit::Label(bar, "0:00", ui::kit::TextStyle::Number).Anchors({0.65f, 1}, {1, 1}).Pivot({1, 1}).Size(0, 52).Pos(-24, -6)
               .FontSize(38).Align(ui::HAlign::Right).label();
  auto progress = kit::Box(bar, t.palette.raised, "Progress").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-48, 16).Pos(0, 16);
  progress_root_ = progress.object();
  progress_fill_ = kit::Box(progress, t.palette.action, "Fill").Anchors({0, 0}, {0, 1}).Size(0, 0).rect();
  auto boss = kit::Box(bar, t.palette.raised, "BossBar").Anchors({0, 0}, {1, 0}).Pivot({0.5f, 0}).Size(-48, 30).Pos(0, 10);
  boss_root_ = boss.object();
  boss_fill_ = kit::Box(boss, t.palette.warning, "Fill").Anchors({0, 0}, {1, 1}).Size(0, 0).rect();
  boss_label_ = kit::Label(boss, "", ui::kit::TextStyle::Small).Fill(0).Pos(12, 0).Align(ui::HAlign::Left).label();
  boss_hp_ = kit::Label(boss, "", ui::kit::TextStyle::Small).Fill(0).Pos(-12, 0).Align(ui::HAlign::Right).label();
  Loc::Set(*boss_label_, "Events.Gates.Boss");
  // Apply swaps the two bars only when the boss bar's active state differs from the model's, so
  // the starting state has to be a matched pair: stage bar on, boss bar off.
  boss_root_->SetActive(false);

  // Weapon at the bottom.
  auto weapon = kit::Panel(run_root_.get(), "Weapon").Anchor({0.5f, 0}).Pivot({0.5f, 0}).Size(380, 64).Pos(0, 10);
  weapon_name_ = kit::Label(weapon, "", ui::kit::TextStyle::Body).Anchors({0, 0}, {0.72f, 1}).Size(-24, 0).Pos(12, 0)
                     .Color(t.palette.action).Align(ui::HAlign::Center).label();
  weapon_level_ = kit::Label(weapon, "", ui::kit::TextStyle::Number).Anchors({0.72f, 0}, {1, 1}).Size(-16, 0).Pos(-8, 0)
                      .Color(t.palette.credits).Align(ui::HAlign::Center).label();

  // The start hint lives on the canvas itself so a screen point places it directly.
  auto intro = kit::Rect(canvas_.get(), "Intro").Anchor({0.5f, 0}).Pivot({0.5f, 0}).Size(520, 64).Pos(0, IntroMinY);
  intro_root_ = intro.object();
  intro_ = kit::Label(intro, "", ui::kit::TextStyle::Body).Fill().FontSize(t.type.title).Align(ui::HAlign::Center).label();
  Loc::Set(*intro_, "Events.Gates.DragToStart");

  banner_ = kit::Label(run_root_.get(), "", ui::kit::TextStyle::Title).Anchors({0, 0.5f}, {1, 0.5f}).Size(0, 90).Pos(0, 180)
                .FontSize(64).Color(t.palette.warning).label();
  banner_->gameObject()->SetActive(false);
  built_ = true;
}

void GatesHudUI::Apply(const GatesHudModel& m, float time) {
  if (!built_) return;
  lobby_->SetActive(m.Lobby());
  run_root_->SetActive(!m.Lobby());
  // The hint is not a child of the run root, so hiding that root does not hide it and the lobby
  // has to be tested here too.
  intro_root_->SetActive(!m.Lobby() && m.IntroShown());
  SetText(level_.get(), m.LevelText());
  SetText(timer_.get(), m.TimerText());
  timer_->setColor(m.TimerLow() ? TimerLowColor : TimerColor);
  // Both bars share the bottom of the top bar, so they are switched together and one of them is
  // always hidden.
  if (boss_root_->activeSelf() != m.BossShown()) {
    boss_root_->SetActive(m.BossShown());
    progress_root_->SetActive(!m.BossShown());
  }
  SetRightAnchor(progress_fill_.get(), m.Progress());
  SetRightAnchor(boss_fill_.get(), m.BossFill());
  SetText(boss_hp_.get(), m.BossText());
  SetText(weapon_name_.get(), m.WeaponName());
  SetText(weapon_level_.get(), m.WeaponLevel());
  // Without a level the name takes the whole panel.
  if (ui::RectTransform* r = weapon_name_->rectTransform()) {
    // 0.72 is the split Build gives the name and the level; change it in both places.
    const float right = m.WeaponLevel().empty() ? 1.0f : 0.72f;
    if (r->anchorMax().x != right) r->setAnchorMax({right, 1});
  }
  const float s = m.WeaponScale();
  weapon_name_->transform()->setLocalScale({s, s, 1});
  if (intro_root_->activeInHierarchy()) {
    Color c = intro_->color();
    // The alpha swings between 0.1 and 1, so the hint dims without vanishing; a full pulse takes 2
    // * pi / 3, about 2.1 units of `time`.
    c.a = 0.55f + 0.45f * std::sin(3 * time);
    intro_->setColor(c);
  }
  banner_->gameObject()->SetActive(m.BannerShown());
  if (m.BannerShown()) {
    SetText(banner_.get(), m.BannerText());
    Color c = banner_->color();
    c.a = m.BannerAlpha();
    banner_->setColor(c);
  }
}

float GatesHudUI::TopReservePixels() const {
  const ui::Canvas* c = canvas_.get();
  // At a scale factor of 2 the 120 units become 240 pixels; without a canvas nothing is reserved.
  return c ? TopBarReach * std::max(c->scaleFactor(), 0.001f) : 0.0f;
}

void GatesHudUI::PlaceIntroBelow(Vec2 screen) {
  if (!intro_root_ || !canvas_) return;
  // The floor keeps the division below from dividing by zero while the canvas has no scale yet.
  const float sf = std::max(canvas_->scaleFactor(), 0.001f);
  ui::RectTransform* r = intro_root_->GetComponent<ui::RectTransform>();
  // A height that is not finite leaves the hint where it was, since NaN or infinity would
  // otherwise end up in its position.
  if (!r || !std::isfinite(screen.y)) return;
  // The hint's anchor and pivot are at the bottom centre, so y is its lower edge and its own
  // height has to come off as well. At scale 2 and height 64, a point at 600 pixels gives 300 - 8
  // - 64 = 228; one at 200 gives 28, which is raised to 84.
  const float y = std::max(screen.y / sf - IntroGap - r->size().y, IntroMinY);
  r->setAnchoredPosition({r->anchoredPosition().x, y});
}

}  // namespace orv::gates
