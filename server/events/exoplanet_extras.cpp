/*
 * Checks and stores the open orbits a report carries, and adds seats and orbits to the answers.
 * Check and Apply each parse the body; Apply then raises the count under the ring's lock and
 * leaves the stored seat in ExtrasSeen, so Members and Decorate can answer without reading it
 * again. Members writes text where Decorate edits Json, so a change to which seat either picks
 * must be made in both. KeepWithResults freezes the orbits into each result, and Decorate prefers
 * that copy to the seat row.
 */
#include "server/events/exoplanet_extras.h"

#include <algorithm>
#include <map>

#include "wire/events/exoplanet_wire.h"

namespace orv::server {
namespace {

constexpr const char* kMode = "exoplanet";

events::ExoplanetSeatRecord Record(const EventSeat& s) { return {s.seat, s.orbits}; }

}  // namespace

ExoplanetExtras::ExoplanetExtras(EventSeatStore& seats, const events::EventsConfig& config)
    : seats_(seats), config_(config) {}

void ExoplanetExtras::OnJoin(const EventMember& member) {
  seats_.EnsureSeat(member, config_.Of(events::EventModeId::Exoplanet).bucket_size);
}

std::optional<ExtrasRefusal> ExoplanetExtras::Check(SqlTx&, const Json& body, const EventMember&, std::int32_t,
                                                    std::int64_t, ExtrasSeen&) {
  std::string bad;
  const auto orbits = events::ExoplanetWire::ReadSubmitOrbits(body, &bad);
  if (!orbits) return ExtrasRefusal{"INVALID_REQUEST", "The member " + bad + " has the wrong type."};
  // Apply casts the count to 32 bits without checking it again, so the range must be enforced
  // here.
  if (*orbits < 0 || *orbits > kMaxOrbits)
    return ExtrasRefusal{"INVALID_ORBITS", "Open orbits are a count from 0 to " + std::to_string(kMaxOrbits) + "."};
  return std::nullopt;
}

void ExoplanetExtras::Apply(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t, std::int64_t now_ms,
                            ExtrasSeen& seen, Json&) {
  const auto orbits = events::ExoplanetWire::ReadSubmitOrbits(body, nullptr);
  if (!orbits) return;
  const std::int32_t seats = config_.Of(events::EventModeId::Exoplanet).bucket_size;
  EventSeatStore::LockRingIn(tx, member, seats, now_ms, seen.ring, 0);
  seen.ring_read = true;
  // The larger count wins: with 5 stored, a report of 3 leaves 5 and a report of 7 stores 7.
  seen.applied = EventSeatStore::ChangeRingIn(
      tx, member, seats, seen.ring,
      [&](EventRing&, EventSeat& own) { own.orbits = std::max(own.orbits, static_cast<std::int32_t>(*orbits)); },
      now_ms);
  // Copied after the change, so the answer shows the raised count. Find's result is dereferenced
  // directly: the member must have a seat in the ring whenever the change succeeds.
  if (seen.applied) seen.own = *seen.ring.Find(member.uid);
}

bool ExoplanetExtras::Members(const events::BoardAnswer& a, const std::optional<EventMember>& member, std::int64_t,
                              const ExtrasSeen* seen, const std::vector<std::optional<EventSeat>>* rows,
                              const Json& extra, events::BoardMembers& out) {
  // Until a change is applied, `own` is only a default seat; dropping `seen` makes the code below
  // read the stored one.
  if (seen && !seen->applied) seen = nullptr;
  if (!extra.empty()) return false;
  const bool with_rows = member && !a.rows.empty();
  // Seats are matched to rows by index, so a missing or differently sized list cannot be used.
  if (!a.rows.empty() && (!rows || rows->size() != a.rows.size())) return false;
  const auto put = [](std::string& text, const std::optional<EventSeat>& s) {
    const events::ExoplanetSeatRecord r = s ? Record(*s) : events::ExoplanetSeatRecord{};
    events::MemberText t(text);
    t.Int("seat", r.seat);
    t.Int("orbits", r.orbits);
  };
  if (a.player) {
    std::optional<EventSeat> own;
    if (with_rows) {
      // Taken from the rows already read, so the player's entry agrees with the same member's row.
      // A member not among them gets the default record.
      for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].user_id == member->uid) own = (*rows)[i];
    } else if (member && seen) {
      own = seen->own;
    } else if (member) {
      own = seats_.SeatOf(kMode, member->key, member->uid);
    }
    put(out.player, own);
  }
  // The rows carry their seats only beside a member's own (as Decorate adds them).
  out.rows.resize(a.rows.size());
  for (std::size_t i = 0; i < a.rows.size(); ++i) put(out.rows[i], with_rows ? (*rows)[i] : std::nullopt);
  return true;
}

void ExoplanetExtras::Decorate(Json& answer, const std::optional<EventMember>& member, const std::string& uid,
                               std::int64_t, const ExtrasSeen* seen) {
  if (seen && !seen->applied) seen = nullptr;
  // Every seat only when the bucket's rows are in the answer; else the player's own.
  std::map<std::string, events::ExoplanetSeatRecord> by_uid;
  auto b = answer.find("bucket");
  const bool rows = b != answer.end() && b->is_array() && !b->empty();
  if (member && rows)
    for (const EventSeat& s : seats_.SeatsOf(member->bucket_id)) by_uid[s.uid] = Record(s);
  else if (member && seen)
    by_uid[seen->own.uid] = Record(seen->own);
  else if (member)
    if (auto own = seats_.SeatOf(kMode, member->key, member->uid)) by_uid[own->uid] = Record(*own);
  const auto put = [&](Json& row, const std::string& id) {
    auto it = by_uid.find(id);
    // An id without a loaded seat still gets the members, with default values.
    events::ExoplanetWire::PutSeat(row, it == by_uid.end() ? events::ExoplanetSeatRecord{} : it->second);
  };
  if (auto p = answer.find("player"); p != answer.end() && p->is_object()) put(*p, member ? member->uid : uid);
  if (rows)
    for (Json& row : *b) put(row, row.value("userId", std::string()));
  for (const char* name : {"pendingResult", "lastResult", "result"}) {
    auto r = answer.find(name);
    if (r == answer.end() || !r->is_object()) continue;
    const std::string key = r->value("key", std::string());
    // Orbits kept at settlement win; the seat row is read only when nothing usable was kept, and
    // no seat there counts as 0.
    if (PutKept(*r, seats_.KeptOf(kMode, key, uid))) continue;
    const auto seat = seats_.SeatOf(kMode, key, uid);
    events::ExoplanetWire::PutResultOrbits(*r, seat ? seat->orbits : 0);
  }
}

void ExoplanetExtras::KeepWithResults(SqlTx& tx, std::int64_t bucket_id, std::vector<EventResult>& results) {
  // Each member's open orbits at the end.
  std::map<std::string, std::int32_t> orbits;
  for (const EventSeat& s : EventSeatStore::SeatsIn(tx, bucket_id)) orbits[s.uid] = s.orbits;
  for (EventResult& r : results) {
    Json kept = Json::object();
    const auto it = orbits.find(r.uid);
    // A member without a seat keeps an explicit 0, so PutKept later finds an object and Decorate
    // skips the seat lookup.
    events::ExoplanetWire::PutResultOrbits(kept, it == orbits.end() ? 0 : it->second);
    r.extras_json = kept.dump();
  }
}

}  // namespace orv::server
