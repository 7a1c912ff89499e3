/*
 * Introduces a special block kind the first time it matters: a planet build picks the kind that is
 * due, a small state machine waits for a quiet moment, and a popup then explains the block with a
 * looping demonstration. The controller holds at most one wait, started by a build and advanced
 * each frame. Seen flags in PlayerData link the parts: the selection skips seen kinds, and the
 * popup sets the flag in Init. In the popup, signals from the demonstration stage only record
 * times or change values, and LateUpdate turns those into visible changes.
 */
#include "game/run/block_kind_reveal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/localization/localization.h"
#include "game/run/reveal_demo.h"
#include "game/run/explosive.h"
#include "game/run/planet_generator.h"
#include "game/run/planet_mining_setup.h"
#include "game/run/sector_progress.h"
#include "game/state/player_data.h"
#include "game/ui/popup_hooks.h"

namespace orv::run {
namespace kit = ui::kit;

std::optional<BlockKind> SpecialBlockIntro::Pending(std::int32_t galaxy, std::int32_t planet,
                                                    const PlanetConfig* config) {
  // Exotic is asked about first and apart from the rest: it needs no planet configuration, applies
  // in any galaxy where the hook says it spawns, and wins over the other kinds.
  if (SpecialBlockIntroHooks::ExoticSpawnsIn(galaxy) && !PlayerData::HasSeenSpecialIntro(BlockKind::Exotic))
    return BlockKind::Exotic;
  // The remaining kinds are introduced only up to galaxy 1, and their unlock planets come from the
  // configuration, so without one there is nothing to compare.
  if (galaxy > 1 || !config) return std::nullopt;
  // The order of this table settles ties between equal unlock planets, so reordering it changes
  // which kind is introduced first.
  const std::pair<BlockKind, std::int32_t> kinds[] = {{BlockKind::Explosive, config->ExplosiveUnlockPlanet},
                                                      {BlockKind::Energy, config->EnergyUnlockPlanet},
                                                      {BlockKind::Gold, config->GoldUnlockPlanet}};
  std::optional<BlockKind> best;
  std::int32_t best_unlock = 0;
  for (const auto& [kind, unlock] : kinds) {
    // Later planets still count, so a missed introduction stays due. With unlocks at 3, 5 and 5
    // and planet 6, Explosive comes first, then Energy, then Gold, as each is marked seen.
    if (planet < unlock || PlayerData::HasSeenSpecialIntro(kind)) continue;
    // The earliest unlock wins; on a tie the kind considered first.
    if (!best || unlock < best_unlock) {
      best = kind;
      best_unlock = unlock;
    }
  }
  return best;
}

// Called once a frame until it returns something other than Waiting. Phases only move forward, and
// the fallthroughs let one call pass several of them, so no frame is lost when the next condition
// already holds.
SpecialBlockIntro::Step SpecialBlockIntro::Advance(const Frame& f) {
  switch (phase_) {
    case Phase::Delay:
      if (f.now - start_ < kStartDelay) return Step::Waiting;
      phase_ = Phase::Descent;
      // This deadline limits the wait for the descent and carries on into the quiet phase unless a
      // covering page renews it.
      deadline_ = f.now + kPatience;
      [[fallthrough]];
    case Phase::Descent:
      // The descent holds the wait for kPatience at most, so a descent that never reports its end
      // can't block the introduction for good.
      if (f.finale_descent && f.now < deadline_) return Step::Waiting;
      phase_ = Phase::Quiet;
      [[fallthrough]];
    case Phase::Quiet:
      if (f.covered) {
        // A covering page holds the wait for as long as it stays; the patience starts afresh.
        deadline_ = f.now + kPatience;
        return Step::Waiting;
      }
      if (f.popup_open) {
        // An open popup is waited for only until the shared deadline. If the descent used up all
        // the patience, an open popup here ends the attempt at once.
        if (f.now < deadline_) return Step::Waiting;
        phase_ = Phase::Done;
        return Step::GiveUp;
      }
      // Done is set before returning, so Show comes out once; any further call gives GiveUp.
      phase_ = Phase::Done;
      return Step::Show;
    case Phase::Done:
      break;
  }
  return Step::GiveUp;
}

// ---- the controller ------------------------------------------------------------------------------

bool SpecialBlockIntroController::TryGetPendingIntro(BlockKind* kind) const {
  // When ConfigSource is set it replaces the driver completely: a null from it is not followed by
  // a look at the driver, and then only Exotic can be due.
  const PlanetConfig* config = nullptr;
  if (ConfigSource) {
    config = ConfigSource();
  } else if (PlanetMiningSetup* driver = PlanetMiningSetup::Instance; driver && driver->Config()) {
    config = &driver->Config()->Planet;
  }
  std::optional<BlockKind> due = SpecialBlockIntro::Pending(SectorProgress::Galaxy(), SectorProgress::Current(), config);
  if (!due) return false;
  // The pointer may be null for a caller that only wants to know whether an introduction is due.
  if (kind) *kind = *due;
  return true;
}

void SpecialBlockIntroController::OnPlanetBuilt(PlanetRenderer*) {
  // A wait from the previous planet is dropped before anything else, so even a build during the
  // solar event leaves no old one running.
  wait_.reset();
  const bool solar = InSolarEvent ? InSolarEvent() : PlanetMiningSetup::Instance && PlanetMiningSetup::Instance->InSolarEvent();
  if (solar) return;
  BlockKind kind{};
  // The kind is fixed at build time and the start delay counts from here; Update does not choose
  // again.
  if (TryGetPendingIntro(&kind)) wait_.emplace(kind, Time::time());
}

void SpecialBlockIntroController::OnEnable() {
  Listen(PlanetMiningSetup::PlanetBuilt, [this](PlanetRenderer* p) { OnPlanetBuilt(p); });
}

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
  // Any missing link, driver or ship, reads as no descent, so the wait goes on without them.
  f.finale_descent = driver && driver->Ship() && driver->Ship()->Logic().FinaleDescending();
  f.covered = popups->mainScreenCovered && popups->mainScreenCovered();
  f.popup_open = popups->IsPopupActive();
  const SpecialBlockIntro::Step step = wait_->Advance(f);
  if (step == SpecialBlockIntro::Step::Waiting) return;
  // The kind is copied out first because the reset on the next line destroys the wait that holds
  // it.
  const BlockKind kind = wait_->kind();
  wait_.reset();
  // The popup marks the kind as introduced once it is really on screen, so a missing template
  // or a failed open leaves it due for the next build.
  if (step == SpecialBlockIntro::Step::Show) popups->ShowSpecialBlockInfoPopup(kind, {}, false);
}

