/*
 * Keeps event play in SQL, from joining a window to granting its rewards. Join seats a player in a
 * bucket, Report and SetBest raise that member's best, SettleBucket turns the ordered bucket into
 * results and next leagues, and Claim followed by Acknowledge hands a result out. Every score
 * write is guarded by the values it was judged on, so a stale judgement stores nothing. The
 * file-local helpers work on a transaction that is already open, which lets plain reads and larger
 * writes share the same SQL. Settling must come before claiming, and Prune drops only members and
 * buckets that were settled.
 */
#include "server/events/event_store.h"

#include <utility>

namespace orv::server {
namespace {

// ReadMember reads these thirteen columns by position, 0 to 12, so a query that appends columns
// finds its first one at 13. The query must name the table `m`.
#define ORV_MEMBER_COLS \
  "m.mode, m.window_key, m.uid, m.bucket_id, m.league, m.best_sm, m.best_se, m.stage, m.best_ms, m.joined_ms, " \
  "m.last_submit_ms, m.variant, m.ends_at"
// The latest row's earlier memberships of its mode: their latest window's end (0: none), on the
// row's own index.
#define ORV_PREVIOUS_END                                                                              \
  "COALESCE((SELECT MAX(o.ends_at) FROM event_members o WHERE o.mode = m.mode AND o.uid = m.uid AND " \
  "o.joined_ms < m.joined_ms), 0)"
// Serves both as the select list that ReadResult reads by position and as the insert list in
// SettleBucket. A change of order or count has to be made in all three places.
#define ORV_RESULT_COLS \
  "mode, window_key, uid, league, new_league, final_rank, member_count, best_sm, best_se, stage, rewards, " \
  "created_ms, expires_ms, claimed_ms, claimed_session, acknowledged_ms, extras"

EventMember ReadMember(const SqlRow& r) {
  EventMember m;
  m.mode = r.S(0);
  m.key = r.S(1);
  m.uid = r.S(2);
  m.bucket_id = r.I(3);
  m.league = static_cast<std::int32_t>(r.I(4));
  m.best = {r.D(5), r.I(6)};
  m.stage = static_cast<std::int32_t>(r.I(7));
  m.best_ms = r.I(8);
  m.joined_ms = r.I(9);
  m.last_submit_ms = r.I(10);
  m.variant = r.S(11);
  m.ends_at = r.I(12);
  // Only queries that append the profile's name and country have more than 14 values. The bare
  // thirteen columns of kSelectMember leave profile_read false, which tells an unread profile from
  // an empty one.
  if (r.values.size() > 14) {
    m.player_name = r.S(13);
    m.country_code = r.S(14);
    m.profile_read = true;
  }
  return m;
}

EventResult ReadResult(const SqlRow& r) {
  EventResult x;
  x.mode = r.S(0);
  x.key = r.S(1);
  x.uid = r.S(2);
  x.league = static_cast<std::int32_t>(r.I(3));
  x.new_league = static_cast<std::int32_t>(r.I(4));
  x.final_rank = static_cast<std::int32_t>(r.I(5));
  x.member_count = static_cast<std::int32_t>(r.I(6));
  x.best = {r.D(7), r.I(8)};
  x.stage = static_cast<std::int32_t>(r.I(9));
  x.rewards_json = r.S(10);
  x.created_ms = r.I(11);
  x.expires_ms = r.I(12);
  x.claimed_ms = r.I(13);
  x.claimed_session = r.S(14);
  x.acknowledged_ms = r.I(15);
  x.extras_json = r.S(16);
  return x;
}

// For queries that want one row at most: no row becomes an empty optional, and rows after the
// first are ignored.
std::optional<EventResult> First(const std::vector<SqlRow>& rows) {
  if (rows.empty()) return std::nullopt;
  return ReadResult(rows.front());
}

const char* const kSelectMember = "SELECT " ORV_MEMBER_COLS
                                  " FROM event_members m WHERE m.mode = ? AND m.window_key = ? AND m.uid = ?";
// Members with a score come first, then the exponent decides before the mantissa: 1.5 with
// exponent 7 stands ahead of 9.0 with exponent 6. The uid at the end settles full ties, so the
// order is the same on every read. It must agree with the comparisons in RankOfIn and
// LatestWithRankIn, or a shown rank would differ from the settled one. The left join keeps members
// that have no profile row.
const char* const kSelectBucket =
    "SELECT " ORV_MEMBER_COLS ", COALESCE(p.player_name, ''), COALESCE(p.country_code, '') FROM event_members m "
    "LEFT JOIN player_profiles p ON p.uid = m.uid WHERE m.bucket_id = ? "
    "ORDER BY CASE WHEN m.best_sm > 0 THEN 0 ELSE 1 END, m.best_se DESC, m.best_sm DESC, m.best_ms, m.joined_ms, m.uid";

// kSelectBucket with each member's seat beside it (its columns after the profile's).
const char* const kSelectBucketSeats =
    "SELECT " ORV_MEMBER_COLS ", COALESCE(p.player_name, ''), COALESCE(p.country_code, ''), s.seat, s.drained, "
    "s.rate, s.drained_at, s.claim_l, s.claim_r, s.orbits FROM event_members m "
    "LEFT JOIN player_profiles p ON p.uid = m.uid "
    "LEFT JOIN event_seats s ON s.mode = m.mode AND s.window_key = m.window_key AND s.uid = m.uid WHERE m.bucket_id = ? "
    "ORDER BY CASE WHEN m.best_sm > 0 THEN 0 ELSE 1 END, m.best_se DESC, m.best_sm DESC, m.best_ms, m.joined_ms, m.uid";

std::vector<EventMember> BucketIn(SqlTx& tx, std::int64_t bucket_id) {
  std::vector<EventMember> out;
  for (const SqlRow& r : tx.Query(kSelectBucket, {bucket_id})) out.push_back(ReadMember(r));
  return out;
}

// Counts the bucket's members that stand ahead of `m` and adds one, judging by the values in `m`
// as passed and not by its stored row.
std::int32_t RankOfIn(SqlTx& tx, const EventMember& m, std::int32_t* member_count) {
  // The size comes from the counter that Join raises, not from counting member rows, and is 0 when
  // the bucket is gone. It is filled in before the score test so that a member without a score
  // still gets it.
  if (member_count) {
    auto rows = tx.Query("SELECT members FROM event_buckets WHERE id = ?", {m.bucket_id});
    *member_count = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().I(0));
  }
  if (!m.best.HasScore()) return 0;
  // Each nested level is reached only on a tie in the one before: exponent, mantissa, time of the
  // best, time of joining, uid. The member's own stored row ties on everything and fails the last
  // strict test, so it does not count itself. With two members ahead the answer is 3.
  const auto ahead = tx.Query(
      "SELECT COUNT(*) FROM event_members WHERE bucket_id = ? AND best_sm > 0 AND (best_se > ? OR (best_se = ? AND "
      "(best_sm > ? OR (best_sm = ? AND (best_ms < ? OR (best_ms = ? AND (joined_ms < ? OR (joined_ms = ? AND uid < ?))))))))",
      {m.bucket_id, m.best.se, m.best.se, m.best.sm, m.best.sm, m.best_ms, m.best_ms, m.joined_ms, m.joined_ms, m.uid});
  return static_cast<std::int32_t>(ahead.front().I(0)) + 1;
}

// A best stored only while the row holds the best and last submit it was judged on.
// The stage only grows, whatever a writer passes.
const char* const kSetBest =
    "UPDATE event_members SET best_sm = ?, best_se = ?, stage = CASE WHEN stage > ? THEN stage ELSE ? END, "
    "best_ms = ?, last_submit_ms = ? "
    "WHERE mode = ? AND window_key = ? AND uid = ? AND best_sm = ? AND best_se = ? AND last_submit_ms = ?";
// Has the same guard as kSetBest but leaves the best and its time alone. The stage is bound twice,
// once to compare and once to store: with 5 stored, passing 3 keeps 5 and passing 7 stores 7.
const char* const kTouch =
    "UPDATE event_members SET stage = CASE WHEN stage > ? THEN stage ELSE ? END, last_submit_ms = ? "
    "WHERE mode = ? AND window_key = ? AND "
    "uid = ? AND best_sm = ? AND best_se = ? AND last_submit_ms = ?";
// The window key breaks ties between results created in the same millisecond, so repeated reads
// pick the same row.
const char* const kLatestResult = "SELECT " ORV_RESULT_COLS " FROM event_results WHERE mode = ? AND uid = ? "
                                  "ORDER BY created_ms DESC, window_key DESC LIMIT 1";

// Appends four columns after the member's own: name and country at 13 and 14, the bucket's size at
// 15 and the previous end at 16. The bucket is an inner join, so a membership whose bucket row is
// gone is not found.
std::optional<EventMember> LatestIn(SqlTx& tx, const std::string& mode, const std::string& uid) {
  auto rows = tx.Query("SELECT " ORV_MEMBER_COLS ", COALESCE(p.player_name, ''), COALESCE(p.country_code, ''), "
                       "b.members, " ORV_PREVIOUS_END " FROM event_members m LEFT JOIN player_profiles p ON p.uid = m.uid "
                       "JOIN event_buckets b ON b.id = m.bucket_id "
                       "WHERE m.mode = ? AND m.uid = ? ORDER BY m.joined_ms DESC LIMIT 1",
                       {mode, uid});
  if (rows.empty()) return std::nullopt;
  EventMember out = ReadMember(rows.front());
  out.bucket_members = static_cast<std::int32_t>(rows.front().I(15));
  out.previous_ends_at = rows.front().I(16);
  return out;
}

// One statement, so the count sees the same moment as the row on either store (a read runs its
// statements each on its own). The member's own row is never ahead of a score that raises its
// best, so it needs no test of its own; and every test but the last ties' reads only the board
// index, whose range starts at the score's exponent.
std::optional<EventMember> LatestWithRankIn(SqlTx& tx, const std::string& mode, const std::string& uid,
                                            const EventScore& score, std::int64_t at_ms, std::int32_t* rank_as_best) {
  // The six leading parameters put the given score and time in place of the member's stored best,
  // while ties on join time and uid use the stored row `m`. The count lands in column 17, after
  // the four that LatestIn also reads.
  auto rows = tx.Query(
      "SELECT " ORV_MEMBER_COLS ", COALESCE(p.player_name, ''), COALESCE(p.country_code, ''), b.members, "
      ORV_PREVIOUS_END ", (SELECT COUNT(*) FROM event_members o WHERE o.bucket_id = m.bucket_id AND o.best_sm > 0 "
      "AND (o.best_se > ? OR (o.best_se = ? AND (o.best_sm > ? OR (o.best_sm = ? AND (o.best_ms < ? OR "
      "(o.best_ms = ? AND (o.joined_ms < m.joined_ms OR (o.joined_ms = m.joined_ms AND o.uid < m.uid))))))))) "
      "FROM event_members m LEFT JOIN player_profiles p ON p.uid = m.uid "
      "JOIN event_buckets b ON b.id = m.bucket_id "
      "WHERE m.mode = ? AND m.uid = ? ORDER BY m.joined_ms DESC LIMIT 1",
      {score.se, score.se, score.sm, score.sm, at_ms, at_ms, mode, uid});
  if (rows.empty()) return std::nullopt;
  EventMember out = ReadMember(rows.front());
  out.bucket_members = static_cast<std::int32_t>(rows.front().I(15));
  out.previous_ends_at = rows.front().I(16);
  // Without a score the count means nothing, so the rank is 0. When no membership exists the
  // function has already returned and `rank_as_best` is untouched, so callers set it beforehand.
  if (rank_as_best) *rank_as_best = score.HasScore() ? static_cast<std::int32_t>(rows.front().I(17)) + 1 : 0;
  return out;
}

}  // namespace

