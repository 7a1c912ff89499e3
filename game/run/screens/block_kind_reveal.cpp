/*
 * Decides when a special block kind is due for its one-time explanation, waits until the main
 * screen is free and then shows a popup with a looping demonstration. A planet build restarts the
 * wait; Update feeds it one frame at a time and opens the popup with the kind handed over. Init
 * reads that kind, so the input must be set first, and marks it as seen, which stops Pending from
 * naming it again. Afterwards the demonstration scene drives the popup through signals, while
 * LateUpdate animates it and tells the scene where the energy icon lies. OnDestroy gives back the
 * scene and the pause.
 */
#include "game/run/screens/block_kind_reveal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/mining/planet_generator.h"
#include "game/run/screens/reveal_demo.h"
#include "game/run/screens/reveal_demo_scene.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/attack_config.h"

namespace orv::run {
namespace kit = ui::kit;

std::optional<BlockKind> SpecialBlockIntro::Pending(std::int32_t galaxy, std::int32_t planet,
                                                    const PlanetConfig* config) {
  // The exotic kind goes first and may be due in whatever galaxy the hook names; the unlock
  // planets below count only up to galaxy 1.
  if (SpecialBlockIntroHooks::ExoticSpawnsIn(galaxy) && !PlayerData::HasSeenSpecialIntro(BlockKind::Exotic))
    return BlockKind::Exotic;
  if (galaxy > 1 || !config) return std::nullopt;
  const std::pair<BlockKind, std::int32_t> kinds[] = {{BlockKind::Explosive, config->ExplosiveUnlockPlanet},
                                                      {BlockKind::Energy, config->EnergyUnlockPlanet},
                                                      {BlockKind::Gold, config->GoldUnlockPlanet}};
  std::optional<BlockKind> best;
  std::int32_t best_unlock = 0;
  // A kind missed on its unlock planet stays due on later ones. With unlocks at 3, 4 and 6, planet
  // 5 and nothing seen, explosive is chosen; once it is marked, the next call gives energy, and
  // gold has to wait for planet 6.
  for (const auto& [kind, unlock] : kinds) {
    if (planet < unlock || PlayerData::HasSeenSpecialIntro(kind)) continue;
    // The earliest unlock wins; on a tie the kind considered first.
    if (!best || unlock < best_unlock) {
      best = kind;
      best_unlock = unlock;
    }
  }
  return best;
}

// The phases fall through, so one call can go from Delay to Show when nothing is in the way. They
// never go back: a descent that begins after Quiet was reached no longer holds the wait.
SpecialBlockIntro::Step SpecialBlockIntro::Advance(const Frame& f) {
  switch (phase_) {
    case Phase::Delay:
      if (f.now - start_ < kStartDelay) return Step::Waiting;
      phase_ = Phase::Descent;
      // One deadline serves both the descent and an open popup: after a descent of 15 seconds, a
      // popup has 5 left to close before the wait gives up.
      deadline_ = f.now + kPatience;
      [[fallthrough]];
    case Phase::Descent:
      // Running out of patience here only stops waiting for the descent. The same call then looks
      // at the screen, and a popup open at that moment ends the wait at once, as the deadline has
      // passed for it too.
      if (f.finale_descent && f.now < deadline_) return Step::Waiting;
      phase_ = Phase::Quiet;
      [[fallthrough]];
    case Phase::Quiet:
      if (f.covered) {
        // A covering page holds the wait for as long as it stays; the patience starts afresh.
        deadline_ = f.now + kPatience;
        return Step::Waiting;
      }
      // Tested after the covering page, which has just renewed the deadline if there was one. This
      // is the only way an unfinished wait gives up.
      if (f.popup_open) {
        if (f.now < deadline_) return Step::Waiting;
        phase_ = Phase::Done;
        return Step::GiveUp;
      }
      phase_ = Phase::Done;
      return Step::Show;
    case Phase::Done:
      break;
  }
  // A call after the end lands here, so Show is answered at most once per wait.
  return Step::GiveUp;
}

// ---- the controller ------------------------------------------------------------------------------

bool SpecialBlockIntroController::TryGetPendingIntro(BlockKind* kind) const {
  const PlanetConfig* config = nullptr;
  // An installed source is final: when it returns null the driver is not asked, and only the
  // exotic kind can be due.
  if (ConfigSource) {
    config = ConfigSource();
  } else if (PlanetMiningSetup* driver = PlanetMiningSetup::Instance; driver && driver->Config()) {
    config = &driver->Config()->Planet;
  }
  std::optional<BlockKind> due = SpecialBlockIntro::Pending(SectorProgress::Galaxy(), SectorProgress::Current(), config);
  if (!due) return false;
  if (kind) *kind = *due;
  return true;
}

// Each build drops a wait that is still running, so the start delay counts from the newest planet
// and the due kind is looked up again. An event run drops the old wait too but starts none.
void SpecialBlockIntroController::OnPlanetBuilt(PlanetRenderer*) {
  wait_.reset();
  const bool event_run = InSolarEvent ? InSolarEvent() : PlanetMiningSetup::Instance && PlanetMiningSetup::Instance->OnEventRun();
  if (event_run) return;
  BlockKind kind{};
  if (TryGetPendingIntro(&kind)) wait_.emplace(kind, Time::time());
}

void SpecialBlockIntroController::OnEnable() {
  Listen(PlanetMiningSetup::PlanetBuilt, [this](PlanetRenderer* p) { OnPlanetBuilt(p); });
}

// The kind was not marked as seen, so it is still due at the next build after enabling.
void SpecialBlockIntroController::OnDisable() { wait_.reset(); }

void SpecialBlockIntroController::Update() {
  if (!wait_) return;
  gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
  if (!popups) {
    // Without a popup factory nothing can be shown: the attempt ends, the kind stays due.
    wait_.reset();
    return;
  }
  SpecialBlockIntro::Frame f;
  f.now = Time::time();
  PlanetMiningSetup* driver = PlanetMiningSetup::Instance;
  // Without a driver or a ship there is no descent to wait for; likewise, a missing cover hook
  // below counts as an uncovered screen.
  f.finale_descent = driver && driver->Ship() && driver->Ship()->Logic().FinaleDescending();
  f.covered = popups->mainScreenCovered && popups->mainScreenCovered();
  f.popup_open = popups->IsPopupActive();
  const SpecialBlockIntro::Step step = wait_->Advance(f);
  if (step == SpecialBlockIntro::Step::Waiting) return;
  // Read before the reset, which destroys the wait that holds it.
  const BlockKind kind = wait_->kind();
  wait_.reset();
  // The popup marks the kind as introduced once it is really on screen, so a missing template
  // or a failed open leaves it due for the next build.
  if (step == SpecialBlockIntro::Step::Show) popups->Open(SpecialBlockInfoPopup::Kind, {}, false, gameui::HandOver(kind));
}

// ---- the popup ----------------------------------------------------------------------------------

namespace {

Color KindColor(BlockKind kind) {
  const kit::Palette& p = kit::Theme::Current().palette;
  switch (kind) {
    case BlockKind::Explosive: return p.warning;
    case BlockKind::Energy: return p.action;
    case BlockKind::Gold: return p.credits;
    case BlockKind::Exotic: return p.gems;
    default: return p.text_muted;
  }
}

}  // namespace

// Builds one tree for all kinds. The energy bar and the gold badge sit at the same height, -480,
// which works because Init activates the bar for energy only and the badge appears for gold only.
// Name and description stay empty here, as they depend on the kind.
Template SpecialBlockInfoPopup::MakeTemplate() {
  return [] {
    const kit::Theme& th = kit::Theme::Current();
    const kit::Spacing& sp = th.spacing;
    GameObject* root = ui::CreateUiObject("SpecialBlockInfoPopup");
    kit::Element(root).Fill(0);
    auto* popup = root->AddComponent<SpecialBlockInfoPopup>();

    kit::ImageElement panel = kit::Panel(root, "Panel").Size(640, 860);
    kit::LabelElement name = kit::Label(panel, "", kit::TextStyle::Title).Name("BlockName");
    name.Dock(ui::RectTransform::Edge::Top, 72, sp.l).AutoSize();
    kit::ButtonElement x = kit::CornerCloseButton(panel);

    // The demonstration's frame: the stage's picture over a dark card.
    kit::ImageElement frame = kit::Card(panel, "DemoFrame").Anchors({0.5f, 1}, {0.5f, 1}).Size(560, 312).Pos(0, -288);
    kit::Box(frame, Color{0.02f, 0.02f, 0.06f, 1}, "Backdrop").Fill(6);
    kit::Element view = kit::Rect(frame, "DemoView").Fill(6);
    popup->DemoView = view.object()->AddComponent<ui::RawImage>();
    popup->DemoView->raycastTarget = false;

    kit::Element bar = kit::Rect(panel, "EnergyBar").Anchors({0.5f, 1}, {0.5f, 1}).Size(520, 56).Pos(0, -480);
    kit::Icon(bar, kIconEnergy, 52).Anchors({0, 0.5f}, {0, 0.5f}).Pos(26, 0).Name("EnergyIcon");
    kit::ImageElement track = kit::Box(bar, th.palette.raised, "Track").Fill(ui::Padding{64, 140, 12, 12});
    kit::ImageElement fill = kit::Box(track, th.palette.action, "Fill").Fill(0).FillAmount(0.25f);
    kit::LabelElement bar_text = kit::Label(bar, "", kit::TextStyle::Number).Name("EnergyText");
    bar_text.Fill(ui::Padding{390, 0, 0, 0}).Align(ui::HAlign::Right).Color(th.palette.action);

    kit::ImageElement gold = kit::Card(panel, "GoldReward").Anchors({0.5f, 1}, {0.5f, 1}).Size(220, 64).Pos(0, -480);
    kit::Icon(gold, kIconCredits, 44).Anchors({0, 0.5f}, {0, 0.5f}).Pos(34, 0);
    kit::Label(gold, "+500", kit::TextStyle::Number).Fill(ui::Padding{64, 16, 0, 0}).Color(th.palette.credits);

    kit::LabelElement desc = kit::Label(panel, "", kit::TextStyle::Body).Name("Description");
    desc.Anchors({0, 1}, {1, 1}).Pos(0, -600).Size(-2 * sp.l, 120).Wrap().Align(ui::HAlign::Center).Color(th.palette.text_muted);

    kit::ButtonElement ok = kit::FooterButton(panel, kit::Accent::Action, "Okay");

    popup->BlockNameText = name.label();
    popup->DescriptionText = desc.label();
    popup->CloseButton = x.button();
    popup->OkayButton = ok.button();
    popup->OkayButtonText = ok.caption();
    popup->EnergyBarRoot = bar.object();
    popup->EnergyBarFill = fill.image();
    popup->EnergyBarText = bar_text.label();
    // Child 0 is the energy icon because it is created before the track; anything added to the bar
    // ahead of it would become the target of the orbs instead.
    popup->EnergyFlyTarget = bar.object()->transform()->GetChild(0)->gameObject()->GetComponent<ui::RectTransform>();
    popup->GoldRewardPop = gold.object();
    if (popup->OkayButtonText) Loc::Set(*popup->OkayButtonText, "Common.OK");
    return root;
  };
}

// Defined here, where the scene type that the header only declares is complete.
SpecialBlockInfoPopup::SpecialBlockInfoPopup() = default;
SpecialBlockInfoPopup::~SpecialBlockInfoPopup() = default;

void SpecialBlockInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // On screen now: the kind counts as introduced from here, however the popup is closed.
  PlayerData::MarkSpecialIntroSeen(Block);
  Ref<SpecialBlockInfoPopup> self(this);
  for (const Ref<ui::Button>& b : {OkayButton, CloseButton}) {
    if (!b) continue;
    kit::Rebind(b->onClick, this, [this] { OnOkayClicked(); });
  }
  if (BlockNameText) Loc::SetText(*BlockNameText, Loc::BlockName(Block));
  if (DescriptionText) Loc::SetText(*DescriptionText, Loc::BlockDescription(Block));
  if (BlockNameText) BlockNameText->setColor(KindColor(Block));

