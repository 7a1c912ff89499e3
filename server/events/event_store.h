#pragma once
// Everything the event engine keeps, for every mode at once (the mode is a column): members of a
// window with their best and their last accepted submit (the throttle), buckets of at most the
// configured size, each player's league, settled results with their claims and acknowledgements.
// Every step that must be atomic is one call, and holds across server processes on PostgreSQL
// (row and advisory locks) as on SQLite (one writer, group commit). Rows of a deleted account go
// with the account (AccountStore::DeleteUser).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/schema.h"
#include "server/storage/sql_db.h"
#include "wire/events/event_score.h"

namespace orv::server {

using events::EventScore;

// A member's seat on its bucket's ring or galaxy (EventSeatStore): its drain anchor, column
// claims and orbits.
struct EventSeat {
  std::string uid;
  std::int64_t bucket_id = 0;
  std::int32_t seat = -1;
  double drained = 0, rate = 0;
  std::int64_t drained_at = 0;  // Unix seconds
  std::int64_t claim_l = 0, claim_r = 0;
  std::int32_t orbits = 0;
  std::int64_t claimed_ms = 0;  // the last granted column claim (the claims' own spacing)
  friend bool operator==(const EventSeat&, const EventSeat&) = default;
};

struct EventMember {
  std::string mode, key, uid;
  std::int64_t bucket_id = 0;
  std::int32_t league = 1;
  EventScore best;
  std::int32_t stage = 0;
  std::int64_t best_ms = 0, joined_ms = 0, last_submit_ms = 0;
  std::string variant;
  std::int64_t ends_at = 0;  // the window's end, Unix seconds
  // From the stored profile (board reads and LatestMember; profile_read says they were read).
  std::string player_name, country_code;
  bool profile_read = false;
  std::int32_t bucket_members = 0;  // LatestMember: the bucket's size as read
  // LatestMember: the latest window's end of the account's earlier memberships of the mode, Unix
  // seconds; 0: none held.
  std::int64_t previous_ends_at = 0;
};

struct EventResult {
  std::string mode, key, uid;
  std::int32_t league = 1, new_league = 1, final_rank = 0, member_count = 0;
  EventScore best;
  std::int32_t stage = 0;
  std::string rewards_json = "[]";
  std::int64_t created_ms = 0, expires_ms = 0;
  std::int64_t claimed_ms = 0;  // 0: unclaimed
  std::string claimed_session;
  std::int64_t acknowledged_ms = 0;  // 0: no device has said it granted the rewards
  // The mode's own members of the result (a JSON object), kept at settlement: the rows they come
  // from are pruned before the result. Empty for results settled before they were kept.
  std::string extras_json;
};

struct ClaimOutcome {
  enum class Kind { NothingToClaim, Claimed, AlreadyClaimed, ClaimedElsewhere } kind = Kind::NothingToClaim;
  std::optional<EventResult> result;
};

class EventStore {
 public:
  static StoreSchema Schema();  // its tables (schema.h)
  explicit EventStore(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}
  // The database, for the modes' own rows beside these (EventSeatStore).
  SqlDb& db() { return *db_; }

  // The caller's membership of the window, made when there is none: in the first bucket of its
  // league with room, else in a new one. Idempotent; `joined` says whether this call added it.
  // None when the account is gone (deleted meanwhile).
  std::optional<EventMember> Join(const std::string& mode, const std::string& key, const std::string& uid, std::int32_t league,
                   std::int32_t bucket_size, std::int64_t ends_at, const std::string& variant, std::int64_t now_ms,
                   bool* joined);
  // Whether the account still exists, holding its row (PostgreSQL) until the transaction ends,
  // as the account's deletion does: rows keyed by it are written only after this answers true.
  static bool LockAccount(SqlTx& tx, const std::string& uid);
  std::optional<EventMember> Member(const std::string& mode, const std::string& key, const std::string& uid);
  // The window the player joined last, with the stored profile's name and country and its bucket's size.
  std::optional<EventMember> LatestMember(const std::string& mode, const std::string& uid);
  // The same, and read with it the rank `score` would take as that member's best reached at
  // `at_ms` (1 + the bucket's members ahead of it; 0 without a score), for a score above the
  // member's stored best: a report's answer needs no second read after its write.
  std::optional<EventMember> LatestMember(const std::string& mode, const std::string& uid, const EventScore& score,
                                          std::int64_t at_ms, std::int32_t* rank_as_best);
  // Stores `score` as the best (with the stage, now as its time and as the last submit) only while
  // the row still holds the best and last submit of `seen` (a compare-and-set: of two submits
  // judged on the same row, in one process or several, one is stored). False: the row changed
  // meanwhile (or is gone); read it again and judge again. A best is written unflushed (see
  // Flush): a crash of the machine may set it back to the one before, which the client's next
  // report raises again; everything else here is flushed.
  bool SetBest(const EventMember& seen, const EventScore& score, std::int32_t stage, std::int64_t now_ms);