bool EventStore::LockAccount(SqlTx& tx, const std::string& uid) {
  return !tx.Query("SELECT 1 FROM users WHERE uid = ?{LOCK}", {uid}).empty();
}

std::optional<EventMember> EventStore::Join(const std::string& mode, const std::string& key, const std::string& uid,
                                            std::int32_t league, std::int32_t bucket_size, std::int64_t ends_at,
                                            const std::string& variant, std::int64_t now_ms, bool* joined) {
  std::optional<EventMember> out;
  bool added = false;
  db_->Write([&](SqlTx& tx) {
    // Both captured results are reset at the start of the body, so a repeated run cannot report
    // what an earlier run found or added.
    added = false;
    out.reset();
    // The account's deletion takes the same row first: a join racing it either comes before it
    // (and its rows go with the account) or finds no account.
    if (!LockAccount(tx, uid)) return;
    // Joins of one window and league take turns, so a bucket never passes its size even when
    // several server processes place players at once.
    tx.LockKey("event-join:" + mode + ":" + key + ":" + std::to_string(league));
    // Looked up only after the locks, so a repeated join sees the row of the one before it. The
    // stored row wins: its league, bucket and variant are returned even when the arguments differ,
    // and `joined` is false.
    if (auto rows = tx.Query(kSelectMember, {mode, key, uid}); !rows.empty()) {
      out = ReadMember(rows.front());
      return;
    }
    std::int64_t bucket = 0;
    // The oldest bucket with room fills first. With a size of 50, a bucket holding 49 takes this
    // player and is then passed over.
    auto open = tx.Query(
        "SELECT id FROM event_buckets WHERE mode = ? AND window_key = ? AND league = ? AND members < ? "
        "ORDER BY id LIMIT 1{LOCK}",
        {mode, key, std::int64_t{league}, std::int64_t{bucket_size}});
    if (!open.empty()) {
      bucket = open.front().I(0);
    } else {
      // The new bucket starts at 0 because the update below counts its first member, just as it
      // does for a bucket found open.
      bucket = tx.Query("INSERT INTO event_buckets(mode, window_key, league, members, ends_at) VALUES (?, ?, ?, 0, ?) "
                        "RETURNING id",
                        {mode, key, std::int64_t{league}, ends_at})
                   .front()
                   .I(0);
    }
    // The counter and the member row change in one transaction. The counter decides whether a
    // bucket has room and is reported as its size, so neither may be stored without the other.
    tx.Exec("UPDATE event_buckets SET members = members + 1 WHERE id = ?", {bucket});
    tx.Exec("INSERT INTO event_members(mode, window_key, uid, bucket_id, league, best_sm, best_se, stage, best_ms, "
            "joined_ms, last_submit_ms, variant, ends_at) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, ?, 0, ?, ?)",
            {mode, key, uid, bucket, std::int64_t{league}, now_ms, variant, ends_at});
    // Built from the values just inserted instead of reading the row back. The initialiser is
    // positional, so it depends on the field order of EventMember. The profile, bucket size and
    // previous end stay at their defaults here.
    out = EventMember{mode, key, uid, bucket, league, {}, 0, 0, now_ms, 0, variant, ends_at, {}, {}, false, 0};
    added = true;
  });
  if (joined) *joined = added;
  return out;
}