  if (EnergyBarRoot) EnergyBarRoot->SetActive(Block == BlockKind::Energy);
  // The resting scales are kept because LateUpdate scales from them; multiplying the current scale
  // instead would let the pulses add up.
  if (EnergyFlyTarget) fly_base_scale_ = EnergyFlyTarget->transform()->localScale();
  fill_ = EnergyFillBase;
  ApplyEnergyBar();
  if (GoldRewardPop) {
    gold_base_scale_ = GoldRewardPop->transform()->localScale();
    GoldRewardPop->SetActive(false);
  }
  // The answer is remembered so that OnDestroy resumes the game only when this popup's pause was
  // granted.
  if (PauseGameWhileOpen && PauseGame) paused_ = PauseGame();

  // The demonstration: the run's own planet, effects and beam, filmed into the demo view.
  const PlanetConfig* planet = nullptr;
  const RunFxConfig* fx = nullptr;
  SpecialBlockDemoScene::Beam beam;
  const MiningGameConfig* run = PlanetMiningSetup::Instance ? PlanetMiningSetup::Instance->Config() : nullptr;
  if (SpecialBlockIntroController::ConfigSource) planet = SpecialBlockIntroController::ConfigSource();
  else if (run) planet = &run->Planet;
  // Effects and beam come from the live driver alone, even when the planet came from the installed
  // source. Without a driver the scene gets null effects and a default beam.
  if (run) {
    fx = &run->Fx;
    // A basic attack that is absent or of another type makes the cast null, and the default beam
    // stays.
    if (run->Attacks)
      if (auto* basic = dynamic_cast<const weapons::BasicLineAttackConfig*>(run->Attacks->Get(AttackKind::Basic)))
        beam = {basic->Tuning.Beam.Tint, basic->Tuning.Beam.Width, basic->Tuning.Beam.Duration};
  }
  // The fallback holds while the view has no usable size yet. A view of 548 by 300 gives about
  // 1.83.
  float aspect = 1.8f;
  if (DemoView) {
    const Vec2 size = DemoView->rectTransform()->size();
    if (size.x > 1 && size.y > 1) aspect = size.x / size.y;
  }
  SpecialBlockDemoScene* scene = SpecialBlockDemoScene::Spawn(Block, planet, fx, beam, MuteDemoAudio, aspect);
  scene_ = scene;
  // Without a scene the popup still explains the kind in text and can be closed; only the picture
  // is hidden, and no signals are connected.
  if (!scene) {
    if (DemoView) DemoView->gameObject()->SetActive(false);
    return;
  }
  if (DemoView) {
    DemoView->setTexture(scene->Output());
    DemoView->setColor(Color::white());
  }
  // The handlers test the reference on each signal rather than rely on the raw pointer.
  scene->EnergyArrived.Connect(static_cast<const Object*>(this), [self] {
    if (self) self->OnEnergyOrbArrived();
  });
  scene->SpecialDestroyed.Connect(static_cast<const Object*>(this), [self] {
    if (self) self->OnSpecialDestroyed();
  });
  scene->LoopRestarted.Connect(static_cast<const Object*>(this), [self] {
    if (self) self->OnLoopRestarted();
  });
}

