/*
 * Holds the fixed table of remote keys and serves it, joined with the keys that other parts of the
 * program register, as one list. Registrations collect in a vector behind Registered(), often from
 * constructors that run before main. All() merges them after the built-in rows on first use and
 * again whenever their number has changed, and Find() searches that merged list. The table is
 * constexpr and therefore ready before any such constructor runs, while the vectors are
 * function-local statics created on first call, so the order in which source files initialise
 * doesn't matter.
 */
#include "game/state/remote_config_keys.h"

#include <algorithm>
#include <array>

namespace orv {
namespace {

using T = RemoteKeyType;
using R = RemoteRead;
// Means two things in a row, depending on its place. As the fourth value it says that no in-app
// default is registered, which differs from "", a registered empty text. As the seventh it says
// there is no upper bound beyond the type's own. The fifth and sixth values form the floor: 0 with
// false accepts 0, while 0 with true, as for offer_credit_reward_window_seconds, accepts only
// values above 0, up to 600. A default may lie outside its range: level_cost_growth has "0" under
// a floor of 1, but is read as Server, where only a sent value counts.
constexpr std::nullopt_t kNone = std::nullopt;

// In the order of the configuration's tables: hub, economy, offers, progression, supernova,
// event modes, no-ads pricing, ads. Each event mode registers its own unlock threshold.
// The sane range of each key, with the reason beside it: hostile or mistyped values (1e300
// damage, 1e-300 costs, int32's top as gems, 0 s between interstitials) are refused, not applied.
constexpr std::array<RemoteKeyDef, 68> kKeys = {{
    {"ab_test_group", T::Text, R::Direct, "", 0, false, kNone, "a label; analytics trims it to its limit"},
    {"remote_config_version", T::Int64, R::Direct, "0", 0, false, 9.2e18, "a label only"},
    {"social_ad_impression_enabled", T::Flag, R::Server, kNone, 0, false, kNone},

    {"tier_base_cost", T::DoubleList, R::Direct, "", 1, false, 1e60, "shipped 10 to 1.3e12, x6 a tier: 64 tiers stay below 1e50"},
    {"tier_base_damage", T::DoubleList, R::Direct, "", 1, false, 1e60, "shipped 1 to 1.3e11, x6 a tier: 64 tiers stay below 1e50"},
    {"level_cost_growth", T::Double, R::Server, "0", 1, false, 10, "below 1 a higher level costs less; shipped 1.1"},
    {"gems_per_attack_milestone", T::Int, R::Server, "0", 0, false, 100, "shipped 1; a milestone comes every few levels"},
    {"gems_per_planet_complete", T::Int, R::Server, "0", 0, false, 1000, "shipped 10; a planet takes a minute"},
    {"run_start_ramp_galaxy", T::Int, R::Server, kNone, 1, false, 1000, "shipped 10 galaxies"},
    {"run_start_ramp_blocks", T::Int, R::Server, kNone, 0, false, 10000, "shipped 20 blocks"},

    // The pickup's rewards: a gem reward or credit multiplier past these would empty the economy,
    // and the income window keeps every award inside it.
    {"offer_gem_reward_min", T::Int, R::Server, "0", 0, false, 500, "the economy's gem prices"},
    {"offer_gem_reward_max", T::Int, R::Server, "0", 0, false, 500, "the economy's gem prices"},
    {"offer_credit_reward_window_seconds", T::Float, R::Server, "0", 0, true, 600, "ten minutes of income at most"},
    {"offer_credit_reward_multiplier", T::Float, R::Server, "0", 0, false, 1000, "a multiple of that window"},
    {"offer_credit_reward_min_flat", T::Double, R::Server, "0", 0, false, 1e15, "a floor for a new run's first minutes"},

    {"achievements_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"offline_enabled", T::Flag, R::Server, "true", 0, false, kNone},
    {"offline_efficiency", T::Float, R::Server, "0", 0, false, 1, "a share of live income: above 1 away beats playing"},
    {"offline_base_cap_hours", T::Float, R::Server, "0", 0, false, 72, "shipped 4 h; three days at most"},
    {"offline_min_seconds", T::Int, R::Server, "0", 0, false, 86400, "shipped 180 s; a day at most"},
    {"offline_ad_multiplier", T::Float, R::Server, "0", 1, false, 10, "shipped 2; below 1 the ad would cost"},
    {"offline_planet_yield_ratio", T::Float, R::Server, "0", 0, false, 1, "a share: shipped 1/60"},
    {"skip_onboarding_show_everything", T::Flag, R::Server, "false", 0, false, kNone},

    {"supernova_enabled", T::Flag, R::Server, "true", 0, false, kNone},
    {"exotic_enabled", T::Flag, R::Server, kNone, 0, false, kNone},
    {"supernova_price_weapon_unlock", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_price_weapon_upgrade", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_pp_multiplier_values", T::DoubleList, R::Direct, kNone, 0, true, 1e6, "a multiplier of the prestige gain"},
    {"supernova_dm_multiplier", T::Double, R::Server, kNone, 0, true, 1e6, "shipped 10"},
    {"supernova_dm_scaler", T::Double, R::Server, kNone, 0, true, 1e9, "shipped 200"},
    {"supernova_dm_root", T::Double, R::Server, kNone, 1, false, 100, "a root: below 1 it would be a power"},
    {"supernova_price_pp_multiplier", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_price_weapon_slot", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_price_all_weapon_damage", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_price_fleet_multiplier", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},
    {"supernova_price_supernova_weapon_damage", T::PriceList, R::Direct, kNone, 1, false, 1e15, "prestige points; sums stay exact"},

    {"weekend_event", T::Text, R::Direct, "", 0, false, kNone},
    {"weekday_event", T::Text, R::Direct, "", 0, false, kNone},
    {"skip_onboarding_events", T::Text, R::Direct, "", 0, false, kNone},

    {"noads_ecpm_pricing", T::Flag, R::Server, "false", 0, false, kNone},
    {"noads_ecpm_low_max", T::Double, R::Server, "50", 0, false, 10000, "eCPM in USD; none pays $10,000 a thousand"},
    {"noads_ecpm_high_min", T::Double, R::Server, "300", 0, false, 10000, "eCPM in USD; none pays $10,000 a thousand"},
    {"noads_ecpm_low_price", T::Flag, R::Server, "true", 0, false, kNone},
    {"noads_ecpm_att_divisor", T::Double, R::Server, "1", 0, true, 100, "shipped 1; a consent never parts revenue 100 ways"},
    {"noads_price_override", T::Text, R::Direct, "", 0, false, kNone},
    {"show_new_noads_popup", T::Flag, R::Server, "false", 0, false, kNone},

    {"ad_swap_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_swap_inter_fallback", T::Flag, R::Server, "true", 0, false, kNone},
    {"ad_swap_inter_margin", T::Double, R::Server, "0", 0, false, 10, "a share of the rewarded eCPM"},
    {"ad_multi_unit_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_postbid_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_postbid_uplifts", T::Text, R::Server, "0.3,0.2,0.1,0.05", 0, false, kNone},
    {"ad_disabled_slots", T::Text, R::Server, "", 0, false, kNone},
    {"ad_unit_ids_android", T::Text, R::Server, "", 0, false, kNone},
    {"ad_unit_ids_ios", T::Text, R::Never, "", 0, false, kNone},
    {"inter_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"inter_segments", T::Text, R::Server, "adroas", 0, false, kNone},
    {"inter_min_install_day", T::Int, R::Server, "2", 1, false, 365, "install days; a year at most"},
    {"inter_session_start_delay_sec", T::Float, R::Server, "60", 10, false, 3600, "no interstitial as a session opens"},
    {"inter_cooldown_sec", T::Float, R::Server, "120", 30, false, 3600, "half a minute of play between interstitials"},
    {"inter_break_cooldown_sec", T::Float, R::Server, "60", 10, false, 3600, "an ad break never follows at once"},
    {"inter_idle_trigger_sec", T::Float, R::Server, "120", 10, false, 3600, "idle means idle for a while"},
    {"inter_max_per_session", T::Int, R::Server, "0", 0, false, 100, "shipped 0 (no cap)"},
    {"inter_exclude_payers", T::Flag, R::Server, "true", 0, false, kNone},
    {"inter_ad_break_sec", T::Float, R::Server, "2", 1, false, 10.0, "the break holds the screen: 1 to 10 s"},
    {"adroas_new_ads_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_test_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_test_opt_pct", T::Int, R::Server, "50", 0, false, 100, "a percentage"},
}};

}  // namespace

// Returns a view into a static vector, not a copy. A registration made later causes the next call
// to rewrite that vector, so a span or a row pointer obtained earlier must not be kept across one;
// ask again instead.
std::span<const RemoteKeyDef> RemoteConfigKeys::All() {
  // Built on first use, after the registrations made at start; rebuilt should one come later.
  static std::vector<RemoteKeyDef> all;
  // The largest size_t, which no vector size reaches, so the first call builds the list even when
  // nothing has been registered and Registered() has size 0.
  static std::size_t merged = static_cast<std::size_t>(-1);
  // Comparing sizes is enough to notice a change because Register() only appends: entries are
  // never removed or replaced, so every accepted key makes the number grow.
  if (merged != Registered().size()) {
    merged = Registered().size();
    // Starts again from the built-in rows rather than appending to the old list. With 68 built-in
    // rows and 2 registered keys the list has 70 entries; after a third key it is rebuilt to 71,
    // where appending the whole set would give 141 with duplicates. Rows are copied but their
    // texts are not: each string_view still points at the literal it was made from.
    all.assign(kKeys.begin(), kKeys.end());
    // Register() compares a new key only with other registered ones, so a clash with the fixed
    // table is settled here: the built-in row stays and the registered one is left out. Each key
    // therefore appears once, and its type and range can't be changed from outside the table.
    // Registered keys keep their order of registration, after all the built-in ones.
    for (const RemoteKeyDef& d : Registered())
      if (std::none_of(kKeys.begin(), kKeys.end(), [&d](const RemoteKeyDef& k) { return k.key == d.key; })) all.push_back(d);
  }
  return all;
}

// Goes through All() so that registered keys are found as well, and so that the merge takes place
// if this is the first use. The match is exact, including case, and the search is linear, which
// suits a list of this size.
const RemoteKeyDef* RemoteConfigKeys::Find(std::string_view key) {
  for (const RemoteKeyDef& d : All())
    if (d.key == key) return &d;
  // An unknown key gives null, so callers must test the result before they use the row.
  return nullptr;
}

}  // namespace orv
