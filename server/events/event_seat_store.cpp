/*
 * Stores the seats of a bucket's members and the bucket's star, with changes to both taking turns
 * on the bucket's row in event_rings. A change has two steps inside one write transaction:
 * LockRingIn locks that row and reads the ring, then ChangeRingIn gives a seat if needed, runs the
 * caller's function and writes back what differs; WithRing does both. Drained energy is not
 * rewritten as time passes: a seat keeps an anchor, and totals are worked out as drained + rate *
 * seconds since drained_at. The plain readers take no ring lock, so a decision that must hold
 * belongs inside the two steps.
 */
#include "server/events/event_seat_store.h"

#include <algorithm>
#include <set>

namespace orv::server {
namespace {

// ReadSeat reads these by position, so a column added or moved here must change there too.
#define ORV_SEAT_COLS "uid, bucket_id, seat, drained, rate, drained_at, claim_l, claim_r, orbits, claimed_ms"

EventSeat ReadSeat(const SqlRow& r) {
  EventSeat s;
  s.uid = r.S(0);
  s.bucket_id = r.I(1);
  s.seat = static_cast<std::int32_t>(r.I(2));
  s.drained = r.D(3);
  s.rate = r.D(4);
  s.drained_at = r.I(5);
  s.claim_l = r.I(6);
  s.claim_r = r.I(7);
  s.orbits = static_cast<std::int32_t>(r.I(8));
  s.claimed_ms = r.I(9);
  return s;
}

// No row reads as the defaults, star 1 and no end (0). Takes planet and ends_at as the first two
// columns, which each ring query here keeps to.
RingState ReadRing(const std::vector<SqlRow>& rows) {
  RingState r;
  if (rows.empty()) return r;
  r.planet = std::max<std::int32_t>(1, static_cast<std::int32_t>(rows.front().I(0)));
  r.ends_at = rows.front().I(1);
  return r;
}

// Two transactions may both find the row missing; the conflict clause lets the later insert pass
// without an error and keeps the first row.
void MakeRing(SqlTx& tx, const EventMember& m) {
  tx.Exec("INSERT INTO event_rings(bucket_id, planet, ends_at, advanced_ms) VALUES (?, 1, ?, 0) "
          "ON CONFLICT (bucket_id) DO NOTHING",
          {m.bucket_id, m.ends_at});
}

// The member's bucket's ring row, made when missing, locked until the transaction ends.
RingState LockRing(SqlTx& tx, const EventMember& m) {
  const char* const select = "SELECT planet, ends_at FROM event_rings WHERE bucket_id = ?{LOCK}";
  auto rows = tx.Query(select, {m.bucket_id});
  // A missing row cannot be locked, so it is inserted and then selected again, which locks it
  // whichever transaction made it.
  if (rows.empty()) {
    MakeRing(tx, m);
    rows = tx.Query(select, {m.bucket_id});
  }
  return ReadRing(rows);
}

// The ring row locked with the bucket's drained total at the report's time (`now_s`, never past
// the window's end), in one statement.
#define ORV_RING_TIME "(CASE WHEN r.ends_at > 0 AND r.ends_at < ? THEN r.ends_at ELSE ? END)"
// The time expression appears twice with two placeholders each, so the time is bound four times
// before the bucket id. For example, with ends_at 1000 and a report at 1200, a seat with drained
// 50, rate 2 and drained_at 900 counts 50 + 2 * (1000 - 900) = 250. An anchor later than the time
// adds only its stored drained.
const char* const kLockRingDrained =
    "SELECT planet, ends_at, (SELECT COALESCE(SUM(s.drained + s.rate * (CASE WHEN " ORV_RING_TIME " > s.drained_at "
    "THEN " ORV_RING_TIME " - s.drained_at ELSE 0 END)), 0) FROM event_seats s WHERE s.bucket_id = r.bucket_id) "
    "FROM event_rings r WHERE r.bucket_id = ?{LOCK}";
#undef ORV_RING_TIME

const char* const kSelectOwn = "SELECT " ORV_SEAT_COLS " FROM event_seats WHERE mode = ? AND window_key = ? AND uid = ?";
// Drained energy of every seat at a time, summed in the database (a bucket holds up to 1000).
const char* const kDrainedTotal =
    "SELECT COALESCE(SUM(drained + rate * (CASE WHEN ? > drained_at THEN ? - drained_at ELSE 0 END)), 0) "
    "FROM event_seats WHERE bucket_id = ?";

// The member's seat, given under the ring lock when it has none: the lowest one nobody holds.
EventSeat SeatLocked(SqlTx& tx, const EventMember& m, std::int32_t seats) {
  // A member who already holds a seat gets the same one back, so repeated calls are harmless.
  if (auto rows = tx.Query(kSelectOwn, {m.mode, m.key, m.uid}); !rows.empty()) return ReadSeat(rows.front());
  std::set<std::int32_t> used;
  for (const SqlRow& r : tx.Query("SELECT seat FROM event_seats WHERE bucket_id = ?", {m.bucket_id}))
    used.insert(static_cast<std::int32_t>(r.I(0)));
  EventSeat s;
  s.uid = m.uid;
  s.bucket_id = m.bucket_id;
  // Drain times are in seconds, the member's join time in milliseconds.
  s.drained_at = m.joined_ms / 1000;
  // With seats 0, 1 and 3 held this gives 2; with all held the seat stays negative.
  for (std::int32_t i = 0; i < seats; ++i)
    if (!used.count(i)) {
      s.seat = i;
      break;
    }
  // No seat for an account deleted since it joined (its deletion has taken its member row).
  if (s.seat < 0 || !EventStore::LockAccount(tx, m.uid)) {
    // The loop may have found a free seat before the account turned out to be gone; -1 tells
    // callers that none was given.
    s.seat = -1;
    return s;
  }
  // claimed_ms is left to its column default of 0, meaning no claim granted yet.
  tx.Exec("INSERT INTO event_seats(mode, window_key, uid, bucket_id, seat, drained, rate, drained_at, claim_l, claim_r, "
          "orbits) VALUES (?, ?, ?, ?, ?, 0, 0, ?, 0, 0, 0)",
          {m.mode, m.key, m.uid, m.bucket_id, std::int64_t{s.seat}, s.drained_at});
  return s;
}

}  // namespace

std::vector<EventSeat> EventSeatStore::SeatsIn(SqlTx& tx, std::int64_t bucket_id) {
  std::vector<EventSeat> out;
  for (const SqlRow& r : tx.Query("SELECT " ORV_SEAT_COLS " FROM event_seats WHERE bucket_id = ? ORDER BY seat", {bucket_id}))
    out.push_back(ReadSeat(r));
  return out;
}

RingState EventSeatStore::RingIn(SqlTx& tx, std::int64_t bucket_id) {
  return ReadRing(tx.Query("SELECT planet, ends_at FROM event_rings WHERE bucket_id = ?", {bucket_id}));
}

double EventSeatStore::DrainedIn(SqlTx& tx, std::int64_t bucket_id, std::int64_t time) {
  auto rows = tx.Query(kDrainedTotal, {time, time, bucket_id});
  return rows.empty() ? 0 : rows.front().D(0);
}

std::string EventSeatStore::KeptOf(const std::string& mode, const std::string& key, const std::string& uid) {
  std::string out;
  db_.Read([&](SqlTx& tx) {
    auto rows = tx.Query("SELECT extras FROM event_results WHERE mode = ? AND window_key = ? AND uid = ?", {mode, key, uid});
    if (!rows.empty()) out = rows.front().S(0);
  });
  return out;
}

// The pointer is into the seats vector, so it must not be kept across anything that adds or
// removes seats.
EventSeat* EventRing::Find(const std::string& uid) {
  auto it = std::find_if(seats.begin(), seats.end(), [&](const EventSeat& s) { return s.uid == uid; });
  return it == seats.end() ? nullptr : &*it;
}

EventSeat* EventRing::AtSeat(std::int32_t seat) {
  auto it = std::find_if(seats.begin(), seats.end(), [&](const EventSeat& s) { return s.seat == seat; });
  return it == seats.end() ? nullptr : &*it;
}

EventSeat EventSeatStore::EnsureSeat(const EventMember& m, std::int32_t seats) {
  EventSeat out;
  db_.Write([&](SqlTx& tx) {
    // Taken only for the lock: without it two joins could read the same held seats and pick the
    // same free one.
    LockRing(tx, m);
    out = SeatLocked(tx, m, seats);
  });
  return out;
}

std::optional<EventSeat> EventSeatStore::SeatOf(const std::string& mode, const std::string& key, const std::string& uid) {
  std::optional<EventSeat> out;
  db_.Read([&](SqlTx& tx) {
    auto rows = tx.Query(kSelectOwn, {mode, key, uid});
    if (!rows.empty()) out = ReadSeat(rows.front());
  });
  return out;
}

std::vector<EventSeat> EventSeatStore::SeatsOf(std::int64_t bucket_id) {
  std::vector<EventSeat> out;
  db_.Read([&](SqlTx& tx) { out = SeatsIn(tx, bucket_id); });
  return out;
}

RingState EventSeatStore::RingOf(std::int64_t bucket_id) {
  RingState out;
  db_.Read([&](SqlTx& tx) { out = RingIn(tx, bucket_id); });
  return out;
}

double EventSeatStore::DrainedTotal(std::int64_t bucket_id, std::int64_t time) {
  double total = 0;
  db_.Read([&](SqlTx& tx) { total = DrainedIn(tx, bucket_id, time); });
  return total;
}

namespace {

// The ring closes on itself: with 10 seats, seat 0 has neighbours 1 and 9. Adding seats before
// subtracting 1 keeps the remainder from going negative. With two seats both sides are the same
// seat, returned once; the uid test drops the member's own row on a ring of one.
std::vector<EventSeat> NeighboursIn(SqlTx& tx, const EventMember& m, const EventSeat& own, std::int32_t seats) {
  std::vector<EventSeat> out;
  for (const SqlRow& r : tx.Query("SELECT " ORV_SEAT_COLS " FROM event_seats WHERE bucket_id = ? AND seat IN (?, ?) "
                                  "AND uid <> ?",
                                  {m.bucket_id, std::int64_t{(own.seat + 1) % seats},
                                   std::int64_t{(own.seat + seats - 1) % seats}, m.uid}))
    out.push_back(ReadSeat(r));
  return out;
}

}  // namespace

void EventSeatStore::LockRingIn(SqlTx& tx, const EventMember& m, std::int32_t seats, std::int64_t now_ms,
                                EventRing& ring, int parts) {
  ring = {};
  const std::int64_t now_s = now_ms / 1000;
  if (parts & kDrained) {
    auto rows = tx.Query(kLockRingDrained, {now_s, now_s, now_s, now_s, m.bucket_id});
    if (rows.empty()) {
      MakeRing(tx, m);
      rows = tx.Query(kLockRingDrained, {now_s, now_s, now_s, now_s, m.bucket_id});
    }
    const RingState state = ReadRing(rows);
    ring.planet = state.planet;
    ring.ends_at = state.ends_at;
    ring.drained = rows.empty() ? 0 : rows.front().D(2);
  } else {
    const RingState state = LockRing(tx, m);
    ring.planet = state.planet;
    ring.ends_at = state.ends_at;
  }
  // The same cap as in the locking query, so ring.time matches the moment the total was summed
  // for; an ends_at of 0 means no cap.
  ring.time = ring.ends_at > 0 ? std::min(now_s, ring.ends_at) : now_s;
  if (auto rows = tx.Query(kSelectOwn, {m.mode, m.key, m.uid}); !rows.empty()) {
    ring.seats.push_back(ReadSeat(rows.front()));
    // Without this part f finds no neighbour through AtSeat, as ChangeRingIn reads neighbours only
    // when it gives a new seat.
    if (parts & kNeighbours)
      for (EventSeat& s : NeighboursIn(tx, m, ring.seats.front(), seats)) ring.seats.push_back(std::move(s));
  }
}

// Must run in the transaction in which LockRingIn filled the ring, since giving a seat relies on
// the lock still being held.
bool EventSeatStore::ChangeRingIn(SqlTx& tx, const EventMember& m, std::int32_t seats, EventRing& ring,
                                  const std::function<void(EventRing&, EventSeat& own)>& f, std::int64_t now_ms) {
  if (!ring.Find(m.uid)) {
    // A new seat drains nothing yet: the total read stays the bucket's.
    const EventSeat own = SeatLocked(tx, m, seats);
    if (own.seat < 0) return false;
    ring.seats.clear();
    ring.seats.push_back(own);
    for (EventSeat& s : NeighboursIn(tx, m, own, seats)) ring.seats.push_back(std::move(s));
  }
  // Compared by index after f has run, so f may change seats in place but must not reorder, add or
  // remove them.
  const std::vector<EventSeat> before = ring.seats;
  const std::int32_t planet_before = ring.planet;
  f(ring, *ring.Find(m.uid));
  for (std::size_t i = 0; i < before.size() && i < ring.seats.size(); ++i) {
    const EventSeat& s = ring.seats[i];
    if (s == before[i]) continue;
    // The row is found by bucket and seat number, so f must leave those two fields alone.
    tx.Exec("UPDATE event_seats SET drained = ?, rate = ?, drained_at = ?, claim_l = ?, claim_r = ?, orbits = ?, "
            "claimed_ms = ? WHERE bucket_id = ? AND seat = ?",
            {s.drained, s.rate, s.drained_at, s.claim_l, s.claim_r, std::int64_t{s.orbits}, s.claimed_ms, s.bucket_id,
             std::int64_t{s.seat}});
  }
  // If the star was read as 3, f sets 4 and the row already holds 5, the update matches nothing
  // and 5 stays.
  if (ring.planet > planet_before)
    // Never back, also when the star was read before another report moved it on.
    tx.Exec("UPDATE event_rings SET planet = ?, advanced_ms = ? WHERE bucket_id = ? AND planet < ?",
            {std::int64_t{ring.planet}, now_ms, m.bucket_id, std::int64_t{ring.planet}});
  return true;
}

// When the member can be given no seat, f does not run and nothing is returned to say so.
void EventSeatStore::WithRing(const EventMember& m, std::int32_t seats,
                              const std::function<void(EventRing&, EventSeat& own)>& f, std::int64_t now_ms,
                              Flush flush) {
  db_.Write(
      [&](SqlTx& tx) {
        EventRing ring;
        LockRingIn(tx, m, seats, now_ms, ring);
        ChangeRingIn(tx, m, seats, ring, f, now_ms);
      },
      flush);
}

// True only if the row still holds the best and last submit time seen. If two reports both read a
// last submit of 5000 and the first stores 6000, the second matches no row and gets false.
bool EventSeatStore::Touch(const EventMember& seen, std::int32_t stage, std::int64_t now_ms) {
  return db_.WriteOne("UPDATE event_members SET stage = ?, last_submit_ms = ? WHERE mode = ? AND window_key = ? AND "
                      "uid = ? AND best_sm = ? AND best_se = ? AND last_submit_ms = ?",
                      {std::int64_t{stage}, now_ms, seen.mode, seen.key, seen.uid, seen.best.sm, seen.best.se,
                       seen.last_submit_ms},
                      Flush::Unflushed) == 1;
}

// Works from what is left in event_buckets, so it removes rows only once their bucket has been
// deleted. Returns seats and rings removed together.
std::int64_t EventSeatStore::Prune() {
  std::int64_t removed = 0;
  db_.Write([&](SqlTx& tx) {
    removed = tx.Exec("DELETE FROM event_seats WHERE bucket_id NOT IN (SELECT id FROM event_buckets)", {});
    removed += tx.Exec("DELETE FROM event_rings WHERE bucket_id NOT IN (SELECT id FROM event_buckets)", {});
  });
  return removed;
}

}  // namespace orv::server