  // A report in one transaction: `judge` runs on the player's latest membership as read in it (as
  // LatestMember reads it, with the rank `score` takes as its best; none without a score), and
  // whatever it writes through `tx` (the best, the mode's own rows) is stored with it, `flush` as
  // said; the compare-and-sets below keep two reports of one member apart. It may run more than
  // once and starts afresh each time. `snapshot`: it is judged first on a reader's snapshot, its
  // writes kept and then stored in one write led by the best's compare-and-set (so the one
  // writer does no reads); when that set finds the row changed, or the judge read after writing,
  // it is judged again inside the write. Only for a judge whose other writes are of rows that no
  // report of another member changes.
  using Judge = std::function<void(SqlTx& tx, const std::optional<EventMember>& latest, std::int32_t rank_as_best)>;
  void Report(const std::string& mode, const std::string& uid, const EventScore* score, std::int64_t at_ms,
              const Judge& judge, Flush flush, bool snapshot = false);
  // The steps of a report inside its transaction: SetBest's and EventSeatStore::Touch's
  // compare-and-sets, the member's row read again, the latest result, the rank (and the bucket's
  // size unless null).
  static bool SetBestIn(SqlTx& tx, const EventMember& seen, const EventScore& score, std::int32_t stage,
                        std::int64_t now_ms);
  static bool TouchIn(SqlTx& tx, const EventMember& seen, std::int32_t stage, std::int64_t now_ms);
  static std::optional<EventMember> MemberIn(SqlTx& tx, const std::string& mode, const std::string& key,
                                             const std::string& uid);
  static std::optional<EventResult> LatestResultIn(SqlTx& tx, const std::string& mode, const std::string& uid);
  static std::int32_t RankIn(SqlTx& tx, const EventMember& m, std::int32_t* member_count);
  // The bucket's members, best first (ties: the earlier best, then the earlier join).
  std::vector<EventMember> Bucket(std::int64_t bucket_id);
  // The same with each member's seat read with it (none for a member without one), for the modes
  // whose rows carry their seats.
  std::vector<EventMember> Bucket(std::int64_t bucket_id, std::vector<std::optional<EventSeat>>& seats);
  // 1 + the members ahead of this one (0 without a score); and the bucket's size unless null.
  std::int32_t RankOf(const EventMember& m, std::int32_t* member_count);
  std::int32_t League(const std::string& mode, const std::string& uid);

  // Settles the bucket once: `settle` turns its ordered members into results (and their next
  // leagues), stored with the bucket marked settled, all in the transaction `settle` may read
  // more in. False when it had been settled already.
  using Settle = std::function<std::vector<EventResult>(SqlTx& tx, const std::vector<EventMember>& ordered)>;
  bool SettleBucket(std::int64_t bucket_id, std::int64_t now_ms, const Settle& settle);
  // Buckets whose window ended before `ended_before` (Unix seconds) and are not settled.
  std::vector<std::int64_t> UnsettledBuckets(std::int64_t ended_before, int limit);
  bool IsSettled(std::int64_t bucket_id);

  // The result the player still has to do something about: the oldest unclaimed one, else the
  // newest claimed but unacknowledged one.
  std::optional<EventResult> OpenResult(const std::string& mode, const std::string& uid);
  std::optional<EventResult> LatestResult(const std::string& mode, const std::string& uid);
  // Claims the oldest unclaimed result for the session. A result claimed before and not
  // acknowledged answers AlreadyClaimed to the session that claimed it (its answer was lost) and
  // ClaimedElsewhere to any other; an acknowledged one is nothing to claim.
  ClaimOutcome Claim(const std::string& mode, const std::string& uid, const std::string& session, std::int64_t now_ms);
  // A device granted the result of `key`: from now on nobody gets it again.
  bool Acknowledge(const std::string& mode, const std::string& uid, const std::string& key, std::int64_t now_ms);

  // Expired results and the members and buckets of settled windows older than `before_ms`.
  std::int64_t Prune(std::int64_t now_ms, std::int64_t before_ms);

 private:
  std::unique_ptr<SqlDb> db_;
};

}  // namespace orv::server
