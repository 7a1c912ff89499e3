/*
 * Drives the gameplay HUD: its readouts, the holds that keep a reward out of a readout until it is
 * released, the tab badges, the fade, and the switch between the main layout and an event mode's.
 * Signals redraw at once or, for credits and energy, raise a flag that LateUpdate answers once a
 * frame; LateUpdate also runs count-ups, punches, hold expiries and the badge poll. A hold is only
 * subtracted from what is shown, so the balance itself is untouched. Awake connects the signals,
 * Init follows once the scene has wired its objects, and OnPlanetBuilt supplies the grid the cell
 * count reads.
 */
#include "game/hud/gameplay_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/kit/theme.h"
#include "engine/render/icon_sheet.h"
#include "game/localization/localization.h"
#include "game/mining/credit_multiplier_sources.h"
#include "game/mining/mining_grid.h"
#include "game/mining/sector_progress.h"
#include "game/state/economy.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gameui {

namespace {
bool Ask(const std::function<bool()>& f, bool fallback) { return f ? f() : fallback; }
float OutQuad(float t) { return 1 - (1 - t) * (1 - t); }
// The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }
void SetScale(ui::Label* l, float s) { l->transform()->setLocalScale({s, s, 1}); }
}  // namespace

void HudHooks::Reset() {
  Wallets = {};
  ModeWallets = nullptr;
  EventGemBalance = nullptr;
  EventPlanetName = nullptr;
  IsBoostVisible = nullptr;
  EventLayoutChanged = nullptr;
  HudTabs::Reset();
}

// The time source of holds, count-ups, punches and the badge poll. Without `Now` it is unscaled,
// so a changed time scale does not stretch them; the fade counts Time::deltaTime instead.
double GameplayUI::Clock() const { return Now ? Now() : Time::unscaledTimeAsDouble(); }

// ---- life cycle ------------------------------------------------------------------------------------

void GameplayUI::Awake() {
  Instance = this;
  InstallFlyAndPopupHooks();
  // The mode switch sets the layout; a second HUD (a scenario's) leaves the first one's slot.
  hud_mode_ = events::EventModeHooks::SetHudMode.Install([this](std::optional<EventModeId> m) { SetEventMode(m); });

  // Gems redraw on each change, while credits and energy only raise a flag, so many changes within
  // one frame cost a single redraw in LateUpdate.
  Listen(PlayerData::GemsChanged, [this](std::int64_t) { UpdateGemUI(); });
  Listen(PlayerData::CreditsChanged, [this](const BigDouble&) { credit_dirty_ = true; });
  Listen(PlayerData::EnergyChanged, [this](std::int64_t) { energy_dirty_ = true; });
  // The same sources as the multiplier breakdown, so the chip and the popup agree.
  Listen(run::CreditMultiplierSources::Changed(), [this] { UpdateBoostUI(); });
  // An owner's state changed: its badges, pointers and reveals are asked again.
  Listen(HudTabs::ChangedSignal(), [this] { ApplyOnboarding(); });
  Listen(TabBarUI::TabChanged, [this](TabIds tab) { OnTabChanged(tab); });
  Listen(TabBarUI::PageClosed, [this] { ApplyOnboarding(); });
}

void GameplayUI::Init(GameController* controller) {
  // The scene wires the objects after the component is added, so they are taken here.
  for (const Ref<GameObject>& panel : RevealPanels)
    if (panel) panel->SetActive(false);
  std::vector<GameObject*> show_main_page = {ShowMainPageElement.get()};
  for (const EventLayout& l : layouts_) show_main_page.push_back(l.ShowMainPage.get());
  for (GameObject* b : show_main_page) {
    if (!b) continue;
    b->SetActive(false);
    if (auto* button = b->GetComponent<ui::Button>()) Listen(button->onClick, [this] { OnShowMainPageClicked(); });
  }
  for (std::size_t i = 0; i < kModeCount; ++i) {
    // A layout on the main run may share the run's bar; its own starts hidden.
    const EventLayout& l = layouts_[i];
    if (HudModes::Is(static_cast<EventModeId>(i), HudModeEntry::Layout::OnMainRun) && l.TabBar &&
        !(TabBar && TabBar->gameObject() == l.TabBar.get()))
      l.TabBar->SetActive(false);
  }
  // Taken before a punch can tint the labels: each coloured punch starts from this colour and
  // returns to it, so a later reading could keep a tint for good.
  if (CreditText) credit_.BaseColor = CreditText->color();
  for (std::size_t i = 0; i < kModeCount; ++i)
    if (mode_credit_text_[i]) warps_[i].BaseColor = mode_credit_text_[i]->color();
  if (TabBar) TabBar->Init(controller);
  if (Icons) Icons->Init();
  // Installed again here: the popup factory may have been made after this HUD.
  InstallFlyAndPopupHooks();
  // The flies take the shipped sizes (the built-in defaults suit a smaller canvas than the HUD's).
  if (!widgets::GemFlyFx::InstalledConfig) {
    // Static because InstalledConfig keeps its address, which has to stay valid after this HUD is
    // gone.
    static widgets::RewardFlyFxConfig shipped;
    shipped = widgets::LoadRewardFlyConfig(Loc::AssetDir());
    widgets::GemFlyFx::InstalledConfig = &shipped;
  }
  widgets::GemFlyFx::Prewarm();
  ApplyOnboarding();
  UpdateGemUI();
  UpdateCreditUI();
  UpdateEnergyUI();
  UpdateBoostUI();
  UpdatePlanetText();
  UpdateGalaxyText();
}