// ---- the popup ----------------------------------------------------------------------------------

namespace {

// Shared by the popup's block name and the demonstration block, so the two match. Kinds without an
// introduction fall back to the muted text colour.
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

int KindIcon(BlockKind kind) {
  switch (kind) {
    case BlockKind::Explosive: return kIconWarning;
    case BlockKind::Energy: return kIconEnergy;
    case BlockKind::Gold: return kIconCredits;
    case BlockKind::Exotic: return kIconGem;
    default: return kIconPlanet;
  }
}

}  // namespace

// Returns a builder, not a built popup: the theme is read and the objects are made when the
// template is run. References that Init and LateUpdate need are stored on the component at the
// end.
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

    // The demonstration's frame: a dark stage with the block in its middle.
    kit::ImageElement demo = kit::Card(panel, "DemoView").Anchors({0.5f, 1}, {0.5f, 1}).Size(560, 312).Pos(0, -288);
    kit::Box(demo, Color{0.02f, 0.02f, 0.06f, 1}, "Stage").Fill(6);
    // The demonstration's disc of plain rock around the special block, as the run draws it.
    const Color rock{0.42f, 0.30f, 0.22f, 1};
    const float cell = 34;
    const int c = SpecialBlockDemoStage::kSpecialCell, n = SpecialBlockDemoStage::kGridSize;
    // Keeps the cells whose squared distance from the middle is at most 11: (3, 1) gives 10 and
    // stays, (3, 2) gives 13 and is left out. The middle cell is skipped because the special block
    // takes it.
    for (int y = -3; y <= 3; ++y)
      for (int x = -3; x <= 3; ++x)
        if (x * x + y * y <= 11 && (x != 0 || y != 0)) {
          // Cells are 34 apart but drawn 31 wide, which leaves a gap of 3. The disc is moved 60 to
          // the right to make room for the ship.
          kit::ImageElement b = kit::Box(demo, rock, "Rock").Size(cell - 3, cell - 3).Pos(x * cell + 60, y * cell);
          // The index is column plus row times the grid width; DrawStage splits it again with %
          // and /, so both must use the same layout.
          popup->DemoCells.emplace_back((c + x) + (c + y) * n, b.image());
        }
    kit::ImageElement special = kit::Box(demo, th.palette.text_muted, "Block").Size(cell - 3, cell - 3).Pos(60, 0);
    popup->DemoCells.emplace_back(c + c * n, special.image());
    // The ship lining up its shot from the left.
    popup->DemoBeam = kit::Box(demo, Color{0.6f, 0.95f, 1, 1}, "Beam").Size(200, 6).Pos(-66, 0).object();
    popup->DemoBeam->SetActive(false);
    popup->DemoShip = kit::Icon(demo, kIconPlay, 64).Pos(-200, 0).Color(th.palette.action).Name("Ship").object();

    kit::Element bar = kit::Rect(panel, "EnergyBar").Anchors({0.5f, 1}, {0.5f, 1}).Size(520, 56).Pos(0, -480);
    kit::Icon(bar, kIconEnergy, 52).Anchors({0, 0.5f}, {0, 0.5f}).Pos(26, 0).Name("EnergyIcon");
    kit::ImageElement track = kit::Box(bar, th.palette.raised, "Track").Fill(ui::Padding{64, 140, 12, 12});
    kit::ImageElement fill = kit::Box(track, th.palette.action, "Fill").Fill(0).FillAmount(0.25f);
    kit::LabelElement bar_text = kit::Label(bar, "", kit::TextStyle::Number).Name("EnergyText");
    bar_text.Fill(ui::Padding{390, 0, 0, 0}).Align(ui::HAlign::Right).Color(th.palette.action);

    // Shares its place with the energy bar. They never show together, because Init shows the bar
    // only for Energy and the reward appears only for Gold.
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
    popup->DemoView = demo.image();
    popup->EnergyBarRoot = bar.object();
    popup->EnergyBarFill = fill.image();
    popup->EnergyBarText = bar_text.label();
    // Takes the bar's first child, which is the energy icon, so the icon must stay the first thing
    // added to the bar.
    popup->EnergyFlyTarget = bar.object()->transform()->GetChild(0)->gameObject()->GetComponent<ui::RectTransform>();
    popup->GoldRewardPop = gold.object();
    if (popup->OkayButtonText) Loc::Set(*popup->OkayButtonText, "Common.OK");
    return root;
  };
}