std::optional<EventMember> EventStore::Member(const std::string& mode, const std::string& key, const std::string& uid) {
  std::optional<EventMember> out;
  db_->Read([&](SqlTx& tx) {
    if (auto rows = tx.Query(kSelectMember, {mode, key, uid}); !rows.empty()) out = ReadMember(rows.front());
  });
  return out;
}

std::optional<EventMember> EventStore::LatestMember(const std::string& mode, const std::string& uid) {
  std::optional<EventMember> out;
  db_->Read([&](SqlTx& tx) { out = LatestIn(tx, mode, uid); });
  return out;
}

std::optional<EventMember> EventStore::LatestMember(const std::string& mode, const std::string& uid,
                                                    const EventScore& score, std::int64_t at_ms,
                                                    std::int32_t* rank_as_best) {
  std::optional<EventMember> out;
  db_->Read([&](SqlTx& tx) { out = LatestWithRankIn(tx, mode, uid, score, at_ms, rank_as_best); });
  return out;
}

namespace {

// A judge's transaction over a reader: reads go to the reader, writes are kept to be stored later.
// A read after a write would not see it: the judgement is then unsure.
class KeptWrites final : public SqlTx {
 public:
  struct Write {
    // Only the pointer is kept, so the text must outlive the replay. Report also compares this
    // pointer to recognise the guarded statements.
    const char* sql;
    std::vector<SqlValue> params;
  };
  explicit KeptWrites(SqlTx& reader) : reader_(reader) {}
  std::vector<SqlRow> Query(const char* sql, std::initializer_list<SqlValue> params) override {
    if (!writes_.empty()) unsure_ = true;
    return reader_.Query(sql, params);
  }
  std::int64_t Exec(const char* sql, std::initializer_list<SqlValue> params) override {
    writes_.push_back({sql, std::vector<SqlValue>(params)});
    // Answers as if one row had changed, so the judge carries on as though its compare-and-set had
    // won. Whether it really did is found out when Report replays the write.
    return 1;
  }
  // A lock taken on the reader would not cover the later write, so asking for one sends the
  // judgement to the transaction in Report.
  void LockKey(const std::string&) override { unsure_ = true; }
  bool unsure() const { return unsure_; }
  std::vector<Write>& writes() { return writes_; }

