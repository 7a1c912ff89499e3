/*
 * Works out what a boost ad pays and which path a tap on the boost button takes. A ladder turns a
 * count of watches into a multiplier; its entry comes from the two constants below or from the map
 * the event modes fill, and its count from PlayerData or the event hooks. The ad-ROAS mode
 * combines the settings switch with the attribution segment and signals when the result flips. The
 * button takes that result as an argument, answers with a state or a tap action, and grants
 * through PlayerData, passing the earned rung for a ladder and 0 for an ordinary ad.
 */
#include "game/monetisation/boost_ads.h"

#include <algorithm>
#include <map>

#include "engine/platform/format.h"
#include "game/analytics/acquisition_info.h"
#include "game/analytics/tracking_controller.h"
#include "game/monetisation/ads_settings.h"
#include "game/state/player_data.h"
#include "services/ads/rewarded_ads.h"

namespace orv::monetisation {

namespace {
// The ladders' confirmation: the credit boost's plays under the ad-ROAS placement.
constexpr AdLadderEntry kCreditBoostEntry{{AdLadderKind::CreditBoost, 2.0f, 0.1f, 5.0f},
                                          ads::RewardedType::AdRoasCreditBoost,
                                          "Popups.AdInfo.CreditBoostTitle",
                                          "Popups.AdInfo.CreditBoostDesc",
                                          "Popups.AdInfo.CreditBoostMaxDesc",
                                          "Popups.AdInfo.CreditBoostButton"};
// Climbs by the same step as the credit boost but one whole multiplier further: 40 watches give 2
// + 0.1 x 40 = 6, where the credit boost stops at 5 after 30.
constexpr AdLadderEntry kPrestigeEntry{{AdLadderKind::Prestige, 2.0f, 0.1f, 6.0f},
                                       ads::RewardedType::Prestige2x,
                                       "Popups.AdInfo.PrestigeTitle",
                                       "Popups.AdInfo.PrestigeDesc",
                                       "Popups.AdInfo.PrestigeMaxDesc",
                                       "Popups.AdInfo.PrestigeButton"};

// Decides who keeps the count: these two kinds are stored in PlayerData, the others go through the
// event hooks. It also bars these two from registration.
bool IsMainLadder(AdLadderKind kind) { return kind == AdLadderKind::CreditBoost || kind == AdLadderKind::Prestige; }

// Filled by the modes' registrations at start, before main; read after.
std::map<std::int32_t, AdLadderEntry>& Registered() {
  // Built on the first call, so a registration running before main finds the map ready whatever
  // order the files are initialised in.
  static std::map<std::int32_t, AdLadderEntry> ladders;
  return ladders;
}
}  // namespace

bool AdLadders::Register(const AdLadderEntry& entry) {
  // A main kind is refused because its entry is a constant here: a registered Prestige would never
  // be reached by For, and a registered credit boost would replace the built-in one.
  if (!entry.title || !entry.desc || !entry.max_desc || !entry.button || IsMainLadder(entry.ladder.Kind)) return false;
  // The first registration of a kind wins; emplace leaves it untouched and reports false for a
  // second.
  return Registered().emplace(static_cast<std::int32_t>(entry.ladder.Kind), entry).second;
}

AdLadderEntry AdLadders::For(AdLadderKind kind) {
  if (kind == AdLadderKind::Prestige) return kPrestigeEntry;
  const auto& ladders = Registered();
  const auto it = ladders.find(static_cast<std::int32_t>(kind));
  if (it != ladders.end()) return it->second;
  // The main credit boost comes through here too, since Register keeps it out of the map; for it,
  // setting the kind changes nothing.
  AdLadderEntry fallback = kCreditBoostEntry;
  fallback.ladder.Kind = kind;
  return fallback;
}

const AdMultiplierLadder AdMultiplierLadder::CreditBoost = kCreditBoostEntry.ladder;
const AdMultiplierLadder AdMultiplierLadder::Prestige = kPrestigeEntry.ladder;

AdMultiplierLadder AdMultiplierLadder::For(AdLadderKind kind) { return AdLadders::For(kind).ladder; }

// A negative count is read as 0. The limit comes last, so rounding can't lift the result past Max:
// 35 credit boost watches give 5.5, cut to 5.
float AdMultiplierLadder::ValueAt(std::int32_t watches) const {
  // Single precision first, as the rungs were tuned: 2 + 0.1 x 10 is 3.0000001f, which rounds to 3.
  const float raw = Start + Step * static_cast<float>(std::max(0, watches));
  const float rounded = static_cast<float>(fmt::RoundHalfEven(static_cast<double>(raw), 2));
  return std::min(rounded, Max);
}

std::int32_t AdMultiplierLadder::Watches() const {
  if (IsMainLadder(Kind)) return PlayerData::GetAdLadderWatches(Kind);
  return EventWatches ? EventWatches(Kind) : 0;
}

// Splits the kinds exactly as Watches does, so the counter raised is the one read back.
void AdMultiplierLadder::RegisterWatch() const {
  if (IsMainLadder(Kind)) {
    PlayerData::AddAdLadderWatch(Kind);
  } else if (EventRegisterWatch) {
    EventRegisterWatch(Kind);
  }
}

// ---- Ad-ROAS mode

void AdRoasMode::EnsureSubscribed() {
  // Runs on the first IsActive call; until then nothing listens and Changed is never emitted.
  if (subscribed_) return;
  subscribed_ = true;
  settings_conn_ = AdsSettings::Changed.Connect([] { Reevaluate(); });
  attribution_conn_ = TrackingController::AttributionUpdated.Connect([] {
    // The cached segment must go before the re-evaluation, which would otherwise compare the old
    // answer with itself and miss the change.
    segment_known_ = false;
    Reevaluate();
  });
  // The starting value is stored without a signal, so the first Changed marks a real flip and not
  // the first look.
  last_active_ = AdsSettings::AdRoasNewAdsEnabled && IsAdRoasSegment();
}

bool AdRoasMode::IsAdRoasSegment() {
  if (segment_known_) return is_segment_;
  const AcquisitionInfo* info = Acquisition ? Acquisition() : nullptr;
  if (!info) return false;  // not cached: the record may still come
  // A record that is present but unresolved counts as outside the segment, and that answer is
  // cached like any other until the next attribution update.
  is_segment_ = info->IsResolved() && info->Segment() == AcquisitionInfo::SegmentAdRoas;
  segment_known_ = true;
  return is_segment_;
}

bool AdRoasMode::IsActive() {
  EnsureSubscribed();
  return AdsSettings::AdRoasNewAdsEnabled && IsAdRoasSegment();
}

void AdRoasMode::Reevaluate() {
  const bool now = AdsSettings::AdRoasNewAdsEnabled && IsAdRoasSegment();
  if (now == last_active_) return;
  // Stored before the signal, so a handler that causes another re-evaluation doesn't set off the
  // same change twice.
  last_active_ = now;
  Changed.Emit();
}

std::string AdRoasMode::FormatMult(float value) { return "x" + fmt::Format(value, "0.#"); }

// Clearing subscribed_ lets the next IsActive connect again and take a new starting value. The
// Acquisition hook stays installed.
void AdRoasMode::Reset() {
  settings_conn_.Disconnect();
  attribution_conn_.Disconnect();
  subscribed_ = segment_known_ = is_segment_ = last_active_ = false;
}

// ---- Boost button

BoostAdButton::State BoostAdButton::Evaluate(float remaining, bool no_ads_owned, bool ad_roas) const {
  State s;
  // An owner of no-ads sees the main button as permanently boosted: no tap, an empty bar and the
  // NoAds layout. An event button, or the ad-ROAS mode, keeps the normal behaviour even for an
  // owner.
  const bool permanent = no_ads_owned && !event && !ad_roas;
  s.interactable = remaining < static_cast<float>(max_seconds) && !permanent;
  // With 300 of 1500 seconds left the bar shows 0.2. A cap below 1 gives an empty bar instead of a
  // division by zero.
  s.fill = (permanent || max_seconds < 1) ? 0.0f : std::min(remaining / static_cast<float>(max_seconds), 1.0f);
  s.layout = permanent ? Layout::NoAds : remaining > 0 ? Layout::Remaining : Layout::Normal;
  return s;
}

BoostAdButton::Tap BoostAdButton::OnTap(float remaining, bool no_ads_owned, bool ad_roas, bool popup_open,
                                        bool popup_failed) const {
  if (remaining >= static_cast<float>(max_seconds)) return Tap::Nothing;
  // The ladder popup comes before the owner and event checks, so both can reach it. Once it has
  // failed to open, the tap falls through to the ordinary rules, where only the main button of a
  // non-owner shows an ad.
  if (ad_roas && !popup_failed) return popup_open ? Tap::Nothing : Tap::OpenLadderPopup;
  if (event || no_ads_owned) return Tap::Nothing;
  return Tap::ShowRewarded;
}

void BoostAdButton::GrantOrdinary() const {
  PlayerData::GrantTimedCreditBoostStacking(multiplier, add_seconds_per_ad, max_seconds, Source(), 0.0f);
  // An event's boost runs under its own source and is not reported as an activation.
  if (!event) BoostActivation::Raise();
}

void BoostAdButton::GrantLadder(float earned) const {
  PlayerData::GrantTimedCreditBoostStacking(multiplier, add_seconds_per_ad, max_seconds, Source(), earned);
  if (!event) BoostActivation::Raise();
}

bool BoostAdButton::RequestOrdinaryAd() const {
  // The answer is kept by the service, not by the view: a button hidden or destroyed while the ad
  // plays still has its boost granted.
  const BoostAdButton copy = *this;
  // The copy carries the `event` pointer, not what it points to, so that description has to live
  // until the ad has answered.
  return ads::RewardedAds::Service().ShowRewarded(ads::RewardedType::CreditBoost, [copy](bool rewarded) {
    if (rewarded) copy.GrantOrdinary();
  });
}

std::string BoostAdButton::SpeedLabel() const { return "x" + fmt::Format(multiplier, "0.##"); }

}  // namespace orv::monetisation
