#pragma once
// The event engine: the tournament's and every event mode's four cloud functions (open, join,
// submit, claim), registered from the modes' descriptors over one events store. What the client
// must not decide, it decides itself: the window, slot and always-on from its own schedule file,
// the shown name from the stored profile, the score's form, rise and growth ceiling, the throttle,
// the bucket, the settlement (once, lazily on the next call of a member or by the hourly sweep), and
// who may still claim a result.
#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/core/server_clock.h"
#include "server/events/bucket_rows.h"
#include "server/events/event_seat_store.h"
#include "server/events/event_store.h"
#include "server/events/mode_extras.h"
#include "server/http/functions.h"
#include "server/storage/storage.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"

namespace orv::server {

class EventEngine {
 public:
  EventEngine(std::unique_ptr<EventStore> store, ProfileReader& profiles, events::EventsConfig config, NowMs now);
  ~EventEngine();
  EventEngine(const EventEngine&) = delete;
  EventEngine& operator=(const EventEngine&) = delete;

  // Every mode's four functions, on the writer lane (each may write durably: a join, a best, a
  // settlement, an acknowledgement, a claim).
  void RegisterWith(FunctionRegistry& registry);
  // Settles the buckets of ended windows and prunes old rows; the number of buckets settled.
  int Sweep();
  // The hourly sweep on a thread of its own (and once at start).
  void Start();
  void Stop();

  // Per product of a mode's time warps, then of its gem packs (null: none), the verified store
  // purchases by `uid` since `since_ms`, read in one statement inside a report's transaction (the
  // purchases' table is in the events store's database). Without it no purchase is counted.
  static constexpr std::size_t kCountedProducts = 2 * events::kMaxWarpProducts;
  using ProductIds = std::array<const char*, kCountedProducts>;
  using ProductCounts = std::array<std::int64_t, kCountedProducts>;
  using PurchaseCount =
      std::function<ProductCounts(SqlTx& tx, const std::string& uid, const ProductIds& products, std::int64_t since_ms)>;
  void CountPurchasesWith(PurchaseCount count) { purchase_count_ = std::move(count); }

  EventStore& store() { return *store_; }
  EventSeatStore& seats() { return *seats_; }
  const events::EventsConfig& config() const { return config_; }

 private:
  FunctionReply Open(const events::ModeDescriptor& d, const FunctionCall& c);
  FunctionReply Join(const events::ModeDescriptor& d, const FunctionCall& c);
  FunctionReply Submit(const events::ModeDescriptor& d, const FunctionCall& c);
  // A submit whose body the reader refused: INVALID_SCORE when its score is what lies beyond range.
  std::optional<FunctionReply> UnreadableSubmit(const events::ModeDescriptor& d, std::string_view body) const;
  FunctionReply Claim(const events::ModeDescriptor& d, const FunctionCall& c);

  events::EventWindow WindowFor(const events::ModeDescriptor& d, const std::optional<EventMember>& latest,
                                std::int64_t now_s) const;
  void SettleIfDue(const events::ModeDescriptor& d, const std::optional<EventMember>& latest, std::int64_t now_ms);
  bool SettleBucket(std::int64_t bucket_id, std::int64_t now_ms);
  // What every board answer carries. `results` looks up owed and last results (a submit skips
  // them: while the player is a member of a running window nothing is left unclaimed); `rank`,
  // when known already, is the member's rank, not read again.
  void FillBoard(const events::ModeDescriptor& d, const FunctionCall& c, const events::EventWindow& w,
                 const std::optional<EventMember>& member, const std::optional<EventMember>& latest, bool include_rows,
                 const std::string& content_version, events::BoardAnswer& a, bool results = true,
                 std::optional<std::int32_t> rank = std::nullopt,
                 std::vector<std::optional<EventSeat>>* row_seats = nullptr);
  // The bucket's rows for a board answer: as kept while fresh (with `own`, the caller's row, as
  // just read), else read and kept.
  BucketRows::Shared RowsOf(std::int64_t bucket_id, bool with_seats, std::int64_t now_ms, const EventMember& own);
  FunctionReply Reply(const events::ModeDescriptor& d, int status, const events::BoardAnswer& a) const;
  // Reply with the mode's own members added (its extras, of `member` and the caller `uid`) and
  // `extra`'s members beside them; written as text where the mode can (`seen`: what a report
  // stored, `row_seats`: the seats read with the rows).
  FunctionReply Reply(const events::ModeDescriptor& d, int status, const events::BoardAnswer& a, const std::string& uid,
                      const std::optional<EventMember>& member, std::int64_t now_ms, const Json& extra = Json::object(),
                      const ExtrasSeen* seen = nullptr, const std::vector<std::optional<EventSeat>>* row_seats = nullptr);
  ModeExtras* ExtrasOf(const events::ModeDescriptor& d) const { return extras_[static_cast<std::size_t>(d.id)].get(); }
  // The mode's time warps and gem packs the account of `member`, whose bound counts from
  // `since_ms`, bought that this window's run takes: one count over both (zero without a counter).
  ProductCounts BoughtFor(const events::ModeDescriptor& d, SqlTx& tx, const EventMember& member,
                          std::int64_t since_ms) const;
  // A request that does not read, or a mode switched off: the answer; nullopt to go on.
  std::optional<FunctionReply> Unusable(const events::ModeDescriptor& d, bool readable, const std::string& bad) const;
  // A finished window's result still unclaimed blocks joining and scoring: the answer saying so.
  std::optional<FunctionReply> PendingReward(const events::ModeDescriptor& d, const std::string& uid);

  std::unique_ptr<EventStore> store_;
  ProfileReader& profiles_;
  events::EventsConfig config_;
  online::LineupPlan lineup_;
  std::array<std::string, events::kMaxEventModes> content_versions_;  // per mode, of the configuration below
  std::array<Json, events::kMaxEventModes> server_configs_;
  std::unique_ptr<EventSeatStore> seats_;
  // Rows of a bucket are read at most once a second between its writes in this process.
  BucketRows rows_{1000, 4096};
  std::array<std::unique_ptr<ModeExtras>, events::kMaxEventModes> extras_;  // by mode; null for a mode without
  NowMs now_;
  PurchaseCount purchase_count_;
  std::thread sweeper_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
};

}  // namespace orv::server