SpecialBlockInfoPopup::SpecialBlockInfoPopup() = default;
SpecialBlockInfoPopup::~SpecialBlockInfoPopup() = default;

// Block must be set before this runs, since the seen flag, the texts, the colours and the
// demonstration all depend on it.
void SpecialBlockInfoPopup::Init(Action on_complete) {
  SetCallback(std::move(on_complete));
  // On screen now: the kind counts as introduced from here, however the popup is closed.
  PlayerData::MarkSpecialIntroSeen(Block);
  Ref<SpecialBlockInfoPopup> self(this);
  for (const Ref<ui::Button>& b : {OkayButton, CloseButton}) {
    if (!b) continue;
    // Earlier handlers are cleared first, so one click can't run the close twice on the same
    // button.
    b->onClick.Clear();
    b->onClick.Connect([self] {
      if (self) self->OnOkayClicked();
    });
  }
  if (BlockNameText) Loc::SetText(*BlockNameText, Loc::BlockName(Block));
  if (DescriptionText) Loc::SetText(*DescriptionText, Loc::BlockDescription(Block));
  if (BlockNameText) BlockNameText->setColor(KindColor(Block));

  if (EnergyBarRoot) EnergyBarRoot->SetActive(Block == BlockKind::Energy);
  // The resting scale is stored before any pulse, because LateUpdate computes each pulse from it
  // and not from the current scale.
  if (EnergyFlyTarget) fly_base_scale_ = EnergyFlyTarget->transform()->localScale();
  fill_ = EnergyFillBase;
  ApplyEnergyBar();
  if (GoldRewardPop) {
    gold_base_scale_ = GoldRewardPop->transform()->localScale();
    GoldRewardPop->SetActive(false);
  }
  // The result is remembered so that OnDestroy resumes the game only if this popup paused it.
  if (PauseGameWhileOpen && PauseGame) paused_ = PauseGame();

  // The demonstration loops its own little run in the frame.
  stage_ = std::make_unique<SpecialBlockDemoStage>(Block, Time::time());
  // The handlers capture this without a check, which works because the popup owns the stage and
  // drops it in OnDestroy.
  stage_->Shot.Connect([this] {
    flash_until_ = Time::time() + 0.08f;
    if (DemoShip) kit::Punch(DemoShip->transform());
  });
  stage_->SpecialDestroyed.Connect([this] {
    OnSpecialDestroyed();
    if (Block != BlockKind::Energy) return;
    // Five arrival times are queued, 0.35 to 0.75 seconds ahead in steps of 0.1. They go in rising
    // order, and LateUpdate relies on that when it looks only at the front.
    for (int i = 0; i < 5; ++i) motes_.push_back(Time::time() + 0.35f + 0.1f * static_cast<float>(i));
  });
  stage_->LoopRestarted.Connect([this] { OnLoopRestarted(); });
  if (Block == BlockKind::Explosive) {
    // The run's own explosion rings, on the demonstration's grid.
    PlanetConfig defaults;
    // Starts with the built-in defaults so the demonstration works without a run. The pointer may
    // refer to the local object, so it must not be kept beyond this block.
    const PlanetConfig* config = &defaults;
    if (SpecialBlockIntroController::ConfigSource && SpecialBlockIntroController::ConfigSource())
      config = SpecialBlockIntroController::ConfigSource();
    else if (PlanetMiningSetup::Instance && PlanetMiningSetup::Instance->Config())
      config = &PlanetMiningSetup::Instance->Config()->Planet;
    blast_ = gameObject()->AddComponent<BlockExplosionRunner>();
    // The runner is given the address of the stage's grid, so the stage has to exist already and
    // must outlive the runner's use of it.
    blast_->Init(&stage_->grid(), config->ExplosiveRadiusCells, config->ExplosionDelayPerRing);
  }
  if (DemoView) {
    Transform* t = DemoView->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      GameObject* child = t->GetChild(i)->gameObject();
      // The special block is found by the name the template gave it; renaming it there would leave
      // it without its colour and icon.
      if (child->name() == "Block") {
        if (auto* img = child->GetComponent<ui::Image>()) img->setColor(KindColor(Block));
        kit::Icon(child, KindIcon(Block), 30).Color(kit::Theme::Current().palette.backdrop);
      }
    }
  }
}