SpecialBlockDemoStage* SpecialBlockInfoPopup::stage() const { return scene_ ? scene_->Stage() : nullptr; }
SpecialBlockDemoScene* SpecialBlockInfoPopup::scene() const { return scene_.get(); }

// A fill of 0.25 with a maximum of 100 shows "25/100". With a maximum of 10 the value is 2.5 and
// shows "2/10", since halves go to the even number. A maximum below 1 is taken as 1.
void SpecialBlockInfoPopup::ApplyEnergyBar() {
  if (EnergyBarFill) EnergyBarFill->setFillAmount(fill_);
  if (!EnergyBarText) return;
  const std::int32_t m = std::max(1, EnergyTextMax);
  const double shown = std::nearbyint(static_cast<double>(fill_) * m);  // halves to even
  Loc::SetText(*EnergyBarText, std::to_string(static_cast<long long>(shown)) + "/" + std::to_string(m));
}

void SpecialBlockInfoPopup::OnEnergyOrbArrived() {
  pulse_ = 1;
  fill_ = std::min(1.0f, fill_ + EnergyFillPerOrb);
  ApplyEnergyBar();
}

void SpecialBlockInfoPopup::OnSpecialDestroyed() {
  if (Block != BlockKind::Gold || !GoldRewardPop) return;
  // Only the times are set here; LateUpdate shows and hides the badge. A block destroyed at 10.0
  // brings it up at 10.55 and takes it away at 11.55.
  gold_show_ = Time::time() + 0.55f;
  gold_hide_ = gold_show_ + 1.0f;
}