// Runs from Awake and again from Init. The callbacks are made once and test their Ref to the HUD
// on every call, so a fly that outlives it gets null, zero or nothing done; the installation at
// the end is repeated each time, and the last HUD to do it holds the slot.
void GameplayUI::InstallFlyAndPopupHooks() {
  if (!fly_hud_) {
    fly_hud_ = std::make_unique<widgets::GemFlyHud>();
    Ref<GameplayUI> self(this);
    fly_hud_->gem_text = [self]() -> ui::Label* { return self ? self->GemText.get() : nullptr; };
    fly_hud_->gem_icon_world_pos = [self] { return self ? self->GemIconWorldPos() : Vec3{}; };
    fly_hud_->hold_gems = [self](std::int64_t a) {
      if (self) self->HoldGems(a);
    };
    fly_hud_->release_gems = [self](std::int64_t a) {
      if (self) self->ReleaseGems(a);
    };
    fly_hud_->event_gem_text = [self]() -> ui::Label* { return self ? self->EventGemText.get() : nullptr; };
    fly_hud_->event_gem_icon_world_pos = [self] { return self ? self->EventGemIconWorldPos() : Vec3{}; };
    fly_hud_->hold_event_gems = [self](std::int64_t a, float seconds) {
      if (self) self->HoldEventGems(a, seconds);
    };
    fly_hud_->event_gem_hold = [self]() -> std::int64_t { return self ? self->EventGemHold() : 0; };
    fly_hud_->refresh_event_gem_hold = [self] {
      if (self) self->RefreshEventGemHold();
    };
    fly_hud_->release_event_gems = [self](std::int64_t a) {
      if (self) self->ReleaseEventGems(a);
    };
  }
  widgets::GemFlyHud::Installed = fly_hud_.get();
  // The popup queue waits while a page or a reveal panel covers the main screen.
  if (auto* popups = GamePopupController::Instance()) popups->mainScreenCovered = [] { return IsMainScreenCovered(); };
}

// Clears the instance and the fly slot only while they are this HUD's own, so a newer HUD keeps
// its place. Completions of an unfinished fade are dropped here, not run.
void GameplayUI::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  if (fly_hud_ && widgets::GemFlyHud::Installed == fly_hud_.get()) widgets::GemFlyHud::Installed = nullptr;
  ActiveMode.reset();
  hud_mode_.Disconnect();
  grid_ = nullptr;
  if (Minimap) Minimap->SetPlanet(nullptr, {});
  fade_ = {};
  credit_.Kill();
  for (CountUp& w : warps_) w.Kill();
}

// Takes the new planet's grid, or null for none, which hides the cell count. With an owner given,
// LateUpdate lets the grid go once that owner is gone; without one, ForgetGrid has to be called
// before the grid is destroyed, because the pointer is read every frame.
void GameplayUI::OnPlanetBuilt(const run::MiningGrid* grid, const Object* owner, widgets::MinimapSource minimap) {
  grid_ = grid;
  grid_owner_ = const_cast<Object*>(owner);
  grid_owned_ = owner != nullptr;
  if (Minimap) {
    minimap.planet = run::SectorProgress::Current();
    Minimap->SetPlanet(const_cast<run::MiningGrid*>(grid), std::move(minimap));
  }
  // The planet's cell count, not what is left of it: a planet restored from its save keeps
  // counting the cells broken before.
  total_solid_ = grid ? std::max(grid->GeneratedSolidCount(), grid->SolidCount()) : 0;
  // No real count is -1, so the text is written even when the new planet has as many broken cells
  // as the last one showed.
  last_mined_shown_ = -1;
  ShowCellCount(grid != nullptr);
  UpdatePlanetText();
  UpdateGalaxyText();
  UpdateCellCountText();
  UpdateBadges();
}

// Lets go of the grid only if it is the one on show, so a late call for an earlier planet leaves
// its successor alone.
void GameplayUI::ForgetGrid(const run::MiningGrid* grid) {
  if (grid_ == grid) {
    grid_ = nullptr;
    if (Minimap) Minimap->SetPlanet(nullptr, {});
    grid_owned_ = false;
    ShowCellCount(false);
  }
}

