/*
 * Puts the flying pickup on the HUD: it feeds the pickup logic with world positions, income and
 * broken cells, and draws the state that comes back. InitCopy builds the logic from a set of
 * service callbacks, and a copy that follows the main run also subscribes to planets, credits and
 * prestiges. Update steps the logic each frame and Apply moves the tag to match. A broken cell may
 * spawn an armed pickup, and a tap that yields a reward opens the claim popup. Config must be set
 * before initialisation, as the logic is built from it.
 */
#include "game/monetisation/views/rewarded_ad_offer_ui.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/views/rewarded_ad_offer_popup.h"
#include "game/progression/prestige_system.h"
#include "game/mining/mining_grid.h"
#include "game/mining/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/ship_view.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"

namespace orv::monetisation {

namespace kit = ui::kit;

namespace {
constexpr float kTagSize = 84;
// Past the reset's frame, the next planet's build and the fade that follows.
constexpr std::int64_t kFreeClearedAfterFrames = 30;

// An unset pause hook counts as not paused.
bool GamePaused() { return run::PlayerShip::GamePaused && run::PlayerShip::GamePaused(); }

// Popups still waiting in the queue count too, so the gap between two queued popups does not read
// as free. Without a controller nothing is busy.
bool PopupsBusy() {
  auto* p = gameui::GamePopupController::Instance();
  return p && (p->IsPopupActive() || p->IsPopupShowing() || !p->queue().empty());
}
}  // namespace

RewardedAdOfferUI* RewardedAdOfferUI::BuildOnHud(GameObject* hud, int glyph) {
  const kit::Theme& th = kit::Theme::Current();
  const kit::Palette& pal = th.palette;
  kit::Element root = kit::Rect(hud, "RewardedAdOffer").Fill();
  auto* ui = root.object()->AddComponent<RewardedAdOfferUI>();
  ui->Rect = root.rect();
  // Two nested objects keep the motions apart: FlyRoot takes the path, scale and rotation, while
  // Bob adds only a vertical offset inside it. Writing both to one object would make them
  // overwrite each other.
  GameObject* fly = ui::CreateUiObject("FlyRoot", root.transform());
  kit::Element(fly).Anchor({0.5f, 0.5f}).Size(kTagSize, kTagSize);
  GameObject* bob = ui::CreateUiObject("Bob", fly->transform());
  kit::Element(bob).Fill(0);
  kit::ButtonElement tag = kit::Button(bob, "", kit::Accent::Gems, kit::ButtonKind::Secondary).Name("OfferButton").Fill(0);
  kit::Icon(tag, glyph < 0 ? kIconGem : glyph, 52).Name("Glyph");
  auto badge = kit::Image(tag, th.PillSprite(), pal.backdrop.WithAlpha(0.9f), "Ad").Anchor({0.5f, 0}).Size(60, 26).Pos(0, -6);
  kit::Label(badge, "AD", kit::TextStyle::Small).Fill().Align(ui::HAlign::Center).Color(pal.credits);
  ui->FlyRoot = ui::RectTransform::On(fly);
  ui->BobChild = ui::RectTransform::On(bob);
  ui->OfferButton = tag.button();
  Ref<RewardedAdOfferUI> self(ui);
  kit::Rebind(ui->OfferButton->onClick, ui, [self] {
    if (self) self->OnOfferClicked();
  });
  // Starts hidden; Apply switches it on once the logic reports an active pickup.
  fly->SetActive(false);
  return ui;
}

// The callbacks hold a Ref to this view and test it, so a call after the view is gone gives an
// empty position or a zero cell size. InitCopy adds playable, which is not set here.
RewardedAdPickup::Services RewardedAdOfferUI::MakeServices(OfferChannel channel) {
  RewardedAdPickup::Services s;
  s.main_screen_covered = [] { return gameui::GameplayUI::IsMainScreenCovered(); };
  s.popups_busy = &PopupsBusy;
  // Captured by value: changing Config.DailyLimit later does not reach this service until the copy
  // is initialised again.
  const std::int32_t limit = Config.DailyLimit;
  s.daily_remaining = [limit, channel] { return RewardedOfferState::Remaining(channel, limit); };
  Ref<RewardedAdOfferUI> self(this);
  s.cell_layout = [self](int x, int y) -> std::optional<Vec2> {
    if (!self || !self->renderer_) return std::nullopt;
    const Vec2 w = self->renderer_->CellCenterToWorld(x, y);
    return self->WorldToLayout({w.x, w.y, 0});
  };
  s.ship_world = []() -> std::optional<Vec3> {
    // Looked up on each call because the run and its ship may not exist yet or may have been
    // replaced. Without a ship there is no position.
    auto* run = run::PlanetMiningSetup::Instance;
    run::ShipView* ship = run ? run->Ship() : nullptr;
    if (!ship) return std::nullopt;
    return ship->transform()->position();
  };
  s.world_layout = [self](Vec3 w) -> std::optional<Vec2> { return self ? self->WorldToLayout(w) : std::nullopt; };
  s.cell_size = [self] {
    return self && self->renderer_ ? self->renderer_->Frame().CellSize() : 0.0f;
  };
  return s;
}

RewardedAdOfferUI::Copy RewardedAdOfferUI::MainCopy() {
  Copy c;
  c.playable = [] { return !gameui::GameplayUI::IsAwayFromOwnPlanet() && !GamePaused(); };
  return c;
}

// A channel without an entry is never playable. Otherwise the mode, the event economy, the active
// ad mode and an unpaused game must all hold at the same moment.
bool RewardedAdOfferUI::MainRunModeCopyPlayable(OfferChannel channel) {
  const OfferChannelEntry* e = OfferChannels::Find(channel);
  return e && gameui::GameplayUI::InMode(e->mode) && PlayerData::InEventEconomy() && AdRoasMode::IsActive() &&
         !GamePaused();
}

RewardedAdOfferUI::Copy RewardedAdOfferUI::MainRunModeCopy(OfferChannel channel) {
  Copy c;
  c.channel = channel;
  c.playable = [channel] { return MainRunModeCopyPlayable(channel); };
  c.event = true;
  return c;
}

// For an event with its own playfield: follows_main_run is false, so InitCopy returns before
// subscribing to the main run's planets, credits and prestiges.
void RewardedAdOfferUI::InitEventCopy(double now, OfferChannel channel, std::function<bool()> playable,
                                      std::function<std::optional<Vec3>()> ship_world) {
  InitCopy(now, {.channel = channel,
                 .playable = std::move(playable),
                 .ship_world = std::move(ship_world),
                 .follows_main_run = false,
                 .event = true});
}

void RewardedAdOfferUI::InitCopy(double now, Copy copy) {
  RewardedAdPickup::Services s = MakeServices(copy.channel);
  s.playable = std::move(copy.playable);
  // Replaces the main run's ship only when the copy brings its own; an empty function keeps the
  // default from MakeServices.
  if (copy.ship_world) s.ship_world = std::move(copy.ship_world);
  pickup_ = std::make_unique<RewardedAdPickup>(std::move(s), Config, copy.channel);
  pickup_->Init(now);
  // Comes after Init, so the event entry acts on a pickup that is already initialised with the
  // same time.
  if (copy.event) pickup_->EnteredEvent(now);
  // Drops the subscriptions of an earlier initialisation, so credits are not recorded twice when a
  // copy is set up again.
  subs_.clear();
  if (!copy.follows_main_run) return;
  subs_.emplace_back(run::PlanetMiningSetup::PlanetBuilt.Connect(this, [this](run::PlanetRenderer* r) { Bind(r); }));
  subs_.emplace_back(PlayerData::CreditsAwarded.Connect(this, [this](BigDouble amount) {
    if (pickup_) pickup_->Income().Record(Time::realtimeSinceStartup(), amount);
  }));
  // A prestige starts the income over: the run it ended no longer prices a reward.
  subs_.emplace_back(PrestigeSystem::PrestigePerformed.Connect(this, [this] { ClearIncome(); }));
  // A planet built before this call raised its signal with nobody listening here, so the current
  // one is bound by hand.
  if (auto* run = run::PlanetMiningSetup::Instance) Bind(run->Planet());
}

// Empties the income history without freeing it in the prestige's own frame: the entries are moved
// aside and Update releases them later.
void RewardedAdOfferUI::ClearIncome() {
  if (!pickup_) return;
  IncomeWindow& live = pickup_->Income();
  if (live.Size() == 0) return;
  // Saved first because the fresh window below comes with its default retention, which would
  // otherwise replace the configured one.
  const float retention = live.RetentionSeconds;
  // A second clearing before then frees the first one's entries in its own frame.
  cleared_income_ = std::make_unique<IncomeWindow>(std::move(live));
  live = IncomeWindow{};
  live.RetentionSeconds = retention;
  // With 30 frames of delay, a history cleared at frame 1000 is freed by the first Update at frame
  // 1030 or later.
  free_cleared_at_ = Time::frameCount() + kFreeClearedAfterFrames;
}

void RewardedAdOfferUI::Bind(run::PlanetRenderer* renderer) {
  // The same renderer announced again keeps its existing subscription.
  if (renderer_.get() == renderer) return;
  // The old grid is let go before the renderer changes, so its cells are never converted with the
  // new planet's layout. A null renderer simply leaves the view unbound.
  grid_sub_ = Connection{};
  renderer_ = Ref<run::PlanetRenderer>(renderer);
  run::MiningGrid* grid = renderer ? renderer->Grid() : nullptr;
  if (grid)
    grid_sub_ = grid->CellDestroyed.Connect(this, [this](int x, int y, double, BlockKind) { OnCellDestroyed(x, y); });
}

// Converts a world point to the local space of the HUD-filling Rect, the space FlyRoot is placed
// in. Empty when there is no main camera or Rect, or when the point cannot be mapped.
std::optional<Vec2> RewardedAdOfferUI::WorldToLayout(Vec3 world) const {
  Camera* cam = Camera::Main();
  if (!cam || !Rect) return std::nullopt;
  const Vec3 screen = cam->WorldToScreenPoint(world);
  // A negative depth lies behind the camera, where the projected x and y would be misleading.
  if (screen.z < 0) return std::nullopt;
  ui::Canvas* canvas = GetComponentInParent<ui::Canvas>();
  ui::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  // An overlay canvas is drawn without a camera, so the conversion gets null for it, and also when
  // no canvas is found.
  const Camera* ui_cam = root && root->EffectiveMode() != ui::RenderMode::ScreenSpaceOverlay ? root->worldCamera() : nullptr;
  Vec2 local;
  if (!ui::ScreenPointToLocalPointInRectangle(Rect.get(), {screen.x, screen.y}, ui_cam, &local)) return std::nullopt;
  return local;
}

void RewardedAdOfferUI::OnCellDestroyed(int x, int y) {
  // The armed test comes before the projections, so the many cells broken while no pickup is
  // waiting cost almost nothing.
  if (!pickup_ || !renderer_ || !pickup_->armed()) return;
  Camera* cam = Camera::Main();
  if (!cam) return;
  const Vec2 w = renderer_->CellCenterToWorld(x, y);
  const Vec3 screen = cam->WorldToScreenPoint({w.x, w.y, 0});
  const Vec2 size{static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
  // A spawn is drawn at once and does not wait for the next Update.
  if (pickup_->OnCellDestroyed(x, y, screen, size, WorldToLayout({w.x, w.y, 0}))) Apply();
}

void RewardedAdOfferUI::OnOfferClicked() {
  if (!pickup_) return;
  // An empty result means the tap earned nothing, and the view stays as it is.
  const auto reward = pickup_->Tap(Time::realtimeSinceStartup(), PlayerData::OnboardingSkillEquipDone());
  if (!reward) return;
  // Brings the tag in line with the state after the tap before the popup opens over it.
  Apply();
  RewardedAdOfferPopup::Show(*reward, Config);
}

void RewardedAdOfferUI::DismissLiveOffer() {
  if (!pickup_) return;
  pickup_->Dismiss();
  Apply();
}

void RewardedAdOfferUI::Update() {
  if (cleared_income_ && Time::frameCount() >= free_cleared_at_) cleared_income_.reset();
  if (!pickup_) return;
  // Read again each frame so that a resized screen is followed. A Rect 1080 units wide gives a
  // half width of 540.
  if (Rect) pickup_->half_width = Rect->rect().width * 0.5f;
  pickup_->Frame(Time::realtimeSinceStartup(), Time::deltaTime());
  Apply();
}

// The one place that writes the tag's transform, so each change to the pickup's state has to be
// followed by a call here to show before the next frame.
void RewardedAdOfferUI::Apply() {
  if (!FlyRoot || !pickup_) return;
  GameObject* fly = FlyRoot->gameObject();
  const bool on = pickup_->active();
  if (fly->activeSelf() != on) fly->SetActive(on);
  // A hidden tag keeps its last transform; it is placed anew in the same call that shows it.
  if (!on) return;
  FlyRoot->setAnchoredPosition(pickup_->position());
  const float s = pickup_->scale();
  FlyRoot->transform()->setLocalScale({s, s, 1});
  FlyRoot->transform()->setLocalRotationZ(pickup_->rotation());
  if (BobChild) BobChild->setAnchoredPosition({0, pickup_->bob()});
}

// The handlers capture this, so they are disconnected as the component goes, before another cell,
// credit or prestige signal can reach it.
void RewardedAdOfferUI::OnDestroy() {
  grid_sub_ = Connection{};
  subs_.clear();
}

}  // namespace orv::monetisation