void SpecialBlockInfoPopup::OnLoopRestarted() {
  fill_ = EnergyFillBase;
  ApplyEnergyBar();
}

// Both buttons end here, and only the first click passes, so the completion callback is not handed
// to the factory twice.
void SpecialBlockInfoPopup::OnOkayClicked() {
  if (closing_) return;
  closing_ = true;
  PopupFactory::CloseActivePopup(true, Callback());
}

// The demonstration has its own camera, so the icon's place is carried from the UI to the screen,
// into the view's rectangle, to a 0 to 1 viewport position and from there into the scene's world.
// Done every frame, it follows any movement of the layout.
void SpecialBlockInfoPopup::KeepEnergyTargetUnderBar() {
  SpecialBlockDemoScene* scene = scene_.get();
  if (Block != BlockKind::Energy || !scene || !scene->Cam() || !EnergyFlyTarget || !DemoView) return;
  ui::Canvas* canvas = DemoView->canvas();
  // An overlay canvas lies directly in screen space, so both conversions then work without a
  // camera.
  const Camera* ui_cam = canvas && canvas->EffectiveMode() != ui::RenderMode::ScreenSpaceOverlay
                             ? canvas->worldCamera()
                             : nullptr;
  const Vec2 screen = ui::WorldToScreenPoint(ui_cam, EnergyFlyTarget->transform()->position());
  Vec2 local;
  ui::RectTransform* view = DemoView->rectTransform();
  if (!ui::ScreenPointToLocalPointInRectangle(view, screen, ui_cam, &local)) return;
  const Rect r = view->rect();
  // Not clamped, as the icon may lie outside the picture: 30 units below a view 300 high gives y =
  // -0.1. The lower bound on the size avoids a division by zero before layout.
  const Vec3 viewport{(local.x - r.x) / std::max(r.width, 0.0001f), (local.y - r.y) / std::max(r.height, 0.0001f), 10};
  Vec3 world = scene->Cam()->ViewportToWorldPoint(viewport);
  world.z = 0;
  scene->SetEnergyTargetWorld(world);
}

