#pragma once
// What the asteroid event's own screens show, as plain values read from its run and its event
// system: the weapon pick's offer, the weapon info, the fleet upgrades' rows, the shop's cards, the
// ACR multiplier's factors, the collector and the field-completed summary. Texts are final (keys
// already looked up); the views only place them. Nothing here changes the run except the Buy and
// Collect actions, which go through the run's own pieces.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/asteroid/asteroid_records.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/asteroid_run.h"
#include "game/events/framework/views/event_screens.h"
#include "game/events/framework/views/info_row.h"
#include "game/events/framework/event_system.h"

namespace orv::events {

struct WeaponPickView {
  std::vector<std::int32_t> offer;  // weapon indices, one card each
  std::vector<std::string> names, descriptions;
  bool can_afford = false;          // fixed when the cards are bound
  bool can_reroll = false;
  std::string cost;                 // the next unlock's ACR price
};

struct WeaponInfoView {
  std::string name, description;
  std::vector<InfoRow> rows;        // level, stars, milestone, next, damage, speed, share, stats
};

struct UpgradeRowView {
  bool ship = false;
  std::int32_t index = 0;           // the ship, or the upgrade kind
  std::string name, description, level, effect, cost;
  bool maxed = false, affordable = false;
};

enum class ShopCardKind : std::int32_t { Bundle = 0, Pack, Boost };

struct ShopCardView {
  ShopCardKind kind = ShopCardKind::Bundle;
  std::string product;              // the store product (bundles and packs)
  bool x5 = false;                  // boosts
  std::string name, description;
  std::vector<std::string> details; // multipliers and contents (bundles), duration (boosts)
  std::string amount;               // packs: the event gems
  std::string cost;                 // boosts: the event-gem price; empty while running
  std::string status;               // boosts: the time left while running
  bool owned = false, active = false;
  bool buyable = false;
};

struct CollectorView {
  std::string stored, full_in, rate, offer_mult, deluxe_mult, total_mult, total_reward;
  bool full = false, can_collect = false;
  bool show_offer = false, show_deluxe = false;
};

struct FieldCompletedView {
  std::string title, next, reward;  // reward empty: no gems (the panel hides)
  std::string climb;                // "▲3", empty when no place was climbed
  std::string next_rank_gap, next_band_gap;  // empty: hidden
};

class AsteroidScreenModels {
 public:
  static constexpr std::int32_t kPickCards = 3;

  // "x2", "x1.5"; empty at 1 or less (a bundle's multiplier shown only when it does something).
  static std::string BundleMultiplier(double value);
  // Seconds as the event's countdown: whole minutes rounded up, one to three units.
  static std::string Countdown(double seconds);
  // "×1.25": an upgrade's value.
  static std::string UpgradeMultiplier(double value);
  // The boost-info and collector rule: "Disabled" for a factor within 0.0001 of 1 unless always shown.
  static std::string Factor(double value, bool always_shown);
  // The score that lifts the player strictly above a target: the difference plus one, at least 1.
  static BigDouble GapAbove(const BigDouble& target, const BigDouble& own);

  static WeaponPickView WeaponPick(AsteroidRun& run);
  static WeaponInfoView WeaponInfo(AsteroidRun& run, std::int32_t weapon);
  // The fleet's ships first, then the configuration's upgrades in their order.
  static std::vector<UpgradeRowView> Upgrades(AsteroidRun& run, bool solo);
  static bool Buy(AsteroidRun& run, const UpgradeRowView& row);
  static bool AnythingAffordable(AsteroidRun& run);
  // Bundle A, bundle B, the three packs, the x2 and the x5 boosts.
  static std::vector<ShopCardView> Shop(AsteroidRun& run);
  static std::vector<InfoRow> BoostInfo(AsteroidRun& run);
  static CollectorView Collector(AsteroidRun& run);
  // The summary of a cleared field: `rank` is the rank now (below 1: unknown), `others` the
  // members besides the player.
  static FieldCompletedView FieldCompleted(const EventSystem& system, const AsteroidFieldCompletion& c,
                                           std::int32_t rank, AsteroidRun& run);
  // The collector's fill key: a new one with every collection, so each later fill is unseen again.
  static std::string CollectorFillKey(AsteroidState& state);
  // The entry button's collector badge: outside the event, joined to the running window whose run
  // this is, the collector full and this fill not seen yet (`seen`: the stored fill key).
  static bool CollectorFullUnseen(EventSystem& system, AsteroidRun& run, bool in_event, const std::string& seen);
  static bool CollectorFull(EventSystem& system, AsteroidRun& run, bool in_event);

  // The reward table's field rows: each named field that pays gems, marked once paid in the
  // running window's run.
  static std::vector<ExtraRewardRow> FieldRewards(AsteroidEvent& event);

  // The bands in force: the server's when it sent any, else the configuration's preview.
  static std::vector<RankBand> Bands(const EventSystem& system, const AsteroidEventConfig* config);
  // The score of the n-th other member, or none (no such row, or no positive score).
  static std::optional<BigDouble> ScoreForRank(const EventSystem& system, std::int32_t n);
};

}  // namespace orv::events