 private:
  SqlTx& reader_;
  std::vector<Write> writes_;
  bool unsure_ = false;
};

// An initializer_list has its length fixed at compile time, so a vector can only be spread into
// one through an index sequence of a known length.
template <class F, std::size_t... I>
std::int64_t WithParams(const std::vector<SqlValue>& v, const F& f, std::index_sequence<I...>) {
  return f({v[I]...});
}

// `f` called with `v` as the parameter list the executor takes.
template <class F>
std::int64_t WithParams(const std::vector<SqlValue>& v, const F& f) {
  // The sizes listed here and in Replayable must be the same. For example, 9 is the parameter
  // count of kTouch and 12 that of kSetBest.
  switch (v.size()) {
    case 3: return WithParams(v, f, std::make_index_sequence<3>{});
    case 8: return WithParams(v, f, std::make_index_sequence<8>{});
    case 4: return WithParams(v, f, std::make_index_sequence<4>{});
    case 9: return WithParams(v, f, std::make_index_sequence<9>{});
    case 11: return WithParams(v, f, std::make_index_sequence<11>{});
    case 12: return WithParams(v, f, std::make_index_sequence<12>{});
    default: throw StorageError("a kept write of an unexpected form");
  }
}

// Asked before anything is stored: a write with, say, five parameters makes Report judge again
// inside a transaction instead of throwing halfway through a replay.
bool Replayable(const std::vector<SqlValue>& v) {
  switch (v.size()) {
    case 3: case 4: case 8: case 9: case 11: case 12: return true;
    default: return false;
  }
}

}  // namespace

