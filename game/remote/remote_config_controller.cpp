/*
 * Turns one set of remote values into settings for the rest of the game and records what was
 * applied. Gameplay values, the event line-up, the supernova numbers and the key lookup are taken
 * only while RemoteGameplayOverrides is not latched; no-ads pricing, ads settings, user properties
 * and the log line are redone on every apply. A missing answer takes the same path with empty
 * values, so defaults come from one place. The rewarded offer is served separately: its stored
 * values are copied into the active settings later, when asked for, and a flag stops a second copy
 * until Reset.
 */
#include "game/remote/remote_config_controller.h"

#include <sstream>

#include "engine/platform/clock.h"
#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/seams/remote_hooks.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/supernova/supernova_config.h"
#include "game/supernova/supernova_system.h"
#include "wire/rules/event_calendar.h"

namespace orv {
namespace {

constexpr const char* kOwner = "RemoteConfig";

// Log text for an optional value: an unset one prints "default", so the log tells a value that was
// sent from one left alone.
template <typename T>
std::string Opt(const std::optional<T>& v) {
  if (!v) return "default";
  // The bool case must stay ahead of the last branch, where std::to_string would print 1 or 0
  // instead of True or False.
  if constexpr (std::is_same_v<T, bool>) return *v ? "True" : "False";
  else if constexpr (std::is_floating_point_v<T>) return fmt::ToInvariant(static_cast<double>(*v));
  else return std::to_string(*v);
}

// An empty list prints as "default", the same as an unset optional; otherwise only the length is
// logged, as in "12 entries".
template <typename L>
std::string ListLen(const L& list) {
  return list.empty() ? "default" : std::to_string(list.size()) + " entries";
}

}  // namespace

std::shared_ptr<const SupernovaConfig::RemoteNumbers> RemoteConfigController::SupernovaNumbers(
    const std::optional<SupernovaRemoteNumbers>& read) {
  // Null tells the supernova layer that no numbers were sent, which differs from an object whose
  // fields are all unset.
  if (!read) return nullptr;
  auto n = std::make_shared<SupernovaConfig::RemoteNumbers>();
  for (const auto& [effect, costs] : read->UpgradeCosts) {
    // The key is a plain integer from the configuration, so it is checked before the cast; -1 or
    // kSupernovaEffectCount itself is dropped and the other effects are kept.
    if (effect < 0 || effect >= kSupernovaEffectCount) continue;
    n->UpgradeCosts[static_cast<SupernovaEffectId>(effect)] = costs;
  }
  n->WeaponUnlockCosts = read->WeaponUnlockCosts;
  n->WeaponUpgradeCosts = read->WeaponUpgradeCosts;
  n->PrestigeGainMultValues = read->PrestigeGainMultValues;
  n->GainMultiplier = read->GainMultiplier;
  n->GainScaler = read->GainScaler;
  n->GainRoot = read->GainRoot;
  return n;
}

// Values are passed on as read, with no defaults filled in here. It reads only its argument and
// changes no state, so it can be called without applying anything.
monetisation::AdsRemoteConfig RemoteConfigController::ReadAdsConfig(const RemoteValues& r) {
  monetisation::AdsRemoteConfig c;
  c.SwapEnabled = r.ReadBool("ad_swap_enabled");
  c.SwapInterFallback = r.ReadBool("ad_swap_inter_fallback");
  c.SwapInterMargin = r.ReadDouble("ad_swap_inter_margin");
  c.MultiUnitEnabled = r.ReadBool("ad_multi_unit_enabled");
  c.PostBidEnabled = r.ReadBool("ad_postbid_enabled");
  c.PostBidUplifts = r.ReadString("ad_postbid_uplifts");
  c.DisabledSlots = r.ReadString("ad_disabled_slots");
  c.UnitIds = r.ReadString("ad_unit_ids_android");
  c.InterEnabled = r.ReadBool("inter_enabled");
  c.InterSegments = r.ReadString("inter_segments");
  c.InterMinInstallDay = r.ReadInt("inter_min_install_day");
  // Widens a float reading to double and keeps an unset value unset, so a missing delay does not
  // turn into a delay of 0 seconds.
  auto as_double = [](std::optional<float> f) { return f ? std::optional<double>(*f) : std::nullopt; };
  c.InterSessionStartDelaySeconds = as_double(r.ReadFloat("inter_session_start_delay_sec"));
  c.InterCooldownSeconds = as_double(r.ReadFloat("inter_cooldown_sec"));
  c.InterBreakCooldownSeconds = as_double(r.ReadFloat("inter_break_cooldown_sec"));
  c.InterIdleTriggerSeconds = as_double(r.ReadFloat("inter_idle_trigger_sec"));
  c.InterMaxPerSession = r.ReadInt("inter_max_per_session");
  c.InterExcludePayers = r.ReadBool("inter_exclude_payers");
  c.AdBreakSeconds = as_double(r.ReadFloat("inter_ad_break_sec"));
  c.AdRoasNewAdsEnabled = r.ReadBool("adroas_new_ads_enabled");
  c.TestEnabled = r.ReadBool("ad_test_enabled");
  c.TestOptimisedPct = r.ReadInt("ad_test_opt_pct");
  return c;
}

void RemoteConfigController::ApplyRemoteConfig(const Json* answer) {
  // A null answer becomes an empty RemoteValues and still runs the full apply, so the defaults,
  // the user properties and the log line are set after a failed fetch too.
  ApplyRemoteConfig(answer ? RemoteValues(*answer) : RemoteValues());
}

void RemoteConfigController::ApplyRemoteConfig(const RemoteValues& r) {
  // Once latched, everything in the other branch keeps its earlier value, including
  // config_version_ and the popup flag, so a running game does not change its numbers halfway.
  if (RemoteGameplayOverrides::Latched()) {
    log::Info(kOwner,
              "Config landed after gameplay boot — the live numbers stay until the next start, when the fetched config "
              "applies.");
  } else {
    // This has to run before Values() is used below, because the supernova override is built from
    // what this read stored.
    RemoteGameplayOverrides::Read(r);
    show_everything_ = r.ReadBool("skip_onboarding_show_everything").value_or(false);
    online::EventLineup::Configure(r.GetString("weekend_event"), r.GetString("weekday_event"),
                           r.GetString("skip_onboarding_events"));
    show_new_noads_popup_ = r.ReadBool("show_new_noads_popup").value_or(false);
    // The flag is held in two places, here and in OfferKinds, and both must change together; Reset
    // clears both as well.
    monetisation::OfferKinds::ShowNewNoAdsPopup = show_new_noads_popup_;
    social_ad_impression_ = r.ReadBool("social_ad_impression_enabled").value_or(true);
    config_version_ = r.GetLong("remote_config_version");
    // The supernova layer keeps the numbers as a merged copy of its configuration; an absent
    // switch reads as on, so a failed fetch leaves the layer as shipped.
    const RemoteGameplayValues& gameplay = RemoteGameplayOverrides::Values();
    SupernovaSystem::ApplyRemoteOverrides(gameplay.SupernovaEnabled, SupernovaNumbers(gameplay.SupernovaNumbers));
    // The owners of their own keys read them from this configuration.
    RemoteHooks::Latest = [values = r](std::string_view key) { return values.ReadString(key); };
    // Latest is assigned before the signal goes out, so a listener and a later reader look up the
    // same values. The lookup owns a copy of the values and does not depend on the caller's
    // argument staying alive.
    RemoteHooks::Applied.Emit(RemoteHooks::Latest);
  }
  // No-ads pricing is applied on every apply, as the ads settings are: it prices the shop, not a run.
  no_ads_.Enabled = r.ReadBool("noads_ecpm_pricing").value_or(false);
  // The bounds and the divisor stay optional, so an absent key reaches the pricing code as unset,
  // not as 0.
  no_ads_.LowMax = r.ReadDouble("noads_ecpm_low_max");
  no_ads_.HighMin = r.ReadDouble("noads_ecpm_high_min");
  no_ads_.LowPriceEnabled = r.ReadBool("noads_ecpm_low_price").value_or(true);
  no_ads_.ConsentDivisor = r.ReadDouble("noads_ecpm_att_divisor");
  no_ads_.ForcedBand = r.GetString("noads_price_override");
  NoAdsPricing::Configure(no_ads_.Enabled, no_ads_.LowMax, no_ads_.HighMin, no_ads_.LowPriceEnabled,
                          no_ads_.ConsentDivisor, no_ads_.ForcedBand);
  monetisation::AdsSettings::Configure(ReadAdsConfig(r));
  log::Info(kOwner, "Ads: " + monetisation::AdsSettings::Describe());

  // One week index serves both picks, so the weekend and weekday names belong to the same week
  // even if the clock crosses a boundary during the apply.
  const std::int64_t week = online::EventCalendar::WeekIndex(clock::UnixSeconds());
  // The pick uses the line-up stored in EventLineup, not the incoming values; after a latched
  // apply it therefore still names the event from the line-up in force.
  const std::string weekend = online::EventCalendar::PickForWeek(online::EventSlot::Weekend, online::EventLineup::Raw(online::EventSlot::Weekend), week).Name;
  const std::string weekday = online::EventCalendar::PickForWeek(online::EventSlot::Weekday, online::EventLineup::Raw(online::EventSlot::Weekday), week).Name;
  // The whole list is replaced, so repeated applies don't pile up duplicate names.
  user_properties_ = {{"remote_config_version", std::to_string(config_version_)},
                      {"noads_popup_new", show_new_noads_popup_ ? "true" : "false"},
                      {"weekend_event", weekend},
                      {"weekday_event", weekday},
                      {"ad_test_group", AdTestGroupName ? AdTestGroupName() : "none"}};
  ab_test_group_ = r.GetString("ab_test_group");
  // Without a group the property is left out instead of being sent empty. The group is read again
  // on every apply, latched or not, unlike the version above.
  if (!ab_test_group_.empty()) user_properties_.emplace_back("ab_test_group", ab_test_group_);

  // The log prints the stored gameplay values, so after a latched apply it shows the numbers in
  // use and not the ones that just arrived.
  const RemoteGameplayValues& v = RemoteGameplayOverrides::Values();
  std::ostringstream s;
  s << "Applied - version " << config_version_ << ", tier_base_cost: " << ListLen(v.TierBaseCost)
    << ", tier_base_damage: " << ListLen(v.TierBaseDamage) << ", level_cost_growth: " << Opt(v.LevelCostGrowth)
    << ", gems_per_attack_milestone: " << Opt(v.GemsPerAttackMilestone)
    << ", gems_per_planet_complete: " << Opt(v.GemsPerPlanetComplete)
    << ", offer_gems: " << Opt(v.OfferGemRewardMin) << ".." << Opt(v.OfferGemRewardMax)
    << ", achievements: " << Opt(v.AchievementsEnabled) << ", offline: " << Opt(v.OfflineEnabled)
    << ", supernova: " << Opt(v.SupernovaEnabled) << (v.SupernovaNumbers ? " (numbers)" : "")
    << ", exotic: " << Opt(v.ExoticEnabled) << ", offline_efficiency: " << Opt(v.OfflineEfficiency)
    << ", offline_base_cap_hours: " << Opt(v.OfflineBaseCapHours) << ", offline_min_seconds: " << Opt(v.OfflineMinSeconds)
    << ", offline_ad_multiplier: " << Opt(v.OfflineAdMultiplier) << ", run_start_ramp: " << Opt(v.RunStartRampGalaxy)
    << "/" << Opt(v.RunStartRampBlocks) << ", weekend: " << weekend << ", weekday: " << weekday
    << ", show_everything: " << (show_everything_ ? "True" : "False") << ", noads_ecpm_pricing: "
    << (no_ads_.Enabled ? "True" : "False") << ", show_new_noads_popup: " << (show_new_noads_popup_ ? "True" : "False")
    << ", AB Group: '" << ab_test_group_ << "'";
  log::Info(kOwner, s.str());
}

bool RemoteConfigController::ApplyOfferOverrides(const RemoteGameplayValues& v, monetisation::RewardedAdOfferConfig& config) {
  bool any = false;
  // The lambda is generic because the fields differ in type. An unset value leaves the field
  // untouched, and any becomes true when a value is present, even if it equals the old one.
  auto set = [&any](auto& field, const auto& value) {
    if (!value) return;
    field = *value;
    any = true;
  };
  set(config.GemRewardMin, v.OfferGemRewardMin);
  set(config.GemRewardMax, v.OfferGemRewardMax);
  set(config.CreditRewardWindowSeconds, v.OfferCreditWindowSeconds);
  set(config.CreditRewardMultiplier, v.OfferCreditMultiplier);
  set(config.CreditRewardMinFlat, v.OfferCreditMinFlat);
  return any;
}

bool RemoteConfigController::ApplyOfferOverrides() {
  if (offer_overrides_applied_) return false;
  // The flag is set only after something was copied, so a call that finds no remote values does
  // not use up the single application.
  if (!ApplyOfferOverrides(RemoteGameplayOverrides::Values(), monetisation::ActiveRewardedAdOfferConfig())) return false;
  offer_overrides_applied_ = true;
  log::Info(kOwner, "rewarded offer settings: remote reward values applied");
  return true;
}

// Returns this class's own values to their defaults and clears the two outside copies it made, the
// popup flag and the key lookup. AdTestGroupName is kept, and the stored gameplay overrides and
// ads settings are not touched here.
void RemoteConfigController::Reset() {
  offer_overrides_applied_ = false;
  ab_test_group_.clear();
  config_version_ = 0;
  show_everything_ = false;
  no_ads_ = {};
  show_new_noads_popup_ = false;
  monetisation::OfferKinds::ShowNewNoAdsPopup = false;
  social_ad_impression_ = true;
  user_properties_.clear();
  RemoteHooks::Latest = nullptr;
}

}  // namespace orv
