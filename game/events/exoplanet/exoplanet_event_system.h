#pragma once
// The exoplanet event on the event framework: the framework's system does the window (the
// line-up's slot 4, the schedule file's rolling form), join, reports, board, owed results and
// claims; this adds what is the mode's own. Its reports carry the open orbits beside the points
// and the built planets (the mode's stage), and a report is due while what the server last echoed
// differs from the live figures; its answers carry each member's system (a seat in the bucket's
// galaxy and its open orbits), which the galaxy draws in rank order. The economy is another part:
// the system reaches it through ExoplanetEconomyPort, the run host through ExoplanetHost. Main
// thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/exoplanet/exoplanet_rewards.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/event_scene_host.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/idle_event_system.h"
#include "wire/events/exoplanet_wire.h"

namespace orv::events {

// What the system needs of the mode's economy beyond every idle mode's; absent entries read as
// nothing (one orbit, no planets) and do nothing.
struct ExoplanetEconomyPort : IdleEconomyPort {
  std::function<std::int32_t()> orbits;
  std::function<std::int32_t()> planets;  // built planets
  // The server's row of the player in the joined window: its seat, join time and what it holds.
  std::function<void(const std::string& key, const ExoplanetPlayerRow& row)> server_row;
};

// What the system needs of the run host (the mode switch of the main run).
using ExoplanetHost = EventSceneHost;

// One member of the bucket as the galaxy and the board show it.
struct ExoplanetMember : IdleMember {
  std::int32_t planets = 0;
  ExoplanetSeatRecord system;  // the seat in the galaxy and the open orbits
  bool own = false;
};

class ExoplanetEventSystem : public IdleEventSystem {
 public:
  static constexpr const char* kIgnoreUnlockPref = "orvantis.exoplanetevent.debug.ignoreunlock";
  static constexpr double kEntrySeconds = 3.2;
  // Systems and orbits an answer may name; larger values are not a bucket's.
  static constexpr std::int32_t kMaxSeats = 100'000;
  static constexpr std::int32_t kMaxOrbits = 1000;

  ExoplanetEventSystem(const EventsConfig& events, EventState& state, Sources sources,
                       ExoplanetEconomyPort economy = {}, ExoplanetHost host = {});
  ~ExoplanetEventSystem() override;

  ExoplanetRewards& rewards() { return rewards_; }
  void SetEconomy(ExoplanetEconomyPort economy) { economy_ = std::move(economy); }
  std::int32_t Orbits() const { return economy_.orbits ? std::max(1, economy_.orbits()) : 1; }
  std::int32_t PlanetsBuilt() const { return economy_.planets ? std::max(0, economy_.planets()) : 0; }
  void ResetSession();

  // --- the galaxy ---
  // What the server last echoed of the player: open orbits and built planets (-1: none heard).
  std::int32_t ServerOrbits() const { return server_orbits_; }
  std::int32_t ServerPlanets() const { return server_planets_; }
  const ExoplanetSeatRecord& OwnSystem() const { return own_; }
  // The other members, by points, then join time, then id.
  std::vector<ExoplanetMember> Others() const;
  // Every member of the loaded board with the player among them at the live score, in rank
  // order: the order of the galaxy's arms.
  std::vector<ExoplanetMember> Members() const;
  // The reward bands fall back on the configuration's preview before the schedule file's.
  void SetPreviewBands(std::vector<RankBand> bands) { preview_bands_ = std::move(bands); }

 protected:
  const IdleEconomyPort& Economy() const override { return economy_; }
  void AddModeHooks(ClientMode& m) override;
  std::vector<RankBand> FallbackBands() const override;

 private:
  void ReadAnswer(const Json& answer, bool overtaken);

  ExoplanetEconomyPort economy_;
  ExoplanetRewards rewards_;

  ExoplanetSeatRecord own_;
  std::int32_t server_orbits_ = -1, server_planets_ = -1;
  std::map<std::string, ExoplanetSeatRecord> systems_;
  std::vector<RankBand> preview_bands_;
  // The player's row of the answer being applied, handed on once the framework has taken it.
  std::optional<std::pair<std::string, ExoplanetPlayerRow>> answer_row_;
};

}  // namespace orv::events