void GameplayUI::LateUpdate() {
  const double now = Clock();
  if (!multiplier_x_) ShowCellCount(grid_ != nullptr);  // the first frame: no planet yet, no pill
  // The owner's Ref reads as null once the owner is destroyed, and the grid is taken to have gone
  // with it. This has to come before the cell count below, which reads the grid.
  if (grid_owned_ && !grid_owner_ && grid_) {
    grid_ = nullptr;
    if (Minimap) Minimap->SetPlanet(nullptr, {});
    ShowCellCount(false);
  }
  if (grid_) UpdateCellCountText();
  // The map belongs to the run: a page covers it, the overlay layouts have none, and without a
  // planet it would show an empty (white) texture.
  if (Minimap && TabBar) {
    const bool want = TabBar->IsOnMainTab() && !InOverlayMode() && grid_;
    if (Minimap->gameObject()->activeSelf() != want) Minimap->gameObject()->SetActive(want);
  }
  // The icon column is the main screen's too; a page or an overlay's screen drawn over it would
  // show it through.
  if (Icons && TabBar) {
    const bool want = TabBar->IsOnMainTab() && !InOverlayMode();
    if (Icons->gameObject()->activeSelf() != want) Icons->gameObject()->SetActive(want);
  }
  if (credit_dirty_) {
    credit_dirty_ = false;
    UpdateCreditUI();
  }
  if (energy_dirty_) {
    energy_dirty_ = false;
    UpdateEnergyUI();
  }
  if (!mode_wallets_.empty()) UpdateModeWallets();
  TickCountUp(credit_, now);
  // A count-up empties the hold by itself; this catches a hold that was never released, and shows
  // the whole amount at once when its time is up.
  if (credit_.Hold > BigDouble::Zero() && now > credit_.HoldExpiry) {
    credit_.CountStart = -1;  // a running punch is left to finish
    credit_.Hold = BigDouble::Zero();
    UpdateCreditUI();
  }
  TickPunch(CreditText.get(), credit_.Pop, now);
  for (std::size_t i = 0; i < kModeCount; ++i) {
    CountUp& w = warps_[i];
    // A warp's credits stay held while the mode's shop is open and start counting up on the first
    // frame it is not. Without a ShopOpen hook the answer is no, so the count-up starts on the
    // next LateUpdate after the hold.
    const bool shop_open = w.ReleasePending && Ask(HudHooks::Wallets[i].ShopOpen, false);
    TickWarp(w, mode_credit_text_[i].get(), HudModes::Of(static_cast<EventModeId>(i)).credit_punch, shop_open, now);
  }
  if (gem_hold_ > 0 && now > gem_hold_expiry_) {
    gem_hold_ = 0;
    UpdateGemUI();
  }
  if (event_gem_hold_ > 0 && now > event_gem_hold_expiry_) {
    event_gem_hold_ = 0;
    UpdateEventGemUI();
  }
  TickPunch(GemText.get(), gem_punch_, now);
  TickPunch(EventGemText.get(), event_gem_punch_, now);
  if (now >= next_badge_poll_) {
    // Some badges move with the server date and slow state alone: once a minute is enough.
    next_badge_poll_ = now + 60;
    UpdateBadges();
  }
  // Last in the frame, because a finished fade runs its callers' completions, and those may change
  // what the steps above read.
  TickFade();
}

// ---- readouts --------------------------------------------------------------------------------------

void GameplayUI::UpdateGemUI() {
  if (!GemText) return;
  // With 120 gems and 50 held it shows 70. If gems are spent during a hold the difference can fall
  // below zero, and the readout stays at 0.
  const std::int64_t shown = std::max<std::int64_t>(0, PlayerData::Gems() - gem_hold_);
  GemText->setText(ui::kit::SpriteTag(kIconGem) + GameUtilities::FormatCount(shown));
}

// Writes one of three readouts: the active mode's own wallet, the event economy's label, or the
// main credits. A mode lacking a label or a Balance hook falls through to the next. The holds of
// the mode and of the main run are separate, and the event economy's label has none taken off.
void GameplayUI::UpdateCreditUI() {
  if (ActiveMode && HasLayout(*ActiveMode)) {
    const std::size_t i = Slot(*ActiveMode);
    const HudHooks::EventWallet& wallet = HudHooks::Wallets[i];
    if (ui::Label* label = mode_credit_text_[i].get(); label && wallet.Balance) {
      BigDouble d = wallet.Balance() - warps_[i].Hold;
      if (!(d > BigDouble::Zero())) d = BigDouble::Zero();
      label->setText(wallet.Format ? wallet.Format(d) : Methods::Notate(d, 2));
      return;
    }
  }
  if (PlayerData::InEventEconomy() && EventCreditText) {
    EventCreditText->setText(GameUtilities::FormatCost(PlayerData::Credits()));
    return;
  }
  if (!CreditText) return;
  BigDouble c = PlayerData::Credits() - credit_.Hold;
  if (c < BigDouble::Zero()) c = BigDouble::Zero();
  CreditText->setText(GameUtilities::FormatCost(c));
}

void GameplayUI::UpdateEnergyUI() {
  if (!EnergyText) return;
  // In the number notation, as the cell count: a stored amount far past the cap (a reward, a
  // restored save) stays inside the pill instead of running digit by digit across the HUD.
  const auto notate = [](std::int64_t v) { return Methods::NotateInt(BigDouble(static_cast<double>(v)), 2); };
  EnergyText->setText(notate(PlayerData::Energy()) + "/" + notate(PlayerData::MaxEnergy));
}

void GameplayUI::UpdateBoostUI() {
  ui::Label* label = PlayerData::InEventEconomy() && EventBoostMultiplierText ? EventBoostMultiplierText.get()
                                                                                : BoostMultiplierText.get();
  if (label) label->setText(GameUtilities::FormatMultiplier(CreditEconomy::TotalCreditMultiplier()));
}

void GameplayUI::UpdatePlanetText() {
  // A main-run mode without a label of its own borrows the planet's for its name; with no name
  // hook the text is left empty.
  ui::Label* label = InMainRunMode() && EventPlanetText ? EventPlanetText.get() : PlanetText.get();
  if (!label) return;
  if (InMainRunMode())
    Loc::SetText(*label, HudHooks::EventPlanetName ? HudHooks::EventPlanetName() : std::string());
  else
    Loc::SetText(*label, Loc::Planet(run::SectorProgress::Current()));
}

void GameplayUI::UpdateGalaxyText() {
  if (!GalaxyText) return;
  const char* key = ActiveMode ? HudModes::Of(*ActiveMode).galaxy_text_key : nullptr;
  Loc::SetText(*GalaxyText, key ? Loc::Get(key) : Loc::Galaxy(run::SectorProgress::Galaxy()));
}