void EventStore::Report(const std::string& mode, const std::string& uid, const EventScore* score, std::int64_t at_ms,
                        const Judge& judge, Flush flush, bool snapshot) {
  if (snapshot) {
    std::vector<KeptWrites::Write> writes;
    bool unsure = false;
    db_->Read([&](SqlTx& reader) {
      KeptWrites tx(reader);
      std::int32_t rank_as_best = 0;
      const auto latest =
          score ? LatestWithRankIn(tx, mode, uid, *score, at_ms, &rank_as_best) : LatestIn(tx, mode, uid);
      judge(tx, latest, rank_as_best);
      // The flag and the writes are taken out here because `tx` ends with this body.
      unsure = tx.unsure();
      writes = std::move(tx.writes());
    });
    // A refusal wrote nothing; an accepted report's first write is its row's compare-and-set.
    if (!unsure && writes.empty()) return;
    for (const KeptWrites::Write& w : writes) unsure = unsure || !Replayable(w.params);
    // Compares pointers, not text, which works because SetBestIn and TouchIn pass these very
    // constants. A judge that writes something else first has no guard at the front, so its writes
    // are dropped and it is judged again below. Testing `unsure` first also keeps front() from
    // being called on an empty list.
    if (!unsure && (writes.front().sql == kSetBest || writes.front().sql == kTouch)) {
      bool taken = false;
      // A lone guarded write needs no transaction around it: its own WHERE clause does the
      // checking, and one changed row means it was stored.
      if (writes.size() == 1) {
        taken = WithParams(writes.front().params, [&](std::initializer_list<SqlValue> p) {
                  return db_->WriteOne(writes.front().sql, p, flush);
                }) == 1;
      } else {
        // The guard goes first and the rest follow only if it changed its row. When it matches
        // none, the body returns before any of the judge's other writes are made.
        db_->Write(
            [&](SqlTx& tx) {
              const auto exec = [&](const KeptWrites::Write& w) {
                return WithParams(w.params, [&](std::initializer_list<SqlValue> p) { return tx.Exec(w.sql, p); });
              };
              taken = exec(writes.front()) == 1;
              if (!taken) return;
              for (std::size_t i = 1; i < writes.size(); ++i) exec(writes[i]);
            },
            flush);
      }
      // Otherwise the row changed after the snapshot, and the judge runs again below on fresh
      // values. It must not carry anything over from the first run.
      if (taken) return;
    }
  }
  // Here the judge's reads and writes share one transaction, so it may read its own writes and
  // take locks. Reports without `snapshot` start here.
  db_->Write(
      [&](SqlTx& tx) {
        std::int32_t rank_as_best = 0;
        const auto latest =
            score ? LatestWithRankIn(tx, mode, uid, *score, at_ms, &rank_as_best) : LatestIn(tx, mode, uid);
        judge(tx, latest, rank_as_best);
      },
      flush);
}