void SpecialBlockInfoPopup::LateUpdate() {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  KeepEnergyTargetUnderBar();
  if (pulse_ > 0) {
    // A full pulse fades in 0.2 seconds, from 1.18 times the resting scale back to 1. The frame
    // that reaches 0 still writes the scale, which leaves the icon exactly at rest.
    pulse_ = std::max(0.0f, pulse_ - 5.0f * dt);
    if (EnergyFlyTarget) EnergyFlyTarget->transform()->setLocalScale(fly_base_scale_ * (1 + 0.18f * pulse_));
  }
  // A negative show time means that no badge is scheduled.
  if (gold_show_ >= 0 && GoldRewardPop) {
    Transform* t = GoldRewardPop->transform();
    if (!GoldRewardPop->activeSelf() && now >= gold_show_) {
      GoldRewardPop->SetActive(true);
      t->setLocalScale(gold_base_scale_ * 0.3f);
    }
    if (GoldRewardPop->activeSelf()) {
      // The badge closes a share of the remaining gap each frame, 16% at 0.016 seconds. The clamp
      // makes a frame of 0.1 seconds or longer land on the resting scale instead of overshooting.
      const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
      const Vec3 s = t->localScale();
      t->setLocalScale(s + (gold_base_scale_ - s) * k);
    }
    // Tested after showing, so one long frame past both times shows and hides the badge in the
    // same call and leaves nothing scheduled.
    if (now >= gold_hide_) {
      GoldRewardPop->SetActive(false);
      gold_show_ = -1;
    }
  }
}

// The pause ends here rather than on the click, so the game resumes however the popup goes away.
void SpecialBlockInfoPopup::OnDestroy() {
  if (SpecialBlockDemoScene* scene = scene_.get()) Destroy(scene->gameObject());
  scene_ = nullptr;
  if (paused_ && ResumeGame) ResumeGame();
  paused_ = false;
}

HookHandle InstallSpecialBlockPopup(gameui::GamePopupController& popups) {
  return popups.Install(SpecialBlockInfoPopup::Kind, SpecialBlockInfoPopup::MakeTemplate());
}

void InstallSpecialBlockIntro(gameui::GamePopupController& popups) {
  popups.InstallKept(SpecialBlockInfoPopup::Kind, SpecialBlockInfoPopup::MakeTemplate());
}

const gameui::PopupKind SpecialBlockInfoPopup::Kind{"SpecialBlockInfoPopup", {.missing = gameui::MissingGroup::Warning}};

}  // namespace orv::run