// Shows or hides the cell-count pill and moves the multiplier's pill to suit. With the multiplier
// at x = 200 and the count at x = 0, hiding the count moves the multiplier to 0, into the free
// place, and showing it again moves it back to 200. The height is kept, and nothing is moved if
// either rect is absent.
void GameplayUI::ShowCellCount(bool shown) {
  Transform* pill = CellCountText ? CellCountText->transform()->parent() : nullptr;
  if (!pill) return;
  if (pill->gameObject()->activeSelf() != shown) pill->gameObject()->SetActive(shown);
  Transform* mult = BoostMultiplierText ? BoostMultiplierText->transform()->parent() : nullptr;
  auto* m = mult ? ui::RectTransform::On(mult->gameObject()) : nullptr;
  auto* p = ui::RectTransform::On(pill->gameObject());
  if (!m || !p) return;
  // The scene's x is kept from the first call that finds both pills, before anything is moved;
  // read later, it could be the borrowed place. LateUpdate keeps calling until it is set.
  if (!multiplier_x_) multiplier_x_ = m->anchoredPosition().x;
  const Vec2 at{shown ? *multiplier_x_ : p->anchoredPosition().x, m->anchoredPosition().y};
  if (m->anchoredPosition() != at) m->setAnchoredPosition(at);
}

void GameplayUI::UpdateCellCountText() {
  if (InOverlayMode()) return;
  ui::Label* label = InMainRunMode() && EventCellCountText ? EventCellCountText.get() : CellCountText.get();
  if (!label || !grid_) return;
  // Of 1000 cells with 400 still solid, 600 are broken. This runs every frame with a planet, so
  // the text is built only when that number changes, and the total's half only when the total
  // does; callers that switch the label reset last_mined_shown_ to force a write.
  const int broken = std::max(0, total_solid_ - grid_->SolidCount());
  if (broken == last_mined_shown_) return;
  last_mined_shown_ = broken;
  if (total_text_of_ != total_solid_) {
    total_text_ = "/" + Methods::NotateInt(total_solid_, 2);
    total_text_of_ = total_solid_;
  }
  label->setText(Methods::NotateInt(broken, 2) + total_text_);
}

void GameplayUI::UpdateEventGemUI() {
  if (!EventGemText) return;
  const std::int64_t balance = HudHooks::EventGemBalance ? HudHooks::EventGemBalance() : 0;
  EventGemText->setText(ui::kit::SpriteTag(kIconGem) +
                         GameUtilities::FormatCount(std::max<std::int64_t>(0, balance - event_gem_hold_)));
}

// ---- holds -----------------------------------------------------------------------------------------

void GameplayUI::HoldGems(std::int64_t amount) {
  // Amounts add up into one hold with one deadline: 30 and then 20 keep 50 out of the readout, and
  // whatever is still held when the deadline passes appears at once.
  if (amount <= 0) return;
  gem_hold_ += amount;
  gem_hold_expiry_ = Clock() + GemHoldMaxSeconds;  // restarts, does not extend
  UpdateGemUI();
}

void GameplayUI::ReleaseGems(std::int64_t amount) {
  // The hold may have expired already or be smaller than the amount, so it stops at zero; the
  // readout bounces in either case.
  if (amount > 0 && gem_hold_ > 0) {
    gem_hold_ = std::max<std::int64_t>(0, gem_hold_ - amount);
    UpdateGemUI();
  }
  PunchGemReadout();
}

void GameplayUI::HoldEventGems(std::int64_t amount, float max_seconds) {
  if (amount <= 0) return;
  event_gem_hold_ += amount;
  // The deadline only moves later here: with 10 seconds left, a new hold of 3 seconds leaves the
  // 10, so a short one cannot cut a longer one off.
  event_gem_hold_expiry_ = std::max(event_gem_hold_expiry_, Clock() + max_seconds);
  UpdateEventGemUI();
}

void GameplayUI::RefreshEventGemHold() {
  // An expired hold is not brought back; only one still standing gets a new deadline.
  if (event_gem_hold_ > 0) event_gem_hold_expiry_ = Clock() + GemHoldMaxSeconds;
}

void GameplayUI::ReleaseEventGems(std::int64_t amount) {
  if (amount > 0 && event_gem_hold_ > 0) {
    event_gem_hold_ = std::max<std::int64_t>(0, event_gem_hold_ - amount);
    UpdateEventGemUI();
  }
  if (EventGemText) {
    // Replaces a bounce still running, and the scale returns to 1 so the new one starts from rest.
    event_gem_punch_ = {Clock(), ReadoutPunchDuration, false, {}, {}};
    SetScale(EventGemText.get(), 1);
  }
}

void GameplayUI::PunchGemReadout() {
  if (!GemText) return;
  gem_punch_ = {Clock(), ReadoutPunchDuration, false, {}, {}};
  SetScale(GemText.get(), 1);
}

void GameplayUI::HoldCredits(const BigDouble& amount) {
  if (!(amount > BigDouble::Zero())) return;
  credit_.Hold += amount;
  credit_.HoldExpiry = Clock() + CreditHoldMaxSeconds;
  UpdateCreditUI();
}

void GameplayUI::StartCreditPunch(ui::Label* label, CountUp& c, Color highlight, double now) {
  c.Pop = {now, CreditPunchSeconds, true, highlight, c.BaseColor};
  SetScale(label, 1);
  label->setColor(c.BaseColor);
}