// `seen` must be the row the judgement was made on, since its best and last submit form the guard.
// `now_ms` is bound twice, as the time of the best and as the last submit. Inside a snapshot
// judgement the answer is true before anything is stored.
bool EventStore::SetBestIn(SqlTx& tx, const EventMember& seen, const EventScore& score, std::int32_t stage,
                           std::int64_t now_ms) {
  return tx.Exec(kSetBest, {score.sm, score.se, std::int64_t{stage}, std::int64_t{stage}, now_ms, now_ms, seen.mode,
                            seen.key, seen.uid, seen.best.sm, seen.best.se, seen.last_submit_ms}) == 1;
}

// Records an accepted submit that does not raise the best. Moving the last submit also makes any
// other judgement based on the same `seen` fail its guard.
bool EventStore::TouchIn(SqlTx& tx, const EventMember& seen, std::int32_t stage, std::int64_t now_ms) {
  return tx.Exec(kTouch, {std::int64_t{stage}, std::int64_t{stage}, now_ms, seen.mode, seen.key, seen.uid, seen.best.sm,
                          seen.best.se, seen.last_submit_ms}) == 1;
}

std::optional<EventMember> EventStore::MemberIn(SqlTx& tx, const std::string& mode, const std::string& key,
                                                const std::string& uid) {
  if (auto rows = tx.Query(kSelectMember, {mode, key, uid}); !rows.empty()) return ReadMember(rows.front());
  return std::nullopt;
}

std::optional<EventResult> EventStore::LatestResultIn(SqlTx& tx, const std::string& mode, const std::string& uid) {
  return First(tx.Query(kLatestResult, {mode, uid}));
}

std::int32_t EventStore::RankIn(SqlTx& tx, const EventMember& m, std::int32_t* member_count) {
  return RankOfIn(tx, m, member_count);
}

// Binds the same statement as SetBestIn in the same order, as a write of its own. The two
// parameter lists have to stay in step.
bool EventStore::SetBest(const EventMember& seen, const EventScore& score, std::int32_t stage, std::int64_t now_ms) {
  return db_->WriteOne(kSetBest,
                       {score.sm, score.se, std::int64_t{stage}, std::int64_t{stage}, now_ms, now_ms, seen.mode,
                        seen.key, seen.uid, seen.best.sm, seen.best.se, seen.last_submit_ms},
                       Flush::Unflushed) == 1;
}

std::vector<EventMember> EventStore::Bucket(std::int64_t bucket_id) {
  std::vector<EventMember> out;
  db_->Read([&](SqlTx& tx) { out = BucketIn(tx, bucket_id); });
  return out;
}

std::vector<EventMember> EventStore::Bucket(std::int64_t bucket_id, std::vector<std::optional<EventSeat>>& seats) {
  std::vector<EventMember> out;
  db_->Read([&](SqlTx& tx) {
    const auto rows = tx.Query(kSelectBucketSeats, {bucket_id});
    // Both lists are emptied inside the body, so a repeated run does not append to the rows of an
    // earlier one.
    out.clear();
    seats.clear();
    out.reserve(rows.size());
    seats.reserve(rows.size());
    for (const SqlRow& r : rows) {
      out.push_back(ReadMember(r));
      // A null seat number means the left join found no seat row. An empty entry is still added,
      // so that seats[i] belongs to the member at index i.
      if (std::holds_alternative<std::nullptr_t>(r.values[15])) {
        seats.emplace_back();
        continue;
      }
      EventSeat s;
      s.uid = out.back().uid;
      s.bucket_id = bucket_id;
      // Columns 15 to 21 follow the two profile columns. The query does not select claimed_ms, so
      // it stays 0 in seats read this way.
      s.seat = static_cast<std::int32_t>(r.I(15));
      s.drained = r.D(16);
      s.rate = r.D(17);
      s.drained_at = r.I(18);
      s.claim_l = r.I(19);
      s.claim_r = r.I(20);
      s.orbits = static_cast<std::int32_t>(r.I(21));
      seats.push_back(std::move(s));
    }
  });
  return out;
}

std::int32_t EventStore::RankOf(const EventMember& m, std::int32_t* member_count) {
  std::int32_t rank = 0;
  db_->Read([&](SqlTx& tx) { rank = RankOfIn(tx, m, member_count); });
  return rank;
}

