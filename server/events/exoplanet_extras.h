#pragma once
// The exoplanet event's part of the engine's functions: each member shows a system of the
// bucket's galaxy (its seat, given at the join) with its open orbits; a report carries the orbits
// beside the points and the built planets, both bounded by the system's planets, and is taken when
// only they changed. The open orbits stored only grow.
#include "server/events/mode_extras.h"

namespace orv::server {

class ExoplanetExtras : public ModeExtras {
 public:
  // Open orbits a report may name (the built planets are the mode's stage, bounded alike).
  static constexpr std::int64_t kMaxOrbits = events::kExoplanetMaxPlanets;

  ExoplanetExtras(EventSeatStore& seats, const events::EventsConfig& config);

  void OnJoin(const EventMember& member) override;
  std::optional<ExtrasRefusal> Check(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage,
                                     std::int64_t now_ms, ExtrasSeen& seen) override;
  void Apply(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage, std::int64_t now_ms,
             ExtrasSeen& seen, Json& answer) override;
  void Decorate(Json& answer, const std::optional<EventMember>& member, const std::string& uid, std::int64_t now_ms,
                const ExtrasSeen* seen = nullptr) override;
  bool Members(const events::BoardAnswer& a, const std::optional<EventMember>& member, std::int64_t now_ms,
               const ExtrasSeen* seen, const std::vector<std::optional<EventSeat>>* rows, const Json& extra,
               events::BoardMembers& out) override;
  // Each result keeps its member's open orbits.
  void KeepWithResults(SqlTx& tx, std::int64_t bucket_id, std::vector<EventResult>& results) override;

 private:
  EventSeatStore& seats_;
  const events::EventsConfig& config_;
};

}  // namespace orv::server