void GameplayUI::ReleaseCreditsAnimated() {
  // Turns the hold into a count-up: Hold is copied to Start, and TickCountUp shrinks it to zero,
  // so the readout climbs to the real balance. With nothing held, or no label to animate, the
  // balance is shown at once.
  if (!CreditText || !(credit_.Hold > BigDouble::Zero())) {
    credit_.Hold = BigDouble::Zero();
    UpdateCreditUI();
    return;
  }
  const double now = Clock();
  credit_.Kill();
  credit_.Start = credit_.Hold;
  // Renewed, so a hold close to its deadline does not expire partway through the count-up.
  credit_.HoldExpiry = now + CreditHoldMaxSeconds;
  credit_.CountStart = now;
  StartCreditPunch(CreditText.get(), credit_, CreditPunchColor, now);
  UpdateCreditUI();
}

void GameplayUI::HoldWarp(CountUp& c, const BigDouble& amount) {
  if (!(amount > BigDouble::Zero())) return;
  c.Hold += amount;
  c.HoldExpiry = Clock() + CreditHoldMaxSeconds;
  // Only marks the release; TickWarp starts it once the mode's shop is closed.
  c.ReleasePending = true;
  UpdateCreditUI();
}

void GameplayUI::ReleaseWarpAnimated(CountUp& c, ui::Label* label, Color highlight) {
  // Cleared before the early return, or TickWarp would find the release pending again on the next
  // frame.
  c.ReleasePending = false;
  if (!label || !(c.Hold > BigDouble::Zero())) {
    c.Hold = BigDouble::Zero();
    UpdateCreditUI();
    return;
  }
  const double now = Clock();
  c.Kill();
  // What is still held (a count-up cut short included) counts up again from its sum.
  c.Start = c.Hold;
  c.HoldExpiry = now + CreditHoldMaxSeconds;
  c.CountStart = now;
  StartCreditPunch(label, c, highlight, now);
  UpdateCreditUI();
}

// Shrinks the hold in a straight line; a negative CountStart means that none is running. From a
// Start of 1000, half the time leaves 500 held and the full time exactly 0, so the readout ends on
// the balance itself.
void GameplayUI::TickCountUp(CountUp& c, double now) {
  if (c.CountStart < 0) return;
  const double t = std::clamp((now - c.CountStart) / CreditCountUpSeconds, 0.0, 1.0);
  if (t >= 1) {
    c.CountStart = -1;
    c.Hold = BigDouble::Zero();
  } else {
    c.Hold = c.Start * BigDouble(1 - t);
    if (c.Hold < BigDouble::Zero()) c.Hold = BigDouble::Zero();
  }
  UpdateCreditUI();
}

// The order matters: a release that starts in this frame renews the deadline before the expiry is
// tested, so it is not dropped at once. The deadline also runs while the shop stays open, and past
// it the amount appears without a count-up.
void GameplayUI::TickWarp(CountUp& c, ui::Label* label, Color highlight, bool shop_open, double now) {
  if (c.ReleasePending && !shop_open) ReleaseWarpAnimated(c, label, highlight);
  TickCountUp(c, now);
  if (c.Hold > BigDouble::Zero() && now > c.HoldExpiry) {
    c.Kill();
    c.Hold = BigDouble::Zero();
    c.ReleasePending = false;
    if (label) {
      // Puts the label back to rest in case the expiry cut a punch short.
      SetScale(label, 1);
      label->setColor(c.BaseColor);
    }
    UpdateCreditUI();
  }
  TickPunch(label, c.Pop, now);
}

// Runs both kinds of punch. A coloured one rises to the peak scale and the highlight, then eases
// back to the base colour; a plain one bounces. The end sets size and colour outright, because the
// last animated frame seldom falls exactly on them.
void GameplayUI::TickPunch(ui::Label* label, Punch& p, double now) {
  if (!p.Running() || !label) return;
  const float t = static_cast<float>(now - p.Start);
  if (t >= p.Duration) {
    p.Start = -1;
    SetScale(label, 1);
    if (p.Coloured) label->setColor(p.Base);
    return;
  }
  if (p.Coloured) {
    if (t < CreditPunchUpSeconds) {
      const float e = OutQuad(t / CreditPunchUpSeconds);
      SetScale(label, 1 + (CreditPunchPeakScale - 1) * e);
      label->setColor(Color::Lerp(p.Base, p.Highlight, e));
    } else {
      const float e = InOutQuad((t - CreditPunchUpSeconds) / (p.Duration - CreditPunchUpSeconds));
      // Runs from the peak down to 1 as e goes from 0 to 1: a peak of 1.2 would give 1.1 at e =
      // 0.5.
      SetScale(label, CreditPunchPeakScale + (1 - CreditPunchPeakScale) * e);
      label->setColor(Color::Lerp(p.Highlight, p.Base, e));
    }
  } else {
    // A damped bounce: four swings that shrink to rest.
    const float u = t / p.Duration;
    // At u = 0.125 the sine is 1 and the swing has 0.875 of its full strength outwards; at u =
    // 0.375 the sine is -1 and 0.625 is left inwards.
    SetScale(label, 1 + ReadoutPunchStrength * std::sin(u * 4 * 3.14159265f) * (1 - u));
  }
}