std::int32_t EventStore::League(const std::string& mode, const std::string& uid) {
  // A player with no stored league is in league 1, and a stored value below 1 is also answered as
  // 1. The stored values come from SettleBucket.
  std::int32_t league = 1;
  db_->Read([&](SqlTx& tx) {
    auto rows = tx.Query("SELECT league FROM event_players WHERE mode = ? AND uid = ?", {mode, uid});
    if (!rows.empty()) league = static_cast<std::int32_t>(rows.front().I(0));
  });
  return league < 1 ? 1 : league;
}

bool EventStore::SettleBucket(std::int64_t bucket_id, std::int64_t now_ms, const Settle& settle) {
  bool settled_now = false;
  db_->Write([&](SqlTx& tx) {
    settled_now = false;
    // The bucket's row lock: of two processes settling at once, the second finds it settled.
    auto b = tx.Query("SELECT settled_ms FROM event_buckets WHERE id = ?{LOCK}", {bucket_id});
    // A null settled_ms is what marks a bucket as open. A missing bucket and a settled one both
    // end here with nothing written and false returned.
    if (b.empty() || !std::holds_alternative<std::nullptr_t>(b.front().values[0])) return;
    for (const EventResult& r : settle(tx, BucketIn(tx, bucket_id))) {
      // A result starts unclaimed and unacknowledged through the literal 0, '' and 0 between the
      // bound values. If the player already has a result for this window, that row stays as it is,
      // with its claim.
      tx.Exec("INSERT INTO event_results(" ORV_RESULT_COLS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', 0, ?) "
              "ON CONFLICT (mode, window_key, uid) DO NOTHING",
              {r.mode, r.key, r.uid, std::int64_t{r.league}, std::int64_t{r.new_league}, std::int64_t{r.final_rank},
               std::int64_t{r.member_count}, r.best.sm, r.best.se, std::int64_t{r.stage}, r.rewards_json, r.created_ms,
               r.expires_ms, r.extras_json});
      // Runs for each result returned, even when the insert above was skipped, and replaces the
      // league that League reads for the player's next join.
      tx.Exec("INSERT INTO event_players(mode, uid, league) VALUES (?, ?, ?) "
              "ON CONFLICT (mode, uid) DO UPDATE SET league = excluded.league",
              {r.mode, r.uid, std::int64_t{r.new_league}});
    }
    // Stored together with the results and leagues, so a failure on the way leaves the bucket open
    // to be settled again in full.
    tx.Exec("UPDATE event_buckets SET settled_ms = ? WHERE id = ?", {now_ms, bucket_id});
    settled_now = true;
  });
  return settled_now;
}

std::vector<std::int64_t> EventStore::UnsettledBuckets(std::int64_t ended_before, int limit) {
  std::vector<std::int64_t> out;
  db_->Read([&](SqlTx& tx) {
    // The end must lie strictly before the limit. It is compared in seconds, unlike the
    // millisecond times elsewhere in these tables. Lower ids come first, so a capped batch takes
    // the oldest buckets.
    for (const SqlRow& r : tx.Query("SELECT id FROM event_buckets WHERE settled_ms IS NULL AND ends_at < ? "
                                    "ORDER BY id LIMIT ?",
                                    {ended_before, std::int64_t{limit}}))
      out.push_back(r.I(0));
  });
  return out;
}

bool EventStore::IsSettled(std::int64_t bucket_id) {
  bool settled = false;
  db_->Read([&](SqlTx& tx) {
    auto rows = tx.Query("SELECT settled_ms FROM event_buckets WHERE id = ?", {bucket_id});
    // A bucket that does not exist answers false, the same as one still open.
    settled = !rows.empty() && !std::holds_alternative<std::nullptr_t>(rows.front().values[0]);
  });
  return settled;
}

std::optional<EventResult> EventStore::OpenResult(const std::string& mode, const std::string& uid) {
  std::optional<EventResult> out;
  db_->Read([&](SqlTx& tx) {
    // Uses the same order as Claim, so the result shown here is the one a claim would take next.
    out = First(tx.Query("SELECT " ORV_RESULT_COLS " FROM event_results WHERE mode = ? AND uid = ? AND claimed_ms = 0 "
                         "ORDER BY created_ms, window_key LIMIT 1",
                         {mode, uid}));
    // Looked for only when nothing is unclaimed: a result that was claimed but whose grant no
    // device has confirmed.
    if (!out)
      out = First(tx.Query("SELECT " ORV_RESULT_COLS " FROM event_results WHERE mode = ? AND uid = ? AND claimed_ms > 0 "
                           "AND acknowledged_ms = 0 ORDER BY created_ms DESC, window_key DESC LIMIT 1",
                           {mode, uid}));
  });
  return out;
}

