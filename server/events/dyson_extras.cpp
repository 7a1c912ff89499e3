#include "server/events/dyson_extras.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "wire/events/dyson_wire.h"

namespace orv::server {
namespace {

using events::DysonRing;
using events::DysonWire;

constexpr const char* kMode = "dyson";

events::DysonSeatRecord Record(const EventSeat& s) {
  return {s.seat, s.drained, s.rate, s.drained_at, s.claim_l, s.claim_r};
}

// The most a seat can have drained at `time`: its anchor plus `rate` a second since, and `slack`
// seconds more for a client clock running ahead. A report's rate holds at most from the anchor on
// (cells only grow), so with no slack this is the server's own figure of the drain.
double DrainCeiling(const EventSeat& s, double rate, std::int64_t time, std::int64_t slack) {
  const auto seconds = std::max<std::int64_t>(0, time - s.drained_at) + slack;
  return s.drained + std::max(s.rate, rate) * static_cast<double>(seconds);
}

// The cells a claim on `right` of `own` would be granted: the room its neighbour left in that gap.
std::int64_t GapFreeFor(EventRing& ring, const EventSeat& own, bool right, std::int32_t seats, std::int32_t gap,
                        std::int32_t height) {
  const EventSeat* neighbour = ring.AtSeat((own.seat + (right ? 1 : seats - 1)) % seats);
  const std::int64_t theirs = neighbour ? (right ? neighbour->claim_l : neighbour->claim_r) : 0;
  return DysonRing::GapFree(right ? own.claim_r : own.claim_l, theirs, gap, height);
}

}  // namespace

DysonExtras::DysonExtras(EventSeatStore& seats, const events::EventsConfig& config) : seats_(seats), config_(config) {}

std::int32_t DysonExtras::Seats() const { return config_.Of(events::EventModeId::Dyson).bucket_size; }

std::int64_t DysonExtras::CellsBound(const EventMember& member, const ExtrasSeen& seen, std::int64_t now_ms) const {
  events::ScoreRules rules;
  rules.model = events::ScoreModel::Points;
  rules.growth = config_.Of(events::EventModeId::Dyson).growth;
  const std::int64_t since_ms = seen.growth_since_ms > 0 ? seen.growth_since_ms : member.joined_ms;
  const double orders = std::min(308.0, rules.Ceiling(since_ms, now_ms));
  return prices_.CellsFor(std::pow(10.0, orders));
}

bool DysonExtras::Unthrottled(const Json& body) const {
  auto it = body.find("claim");
  return it != body.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

std::int32_t DysonExtras::PlanetAt(double drained_total, std::int32_t stored) const {
  return std::max(stored, DysonRing::PlanetAt(config_.dyson_planets, drained_total));
}

std::int32_t DysonExtras::PlanetIn(SqlTx& tx, std::int64_t bucket_id, std::int64_t time) const {
  const RingState ring = EventSeatStore::RingIn(tx, bucket_id);
  if (ring.ends_at > 0) time = std::min(time, ring.ends_at);
  return PlanetAt(EventSeatStore::DrainedIn(tx, bucket_id, time), ring.planet);
}

std::int32_t DysonExtras::PlanetOf(std::int64_t bucket_id, std::int64_t time) {
  std::int32_t planet = 1;
  seats_.db().Read([&](SqlTx& tx) { planet = PlanetIn(tx, bucket_id, time); });
  return planet;
}

void DysonExtras::KeepWithResults(SqlTx& tx, std::int64_t bucket_id, std::vector<EventResult>& results) {
  // The star the bucket reached by the window's end, the same for every member.
  Json kept = Json::object();
  DysonWire::PutResultPlanet(kept, PlanetIn(tx, bucket_id, std::numeric_limits<std::int64_t>::max()));
  const std::string text = kept.dump();
  for (EventResult& r : results) r.extras_json = text;
}

void DysonExtras::OnJoin(const EventMember& member) { seats_.EnsureSeat(member, Seats()); }

std::optional<ExtrasRefusal> DysonExtras::Check(SqlTx& tx, const Json& body, const EventMember& member,
                                                std::int32_t stage, std::int64_t now_ms, ExtrasSeen& seen) {
  std::string bad;
  const auto f = DysonWire::ReadSubmit(body, &bad);
  if (!f) return ExtrasRefusal{"INVALID_REQUEST", "The member " + bad + " has the wrong type."};
  if (!std::isfinite(f->drained) || f->drained < 0)
    return ExtrasRefusal{"INVALID_DRAIN", "The drained energy must be a finite, non-negative number."};
  if (!std::isfinite(f->rate) || f->rate < 0)
    return ExtrasRefusal{"INVALID_RATE", "The drain rate must be a finite, non-negative number."};
  if (!f->claim.empty() && f->claim != "left" && f->claim != "right")
    return ExtrasRefusal{"INVALID_CLAIM", "A claim is \"left\" or \"right\"."};
  if (stage < 0) return ExtrasRefusal{"INVALID_CELLS", "The cell count must not be negative."};
  // The ring is read once, locked, for this check and for the change after it.
  // A claim needs the neighbours' claims; every report the drained total.
  const int parts = EventSeatStore::kDrained | (f->claim.empty() ? 0 : EventSeatStore::kNeighbours);
  if (!seen.ring_read) {
    EventSeatStore::LockRingIn(tx, member, Seats(), now_ms, seen.ring, parts);
    seen.ring_read = true;
  }
  const EventSeat* seat = seen.ring.Find(member.uid);
  const EventSeat own =
      seat ? *seat : EventSeat{member.uid, member.bucket_id, -1, 0, 0, member.joined_ms / 1000, 0, 0, 0, 0};
  const std::int64_t now_s = now_ms / 1000;
  const std::int32_t planet = PlanetAt(seen.ring.drained, seen.ring.planet);
  const std::int64_t capacity = DysonRing::Capacity(own.claim_l, own.claim_r,
                                                    DysonRing::HomeColumnsAt(config_.dyson_ring, planet),
                                                    DysonRing::HeightOf(config_.dyson_planets, planet));
  if (stage > capacity) return ExtrasRefusal{"INVALID_CELLS", "More cells than the seat's columns hold."};
  if (stage > CellsBound(member, seen, now_ms))
    return ExtrasRefusal{"INVALID_CELLS", "More cells than the points since the join could buy."};
  // A claim that would be granted is held until the spacing since the seat's last granted one has
  // passed (the seat's row, read locked, so every process holds it alike); one not needed, or on a
  // full gap, is answered at once.
  const std::int64_t spacing_ms = config_.dyson_claim_spacing_ms;
  if (!f->claim.empty() && seat && stage >= capacity && own.claimed_ms > 0 && now_ms - own.claimed_ms < spacing_ms &&
      GapFreeFor(seen.ring, own, f->claim == "right", Seats(), DysonRing::GapColumnsAt(config_.dyson_ring, planet),
                 DysonRing::HeightOf(config_.dyson_planets, planet)) > 0)
    return ExtrasRefusal{"THROTTLED", "Too soon after the last granted column; send the claim again after the wait.",
                         spacing_ms - (now_ms - own.claimed_ms)};
  if (f->rate > stage + std::max(1, stage) * 1e-9)
    return ExtrasRefusal{"INVALID_RATE", "The drain rate is above what the cells drain."};
  const std::int64_t time = member.ends_at > 0 ? std::min(now_s, member.ends_at) : now_s;
  if (f->drained > DrainCeiling(own, f->rate, time, kClockSlackSeconds) * (1 + 1e-12))
    return ExtrasRefusal{"INVALID_DRAIN", "More energy than the seat's cells could have drained."};
  return std::nullopt;
}

void DysonExtras::Apply(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage,
                        std::int64_t now_ms, ExtrasSeen& seen, Json& answer) {
  const auto f = DysonWire::ReadSubmit(body, nullptr);
  if (!f) return;
  const std::int32_t seats = Seats();
  if (!seen.ring_read) {
    EventSeatStore::LockRingIn(tx, member, seats, now_ms, seen.ring);
    seen.ring_read = true;
  }
  events::DysonClaimOutcome outcome;
  seen.applied = EventSeatStore::ChangeRingIn(
      tx, member, seats, seen.ring,
      [&](EventRing& ring, EventSeat& own) {
        const std::int64_t end = ring.ends_at > 0 ? ring.ends_at : member.ends_at;
        const std::int64_t time = ring.time;
        const auto capacity_at = [&](const EventSeat& s, std::int32_t planet) {
          return DysonRing::Capacity(s.claim_l, s.claim_r, DysonRing::HomeColumnsAt(config_.dyson_ring, planet),
                                     DysonRing::HeightOf(config_.dyson_planets, planet));
        };
        // Judged again on the ring as locked: a report checked against an older row is clamped, not trusted.
        // The star as drained before this report holds its ring's size.
        ring.planet = PlanetAt(ring.drained, ring.planet);
        const std::int64_t capacity = capacity_at(own, ring.planet);
        const std::int64_t cells =
            std::clamp<std::int64_t>(stage, 0, std::min(capacity, CellsBound(member, seen, now_ms)));
        const double rate = std::min(f->rate, static_cast<double>(cells));
        // Stored without the clock slack, so a client running ahead gains nothing report by report.
        const double ceiling = DrainCeiling(own, rate, time, 0);
        const double before = Record(own).DrainedAt(time, end);
        own.drained = std::max(before, std::min(f->drained, ceiling));
        own.rate = rate;
        own.drained_at = std::max(own.drained_at, time);
        // The star the bucket's drained total has reached (never back).
        ring.planet = PlanetAt(ring.drained - before + own.drained, ring.planet);
        outcome.planet = ring.planet;
        if (f->claim.empty()) return;
        const std::int32_t height = DysonRing::HeightOf(config_.dyson_planets, ring.planet);
        const std::int32_t gap = DysonRing::GapColumnsAt(config_.dyson_ring, ring.planet);
        const bool right = f->claim == "right";
        outcome.side = f->claim;
        if (cells < capacity_at(own, ring.planet)) {
          outcome.not_needed = true;
          return;
        }
        std::int64_t& mine = right ? own.claim_r : own.claim_l;
        const std::int64_t free = GapFreeFor(ring, own, right, seats, gap, height);
        if (free <= 0) {
          outcome.full = true;
          return;
        }
        // The rest of the column begun, or the next whole one, as far as the neighbour left room.
        mine += std::min<std::int64_t>(free, height - mine % height);
        own.claimed_ms = now_ms;
        outcome.granted = true;
      },
      now_ms);
  if (seen.applied) {
    seen.own = *seen.ring.Find(member.uid);
    seen.planet = seen.ring.planet;
  }
  if (!f->claim.empty()) DysonWire::PutBoard(answer, {outcome.planet, outcome});
}

bool DysonExtras::Members(const events::BoardAnswer& a, const std::optional<EventMember>& member, std::int64_t now_ms,
                          const ExtrasSeen* seen, const std::vector<std::optional<EventSeat>>* rows, const Json& extra,
                          events::BoardMembers& out) {
  if (seen && !seen->applied) seen = nullptr;
  // Of a report's own members only the star and the claim (Apply's) are written here.
  for (auto it = extra.begin(); it != extra.end(); ++it)
    if (it.key() != "planet" && it.key() != "claim") return false;
  const bool with_rows = member && !a.rows.empty();
  if (with_rows && (!rows || rows->size() != a.rows.size())) return false;
  if (!member && !extra.empty()) return false;
  const auto put = [](std::string& text, const std::optional<EventSeat>& s) {
    const events::DysonSeatRecord r = s ? Record(*s) : events::DysonSeatRecord{};
    events::MemberText t(text);
    t.Int("seat", r.seat);
    t.Real("drained", r.drained);
    t.Real("rate", r.rate);
    t.Int("at", r.at);
    t.Int("claimL", r.claim_l);
    t.Int("claimR", r.claim_r);
  };
  if (!member) {
    if (a.player) put(out.player, std::nullopt);
    return true;
  }
  if (a.player) {
    // Its seat as the rows carry it, as the report stored it, or as stored.
    std::optional<EventSeat> own;
    if (with_rows) {
      for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].user_id == member->uid) own = (*rows)[i];
    } else if (seen) {
      own = seen->own;
    } else {
      own = seats_.SeatOf(kMode, member->key, member->uid);
    }
    put(out.player, own);
  }
  if (with_rows) {
    out.rows.resize(a.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) put(out.rows[i], (*rows)[i]);
  }
  events::MemberText t(out.answer);
  const auto planet = extra.find("planet");
  t.Int("planet", planet != extra.end() && planet->is_number_integer()
                      ? planet->get<std::int64_t>()
                      : (seen ? seen->planet : PlanetOf(member->bucket_id, now_ms / 1000)));
  if (const auto claim = extra.find("claim"); claim != extra.end())
    t.Raw("claim", claim->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return true;
}

void DysonExtras::Decorate(Json& answer, const std::optional<EventMember>& member, const std::string& uid,
                           std::int64_t now_ms, const ExtrasSeen* seen) {
  if (seen && !seen->applied) seen = nullptr;
  if (member) {
    // Every seat only when the bucket's rows are in the answer; else the player's own.
    auto b = answer.find("bucket");
    const bool rows = b != answer.end() && b->is_array() && !b->empty();
    std::vector<EventSeat> seats;
    if (rows) seats = seats_.SeatsOf(member->bucket_id);
    else if (seen) seats.push_back(seen->own);
    else if (auto own = seats_.SeatOf(kMode, member->key, member->uid)) seats.push_back(*own);
    std::map<std::string, const EventSeat*> by_uid;
    for (const EventSeat& s : seats) by_uid[s.uid] = &s;
    const auto put = [&](Json& row, const std::string& id) {
      auto it = by_uid.find(id);
      DysonWire::PutSeat(row, it == by_uid.end() ? events::DysonSeatRecord{} : Record(*it->second));
    };
    if (auto p = answer.find("player"); p != answer.end() && p->is_object()) put(*p, member->uid);
    if (rows)
      for (Json& row : *b) put(row, row.value("userId", std::string()));
    DysonWire::PutBoard(answer, {seen ? seen->planet : PlanetOf(member->bucket_id, now_ms / 1000), std::nullopt});
  } else if (auto p = answer.find("player"); p != answer.end() && p->is_object()) {
    DysonWire::PutSeat(*p, {});
  }
  // A result names the star its bucket reached by the window's end.
  for (const char* name : {"pendingResult", "lastResult", "result"}) {
    auto r = answer.find(name);
    if (r == answer.end() || !r->is_object()) continue;
    const std::string key = r->value("key", std::string());
    if (PutKept(*r, seats_.KeptOf(kMode, key, uid))) continue;
    const auto seat = seats_.SeatOf(kMode, key, uid);
    DysonWire::PutResultPlanet(*r, seat ? PlanetOf(seat->bucket_id, std::numeric_limits<std::int64_t>::max()) : 1);
  }
}

}  // namespace orv::server