Vec3 GameplayUI::IconWorldPos(ui::Label* label) {
  if (!label) return {};
  // The inline icon leads the readout: the left end of the label, half a line up from its foot.
  auto* rt = label->GetComponent<ui::RectTransform>();
  if (!rt) return label->transform()->position();
  const Rect r = rt->rect();
  // The icon is taken to be a square as tall as the font, but no taller than the label: a font
  // size of 30 in a label 40 high puts the point 15 in from the left edge and 20 up.
  const float h = std::min(r.height, label->fontSize());
  return rt->transform()->TransformPoint({r.x + h * 0.5f, r.y + r.height * 0.5f, 0});
}

// ---- queries ---------------------------------------------------------------------------------------

bool GameplayUI::IsTabPageOpen() { return Instance && Instance->TabBar && !Instance->TabBar->IsOnMainTab(); }

bool GameplayUI::IsRevealPanelActive() {
  if (!Instance) return false;
  for (const Ref<GameObject>& p : Instance->RevealPanels)
    if (p && p->activeSelf()) return true;
  return false;
}

// ---- badges, pointers, onboarding ------------------------------------------------------------------

void GameplayUI::UpdateBadges() {
  if (!TabBar) return;
  // Only tabs that carry registered badges: the others keep the bar's own raised flags.
  for (const Ref<TabBarElementUI>& el : TabBar->TabBarElements) {
    if (!el || el->Data.IsMainButton) continue;
    const TabIds tab = el->Data.TabId;
    if (HudTabs::HasBadges(tab)) TabBar->SetNotificationDirect(tab, HudTabs::BadgeShown(tab));
  }
}

void GameplayUI::ApplyOnboarding() {
  // A mode on the main run has hidden part of the HUD itself, and reveals applied now could undo
  // that. SetMainRunLayout calls this again on leaving, which catches up with what changed
  // meanwhile.
  if (InMainRunMode()) return;
  HudTabs::ApplyObjectReveals();
  if (!TabBar) return;
  for (const Ref<TabBarElementUI>& el : TabBar->TabBarElements) {
    if (!el || el->Data.IsMainButton) continue;
    const TabIds tab = el->Data.TabId;
    // A tab without a registered reveal keeps the state it has.
    if (HudTabs::HasReveal(tab)) el->gameObject()->SetActive(HudTabs::Revealed(tab));
    TabBar->SetTutorialActive(tab, HudTabs::PointerWanted(tab));
  }
  UpdateBadges();
}

void GameplayUI::OnTabChanged(TabIds tab) {
  // Comes first, so whatever it changes is already seen when the badges and pointers are asked for
  // below.
  HudTabs::Opened(tab);
  if (ShowMainPageElement) ShowMainPageElement->SetActive(false);
  ApplyOnboarding();
}

void GameplayUI::ShowMilestoneToast(const std::string& message) {
  if (ActiveMode && HasLayout(*ActiveMode))
    if (MilestoneToastSink* own = mode_toasts_[Slot(*ActiveMode)]) return own->Show(message, false);
  // Higher while the strip over the tab bar shows (a HUD without one keeps the higher place).
  if (MilestoneToast) MilestoneToast->Show(message, !BottomStrip || BottomStrip->activeSelf());
}

// ---- fade ------------------------------------------------------------------------------------------

void GameplayUI::FadeToBlack(float duration, std::function<void()> on_complete) {
  StartFade(duration, true, std::move(on_complete));
}

void GameplayUI::FadeFromBlack(float duration, std::function<void()> on_complete) {
  StartFade(duration, false, std::move(on_complete));
}

void GameplayUI::StartFade(float duration, bool to_black, std::function<void()> on_complete) {
  // With no overlay to animate the completion still runs, at once, so a caller that waits for it
  // is not left hanging.
  if (!LevelProgressParent || !LevelProgressDarkImage) {
    if (on_complete) on_complete();
    return;
  }
  // A running fade stops where it is; its completion moves to this one.
  if (on_complete) fade_.completions.push_back(std::move(on_complete));
  fade_.running = true;
  fade_.to_black = to_black;
  fade_.duration = std::max(0.f, duration);
  fade_.elapsed = 0;
  LevelProgressParent->SetActive(true);
  if (LevelProgressText) LevelProgressText->setColor(Color::white().WithAlpha(0));
  LevelProgressDarkImage->setColor(Color::black().WithAlpha(to_black ? 0.f : 1.f));
  // A zero duration ends within this call, completions included, instead of waiting for the next
  // LateUpdate.
  if (fade_.duration == 0) TickFade();
}

void GameplayUI::TickFade() {
  if (!fade_.running) return;
  // If the overlay is gone partway, the fade ends and its completions still run below.
  if (!LevelProgressDarkImage || !LevelProgressParent) {
    fade_.running = false;
  } else {
    fade_.elapsed += Time::deltaTime();
    const float t = fade_.duration > 0 ? std::min(1.f, fade_.elapsed / fade_.duration) : 1.f;
    const float e = InOutQuad(t);
    LevelProgressDarkImage->setColor(Color::black().WithAlpha(fade_.to_black ? e : 1 - e));
    if (t < 1) return;
    fade_.running = false;
    // After a fade to black the overlay stays active, since it is what keeps the screen black.
    if (!fade_.to_black) LevelProgressParent->SetActive(false);
  }
  // Taken out of the list before the calls, because a completion may start another fade and add
  // its own completion there.
  auto done = std::move(fade_.completions);
  fade_.completions.clear();
  for (auto& fn : done) fn();
}

// ---- event layouts ---------------------------------------------------------------------------------

