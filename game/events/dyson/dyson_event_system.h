#pragma once
// The Dyson event on the event framework: the framework's system does the window (the line-up's
// slot 3, the schedule file's rolling form), join, reports, board, owed results and claims; this
// adds what is the mode's own. Its reports carry the drain beside the points (sent also when only
// the rate or the cells changed), its answers the seats and the bucket's star; a column claim
// asks the server for ring cells; the star the bucket drains is watched, and a drained star is
// announced once. The economy (generators, prestige, drain, cells) is another part: the system
// reaches it through DysonEconomyPort, the run host through DysonHost. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/analytics/analytics_controller.h"
#include "game/events/dyson/dyson_client.h"
#include "game/events/dyson/dyson_records.h"
#include "game/events/dyson/dyson_rewards.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/idle_event_system.h"

namespace orv::events {

// What the system needs of the mode's economy beyond every idle mode's; absent entries read as
// nothing (no drain, no cells) and do nothing.
struct DysonEconomyPort : IdleEconomyPort {
  std::function<double()> drained;  // the player's own drained energy now
  std::function<double()> rate;     // energy per second
  std::function<std::int32_t()> cells;
  // The server's row of the player: its seat and claims, and its drain at now (the local drain
  // keeps a higher figure of its own).
  std::function<void(const DysonSeatRecord& seat, double drained_now)> server_seat;
  // The side ("left" or "right") the economy wants its next ring column on; empty for none.
  std::function<std::string()> wanted_column;
  // The star seen last, saved by the economy's state (0: none known yet); absent: held here.
  std::function<std::int32_t()> planet_seen;
  std::function<void(std::int32_t)> set_planet_seen;
};

// What the system needs of the run host (the mode switch of the main run).
using DysonHost = EventSceneHost;

// One member of the bucket as the ring and the board show it.
struct DysonMember : IdleMember {
  std::int32_t cells = 0;
  DysonSeatRecord seat;
};

class DysonEventSystem : public IdleEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.dysonevent.debug.ignoreunlock";
  static constexpr double kEntryZoomSeconds = 1.5;

  DysonEventSystem(const EventsConfig& events, EventState& state, Sources sources, DysonEconomyPort economy = {},
                   DysonHost host = {});
  ~DysonEventSystem() override;

  DysonRewards& rewards() { return rewards_; }
  // The economy, wired when its part is made.
  void SetEconomy(DysonEconomyPort economy) { economy_ = std::move(economy); }
  bool IsExpandInFlight() const { return expand_in_flight_; }
  void ResetSession();

  // --- the ring ---
  // Asks the server for the next column on `side` ("left" or "right"); false when one is out or
  // the window is not scored.
  bool ClaimColumn(const std::string& side, std::function<void(const DysonClaimOutcome&)> done = nullptr);
  const DysonSeatRecord& Seat() const { return seat_; }
  // The bucket's drained energy now, summed from the server's anchors (the player's own at its
  // local figure when the economy has one).
  double BucketDrained() const;
  std::int32_t Planet() const;  // the bucket's star from the drained total
  const DysonRingParams& Ring() const { return ring_; }
  // The seats on the ring: the server configuration's "bucketSize" when above 1 (the server seats
  // by its own file), else the bundled schedule's, at least 2.
  std::int32_t BucketSize() const;
  const DysonPlanetsParams& Planets() const { return planets_; }
  // The star a window's result reached: the server's figure when an answer carried it.
  std::int32_t ResultPlanet(const std::string& key) const;
  // The other members, by points, then join time, then id.
  std::vector<DysonMember> Others() const;
  // The configuration's preview, the reward table before the server's bands are cached.
  void SetPreviewBands(std::vector<RankBand> bands) { preview_bands_ = std::move(bands); }

  Signal<const DysonPlanetCompletion&> PlanetCompleted;

 protected:
  const IdleEconomyPort& Economy() const override { return economy_; }
  void AddModeHooks(ClientMode& m) override;
  void TickJoined() override;
  std::vector<RankBand> FallbackBands() const override;

 private:
  void ReadAnswer(const Json& answer);
  // The ring and the stars of the server configuration the state cached from an earlier answer
  // (an answer carries it only when its version changed); unreadable members keep the bundled
  // schedule's values.
  void ReadCachedConfig();
  // The bucket size of a server configuration record, when it holds a usable one.
  void ReadBucketSize(const Json& config);
  // One of the mode's own analytics events under the run's key (nothing without analytics).
  void Track(const std::string& name, const std::vector<AnalyticsValue>& values);
  void CheckPlanet();
  std::int32_t SeenPlanet() const;
  void SetSeenPlanet(std::int32_t p);
  std::int32_t Cells() const { return economy_.cells ? economy_.cells() : 0; }
  double Rate() const { return economy_.rate ? economy_.rate() : 0; }

  DysonEconomyPort economy_;
  DysonRewards rewards_;

  DysonSeatRecord seat_;
  std::int32_t server_cells_ = -1;  // the cells the server holds (-1: none heard)
  bool seat_known_ = false;
  std::map<std::string, DysonSeatRecord> seats_;
  DysonRingParams ring_;
  DysonPlanetsParams planets_;
  std::int32_t server_planet_ = 1;
  std::int32_t server_bucket_size_ = 0;  // 0: none heard
  std::int32_t planet_seen_ = 0;  // when the economy does not keep it
  std::map<std::string, std::int32_t> result_planets_;  // by result key, from owed results
  bool expand_in_flight_ = false;
  // A claim the server answered THROTTLED (too soon after the seat's last granted column): sent
  // again once the server's wait is over, its caller answered then.
  struct HeldClaim {
    std::string side;
    std::function<void(const DysonClaimOutcome&)> done;
  };
  std::optional<HeldClaim> held_claim_;
  std::vector<RankBand> preview_bands_;
};

}  // namespace orv::events
