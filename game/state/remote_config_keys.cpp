#include "game/state/remote_config_keys.h"

#include <algorithm>
#include <array>

namespace orv {
namespace {

using T = RemoteKeyType;
using R = RemoteRead;
constexpr std::nullopt_t kNone = std::nullopt;

// In the order of the configuration's tables: hub, economy, offers, progression, supernova,
// event modes, no-ads pricing, ads. Each event mode registers its own unlock threshold.
constexpr std::array<RemoteKeyDef, 68> kKeys = {{
    {"ab_test_group", T::Text, R::Direct, "", 0, false, kNone},
    {"remote_config_version", T::Int64, R::Direct, "0", -9.2e18, false, kNone},
    {"social_ad_impression_enabled", T::Flag, R::Server, kNone, 0, false, kNone},

    {"tier_base_cost", T::DoubleList, R::Direct, "", 0, true, kNone},
    {"tier_base_damage", T::DoubleList, R::Direct, "", 0, true, kNone},
    // Below 1 a higher level would cost less than the one before it.
    {"level_cost_growth", T::Double, R::Server, "0", 1, false, kNone},
    {"gems_per_attack_milestone", T::Int, R::Server, "0", 0, false, kNone},
    {"gems_per_planet_complete", T::Int, R::Server, "0", 0, false, kNone},
    {"run_start_ramp_galaxy", T::Int, R::Server, kNone, 1, false, kNone},
    {"run_start_ramp_blocks", T::Int, R::Server, kNone, 0, false, kNone},

    // The pickup's rewards: a gem reward or credit multiplier past these would empty the economy,
    // and the income window keeps every award inside it.
    {"offer_gem_reward_min", T::Int, R::Server, "0", 0, false, 500},
    {"offer_gem_reward_max", T::Int, R::Server, "0", 0, false, 500},
    {"offer_credit_reward_window_seconds", T::Float, R::Server, "0", 0, true, 600},
    {"offer_credit_reward_multiplier", T::Float, R::Server, "0", 0, false, 1000},
    {"offer_credit_reward_min_flat", T::Double, R::Server, "0", 0, false, kNone},

    {"achievements_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"offline_enabled", T::Flag, R::Server, "true", 0, false, kNone},
    {"offline_efficiency", T::Float, R::Server, "0", 0, false, kNone},
    {"offline_base_cap_hours", T::Float, R::Server, "0", 0, false, kNone},
    {"offline_min_seconds", T::Int, R::Server, "0", 0, false, kNone},
    {"offline_ad_multiplier", T::Float, R::Server, "0", 1, false, kNone},
    {"offline_planet_yield_ratio", T::Float, R::Server, "0", 0, false, kNone},
    {"skip_onboarding_show_everything", T::Flag, R::Server, "false", 0, false, kNone},

    {"supernova_enabled", T::Flag, R::Server, "true", 0, false, kNone},
    {"exotic_enabled", T::Flag, R::Server, kNone, 0, false, kNone},
    {"supernova_price_weapon_unlock", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_price_weapon_upgrade", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_pp_multiplier_values", T::DoubleList, R::Direct, kNone, 0, true, kNone},
    {"supernova_dm_multiplier", T::Double, R::Server, kNone, 0, true, kNone},
    {"supernova_dm_scaler", T::Double, R::Server, kNone, 0, true, kNone},
    {"supernova_dm_root", T::Double, R::Server, kNone, 1, false, kNone},
    {"supernova_price_pp_multiplier", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_price_weapon_slot", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_price_all_weapon_damage", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_price_fleet_multiplier", T::PriceList, R::Direct, kNone, 1, false, kNone},
    {"supernova_price_supernova_weapon_damage", T::PriceList, R::Direct, kNone, 1, false, kNone},

    {"weekend_event", T::Text, R::Direct, "", 0, false, kNone},
    {"weekday_event", T::Text, R::Direct, "", 0, false, kNone},
    {"skip_onboarding_events", T::Text, R::Direct, "", 0, false, kNone},

    {"noads_ecpm_pricing", T::Flag, R::Server, "false", 0, false, kNone},
    {"noads_ecpm_low_max", T::Double, R::Server, "50", 0, false, kNone},
    {"noads_ecpm_high_min", T::Double, R::Server, "300", 0, false, kNone},
    {"noads_ecpm_low_price", T::Flag, R::Server, "true", 0, false, kNone},
    {"noads_ecpm_att_divisor", T::Double, R::Server, "1", 0, true, kNone},
    {"noads_price_override", T::Text, R::Direct, "", 0, false, kNone},
    {"show_new_noads_popup", T::Flag, R::Server, "false", 0, false, kNone},

    {"ad_swap_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_swap_inter_fallback", T::Flag, R::Server, "true", 0, false, kNone},
    {"ad_swap_inter_margin", T::Double, R::Server, "0", 0, false, kNone},
    {"ad_multi_unit_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_postbid_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_postbid_uplifts", T::Text, R::Server, "0.3,0.2,0.1,0.05", 0, false, kNone},
    {"ad_disabled_slots", T::Text, R::Server, "", 0, false, kNone},
    {"ad_unit_ids_android", T::Text, R::Server, "", 0, false, kNone},
    {"ad_unit_ids_ios", T::Text, R::Never, "", 0, false, kNone},
    {"inter_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"inter_segments", T::Text, R::Server, "adroas", 0, false, kNone},
    {"inter_min_install_day", T::Int, R::Server, "2", 1, false, kNone},
    {"inter_session_start_delay_sec", T::Float, R::Server, "60", 0, false, kNone},
    {"inter_cooldown_sec", T::Float, R::Server, "120", 0, false, kNone},
    {"inter_break_cooldown_sec", T::Float, R::Server, "60", 0, false, kNone},
    {"inter_idle_trigger_sec", T::Float, R::Server, "120", 0, false, kNone},
    {"inter_max_per_session", T::Int, R::Server, "0", 0, false, kNone},
    {"inter_exclude_payers", T::Flag, R::Server, "true", 0, false, kNone},
    // The ad break holds the player's screen: never longer than 10 s.
    {"inter_ad_break_sec", T::Float, R::Server, "2", 0, false, 10.0},
    {"adroas_new_ads_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_test_enabled", T::Flag, R::Server, "false", 0, false, kNone},
    {"ad_test_opt_pct", T::Int, R::Server, "50", 0, false, kNone},
}};

}  // namespace

std::span<const RemoteKeyDef> RemoteConfigKeys::All() {
  // Built on first use, after the registrations made at start; rebuilt should one come later.
  static std::vector<RemoteKeyDef> all;
  static std::size_t merged = static_cast<std::size_t>(-1);
  if (merged != Registered().size()) {
    merged = Registered().size();
    all.assign(kKeys.begin(), kKeys.end());
    for (const RemoteKeyDef& d : Registered())
      if (std::none_of(kKeys.begin(), kKeys.end(), [&d](const RemoteKeyDef& k) { return k.key == d.key; })) all.push_back(d);
  }
  return all;
}

const RemoteKeyDef* RemoteConfigKeys::Find(std::string_view key) {
  for (const RemoteKeyDef& d : All())
    if (d.key == key) return &d;
  return nullptr;
}

}  // namespace orv