void GameplayUI::SaveAndHide(EventLayout& layout) {
  // Records which objects were on, so that Restore does not switch on one that was already off. An
  // unset entry still takes its place as false, which keeps both lists matched by index.
  layout.SavedStates.assign(layout.Hide.size(), false);
  layout.Saved = true;
  for (std::size_t i = 0; i < layout.Hide.size(); ++i) {
    if (!layout.Hide[i]) continue;
    layout.SavedStates[i] = layout.Hide[i]->activeSelf();
    layout.Hide[i]->SetActive(false);
  }
}

void GameplayUI::Restore(EventLayout& layout) {
  if (!layout.Saved) return;
  const std::size_t n = std::min(layout.Hide.size(), layout.SavedStates.size());
  for (std::size_t i = 0; i < n; ++i)
    if (layout.Hide[i]) layout.Hide[i]->SetActive(layout.SavedStates[i]);
  layout.SavedStates.clear();
  layout.Saved = false;
}

void GameplayUI::SetCanvasEnabled(bool on) {
  // Switches the drawing of the whole canvas above the HUD and leaves the objects' active states
  // alone, so the saved layout states stay valid.
  if (auto* c = GetComponentInParent<ui::Canvas>()) c->setEnabled(on);
}


void GameplayUI::TellLayout(EventModeId mode, bool on) {
  if (Icons) Icons->SetEventMode(mode, on);
  if (HudHooks::EventLayoutChanged) HudHooks::EventLayoutChanged(mode, on);
}

// Null returns to the main layout; a mode without a layout is ignored and the current one stays.
// Going from one mode to another undoes the first completely before the second is applied,
// otherwise SaveAndHide would record objects the first had hidden as being off.
void GameplayUI::SetEventMode(std::optional<EventModeId> mode) {
  if (mode && !HasLayout(*mode)) return;
  if (mode == ActiveMode) return;
  if (ActiveMode) {
    const EventModeId leaving = *ActiveMode;
    // Cleared before the layout is undone: the texts and ApplyOnboarding ask for the active mode,
    // and on the way out they have to see the main HUD. On the way in it is set first for the same
    // reason.
    ActiveMode.reset();
    SwitchLayout(leaving, false);
  }
  ShowModeWallets(mode);
  if (!mode) return;
  ActiveMode = mode;
  SwitchLayout(*mode, true);
}

void GameplayUI::ShowModeWallets(std::optional<EventModeId> mode) {
  // Each label sits in its own pill.
  for (Ref<ui::Label>& l : mode_wallet_texts_)
    if (l) Destroy(l->transform()->parent()->gameObject());
  mode_wallet_texts_.clear();
  mode_wallets_ = mode ? HudHooks::ModeWallets(*mode) : std::vector<HudHooks::ModeWallet>{};
  // UpdateModeWallets calls `text` without a test, so entries that lack it are dropped here.
  std::erase_if(mode_wallets_, [](const HudHooks::ModeWallet& w) { return !w.text; });
  ui::RectTransform* row = ModeWalletRow.get();
  if (!row) return;
  row->gameObject()->SetActive(!mode_wallets_.empty());
  const ui::kit::Theme& th = ui::kit::Theme::Current();
  for (const HudHooks::ModeWallet& w : mode_wallets_) {
    auto pill = ui::kit::Image(row, th.PillSprite(), th.palette.raised, "ModeWallet").Size(196, 52);
    ui::kit::LabelElement l = ui::kit::Label(pill, "", ui::kit::TextStyle::Number).Name("Text");
    l.Fill(ui::Padding{12, 12, 0, 0}).Align(ui::HAlign::Center).Wrap(false).AutoSize();
    if (ui::Label* label = l.label()) {
      label->setColor(w.color);
      mode_wallet_texts_.emplace_back(label);
    }
  }
  UpdateModeWallets();
}

void GameplayUI::UpdateModeWallets() {
  for (std::size_t i = 0; i < mode_wallet_texts_.size() && i < mode_wallets_.size(); ++i) {
    ui::Label* l = mode_wallet_texts_[i].get();
    if (!l) continue;
    const HudHooks::ModeWallet& w = mode_wallets_[i];
    const std::string text = ui::kit::SpriteTag(w.glyph) + " " + w.text();
    // Compared first because this runs every frame, and most frames need no write.
    if (l->text() != text) Loc::SetText(*l, text);
  }
}

void GameplayUI::SwitchLayout(EventModeId mode, bool active) {
  using L = HudModeEntry::Layout;
  switch (HudModes::Of(mode).layout) {
    case L::Overlay: return SetOverlayLayout(mode, active);
    case L::OnMainRun: return SetMainRunLayout(mode, active);
    case L::HideAll: return SetHideAllLayout(mode, active);
    case L::None: break;
  }
}

void GameplayUI::SetOverlayLayout(EventModeId mode, bool active) {
  EventLayout& layout = Layout(mode);
  if (active) {
    // The page is closed first, so the states saved below are those of the main screen.
    if (TabBar) TabBar->ClosePageAndActivateMain();
    SetCanvasEnabled(true);
    // The icon column and the layout hook are told while the main layout is still up; on leaving
    // they hear of it once that layout is back.
    TellLayout(mode, true);
    SaveAndHide(layout);
  } else {
    SetCanvasEnabled(true);
    Restore(layout);
  }
  if (Minimap) Minimap->gameObject()->SetActive(!active);
  for (auto& go : layout.Show)
    if (go) go->SetActive(active);
  if (TabBar) TabBar->gameObject()->SetActive(!active);
  if (layout.TabBar) layout.TabBar->SetActive(active);
  // The flag has not changed, but which return button goes with it depends on the active mode, so
  // it is applied again.
  SetMainPageHidden(main_page_hidden_);
  if (!active) {
    TellLayout(mode, false);
    ApplyOnboarding();
  }
  UpdatePlanetText();
  UpdateGalaxyText();
  last_mined_shown_ = -1;
  UpdateCellCountText();
  UpdateCreditUI();
}