void SpecialBlockInfoPopup::ApplyEnergyBar() {
  if (EnergyBarFill) EnergyBarFill->setFillAmount(fill_);
  if (!EnergyBarText) return;
  // A maximum below 1 counts as 1, so the text never shows a total of zero or less.
  const std::int32_t m = std::max(1, EnergyTextMax);
  // A fill of 0.25 with a maximum of 10 is 2.5 and shows as "2/10".
  const double shown = std::nearbyint(static_cast<double>(fill_) * m);  // halves to even
  Loc::SetText(*EnergyBarText, std::to_string(static_cast<long long>(shown)) + "/" + std::to_string(m));
}

void SpecialBlockInfoPopup::OnEnergyOrbArrived() {
  pulse_ = 1;
  // The fill stops at 1, so extra orbs still make the icon pulse but can't push the bar or its
  // text past full.
  fill_ = std::min(1.0f, fill_ + EnergyFillPerOrb);
  ApplyEnergyBar();
}

void SpecialBlockInfoPopup::OnSpecialDestroyed() {
  if (Block != BlockKind::Gold || !GoldRewardPop) return;
  // The reward is only scheduled here: it appears 0.55 seconds after the block breaks and goes 1
  // second later, both handled in LateUpdate.
  gold_show_ = Time::time() + 0.55f;
  gold_hide_ = gold_show_ + 1.0f;
}

