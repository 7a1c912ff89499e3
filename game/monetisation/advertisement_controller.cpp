/*
 * Builds the ad slots from the catalogue, decides which of them should load, picks the best filled
 * one to show and follows that show to its close report. Frame drives the timers and starts the
 * network after a short delay; network callbacks come in by unit id, are mapped to a slot, and are
 * passed to the slot, its post-bid cascade or its floor track set. RefreshSlots is the meeting
 * point: settings, demand, the test arm and the optimiser's answer all take effect there. A show
 * moves from showing_ to closing_, where late rewards, clicks and revenue can still reach its
 * record until ReportClose sends it out. Serial numbers tie a pending ShowRewarded answer to its
 * own show.
 */
#include "game/monetisation/advertisement_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/platform/format.h"
#include "engine/platform/log.h"

namespace orv::monetisation {

using S = AdSlot::SlotState;

namespace {
constexpr const char* kOwner = "Ads";

std::string Money(double v) { return fmt::Format(v, "0.##"); }

// Lower-cases the name and keeps at most 100 characters. The cast to unsigned char is needed
// because std::tolower is undefined for negative values, which a plain char above 127 may have.
std::string NormalisedSource(const std::string& network) {
  std::string out;
  for (char c : network) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out.substr(0, 100);
}
}  // namespace

AdvertisementController::AdvertisementController(ads::AdNetwork& network, Clock now, UtcClock utc_ms)
    : network_(network), now_(std::move(now)), utc_ms_(std::move(utc_ms)) {}

AdvertisementController::~AdvertisementController() {
  *alive_ = false;
  // The connected lambda captures this, so it must be gone before the members it refreshes are
  // destroyed.
  settings_changed_.Disconnect();
  // The network is borrowed and its listener lambdas hold a raw this; swapping in an empty
  // listener stops them from being called on a destroyed controller.
  network_.SetListener({});
}

std::int64_t AdvertisementController::UtcMs() const {
  if (utc_ms_) return utc_ms_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The build runs once. A repeated call just sets the start delay again, and once mediation is
// ready even that has no effect, because Frame looks at it solely while mediation is not ready.
void AdvertisementController::Init() {
  if (!initialized_) {
    initialized_ = true;
    // Must precede the slot loop: ResolveUnitId reads unit overrides from AdsSettings for the
    // slots built there.
    AdsSettings::LoadPersisted();
    std::vector<AdSlot*> rewarded_sources, inter_sources;
    for (const AdSlotDef& def : AdUnitCatalog::Slots()) {
      auto slot = std::make_unique<AdSlot>(def, ResolveUnitId(def), &network_,
                                           [this](AdSlot& s) { OnSlotLoadRequested(s); });
      if (def.Code == "rv_default") primary_rewarded_ = slot.get();
      if (def.Code == "in_default") primary_inter_ = slot.get();
      // Base and floor slots are collected per format as the sources their post-bid cascade works
      // from.
      if (def.Tier == AdSlotTier::Base || def.Tier == AdSlotTier::Floor)
        (def.Kind == AdFormatKind::Rewarded ? rewarded_sources : inter_sources).push_back(slot.get());
      // Raw slot pointers are kept in the source lists, the index and the track sets. They stay
      // valid as the vector grows because it moves the unique_ptrs, not the slots.
      slots_.push_back(std::move(slot));
    }
    // A second pass, so that the source lists are complete wherever the post-bid slot stands in
    // the catalogue. The catalogue must hold a post-bid slot for both formats, since RefreshSlots
    // uses both cascades without a null check.
    for (auto& s : slots_) {
      if (s->Def().Tier != AdSlotTier::PostBid) continue;
      const bool rewarded = s->IsRewarded();
      auto cascade = std::make_unique<PostBidCascade>(s.get(), rewarded ? rewarded_sources : inter_sources, &network_);
      (rewarded ? rewarded_post_bid_ : inter_post_bid_) = std::move(cascade);
    }
    auto optimised_of = [this](AdFormatKind kind) {
      std::vector<AdSlot*> out;
      for (auto& s : slots_)
        if (s->Def().Tier == AdSlotTier::Optimised && s->Def().Kind == kind) out.push_back(s.get());
      return out;
    };
    auto clock = [this] { return now_(); };
    rewarded_tracks_ = std::make_unique<FloorTrackSet>(true, primary_rewarded_, optimised_of(AdFormatKind::Rewarded),
                                                       &network_, optimiser_, clock);
    inter_tracks_ = std::make_unique<FloorTrackSet>(false, primary_inter_, optimised_of(AdFormatKind::Interstitial),
                                                    &network_, optimiser_, clock);
    // The primary rewarded slot is active from the start, before demand is known, and RefreshSlots
    // keeps it so. The catalogue must therefore contain rv_default.
    primary_rewarded_->Active = true;
    RebuildUnitIndex();
    settings_changed_ = AdsSettings::Changed.Connect([this] { RefreshSlots(); });
    // Comes after the cascades and track sets exist: this can start the optimiser, whose ready
    // callback runs RefreshSlots, which uses them.
    UpdateArm();
  }
  // With Init at 1.5 s, the first frame at or after 3.5 s starts mediation.
  mediation_start_at_ = now_() + MediationStartDelay;
  mediation_started_ = false;
  log::Info(kOwner, "AdvertisementController Start Complete");
}

// The primary rewarded slot keeps its catalogue unit whatever the settings say. For other slots an
// empty override counts as no override.
std::string AdvertisementController::ResolveUnitId(const AdSlotDef& def) const {
  if (def.Code == "rv_default") return def.BuildUnitId();
  const auto over = AdsSettings::UnitIdOverride(def.Code);
  return over && !over->empty() ? *over : def.BuildUnitId();
}

// Callbacks carry nothing but a unit id, so this map must be rebuilt whenever a slot's unit
// changes. If two slots share a unit, emplace keeps the earlier one in slot order and the later
// one gets no callbacks.
void AdvertisementController::RebuildUnitIndex() {
  slots_by_unit_.clear();
  for (auto& s : slots_) {
    if (!s->HasUnit()) continue;
    const auto [it, added] = slots_by_unit_.emplace(s->UnitId(), s.get());
    if (!added)
      log::Warn(kOwner, "unit of " + s->Def().Code + " is already used by " + it->second->Def().Code +
                            "; its callbacks reach " + it->second->Def().Code);
  }
}

// Joins the post-bid and optimised units with commas, as in "a,b". With no such unit the parameter
// is left untouched rather than set to an empty value.
void AdvertisementController::ApplyBackToBackOff() {
  std::string ids;
  for (auto& s : slots_) {
    const AdSlotTier t = s->Def().Tier;
    if ((t == AdSlotTier::PostBid || t == AdSlotTier::Optimised) && s->HasUnit()) {
      if (!ids.empty()) ids += ",";
      ids += s->UnitId();
    }
  }
  if (!ids.empty()) network_.SetGlobalParameter("disable_b2b_ad_unit_ids", ids);
}

void AdvertisementController::UpdateArm() {
  AdTestArm a = AdsSettings::TestArm();
  // The optimised arm needs at least one rewarded optimised slot with a unit; interstitial units
  // alone do not count. Otherwise the arm falls back to None, which brings back the floor and
  // post-bid slots.
  if (a == AdTestArm::Optimised) {
    bool any = false;
    for (auto& s : slots_)
      if (s->Def().Tier == AdSlotTier::Optimised && s->IsRewarded() && s->HasUnit()) any = true;
    if (!any) a = AdTestArm::None;
  }
  if (a != arm_)
    log::Info(kOwner, std::string("test arm ") + AdTestGroup::Name(arm_) + " -> " + AdTestGroup::Name(a) +
                          " (bucket " + std::to_string(AdTestGroup::Bucket()) + ")");
  arm_ = a;
  // Runs on each update and not just on a change of arm; StartFloorOptimiser ignores repeats.
  if (a == AdTestArm::Control || a == AdTestArm::Optimised) StartFloorOptimiser(a);
}

// The optimiser starts once per controller, and the arm at that moment is kept. A later switch of
// arm does not start it again.
void AdvertisementController::StartFloorOptimiser(AdTestArm arm) {
  if (optimiser_started_ || !optimiser_) return;
  optimiser_init_arm_ = arm;
  // Set before Initialize, so that a callback made inside that call, which leads back here through
  // RefreshSlots and UpdateArm, finds the start already done.
  optimiser_started_ = true;
  const bool optimised = arm == AdTestArm::Optimised;
  log::Info(kOwner, std::string("floor optimiser starting (") + (optimised ? "optimised" : "not optimised") +
                        ", arm " + AdTestGroup::Name(arm) + ")");
  std::weak_ptr<bool> alive = alive_;
  optimiser_->Initialize(FloorOptimiserAppId, optimised, [this, alive](ads::OptimiserConfig config) {
    if (alive.lock()) OnFloorOptimiserReady(config);
  });
}

void AdvertisementController::OnFloorOptimiserReady(const ads::OptimiserConfig& config) {
  optimiser_ready_ = true;
  optimiser_session_optimized_ = config.session_optimised;
  optimiser_nuid_ = config.nuid;
  // Both must hold: the service reports an optimised session and the start was made under the
  // Optimised arm. A start under Control leaves this false even if the arm changes to Optimised
  // later.
  optimiser_optimized_ = config.session_optimised && optimiser_init_arm_ == AdTestArm::Optimised;
  log::Info(kOwner, std::string("floor optimiser ready, session ") +
                        (config.session_optimised ? "optimised" : "not optimised"));
  OnFloorOptimiserInitialized.Emit();
  RefreshSlots();
}

// Called by a slot as it requests a load. Post-bid slots report the floor they ask for; other
// tiers report -1 in its place.
void AdvertisementController::OnSlotLoadRequested(const AdSlot& slot) {
  if (!Reporting()) return;
  optimiser_->ReportRequest(slot.Def().Kind, slot.UnitId(), slot.Def().Tier == AdSlotTier::PostBid ? slot.FloorEcpm : -1);
}

void AdvertisementController::StartMediation() {
  // Set first, so that Frame does not start mediation again while initialisation is still pending.
  mediation_started_ = true;
  // The network may already be up before this controller gets to it. Then no ready callback is
  // awaited, and the listener and slots are set up at once.
  if (network_.IsInitialized()) {
    log::Info(kOwner, "mediation already initialised");
    network_.SetMuted(true);
    RegisterCallbacks();
    mediation_ready_ = true;
    RefreshSlots();
    return;
  }
  // The parameter goes in ahead of Initialize; RefreshSlots sends it again if units change once
  // mediation is ready.
  ApplyBackToBackOff();
  std::weak_ptr<bool> alive = alive_;
  network_.Initialize([this, alive] {
    if (alive.lock()) OnMediationReady();
  });
}

void AdvertisementController::OnMediationReady() {
  log::Info(kOwner, "mediation initialised");
  network_.SetMuted(true);
  TrackingEnabled.Emit(true);
  // The listener is in place before RefreshSlots starts the first loads, so their results have
  // somewhere to go. mediation_ready_ must also be true by then, as RefreshSlots returns before
  // loading without it.
  RegisterCallbacks();
  mediation_ready_ = true;
  RefreshSlots();
}

void AdvertisementController::RegisterCallbacks() {
  ads::AdNetworkListener l;
  l.loaded = [this](const std::string& u, const ads::AdInfo& ad) { OnLoaded(u, ad); };
  l.load_failed = [this](const std::string& u, int code) { OnLoadFailed(u, code); };
  l.display_failed = [this](const std::string& u, int code) { OnDisplayFailed(u, code); };
  l.hidden = [this](const std::string& u) {
    AdSlot* s = SlotForUnit(u);
    // An interstitial slot has no reward callback to wait for, so its close carries the right to a
    // reward. EndShow pays it just when the show was standing in for a rewarded ad.
    OnHidden(u, s && !s->IsRewarded());
  };
  l.reward_received = [this](const std::string& u) { OnRewardReceived(u); };
  l.clicked = [this](const std::string& u) { OnClicked(u); };
  l.revenue_paid = [this](const std::string& u, const ads::AdInfo& ad) { OnRevenuePaid(u, ad); };
  network_.SetListener(std::move(l));
}

void AdvertisementController::SetAdDemand(bool no_ads_owned, bool interstitials_wanted) {
  // Unchanged demand is dropped, but the first call gets through even when both values are false,
  // since demand_known_ is still false.
  if (demand_known_ && no_ads_owned == no_ads_owned_ && interstitials_wanted == interstitials_wanted_) return;
  no_ads_owned_ = no_ads_owned;
  interstitials_wanted_ = interstitials_wanted;
  demand_known_ = true;
  RefreshSlots();
}

// Goes over every slot, not just the floor tier; RetryNowIfWaiting decides which of them react.
void AdvertisementController::RetryFloorUnitsNow() {
  const float now = static_cast<float>(now_());
  for (auto& s : slots_) s->RetryNowIfWaiting(now);
}

bool AdvertisementController::IsWanted(const AdSlot& slot, bool inter_wanted) const {
  if (!demand_known_ || AdsSettings::IsSlotDisabled(slot.Def().Code)) return false;
  // Owning no-ads rules out rewarded slots here. Interstitial slots follow inter_wanted, which
  // RefreshSlots has already worked out with no-ads included.
  if (slot.IsRewarded() ? no_ads_owned_ : !inter_wanted) return false;
  // Arm None runs base, floor and post-bid slots, the latter two if their setting is on. Control
  // runs base slots alone. Optimised runs base slots, plus the optimised ones once the session is
  // confirmed as optimised.
  switch (slot.Def().Tier) {
    case AdSlotTier::Base: return true;
    case AdSlotTier::Floor: return arm_ == AdTestArm::None && AdsSettings::MultiUnitEnabled;
    case AdSlotTier::PostBid: return arm_ == AdTestArm::None && AdsSettings::PostBidEnabled;
    case AdSlotTier::Optimised: return arm_ == AdTestArm::Optimised && optimiser_optimized_;
  }
  return false;
}

// Brings slots, cascades and track sets in line with the current settings, arm and demand. It can
// be called at any time: before Init it does nothing, and before mediation is ready it updates
// flags but loads nothing.
void AdvertisementController::RefreshSlots() {
  if (slots_.empty()) return;
  UpdateArm();
  bool changed = false;
  for (auto& s : slots_)
    if (s.get() != primary_rewarded_ && s->TrySetUnitId(ResolveUnitId(s->Def()))) changed = true;
  // A changed unit makes the index stale and the cascades' progress refer to an old unit, so both
  // start afresh.
  if (changed) {
    RebuildUnitIndex();
    rewarded_post_bid_->Reset();
    inter_post_bid_->Reset();
    if (mediation_ready_) ApplyBackToBackOff();
  }
  // Interstitials are also wanted for swapping, but not until a rewarded-type ad has been shown.
  // With interstitials_wanted_ false and SwapEnabled true, this turns true after the first such
  // show, unless no-ads is owned.
  const bool inter_wanted =
      demand_known_ && !no_ads_owned_ && (interstitials_wanted_ || (AdsSettings::SwapEnabled && rewarded_button_ad_shown_));
  for (auto& s : slots_) s->Active = s.get() == primary_rewarded_ || (s->HasUnit() && IsWanted(*s, inter_wanted));
  if (!(AdsSettings::PostBidEnabled && arm_ == AdTestArm::None)) {
    rewarded_post_bid_->Reset();
    inter_post_bid_->Reset();
  }
  const bool optimised = arm_ == AdTestArm::Optimised && optimiser_optimized_;
  const bool rewarded_tracks = optimised && demand_known_ && !no_ads_owned_;
  const bool inter_tracks = optimised && inter_wanted;
  // Stopping is done ahead of the readiness check and starting after it, so track sets can be
  // halted at any time but begin only with a ready network.
  if (!rewarded_tracks) rewarded_tracks_->Stop();
  if (!inter_tracks) inter_tracks_->Stop();
  if (!mediation_ready_) return;
  if (rewarded_tracks) rewarded_tracks_->Start();
  if (inter_tracks) inter_tracks_->Start();
  for (auto& s : slots_) {
    const AdSlotTier t = s->Def().Tier;
    // Loads just the idle base and floor slots. Post-bid slots wait for their cascade, and
    // orchestrated ones are left to their track set.
    if (s->Active && s->State() == S::Idle && !s->Orchestrated && (t == AdSlotTier::Base || t == AdSlotTier::Floor))
      s->Load();
  }
  rewarded_post_bid_->Evaluate();
  inter_post_bid_->Evaluate();
}

AdSlot* AdvertisementController::SlotForUnit(const std::string& unit) const {
  if (unit.empty()) return nullptr;
  const auto it = slots_by_unit_.find(unit);
  return it == slots_by_unit_.end() ? nullptr : it->second;
}

AdSlot* AdvertisementController::SlotForCode(const std::string& code) const {
  for (auto& s : slots_)
    if (s->Def().Code == code) return s.get();
  return nullptr;
}

std::string AdvertisementController::PrimaryRewardedUnitId() const {
  return primary_rewarded_ ? primary_rewarded_->UnitId() : std::string();
}

void AdvertisementController::Frame(bool touch_began) {
  ++frame_;
  // The queue is taken out before it runs, so a callback that calls NextFrame adds to a fresh list
  // for the following frame and does not disturb this loop.
  auto due = std::exchange(next_frame_, {});
  for (auto& fn : due) fn();
  const double now = now_();
  if (showing_ && showing_slot_) {
    // A touch on an ad still on screen is the ad's: only one that reaches the game says the ad
    // went without its close.
    const bool ad_on_screen = network_.ShowOnScreen();
    if (ad_on_screen) {
      stray_touch_at_ = -1;
    } else if (stray_touch_at_ < 0) {
      // A touch counts once more than 3 s and more than two frames have passed since the show
      // began. For a show started at 10.0 s in frame 600, that means after 13.0 s and from frame
      // 603 on.
      if (now - show_started_at_ > 3.0 && frame_ > show_start_frame_ + 2 && touch_began) stray_touch_at_ = now;
    } else if (now - stray_touch_at_ >= 2.0) {
      log::Warn(kOwner, "show of " + showing_slot_->Def().Code + " ended without a close callback; taken as lost");
      EndShow(*showing_slot_, AdCloseType::Lost, false, 0);
    }
  }
  if (closing_ && now - closing_->ClosedRealtime >= CloseReportDelay) ReportClose("timer");
  // The grace time after a close has run out with no reward, so the waiting caller gets false.
  if (answer_ && answer_grace_until_ >= 0 && now >= answer_grace_until_) Answer(false);
  if (!mediation_ready_) {
    if (initialized_ && !mediation_started_ && now >= mediation_start_at_) StartMediation();
    return;
  }
  rewarded_tracks_->TickTimers(now);
  inter_tracks_->TickTimers(now);
  if (now >= next_tick_at_) {
    // Counts from now and not from the planned time, so a 10 s stall is followed by one tick, not
    // ten.
    next_tick_at_ = now + 1;
    for (auto& s : slots_) s->Tick(static_cast<float>(now));
    rewarded_tracks_->CheckExpired();
    inter_tracks_->CheckExpired();
    rewarded_post_bid_->Evaluate();
    inter_post_bid_->Evaluate();
  }
}

void AdvertisementController::OnLoaded(const std::string& unit, const ads::AdInfo& ad) {
  AdSlot* slot = SlotForUnit(unit);
  if (!slot) return;
  // The slot takes in the ad first, because the report, the track set, the cascade and the log
  // line below all read its new price or state.
  slot->OnLoaded(ad);
  if (Reporting()) optimiser_->ReportLoaded(slot->Def().Kind, unit, slot->Revenue());
  if (slot->Orchestrated) TracksOf(*slot)->OnLoaded(slot);
  const AdSlotTier tier = slot->Def().Tier;
  PostBidCascade* cascade = (slot->IsRewarded() ? rewarded_post_bid_ : inter_post_bid_).get();
  if (tier == AdSlotTier::PostBid) {
    cascade->OnLoaded();
    log::Info(kOwner, "post-bid " + slot->Def().Code + " filled at $" + Money(slot->Ecpm()) + " (asked $" +
                          Money(slot->FloorEcpm) + ")");
  }
  OnAdLoadedEvent.Emit(ad);
  // With swapping on, a filled interstitial may answer a rewarded request, so it raises the
  // rewarded-loaded signal too. The signal waits for the next frame, outside the network's
  // callback.
  if (slot->IsRewarded() || AdsSettings::SwapEnabled) {
    std::weak_ptr<bool> alive = alive_;
    NextFrame([this, alive] {
      if (alive.lock()) OnRewardedAdLoaded.Emit();
    });
  }
  if (tier == AdSlotTier::Base || tier == AdSlotTier::Floor) cascade->OnSourceLoaded();
}

void AdvertisementController::OnLoadFailed(const std::string& unit, int) {
  AdSlot* slot = SlotForUnit(unit);
  if (!slot) return;
  if (Reporting()) optimiser_->ReportLoadFailed(slot->Def().Kind, unit);
  if (slot->Orchestrated) {
    TracksOf(*slot)->OnLoadFailed(slot);
    // The track set handles failures of its own slots, so the slot's ordinary retry path below is
    // skipped.
    return;
  }
  slot->OnLoadFailed(static_cast<float>(now_()));
  if (slot->Def().Tier == AdSlotTier::PostBid) (slot->IsRewarded() ? rewarded_post_bid_ : inter_post_bid_)->OnLoadFailed();
}

// Checks both the controller's record and the network's screen, as an ad may still be visible
// after its show was ended here.
bool AdvertisementController::Showable() const {
  return !showing_ && !network_.ShowOnScreen() && mediation_ready_ && network_.IsInitialized();
}

AdSlot* AdvertisementController::BestShowable(AdFormatKind kind, int& ready_count) const {
  AdSlot* best = nullptr;
  for (auto& s : slots_) {
    if (s->Def().Kind != kind || !s->Active || !s->IsShowable()) continue;
    // Adds to the caller's count instead of resetting it, which lets PickRewardedCandidate sum
    // both formats over two calls.
    ++ready_count;
    // The strict comparison means that on equal revenue the earlier slot in the list wins.
    if (!best || s->Revenue() > best->Revenue()) best = s.get();
  }
  return best;
}

AdSlot* AdvertisementController::PickRewardedCandidate(int& ready_count, AdSlot** best_rewarded,
                                                       AdSlot** best_inter) const {
  ready_count = 0;
  AdSlot* rewarded = BestShowable(AdFormatKind::Rewarded, ready_count);
  AdSlot* inter = AdsSettings::SwapEnabled ? BestShowable(AdFormatKind::Interstitial, ready_count) : nullptr;
  if (best_rewarded) *best_rewarded = rewarded;
  if (best_inter) *best_inter = inter;
  if (!inter) return rewarded;
  if (rewarded) {
    // A negative margin counts as zero. With a margin of 0.2 and a rewarded ad worth 0.010, an
    // interstitial must be worth more than 0.012 to take its place; at exactly the threshold the
    // rewarded ad stays.
    const double margin = std::max(0.0, AdsSettings::SwapInterMargin);
    return inter->Revenue() > (1 + margin) * rewarded->Revenue() ? inter : rewarded;
  }
  // With no rewarded ad ready, an interstitial may stand in only if the fallback setting allows
  // it.
  return AdsSettings::SwapInterFallback ? inter : nullptr;
}

bool AdvertisementController::IsRewardedVideoLoaded() const {
  if (!Showable()) return false;
  int ready = 0;
  return PickRewardedCandidate(ready, nullptr, nullptr) != nullptr;
}

bool AdvertisementController::IsInterstitialLoaded() const {
  if (!Showable()) return false;
  int ready = 0;
  return BestShowable(AdFormatKind::Interstitial, ready) != nullptr;
}

void AdvertisementController::ShowRewardedVideo(RewardedType type) {
  if (!Showable()) return;
  int ready = 0;
  AdSlot *best_rewarded = nullptr, *best_inter = nullptr;
  AdSlot* candidate = PickRewardedCandidate(ready, &best_rewarded, &best_inter);
  if (!candidate) return;
  LastRewardedAdType = type;
  AdShowInfo record;
  // The mode follows the slot actually chosen, and EndShow uses it to decide how the reward is
  // paid.
  record.Mode = candidate->IsRewarded() ? AdShowMode::Rewarded : AdShowMode::RewardedSwap;
  record.Placement = ads::RewardedTypeName(type);
  record.BestRewardedEcpm = best_rewarded ? best_rewarded->Ecpm() : 0;
  record.BestInterEcpm = best_inter ? best_inter->Ecpm() : 0;
  record.ReadyCount = ready;
  BeginShow(*candidate, std::move(record));
  OnRewardedAdShowRequested.Emit();
}

bool AdvertisementController::ShowInterstitial(const std::string& placement) {
  if (!Showable()) return false;
  int ready = 0;
  AdSlot* slot = BestShowable(AdFormatKind::Interstitial, ready);
  if (!slot) return false;
  AdShowInfo record;
  record.Mode = AdShowMode::Interstitial;
  record.Placement = placement;
  record.BestInterEcpm = slot->Ecpm();
  record.ReadyCount = ready;
  BeginShow(*slot, std::move(record));
  OnInterstitialAdShowRequested.Emit();
  return true;
}

bool AdvertisementController::ShowRewarded(RewardedType type, std::function<void(bool)> done) {
  // One answer can be pending at a time. On a false return from this method, done is not kept.
  if (answer_ || !IsRewardedVideoLoaded()) return false;
  // Armed before the show: a display failure ends it inside the call.
  const std::int64_t before = show_serial_;
  answer_ = std::move(done);
  // BeginShow gives the next show this very number: if the last serial was 4, the answer is tied
  // to show 5.
  answer_show_ = before + 1;
  answer_grace_until_ = -1;
  ShowRewardedVideo(type);
  // An unchanged serial means ShowRewardedVideo found nothing to show, so the answer is withdrawn
  // without being called.
  if (show_serial_ == before) {
    answer_ = {};
    answer_show_ = 0;
    return false;
  }
  return true;
}

void AdvertisementController::Answer(bool rewarded) {
  // The pending state is cleared before done runs, so done is called at most once and may itself
  // ask for another rewarded show.
  auto done = std::exchange(answer_, {});
  answer_show_ = 0;
  answer_grace_until_ = -1;
  if (done) done(rewarded);
}

void AdvertisementController::BeginShow(AdSlot& slot, AdShowInfo record) {
  // closing_ holds a single record, so the previous show must be reported before this one can end
  // and overwrite it.
  ReportClose("next_ad");
  record.SlotCode = slot.Def().Code;
  record.UnitId = slot.UnitId();
  record.Ecpm = slot.Ecpm();
  if (const auto& ad = slot.LoadedAd()) {
    record.CreativeId = ad->creative_id;
    record.AdSource = NormalisedSource(ad->network_name);
    record.DspName = ad->dsp_name;
  }
  record.StartedUtcMs = UtcMs();
  showing_ = record;
  last_shown_ = record;
  showing_slot_ = &slot;
  // All show state is set before the Show call at the end, because the network can report a
  // failure from inside it and EndShow needs this state to recognise the show.
  showing_serial_ = ++show_serial_;
  show_started_at_ = now_();
  show_start_frame_ = frame_;
  stray_touch_at_ = -1;
  review_creative_ids_.erase(slot.UnitId());
  slot.OnShowStarted();
  log::Info(kOwner, std::string("show ") + record.ShownAs() + " " + record.Placement + " via " + record.SlotCode +
                        " ($" + Money(record.Ecpm) + "; best rewarded $" + Money(record.BestRewardedEcpm) +
                        ", best inter $" + Money(record.BestInterEcpm) + ", " + std::to_string(record.ReadyCount) +
                        " ready)");
  OnAdShowStarted.Emit(record);
  network_.Show(slot.UnitId(), slot.Def().Kind, record.Placement);
}

// Looks at the running show first, then at the one closed but not yet reported. This lets a
// reward, click or revenue callback that arrives after the close still count.
AdShowInfo* AdvertisementController::TrackedRecord(const std::string& unit) {
  if (showing_ && showing_->UnitId == unit) return &*showing_;
  if (closing_ && closing_->UnitId == unit) return &*closing_;
  return nullptr;
}

void AdvertisementController::OnHidden(const std::string& unit, bool interstitial) {
  AdSlot* slot = SlotForUnit(unit);
  if (slot) EndShow(*slot, AdCloseType::Closed, interstitial, 0);
}

void AdvertisementController::OnDisplayFailed(const std::string& unit, int code) {
  AdSlot* slot = SlotForUnit(unit);
  if (slot) EndShow(*slot, AdCloseType::DisplayFailed, false, code);
}

void AdvertisementController::OnRewardReceived(const std::string& unit) {
  AdShowInfo* record = TrackedRecord(unit);
  // One reward per tracked show: a repeated reward callback, or one for no show the game started,
  // pays nothing.
  if (!record || record->Rewarded) {
    log::Warn(kOwner, record ? "a second reward callback for one show is ignored"
                             : "a reward callback for no tracked show is ignored");
    return;
  }
  // Marked before the signals go out, so a repeated callback raised during them is refused above.
  record->Rewarded = true;
  // The address tells which of the two records was found, and so which serial applies. A late
  // reward for a closed show then cannot answer a request made for another.
  const std::int64_t serial = showing_ && &*showing_ == record ? showing_serial_ : closing_serial_;
  LifetimeAdWatched.Emit();
  OnRewardedAdRewarded.Emit();
  if (answer_ && answer_show_ == serial) Answer(true);
}

void AdvertisementController::OnClicked(const std::string& unit) {
  if (const AdSlot* slot = SlotForUnit(unit); slot && Reporting()) optimiser_->ReportClick(slot->Def().Kind, unit);
  AdShowInfo* record = TrackedRecord(unit);
  // The first click alone is timed. With a start at 1000 ms and a click at 4500 ms, ClickMs is
  // 3500, and later clicks leave it unchanged.
  if (!record || record->Clicked) return;
  record->Clicked = true;
  record->ClickMs = std::max<std::int64_t>(0, UtcMs() - record->StartedUtcMs);
}

void AdvertisementController::OnRevenuePaid(const std::string& unit, const ads::AdInfo& ad) {
  if (const AdSlot* slot = SlotForUnit(unit); slot && Reporting())
    optimiser_->ReportImpression(slot->Def().Kind, unit, std::isfinite(ad.revenue) ? std::max(0.0, ad.revenue) : 0);
  // Non-finite and negative revenue is recorded as 0. A repeated callback replaces the value and
  // does not add to it, and the signal below passes the ad on unaltered.
  if (AdShowInfo* record = TrackedRecord(unit)) record->Revenue = std::isfinite(ad.revenue) ? std::max(0.0, ad.revenue) : 0;
  std::weak_ptr<bool> alive = alive_;
  NextFrame([this, alive, ad] {
    if (alive.lock()) OnAdRevenuePaidEvent.Emit(ad);
  });
}

void AdvertisementController::EndShow(AdSlot& slot, AdCloseType close, bool pay_reward, int error_code) {
  // Lets each show end once. A close callback that arrives after the show was taken as lost, or
  // for a slot other than the one showing, stops here.
  if (&slot != showing_slot_ || !showing_) return;
  AdShowInfo record = *showing_;
  const std::int64_t serial = showing_serial_;
  const AdShowMode mode = record.Mode;
  // Cleared before any signal is emitted, so listeners already see that no ad is showing.
  showing_.reset();
  showing_slot_ = nullptr;
  slot.OnShowEnded();
  const double now = now_();
  if (close != AdCloseType::DisplayFailed) last_ad_closed_realtime_ = now;
  record.CloseType = close;
  // Comes from the wall clock, which can be set back during a show; the lower bound keeps the
  // result from going negative.
  record.WatchedMs = std::max<std::int64_t>(0, UtcMs() - record.StartedUtcMs);
  record.ErrorCode = error_code;
  record.ClosedRealtime = static_cast<float>(now);
  closing_ = record;
  closing_serial_ = serial;
  // A failed display has no later events to wait for, so it is reported at once and closing_ is
  // emptied.
  if (close == AdCloseType::DisplayFailed) ReportClose("immediate");
  const bool answers = answer_ && answer_show_ == serial;
  std::weak_ptr<bool> alive = alive_;
  // Display failures can arrive inside ShowRewarded. Waiting a frame lets that call return true
  // before done gets false, and the serial check keeps the failure from answering a different
  // request.
  auto failed_next_frame = [this, alive, serial] {
    NextFrame([this, alive, serial] {
      if (!alive.lock()) return;
      OnRewardedAdFailedToDisplay.Emit();
      if (answer_ && answer_show_ == serial) Answer(false);
    });
  };
  switch (mode) {
    case AdShowMode::RewardedSwap:
      if (close == AdCloseType::DisplayFailed) {
        failed_next_frame();
        break;
      }
      if (pay_reward && close == AdCloseType::Closed) {
        // Puts the reward into the pending close report and makes a later reward callback for the
        // same show count as a repeat.
        if (closing_) closing_->Rewarded = true;
        LifetimeAdWatched.Emit();
        OnRewardedAdRewarded.Emit();
        if (answers) Answer(true);
      }
      OnRewardedAdClosed.Emit();
      if (answer_ && answer_show_ == serial) answer_grace_until_ = now + RewardGraceSeconds;
      break;
    case AdShowMode::Interstitial:
      (close == AdCloseType::DisplayFailed ? OnInterstitialAdFailedToDisplay : OnInterstitialAdClosed).Emit();
      break;
    case AdShowMode::Rewarded:
      if (close == AdCloseType::DisplayFailed) {
        failed_next_frame();
        break;
      }
      OnRewardedAdClosed.Emit();
      // A reward may still come after the close; the answer waits for it.
      if (answer_ && answer_show_ == serial) answer_grace_until_ = now + RewardGraceSeconds;
      break;
  }
  const AdSlotTier tier = slot.Def().Tier;
  // Refills the slot straight away under the same tier rule as RefreshSlots; orchestrated slots
  // are refilled by their track set instead.
  if (!slot.Orchestrated && slot.Active && (tier == AdSlotTier::Base || tier == AdSlotTier::Floor)) slot.Load();
  if (slot.Orchestrated) TracksOf(slot)->ContinueLoading();
  EvaluateCascade(slot.Def().Kind);
  // The first rewarded-type ad that was really displayed opens the swap demand for interstitials,
  // so the slots are refreshed once. A failed display does not count.
  if (!rewarded_button_ad_shown_ && mode != AdShowMode::Interstitial && close != AdCloseType::DisplayFailed) {
    rewarded_button_ad_shown_ = true;
    RefreshSlots();
  }
}

void AdvertisementController::EvaluateCascade(AdFormatKind kind) {
  (kind == AdFormatKind::Rewarded ? rewarded_post_bid_ : inter_post_bid_)->Evaluate();
}

// Sends the pending close record, if there is one, with a label for what ended the wait: "timer",
// "next_ad", "background" or "immediate".
void AdvertisementController::ReportClose(const char* after_end) {
  if (!closing_) return;
  AdShowInfo record = std::move(*closing_);
  // Emptied before the signal, so a listener that causes another ReportClose cannot send the same
  // record twice.
  closing_.reset();
  record.AfterEnd = after_end;
  // The time from close to report is capped at 60 s. A close at 100 s reported at 112.5 s gives
  // 12500 ms, and one reported at 200 s gives 60000 ms.
  const float after = std::min(60.0f, static_cast<float>(now_()) - record.ClosedRealtime);
  record.AfterMs = static_cast<std::int64_t>(std::max(0.0f, after) * 1000.0f);
  const auto it = review_creative_ids_.find(record.UnitId);
  record.AdReviewCreativeId = it == review_creative_ids_.end() ? std::string() : it->second;
  OnAdCloseReported.Emit(record);
}

void AdvertisementController::OnFocusRegained() {
  if (mediation_ready_) RetryFloorUnitsNow();
}

// Sends the record early, because the timer that would otherwise send it depends on Frame being
// called.
void AdvertisementController::OnPauseOrQuit() { ReportClose("background"); }

// Prefers the record of the running show, then the last one shown, as the revenue signal goes out
// a frame late and the show may have ended by then. With neither matching, the description is
// built from the ad's format.
AdvertisementController::ImpressionDescription AdvertisementController::DescribeImpression(const ads::AdInfo& ad) const {
  const AdShowInfo* record = nullptr;
  if (showing_ && showing_->UnitId == ad.unit_id) record = &*showing_;
  else if (last_shown_ && last_shown_->UnitId == ad.unit_id) record = &*last_shown_;
  const AdSlot* slot = SlotForUnit(ad.unit_id);
  ImpressionDescription d;
  d.slot_code = slot ? slot->Def().Code : "";
  if (record) {
    d.placement = record->Placement;
    d.shown_as = record->ShownAs();
  } else if (ad.format == "REWARDED") {
    // No record matches, so the placement is taken from the most recently requested rewarded type,
    // which may belong to another show.
    d.placement = ads::RewardedTypeName(LastRewardedAdType);
    d.shown_as = "rewarded";
  } else if (ad.format == "INTER") {
    d.placement = d.shown_as = "interstitial";
  } else if (ad.format == "BANNER") {
    d.placement = d.shown_as = "banner";
  } else {
    d.placement = d.shown_as = "unknown";
  }
  return d;
}

}  // namespace orv::monetisation