void GameplayUI::SetMainRunLayout(EventModeId mode, bool active) {
  EventLayout& layout = Layout(mode);
  if (active && TabBar) TabBar->ClosePageAndActivateMain();
  TellLayout(mode, active);
  if (active) SaveAndHide(layout);
  else Restore(layout);
  for (auto& go : layout.Show)
    if (go) go->SetActive(active);
  // The layout may name the run's own bar, and then nothing is swapped. Without this test, leaving
  // would switch that one object on and straight off again, and the main run would be left with no
  // bar.
  if (layout.TabBar && (!TabBar || TabBar->gameObject() != layout.TabBar.get())) {
    if (TabBar) TabBar->gameObject()->SetActive(!active);
    layout.TabBar->SetActive(active);
  }
  SetMainPageHidden(main_page_hidden_);
  if (!active) ApplyOnboarding();
  UpdatePlanetText();
  UpdateGalaxyText();
  last_mined_shown_ = -1;
  UpdateCellCountText();
  UpdateCreditUI();
  UpdateBoostUI();
  // A hold does not carry over from one layout to the other; the event gems start from their full
  // balance.
  event_gem_hold_ = 0;
  UpdateEventGemUI();
}

void GameplayUI::SetHideAllLayout(EventModeId mode, bool active) {
  EventLayout& layout = Layout(mode);
  if (active) {
    if (TabBar) TabBar->ClosePageAndActivateMain();
    SetCanvasEnabled(true);
    TellLayout(mode, true);
    std::vector<GameObject*> kept;
    if (SettingsButton) kept.push_back(SettingsButton.get());
    for (const auto& k : layout.Keep)
      if (k) kept.push_back(k.get());
    // The mode's button in the column, unless the scene keeps another.
    if (layout.Keep.empty() && Icons)
      if (GameObject* button = Icons->Button(IconsUI::SlotOf(mode))) kept.push_back(button);
    // HideAllBut spares these objects but does not switch them on, so one that was off has to be
    // activated here.
    for (GameObject* k : kept) k->SetActive(true);
    if (layout.TabBar) kept.push_back(layout.TabBar.get());
    HideAllBut(kept);
    if (layout.TabBar) layout.TabBar->SetActive(true);
    return;
  }
  SetCanvasEnabled(true);
  if (layout.TabBar) layout.TabBar->SetActive(false);
  // Brings back what HideAllBut switched off and nothing else, so objects that were hidden before
  // the mode stay hidden.
  for (auto& go : hidden_by_layout_)
    if (go) go->SetActive(true);
  hidden_by_layout_.clear();
  TellLayout(mode, false);
  ApplyOnboarding();
}

// Collects each kept object with its parents up to the canvas, then hides the active children of
// those parents that are not in that chain. If A holds B and C and B is kept, the chain is B, A
// and the canvas: C goes off, and so do A's active siblings, while everything inside B is left as
// it was. Without a canvas the HUD's own object is the top.
void GameplayUI::HideAllBut(const std::vector<GameObject*>& kept) {
  auto* canvas = GetComponentInParent<ui::Canvas>();
  GameObject* top = canvas ? canvas->gameObject() : gameObject();
  std::vector<GameObject*> chain;
  auto in = [](const std::vector<GameObject*>& v, GameObject* g) { return std::find(v.begin(), v.end(), g) != v.end(); };
  for (GameObject* k : kept) {
    for (Transform* t = k->transform(); t && t->gameObject() != top; t = t->parent())
      if (!in(chain, t->gameObject())) chain.push_back(t->gameObject());
  }
  chain.push_back(top);
  hidden_by_layout_.clear();
  for (GameObject* p : chain) {
    if (in(kept, p)) continue;
    Transform* pt = p->transform();
    for (int i = 0; i < pt->childCount(); ++i) {
      GameObject* c = pt->GetChild(i)->gameObject();
      if (in(chain, c) || !c->activeSelf()) continue;
      c->SetActive(false);
      hidden_by_layout_.push_back(c);
    }
  }
}

void GameplayUI::SetRunCanvasHidden(bool hidden) { SetCanvasEnabled(!hidden); }

void GameplayUI::SetMainPageHidden(bool hidden) {
  // Kept so that a later layout switch can apply it again.
  main_page_hidden_ = hidden;
  if (TabBar && TabBar->MainPage) TabBar->MainPage->gameObject()->SetActive(!hidden);
  // The layouts with a button of their own: the overlays and those on the main run.
  const bool own_button = ActiveMode && !HudModes::Is(*ActiveMode, HudModeEntry::Layout::HideAll);
  // A hide-all mode does not count as having its own button, so the main one serves it.
  if (ShowMainPageElement) ShowMainPageElement->SetActive(hidden && !own_button);
  for (std::size_t i = 1; i < kModeCount; ++i)
    if (layouts_[i].ShowMainPage) layouts_[i].ShowMainPage->SetActive(hidden && ActiveMode == static_cast<EventModeId>(i));
}

}  // namespace orv::gameui