std::optional<EventResult> EventStore::LatestResult(const std::string& mode, const std::string& uid) {
  std::optional<EventResult> out;
  db_->Read([&](SqlTx& tx) {
    out = First(tx.Query(kLatestResult, {mode, uid}));
  });
  return out;
}

ClaimOutcome EventStore::Claim(const std::string& mode, const std::string& uid, const std::string& session,
                               std::int64_t now_ms) {
  ClaimOutcome out;
  db_->Write([&](SqlTx& tx) {
    out = {};
    // The row is read under a lock, so two claims arriving together cannot both take it. The
    // oldest result goes first.
    if (auto r = First(tx.Query("SELECT " ORV_RESULT_COLS " FROM event_results WHERE mode = ? AND uid = ? AND "
                                "claimed_ms = 0 ORDER BY created_ms, window_key LIMIT 1{LOCK}",
                                {mode, uid}))) {
      tx.Exec("UPDATE event_results SET claimed_ms = ?, claimed_session = ? WHERE mode = ? AND window_key = ? AND "
              "uid = ? AND claimed_ms = 0",
              {now_ms, session, mode, r->key, uid});
      // Copies the update into the result read before it, so the caller gets the row as it is now
      // stored.
      r->claimed_ms = now_ms;
      r->claimed_session = session;
      out = {ClaimOutcome::Kind::Claimed, std::move(r)};
      return;
    }
    // Reached only when nothing is unclaimed. If session A claimed the result, A asking again gets
    // AlreadyClaimed and session B gets ClaimedElsewhere, both with the result attached. With no
    // such row the outcome stays NothingToClaim.
    if (auto r = First(tx.Query("SELECT " ORV_RESULT_COLS " FROM event_results WHERE mode = ? AND uid = ? AND "
                                "claimed_ms > 0 AND acknowledged_ms = 0 ORDER BY created_ms DESC, window_key DESC LIMIT 1",
                                {mode, uid}))) {
      const auto kind = r->claimed_session == session ? ClaimOutcome::Kind::AlreadyClaimed
                                                      : ClaimOutcome::Kind::ClaimedElsewhere;
      out = {kind, std::move(r)};
    }
  });
  return out;
}

bool EventStore::Acknowledge(const std::string& mode, const std::string& uid, const std::string& key,
                             std::int64_t now_ms) {
  std::int64_t changed = 0;
  db_->Write([&](SqlTx& tx) {
    // The conditions let only a claimed, unacknowledged result change. Acknowledging twice, or
    // before a claim, changes no row and returns false. `now_ms` must not be 0, because 0 is
    // stored as "not acknowledged".
    changed = tx.Exec("UPDATE event_results SET acknowledged_ms = ? WHERE mode = ? AND uid = ? AND window_key = ? "
                      "AND claimed_ms > 0 AND acknowledged_ms = 0",
                      {now_ms, mode, uid, key});
  });
  return changed > 0;
}

std::int64_t EventStore::Prune(std::int64_t now_ms, std::int64_t before_ms) {
  std::int64_t removed = 0;
  db_->Write([&](SqlTx& tx) {
    // Results go by their own expiry against the current time, claimed or not, while members and
    // buckets go by when they were settled.
    removed = tx.Exec("DELETE FROM event_results WHERE expires_ms < ?", {now_ms});
    // Members are removed before their buckets because the subquery finds them through the bucket
    // rows. In the other order it would match nothing and the members would stay. Leagues in
    // event_players are not touched.
    removed += tx.Exec("DELETE FROM event_members WHERE bucket_id IN (SELECT id FROM event_buckets WHERE "
                       "settled_ms IS NOT NULL AND settled_ms < ?)",
                       {before_ms});
    removed += tx.Exec("DELETE FROM event_buckets WHERE settled_ms IS NOT NULL AND settled_ms < ?", {before_ms});
  });
  return removed;
}

}  // namespace orv::server
