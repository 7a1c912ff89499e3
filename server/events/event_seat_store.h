#pragma once
// The rows of the modes whose bucket shares one ring or galaxy (the Dyson and exoplanet events),
// beside the events store's members: each member's seat, its drain anchor and column claims, its
// orbits, and each bucket's current star. A seat is the server's: the lowest one of the bucket
// nobody holds, given under the bucket's ring row lock, so two joins never share one and two
// neighbours' claims on one gap take turns. Rows go with the account (AccountStore::DeleteUser) and
// with their pruned bucket; what a result needs of them is kept with the result at settlement.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/events/event_store.h"
#include "server/storage/schema.h"
#include "server/storage/sql_db.h"

namespace orv::server {

// A bucket's star (and its window's end, Unix seconds, where its drain stops).
struct RingState {
  std::int32_t planet = 1;
  std::int64_t ends_at = 0;
};

// What a report changes of a bucket, read under the bucket's lock: the member's own seat and its
// two neighbours' (those that are held), the star, and every seat's drained energy at `time` (the
// report's time, never past the window's end). The seats and star the function changes are stored.
struct EventRing {
  std::vector<EventSeat> seats;
  std::int32_t planet = 1;
  std::int64_t ends_at = 0;
  std::int64_t time = 0;
  double drained = 0;
  EventSeat* Find(const std::string& uid);
  EventSeat* AtSeat(std::int32_t seat);
};

class EventSeatStore {
 public:
  static StoreSchema Schema();  // its tables (schema.h)
  explicit EventSeatStore(SqlDb& db) : db_(db) {}

  // The member's seat, given when it has none (of `seats` seats; -1 when every one is taken). A new
  // seat's drain starts at the join.
  EventSeat EnsureSeat(const EventMember& m, std::int32_t seats);
  std::optional<EventSeat> SeatOf(const std::string& mode, const std::string& key, const std::string& uid);
  std::vector<EventSeat> SeatsOf(std::int64_t bucket_id);
  RingState RingOf(std::int64_t bucket_id);
  // Every seat's drained energy of the bucket at `time` (capped at each anchor's start).
  double DrainedTotal(std::int64_t bucket_id, std::int64_t time);
  // Runs `f` over the bucket's ring (above) with its ring row locked (one writer per bucket across
  // processes), then stores the seats and star it changed, all in one transaction.
  // The member's seat is made first when it has none. A report's drain and orbits go unflushed,
  // as a best does (the client's next report restores them after a power loss); claims flushed.
  void WithRing(const EventMember& m, std::int32_t seats, const std::function<void(EventRing&, EventSeat& own)>& f,
                std::int64_t now_ms, Flush flush);
  // A report whose score equals the stored best: its stage and its time as the last submit (the
  // throttle), the best and its time untouched; a compare-and-set like EventStore::SetBest.
  bool Touch(const EventMember& seen, std::int32_t stage, std::int64_t now_ms);
  // Rows whose bucket is gone.
  std::int64_t Prune();
  // What the result of (mode, key, uid) kept of the mode's own members at settlement (its
  // extras_json); empty when there is no such result or it kept nothing.
  std::string KeptOf(const std::string& mode, const std::string& key, const std::string& uid);

  // A report's ring inside its write (EventStore::Report), in two steps: the ring above read with
  // its row locked (no seat made: `seats` empty when the member has none yet), then `f` run over
  // it, the member's seat made first when it has none, and what `f` changed stored. False when the
  // member has no seat to be given (every one taken, or the account gone): `f` did not run.
  // What of the ring a step needs beside its star and the member's seat: the neighbours' seats
  // (a claim) and the bucket's drained total (the drain).
  enum RingParts { kNeighbours = 1, kDrained = 2, kWholeRing = kNeighbours | kDrained };
  static void LockRingIn(SqlTx& tx, const EventMember& m, std::int32_t seats, std::int64_t now_ms, EventRing& ring,
                         int parts = kWholeRing);
  static bool ChangeRingIn(SqlTx& tx, const EventMember& m, std::int32_t seats, EventRing& ring,
                           const std::function<void(EventRing&, EventSeat& own)>& f, std::int64_t now_ms);

  SqlDb& db() { return db_; }
  // The readers above inside a transaction of the caller's.
  static std::vector<EventSeat> SeatsIn(SqlTx& tx, std::int64_t bucket_id);
  static RingState RingIn(SqlTx& tx, std::int64_t bucket_id);
  static double DrainedIn(SqlTx& tx, std::int64_t bucket_id, std::int64_t time);

 private:
  SqlDb& db_;
};

}  // namespace orv::server