void SpecialBlockInfoPopup::OnLoopRestarted() {
  // Each loop starts from the same fill as Init, so the gain shown does not build up from one loop
  // to the next.
  fill_ = EnergyFillBase;
  ApplyEnergyBar();
}

void SpecialBlockInfoPopup::OnOkayClicked() {
  // Both buttons lead here, so the flag makes sure the close is requested once even if both are
  // pressed.
  if (closing_) return;
  closing_ = true;
  PopupFactory::CloseActivePopup(true, Callback());
}

void SpecialBlockInfoPopup::DrawStage() {
  if (!stage_) return;
  const MiningGrid& g = stage_->grid();
  const int n = SpecialBlockDemoStage::kGridSize;
  // Equals c + c * n, the index the template stored for the middle cell; with c = 5 and n = 11
  // both give 60.
  const int special = SpecialBlockDemoStage::kSpecialCell * (n + 1);
  const bool firing = Time::time() < flash_until_;
  if (DemoBeam && DemoBeam->activeSelf() != firing) DemoBeam->SetActive(firing);
  for (const auto& [index, image] : DemoCells) {
    if (!image) continue;
    const bool solid = g.IsSolid(index % n, index / n);
    // The active state is written only when it differs, so unchanged cells cost no switching each
    // frame.
    if (image->gameObject()->activeSelf() != solid) image->gameObject()->SetActive(solid);
    // The colour is set every frame while the block stands, so the white flash during a shot ends
    // by itself.
    if (index == special && solid)
      image->setColor(firing ? Color{1, 1, 1, 1} : KindColor(Block));
  }
}

void SpecialBlockInfoPopup::LateUpdate() {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  if (stage_) {
    // The stage is advanced first because its signals can queue orbs and schedule the gold reward,
    // which the steps below then see in the same frame.
    stage_->Tick(now);
    DrawStage();
  }
  // A loop and not a single check, since a long frame can pass several arrival times and each orb
  // must still add its share.
  while (!motes_.empty() && motes_.front() <= now) {
    motes_.erase(motes_.begin());
    OnEnergyOrbArrived();
  }
  if (pulse_ > 0) {
    // The pulse fades from 1 to 0 in 0.2 seconds, taking the icon from 1.18 times its size back to
    // exactly its resting scale, because the value is cut off at 0.
    pulse_ = std::max(0.0f, pulse_ - 5.0f * dt);
    if (EnergyFlyTarget) EnergyFlyTarget->transform()->setLocalScale(fly_base_scale_ * (1 + 0.18f * pulse_));
  }
  // A negative time means no reward is scheduled.
  if (gold_show_ >= 0 && GoldRewardPop) {
    Transform* t = GoldRewardPop->transform();
    if (!GoldRewardPop->activeSelf() && now >= gold_show_) {
      GoldRewardPop->SetActive(true);
      t->setLocalScale(gold_base_scale_ * 0.3f);
    }
    if (GoldRewardPop->activeSelf()) {
      // Covers a share of the remaining distance each frame: 0.02 seconds gives 0.2. The clamp
      // keeps a frame longer than 0.1 seconds from overshooting the full size.
      const float k = std::clamp(dt * 10.0f, 0.0f, 1.0f);
      const Vec3 s = t->localScale();
      t->setLocalScale(s + (gold_base_scale_ - s) * k);
    }
    if (now >= gold_hide_) {
      GoldRewardPop->SetActive(false);
      // Clears the schedule so the reward stays hidden until the block is destroyed again.
      gold_show_ = -1;
    }
  }
}

void SpecialBlockInfoPopup::OnDestroy() {
  if (blast_) blast_->Detach();  // before the grid it listens to goes
  stage_.reset();
  // Runs however the popup goes away, so a pause taken in Init is given back even when neither
  // button was pressed.
  if (paused_ && ResumeGame) ResumeGame();
  paused_ = false;
}

void InstallSpecialBlockIntro(gameui::GamePopupController& popups) {
  // An already assigned template is kept, so one set earlier takes the place of the built-in
  // popup.
  if (!popups.SpecialBlockInfoPopupPrefab.IsSet()) popups.SpecialBlockInfoPopupPrefab = SpecialBlockInfoPopup::MakeTemplate();
}

}  // namespace orv::run
