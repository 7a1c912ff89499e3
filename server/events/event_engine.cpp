#include "server/events/event_engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/platform/log.h"
#include "server/http/body_json.h"
#include "wire/events/leaderboard_identity.h"

namespace orv::server {
namespace {

using events::BoardAnswer;
using events::ClaimAnswer;
using events::EventWire;
using events::EventWindow;
using events::ModeDescriptor;
using events::ModeDescriptors;
using events::Reward;

constexpr const char* kOwner = "Events";
constexpr std::int64_t kKeepSettledMs = 30LL * 24 * 3600 * 1000;
// The wait a report hears when its member's row kept changing under it.
constexpr std::int64_t kBusyRowRetryMs = 1000;

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string RewardsText(const std::vector<Reward>& rewards) {
  Json j = Json::array();
  for (const Reward& r : rewards) j.push_back({{"type", r.type}, {"amount", r.amount}});
  return Dump(j);
}

std::vector<Reward> RewardsOf(const std::string& text) {
  std::vector<Reward> out;
  const auto j = ParseJson(text);
  if (!j || !j->is_array()) return out;
  // The row is the server's own, but a damaged one must not throw or convert a float past int32:
  // a reward whose type is unreadable or whose amount is not one a band can give is dropped.
  for (const Json& r : *j) {
    if (!r.is_object()) continue;
    const auto type = r.find("type");
    const auto amount = r.find("amount");
    if (type == r.end() || !type->is_string() || amount == r.end() || !amount->is_number_integer() ||
        !detail::FitsIntegral<std::int32_t>(*amount))
      continue;
    const auto n = static_cast<std::int32_t>(amount->get<std::int64_t>());
    if (n > 0 && n <= events::kMaxRewardAmount) out.push_back({type->get<std::string>(), n});
  }
  return out;
}

events::ResultRecord ToRecord(const EventResult& r) {
  events::ResultRecord x;
  x.key = r.key;
  x.league_index = r.league;
  x.new_league_index = r.new_league;
  x.final_rank = r.final_rank;
  x.member_count = r.member_count;
  x.best = r.best;
  x.stage = r.stage;
  x.rewards = RewardsOf(r.rewards_json);
  x.claimed = r.claimed_ms > 0;
  x.created_at = r.created_ms / 1000;
  x.expires_at = r.expires_ms / 1000;
  return x;
}

// Where a member's growth bound starts: its join, or its window's start when the row is older.
std::int64_t GrowthSince(const EventMember& m, const EventWindow& w) {
  return m.key == w.Key ? std::max(m.joined_ms, w.StartsAt * 1000) : m.joined_ms;
}

// A refusal of the event's own rules: success false, its flag, its code and a text.
BoardAnswer Refusal(const std::string& code, const std::string& message) {
  BoardAnswer a;
  a.error = code;
  a.message = message;
  return a;
}

// The refusal of a stage outside the mode's range, named by its member ("INVALID_STOP", ...).
BoardAnswer StageRefusal(const ModeDescriptor& d) {
  std::string code = "INVALID_";
  for (const char* c = d.stage_member; *c; ++c) code += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  BoardAnswer a =
      Refusal(code, "The member " + std::string(d.stage_member) + " is outside 0 to " + std::to_string(d.max_stage) + ".");
  a.rejected = true;
  return a;
}

}  // namespace

EventEngine::EventEngine(std::unique_ptr<EventStore> store, ProfileReader& profiles, events::EventsConfig config, NowMs now)
    : store_(std::move(store)), profiles_(profiles), config_(std::move(config)), now_(std::move(now)) {
  lineup_ = config_.Lineup();
  for (const ModeDescriptor& d : ModeDescriptors::All()) {
    server_configs_[static_cast<std::size_t>(d.id)] = config_.ServerConfigJson(d.id);
    content_versions_[static_cast<std::size_t>(d.id)] = config_.ContentVersion(d.id);
  }
  seats_ = std::make_unique<EventSeatStore>(store_->db());
  extras_ = MakeModeExtras(*seats_, config_);
}

EventEngine::~EventEngine() { Stop(); }

void EventEngine::RegisterWith(FunctionRegistry& registry) {
  for (const ModeDescriptor& d : ModeDescriptors::All()) {
    const ModeDescriptor* dp = &d;
    registry.Register(d.functions.open, [this, dp](const FunctionCall& c) { return Open(*dp, c); }, http::Lane::Write);
    registry.Register(d.functions.join, [this, dp](const FunctionCall& c) { return Join(*dp, c); }, http::Lane::Write);
    registry.Register(
        d.functions.submit, [this, dp](const FunctionCall& c) { return Submit(*dp, c); }, http::Lane::Write,
        [this, dp](std::string_view body) { return UnreadableSubmit(*dp, body); });
    registry.Register(d.functions.claim, [this, dp](const FunctionCall& c) { return Claim(*dp, c); }, http::Lane::Write);
  }
}

EventWindow EventEngine::WindowFor(const ModeDescriptor& d, const std::optional<EventMember>& latest,
                                   std::int64_t now_s) const {
  events::WindowContext ctx;
  ctx.always_on = config_.always_on;  // the server's own switch; a request's "alwaysOn" is never read
  ctx.lineup = &lineup_;
  if (latest && d.window_model == events::WindowModel::LineupSlot) ctx.joined_key = latest->key;
  return config_.ScheduleOf(d.id).WindowAt(now_s, ctx);
}

namespace {

// A purchase the run could not take when it was bought (no window of the account's running) is
// carried in the saved state and paid at the next entry into a joined window's run: so every one
// verified since the end of the account's previous window of the mode is this window's. Older
// ones were that window's. Without an earlier membership held (their rows are pruned
// kKeepSettledMs after settlement), only that far back.
std::int64_t CarriedFromMs(const EventMember& member, std::int64_t since_ms) {
  return std::min(since_ms, member.previous_ends_at > 0 ? member.previous_ends_at * 1000 : since_ms - kKeepSettledMs);
}

template <std::size_t N>
bool NoProducts(const std::array<const char*, N>& ids) {
  return std::all_of(ids.begin(), ids.end(), [](const char* id) { return id == nullptr; });
}

constexpr std::size_t kWarps = 0, kPacks = events::kMaxWarpProducts;  // each list's place in a count

bool CountsPacks(const events::PackProducts& p) { return p.first_orders > 0 && !NoProducts(p.ids); }

// Where the growth bound is read from: `since_ms`, moved back by the hours of the mode's time
// warps in `bought`.
std::int64_t GrowthStart(const ModeDescriptor& d, const EventEngine::ProductCounts& bought, std::int64_t since_ms) {
  // A warp of H hours pays H hours of the run's unboosted income at once: at most what the fastest
  // run, whose income only rises, earns in the next H hours. So a run with warps of H hours in all
  // stands at most where the fastest run without them stands H hours later. Every warp counts,
  // the ones the measured lines played included: this holds without them.
  double hours = 0;
  for (std::size_t i = 0; i < d.warps.size(); ++i)
    if (d.warps[i].id) hours += d.warps[i].hours * static_cast<double>(std::max<std::int64_t>(0, bought[kWarps + i]));
  if (hours <= 0) return since_ms;
  const double back_ms = std::min(hours * 3'600'000.0, static_cast<double>(std::max<std::int64_t>(0, since_ms - 1)));
  return since_ms - static_cast<std::int64_t>(back_ms);
}

// How many orders of magnitude the bound stands higher for the mode's gem packs in `bought` (0 for
// a mode without).
double PackLift(const ModeDescriptor& d, const EventEngine::ProductCounts& bought) {
  const events::PackProducts& p = d.packs;
  if (!CountsPacks(p)) return 0;
  // The gems past one of each, in sets of one of each: a run holding them stands no higher than
  // the measured run with that many more of each (more gems never slow the fastest run).
  double extra = 0, set = 0;
  for (std::size_t i = 0; i < p.ids.size(); ++i) {
    if (!p.ids[i]) continue;
    set += static_cast<double>(std::max<std::int64_t>(0, p.gems[i]));
    extra += static_cast<double>(std::max<std::int64_t>(0, p.gems[i])) *
             static_cast<double>(std::max<std::int64_t>(0, bought[kPacks + i] - 1));
  }
  if (!(set > 0) || !(extra > 0)) return 0;
  const double sets = std::ceil(extra / set);
  return p.first_orders + std::max(0.0, p.further_orders) * (sets - 1);
}

}  // namespace

EventEngine::ProductCounts EventEngine::BoughtFor(const ModeDescriptor& d, SqlTx& tx, const EventMember& member,
                                                  std::int64_t since_ms) const {
  ProductIds ids{};
  for (std::size_t i = 0; i < d.warps.size(); ++i) ids[kWarps + i] = d.warps[i].id;
  if (CountsPacks(d.packs))
    for (std::size_t i = 0; i < d.packs.ids.size(); ++i) ids[kPacks + i] = d.packs.ids[i];
  if (!purchase_count_ || NoProducts(ids)) return {};
  return purchase_count_(tx, member.uid, ids, CarriedFromMs(member, since_ms));
}

bool EventEngine::SettleBucket(std::int64_t bucket_id, std::int64_t now_ms) {
  return store_->SettleBucket(bucket_id, now_ms, [&](SqlTx& tx, const std::vector<EventMember>& members) {
    std::vector<EventResult> out;
    if (members.empty()) return out;
    const ModeDescriptor* d = ModeDescriptors::Find(members.front().mode);
    if (!d) return out;
    const events::ModeConfig& m = config_.Of(d->id);
    const auto n = static_cast<std::int32_t>(members.size());
    // The relegation zone is the bottom of those who scored, as the board shows it: a member
    // without a score stands outside both zones and pushes nobody down.
    const auto scored = static_cast<std::int32_t>(
        std::count_if(members.begin(), members.end(), [](const EventMember& e) { return e.best.HasScore(); }));
    for (std::int32_t i = 0; i < n; ++i) {
      const EventMember& e = members[static_cast<std::size_t>(i)];
      // A member who never scored gets no placement: nothing to claim and no league change.
      if (!e.best.HasScore()) continue;
      const std::int32_t rank = i + 1;
      EventResult r;
      r.mode = e.mode;
      r.key = e.key;
      r.uid = e.uid;
      r.league = r.new_league = e.league;
      if (d->has_leagues) {
        const auto ranges = m.league_rewards.find(e.league);
        if (ranges != m.league_rewards.end()) r.rewards_json = RewardsText(events::RankBands::RewardsFor(ranges->second, rank));
        if (rank <= m.promote_count && e.league < m.leagues) r.new_league = e.league + 1;
        else if (rank > std::max(m.promote_count, scored - m.demote_count) && e.league > 1) r.new_league = e.league - 1;
      } else {
        r.rewards_json = RewardsText(events::RankBands::RewardsFor(m.bands, n, rank));
      }
      r.final_rank = rank;
      r.member_count = n;
      r.best = e.best;
      r.stage = e.stage;
      r.created_ms = now_ms;
      r.expires_ms = now_ms + static_cast<std::int64_t>(m.result_days) * 86'400'000;
      out.push_back(std::move(r));
    }
    if (ModeExtras* x = ExtrasOf(*d); x && !out.empty()) x->KeepWithResults(tx, bucket_id, out);
    return out;
  });
}

void EventEngine::SettleIfDue(const ModeDescriptor& d, const std::optional<EventMember>& latest, std::int64_t now_ms) {
  if (!latest) return;
  const std::int64_t due = latest->ends_at + config_.Of(d.id).grace_seconds;
  if (now_ms / 1000 < due || store_->IsSettled(latest->bucket_id)) return;
  SettleBucket(latest->bucket_id, now_ms);
}

int EventEngine::Sweep() {
  const std::int64_t now_ms = now_();
  int settled = 0;
  std::int32_t longest_grace = 0;
  for (const auto& m : config_.modes) longest_grace = std::max(longest_grace, m.grace_seconds);
  for (;;) {
    const auto due = store_->UnsettledBuckets(now_ms / 1000 - longest_grace, 256);
    for (std::int64_t id : due) settled += SettleBucket(id, now_ms) ? 1 : 0;
    if (due.size() < 256) break;
  }
  const std::int64_t pruned = store_->Prune(now_ms, now_ms - kKeepSettledMs) + seats_->Prune();
  if (settled > 0 || pruned > 0)
    log::Info(kOwner, "settled " + std::to_string(settled) + " buckets, pruned " + std::to_string(pruned) + " rows");
  return settled;
}

void EventEngine::Start() {
  std::lock_guard lock(mu_);
  if (sweeper_.joinable()) return;
  stopping_ = false;
  sweeper_ = std::thread([this] {
    std::unique_lock lock(mu_);
    while (!stopping_) {
      lock.unlock();
      try {
        Sweep();
      } catch (const StorageError& e) {
        log::Warn(kOwner, std::string("sweep failed: ") + e.what());
      }
      lock.lock();
      cv_.wait_for(lock, std::chrono::hours(1), [this] { return stopping_; });
    }
  });
}

void EventEngine::Stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
}

BucketRows::Shared EventEngine::RowsOf(std::int64_t bucket_id, bool with_seats, std::int64_t now_ms,
                                       const EventMember& own) {
  if (auto kept = rows_.Find(bucket_id, with_seats, now_ms)) return BucketRows::Fresh(std::move(kept), own);
  const std::uint64_t ticket = rows_.Ticket(bucket_id);
  auto read = std::make_shared<BucketRows::Rows>();
  read->with_seats = with_seats;
  read->members = with_seats ? store_->Bucket(bucket_id, read->seats) : store_->Bucket(bucket_id);
  BucketRows::Shared rows = std::move(read);
  rows_.Put(bucket_id, ticket, now_ms, rows);
  return rows;
}

void EventEngine::FillBoard(const ModeDescriptor& d, const FunctionCall& c, const EventWindow& w,
                            const std::optional<EventMember>& member, const std::optional<EventMember>& latest,
                            bool include_rows, const std::string& content_version, BoardAnswer& a, bool results,
                            std::optional<std::int32_t> rank, std::vector<std::optional<EventSeat>>* row_seats) {
  const events::ModeConfig& m = config_.Of(d.id);
  const auto index = static_cast<std::size_t>(d.id);
  a.server_time = c.now_ms / 1000;
  a.window = w;
  // The shown name is the stored profile's, never the request's.
  std::string name;
  if (latest && latest->uid == c.uid && latest->profile_read) name = latest->player_name;
  else if (const auto profile = profiles_.GetPlayerProfile(c.uid)) name = profile->player_name;
  events::PlayerRecord p;
  p.user_id = c.uid;
  p.has_chosen_name = !name.empty();
  p.player_name = p.has_chosen_name ? name : events::GuestName(c.uid);
  p.league_index = member ? member->league : (d.has_leagues ? store_->League(d.name, c.uid) : 1);
  // The rows first: they hold the member's rank.
  std::optional<std::int32_t> row_rank;
  if (include_rows && member) {
    std::int32_t rank = 0;
    const BucketRows::Shared rows = RowsOf(member->bucket_id, row_seats != nullptr, c.now_ms, *member);
    if (row_seats) *row_seats = rows->seats;
    a.rows.reserve(rows->members.size());
    for (const EventMember& e : rows->members) {
      events::RowRecord r;
      r.player_name = e.player_name.empty() ? events::GuestName(e.uid) : e.player_name;
      r.country_code = e.country_code;
      r.best = e.best;
      r.stage = e.stage;
      r.best_at = e.best_ms / 1000;
      r.joined_at = e.joined_ms / 1000;
      r.rank = e.best.HasScore() ? ++rank : 0;
      if (e.uid == member->uid) row_rank = r.rank;
      r.user_id = e.uid;
      a.rows.push_back(std::move(r));
    }
    a.rows_included = true;
  }
  if (member) {
    p.joined = true;
    p.best = member->best;
    p.stage = member->stage;
    p.variant = member->variant;
    // The tournament's records carry no member count; the modes' take it as read with the member.
    const bool counted = member->bucket_members > 0 || d.dialect == events::WireDialect::Tournament;
    if (rank && counted) p.rank = *rank;
    else if (row_rank && counted) p.rank = *row_rank;
    else p.rank = store_->RankOf(*member, counted ? nullptr : &a.member_count);
    if (counted) a.member_count = member->bucket_members;
  }
  a.player = p;
  if (a.rows_included) a.member_count = std::max(a.member_count, static_cast<std::int32_t>(a.rows.size()));
  a.promote_count = m.promote_count;
  a.demote_count = m.demote_count;
  if (results) {
    // A result claimed by another sign-in is not offered here: only that session may still hear it.
    if (auto r = store_->OpenResult(d.name, c.uid); r && (r->claimed_ms == 0 || r->claimed_session == c.session))
      a.pending_result = ToRecord(*r);
    if (d.dialect == events::WireDialect::Event)
      if (auto r = store_->LatestResult(d.name, c.uid)) a.last_result = ToRecord(*r);
  }
  a.unsettled = latest && latest->key != w.Key && !store_->IsSettled(latest->bucket_id);
  a.content_version = content_versions_[index];
  if (content_version != a.content_version) a.config = server_configs_[index];
}

FunctionReply EventEngine::Reply(const ModeDescriptor& d, int status, const BoardAnswer& a) const {
  return {status, EventWire::WriteBoardText(d, a)};
}

FunctionReply EventEngine::Reply(const ModeDescriptor& d, int status, const BoardAnswer& a, const std::string& uid,
                                 const std::optional<EventMember>& member, std::int64_t now_ms, const Json& extra,
                                 const ExtrasSeen* seen, const std::vector<std::optional<EventSeat>>* row_seats) {
  ModeExtras* x = ExtrasOf(d);
  if (!x) return Reply(d, status, a);
  if (!a.pending_result && !a.last_result) {
    events::BoardMembers members;
    if (x->Members(a, member, now_ms, seen, row_seats, extra, members))
      return {status, EventWire::WriteBoardText(d, a, members)};
  }
  Json j = EventWire::WriteBoard(d, a);
  x->Decorate(j, member, uid, now_ms, seen);
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return {status, Dump(j)};
}

std::optional<FunctionReply> EventEngine::Unusable(const ModeDescriptor& d, bool readable, const std::string& bad) const {
  if (!readable) return Reply(d, 400, Refusal("INVALID_REQUEST", "The member " + bad + " has the wrong type."));
  if (config_.Of(d.id).enabled) return std::nullopt;
  BoardAnswer a = Refusal("DISABLED", "The event is switched off.");
  a.disabled = true;
  return Reply(d, 200, a);
}

std::optional<FunctionReply> EventEngine::PendingReward(const ModeDescriptor& d, const std::string& uid) {
  auto r = store_->OpenResult(d.name, uid);
  if (!r || r->claimed_ms != 0) return std::nullopt;
  BoardAnswer a = Refusal("PENDING_REWARD", "Claim the last result first.");
  a.pending_reward_blocked = true;
  a.pending_result = ToRecord(*r);
  return Reply(d, 200, a, uid, std::nullopt, 0);
}

FunctionReply EventEngine::Open(const ModeDescriptor& d, const FunctionCall& c) {
  std::string bad;
  const auto req = EventWire::ReadOpen(d, *c.body, &bad);
  if (auto refused = Unusable(d, req.has_value(), bad)) return *refused;
  const std::int64_t now_s = c.now_ms / 1000;
  auto latest = store_->LatestMember(d.name, c.uid);
  SettleIfDue(d, latest, c.now_ms);
  // The device says which result it granted: nobody is offered that result again.
  if (!req->granted_key.empty() && req->granted_key.size() <= 64)
    store_->Acknowledge(d.name, c.uid, req->granted_key, c.now_ms);
  const EventWindow w = WindowFor(d, latest, now_s);
  std::optional<EventMember> member;
  if (latest && latest->key == w.Key) member = latest;
  BoardAnswer a;
  a.success = true;
  std::vector<std::optional<EventSeat>> seats;
  FillBoard(d, c, w, member, latest, req->include_board, req->content_version, a, true, std::nullopt,
            ExtrasOf(d) ? &seats : nullptr);
  // A player who is not a member hears whether a join would be taken: not by a mode retired in
  // this server's schedule, nor past the cut-off.
  if (!member && w.IsActive)
    a.join_closed = config_.Of(d.id).retired || (d.has_join_cutoff && !w.JoinOpen(now_s));
  return Reply(d, 200, a, c.uid, member, c.now_ms, Json::object(), nullptr, &seats);
}

FunctionReply EventEngine::Join(const ModeDescriptor& d, const FunctionCall& c) {
  std::string bad;
  const auto req = EventWire::ReadOpen(d, *c.body, &bad);
  if (auto refused = Unusable(d, req.has_value(), bad)) return *refused;
  const events::ModeConfig& m = config_.Of(d.id);
  const std::int64_t now_s = c.now_ms / 1000;
  auto latest = store_->LatestMember(d.name, c.uid);
  SettleIfDue(d, latest, c.now_ms);
  const EventWindow w = WindowFor(d, latest, now_s);
  if (latest && latest->key == w.Key) {
    // Joined already: the same answer again.
    BoardAnswer a;
    a.success = true;
    FillBoard(d, c, w, latest, latest, false, req->content_version, a);
    return Reply(d, 200, a, c.uid, latest, c.now_ms);
  }
  if (!w.IsActive) {
    BoardAnswer a = Refusal("NOT_ACTIVE", "No event is running.");
    a.not_active = true;
    return Reply(d, 200, a);
  }
  // A retired mode takes no new members; those it holds play their window out and claim.
  if (m.retired) {
    BoardAnswer a = Refusal("RETIRED", "This event takes no new players.");
    a.join_closed = true;
    return Reply(d, 200, a);
  }
  if (d.has_join_cutoff && !w.JoinOpen(now_s)) {
    BoardAnswer a = Refusal("JOIN_CLOSED", "Joining has closed for this event.");
    a.join_closed = true;
    return Reply(d, 200, a);
  }
  if (auto refused = PendingReward(d, c.uid)) return *refused;
  const std::int32_t league = d.has_leagues ? std::clamp(store_->League(d.name, c.uid), 1, m.leagues) : 1;
  // The variant is the line-up's (the running turn's token names it), not the request's.
  std::string variant;
  if (d.has_variant) {
    online::LineupPlan::Turn turn;
    online::EventCalendar::Entry token;
    const auto schedule = config_.ScheduleOf(d.id);
    const bool picked = lineup_.TryRunningTurn(d.lineup_id, now_s, schedule.StartHour(), schedule.DurationSeconds(), turn);
    variant = picked && online::EventCalendar::TryFind(turn.Name, token) && !token.Variant.empty() ? token.Variant : "fleet";
  }
  bool joined = false;
  const auto joined_member =
      store_->Join(d.name, w.Key, c.uid, league, m.bucket_size, w.EndsAt, variant, c.now_ms, &joined);
  if (!joined_member) return Reply(d, 410, Refusal("ACCOUNT_DELETED", "The account was deleted."));
  const EventMember& member = *joined_member;
  if (ModeExtras* x = ExtrasOf(d)) x->OnJoin(member);
  rows_.Touch(member.bucket_id);
  BoardAnswer a;
  a.success = true;
  a.joined = true;
  FillBoard(d, c, w, member, member, false, req->content_version, a);
  return Reply(d, 200, a, c.uid, member, c.now_ms);
}

std::optional<FunctionReply> EventEngine::UnreadableSubmit(const ModeDescriptor& d, std::string_view body) const {
  // A score beyond a double's range (1e400) is JSON still: a score that is not finite.
  const auto j = http::ParseBodyObjectBeyondRange(body);
  if (!j) return std::nullopt;
  const bool big = d.score_model == events::ScoreModel::BigNumber;
  for (const char* member : {big ? "sm" : d.score_model == events::ScoreModel::Points ? "points" : "level",
                             big ? "se" : ""}) {
    if (!*member) continue;
    if (auto it = j->find(member); it != j->end() && http::IsBeyondRange(*it)) {
      BoardAnswer a = Refusal("INVALID_SCORE", "The score is not a finite, well-formed number.");
      a.rejected = true;
      return Reply(d, 400, a);
    }
  }
  return std::nullopt;
}

FunctionReply EventEngine::Submit(const ModeDescriptor& d, const FunctionCall& c) {
  std::string bad;
  const auto req = EventWire::ReadSubmit(d, *c.body, &bad);
  if (auto refused = Unusable(d, req.has_value(), bad)) return *refused;
  const events::ModeConfig& m = config_.Of(d.id);
  events::ScoreRules rules;
  rules.model = d.score_model;
  rules.growth = m.growth;
  rules.max_step = m.max_level_step;
  ModeExtras* x = ExtrasOf(d);
  // A mode with members of its own reports them before it has any points.
  const bool no_points = x && ModeExtras::NoPoints(*c.body);
  if ((!req->score.HasScore() && !no_points) ||
      (req->score.HasScore() && !rules.WellFormed(req->score.sm, req->score.se))) {
    BoardAnswer a = Refusal("INVALID_SCORE", "The score is not a finite, well-formed number.");
    a.rejected = true;
    return Reply(d, 400, a);
  }
  if (d.stage_member[0] && (req->stage < 0 || req->stage > d.max_stage)) return Reply(d, 400, StageRefusal(d));
  const std::int64_t now_s = c.now_ms / 1000;
  const std::int64_t spacing_ms = static_cast<std::int64_t>(m.submit_spacing_seconds) * 1000;
  // What the report's one transaction decided: a refusal, or the row as stored with its rank
  // (the rank the score takes as the best is read with the row, so an accepted raise needs no
  // read after its write); `absent` when there is no membership to score in (answered after it).
  std::optional<std::pair<int, BoardAnswer>> refusal;
  std::optional<EventMember> latest, row;
  bool absent = false;
  bool same_best = false;  // taken for the mode's own members, the best unchanged
  std::int32_t rank = 0;
  EventWindow w;
  ExtrasSeen seen;
  Json extra = Json::object();
  const auto refuse = [&](int status, BoardAnswer a) { refusal.emplace(status, std::move(a)); };
  store_->Report(
      d.name, c.uid, req->score.HasScore() ? &req->score : nullptr, c.now_ms,
      [&](SqlTx& tx, const std::optional<EventMember>& read, std::int32_t rank_as_best) {
        refusal.reset();
        row.reset();
        absent = same_best = false;
        rank = 0;
        seen = {};
        extra = Json::object();
        latest = read;
        w = WindowFor(d, latest, now_s);
        // The score counts for the window the player joined while it runs and through the grace
        // after its end; later it is refused.
        if (!latest || (latest->key != w.Key && now_s >= latest->ends_at + m.grace_seconds)) {
          absent = true;
          return;
        }
        // Judged on the row as read and stored only if the row is still that one, so two submits
        // at once (through one process or several) cannot both pass the throttle or both raise
        // from one best.
        row = latest;
        bool rank_known = false;  // rank_as_best is the stored best's: judged on the row it was read with
        for (int attempt = 0;; ++attempt) {
          if (!row) {
            BoardAnswer a = Refusal("NOT_JOINED", "Join the event first.");
            a.not_joined = true;
            return refuse(200, std::move(a));
          }
          // A report the mode answers within the spacing (a column claim) is taken for its own
          // members only: its score is not counted and the spacing's clock stays where it was.
          const bool too_soon = row->last_submit_ms > 0 && c.now_ms - row->last_submit_ms < spacing_ms;
          const bool own_only = too_soon && x && x->Unthrottled(*c.body);
          if (too_soon && !own_only) {
            // A distinct answer: the client keeps the score as unsent and sends it after the wait.
            BoardAnswer a = Refusal("THROTTLED", "Too soon after the last score; it is kept for the next report.");
            a.throttled = true;
            a.retry_after_ms = spacing_ms - (c.now_ms - row->last_submit_ms);
            return refuse(200, std::move(a));
          }
          // The bound counts from the join, or from the window's start for a seat kept from
          // earlier, and stands further on for the time warps bought since.
          const std::int64_t joined_ms = GrowthSince(*row, w);
          const ProductCounts bought = BoughtFor(d, tx, *row, joined_ms);
          const std::int64_t since_ms = GrowthStart(d, bought, joined_ms);
          seen.growth_since_ms = since_ms;
          rules.lift = PackLift(d, bought);
          if (x)
            if (auto refused = x->Check(tx, *c.body, *row, req->stage, c.now_ms, seen)) {
              BoardAnswer a = Refusal(refused->code, refused->message);
              if (refused->retry_after_ms > 0) {
                a.throttled = true;
                a.retry_after_ms = refused->retry_after_ms;
                return refuse(200, std::move(a));
              }
              a.rejected = true;
              return refuse(400, std::move(a));
            }
          // A report of the same score is taken for the mode's own members; the best stays as it is.
          const bool unchanged =
              own_only || (x && x->TakesUnchangedScore() && events::EventScore::Compare(req->score, row->best) == 0);
          // The account's standing before this window raises the bound where the mode's score
          // follows progress kept between windows; read only for a score above the bound without it.
          events::EventScore progress;
          if (!unchanged && req->score.HasScore() && rules.growth.from_progress &&
              rules.Measure(req->score) > rules.Ceiling(since_ms, c.now_ms))
            if (const auto last = EventStore::LatestResultIn(tx, d.name, c.uid)) progress = last->best;
          // A report without points after a best lies below it: not higher, whatever else it carries.
          const auto verdict = unchanged              ? events::ScoreVerdict::Ok
                               : !req->score.HasScore() ? events::ScoreVerdict::NotHigher
                                                        : rules.Judge(req->score, row->best, since_ms, c.now_ms, progress);
          if (verdict == events::ScoreVerdict::NotHigher)
            return refuse(409, Refusal("SCORE_NOT_HIGHER", "The score is not above the stored best."));
          if (verdict == events::ScoreVerdict::Malformed) {
            BoardAnswer a = Refusal("INVALID_SCORE", "The score is not a finite, well-formed number.");
            a.rejected = true;
            return refuse(400, std::move(a));
          }
          if (verdict != events::ScoreVerdict::Ok) {
            BoardAnswer a = Refusal("SCORE_TOO_HIGH", "The score rose faster than the event allows.");
            a.rejected = true;
            return refuse(409, std::move(a));
          }
          // The stage reached only grows: a lower one (a run begun again on another device, a
          // prestige that cleared the built planets) leaves the stored one.
          const std::int32_t stage = std::max(row->stage, req->stage);
          const std::int64_t submit_ms = own_only ? row->last_submit_ms : c.now_ms;
          if (unchanged && EventStore::TouchIn(tx, *row, stage, submit_ms)) {
            row->stage = stage;
            row->last_submit_ms = submit_ms;
            same_best = true;
            break;
          }
          if (!unchanged && EventStore::SetBestIn(tx, *row, req->score, stage, c.now_ms)) {
            row->best = req->score;
            row->stage = stage;
            row->best_ms = row->last_submit_ms = c.now_ms;
            rank_known = attempt == 0;
            break;
          }
          if (attempt >= 3) {
            // Reports of one member racing (column claims, which the spacing does not hold back):
            // this one is not taken, and the client sends it again after the wait, as after the
            // throttle.
            BoardAnswer a = Refusal("THROTTLED", "Other reports of this player are being taken; send it again shortly.");
            a.throttled = true;
            a.retry_after_ms = kBusyRowRetryMs;
            return refuse(200, std::move(a));
          }
          const std::string name = row->player_name, country = row->country_code;
          const bool profile_read = row->profile_read;
          row = EventStore::MemberIn(tx, d.name, row->key, c.uid);
          if (row) {
            row->player_name = name;
            row->country_code = country;
            row->profile_read = profile_read;
          }
        }
        if (x) x->Apply(tx, *c.body, *row, req->stage, c.now_ms, seen, extra);
        // The rank in the same transaction: as read with the row, or counted now (with the
        // bucket's size when the row was read again without it).
        const bool counted = row->bucket_members > 0 || d.dialect == events::WireDialect::Tournament;
        if (rank_known && counted) rank = rank_as_best;
        else rank = EventStore::RankIn(tx, *row, counted ? nullptr : &row->bucket_members);
      },
      x && x->Durable(*c.body) ? Flush::Flushed : Flush::Unflushed,
      // A claim is decided on its neighbours' seats under the ring's lock: inside the write.
      !(x && x->Durable(*c.body)));
  if (absent) {
    SettleIfDue(d, latest, c.now_ms);
    if (auto refused = PendingReward(d, c.uid)) return *refused;
    BoardAnswer a = w.IsActive ? Refusal("NOT_JOINED", "Join the event first.") : Refusal("NOT_ACTIVE", "No event is running.");
    (w.IsActive ? a.not_joined : a.not_active) = true;
    return Reply(d, 200, a);
  }
  if (refusal) {
    // A level refused for its height is answered with the best the server holds, which may lie
    // below the one the client last heard (a best not yet on disk at a power loss): the client
    // climbs from it one level at a time.
    if (refusal->second.error == "SCORE_TOO_HIGH" && row && d.score_model == events::ScoreModel::Level) {
      events::PlayerRecord p;
      p.user_id = c.uid;
      p.has_chosen_name = row->profile_read && !row->player_name.empty();
      p.player_name = p.has_chosen_name ? row->player_name : events::GuestName(c.uid);
      p.league_index = row->league;
      p.joined = row->key == w.Key;
      p.best = row->best;
      p.stage = row->stage;
      p.variant = row->variant;
      refusal->second.player = p;
    }
    return Reply(d, refusal->first, refusal->second);
  }
  rows_.Touch(row->bucket_id);
  BoardAnswer a;
  a.success = true;
  a.improved = !same_best;
  std::vector<std::optional<EventSeat>> seats;
  FillBoard(d, c, w, row, row, req->include_board, req->content_version, a, false, rank, x ? &seats : nullptr);
  // An answer about the window that just ended names that window.
  if (row->key != w.Key) a.window = config_.ScheduleOf(d.id).WindowAt(row->ends_at - 1, {false, row->key, &lineup_});
  return Reply(d, 200, a, c.uid, row, c.now_ms, extra, &seen, &seats);
}

FunctionReply EventEngine::Claim(const ModeDescriptor& d, const FunctionCall& c) {
  ClaimAnswer a;
  if (!config_.Of(d.id).enabled) {
    a.error = "DISABLED";
    a.message = "The event is switched off.";
    a.disabled = true;
    return {200, Dump(EventWire::WriteClaim(d, a))};
  }
  SettleIfDue(d, store_->LatestMember(d.name, c.uid), c.now_ms);
  const ClaimOutcome o = store_->Claim(d.name, c.uid, c.session, c.now_ms);
  a.success = true;
  switch (o.kind) {
    case ClaimOutcome::Kind::Claimed: a.result = ToRecord(*o.result); break;
    case ClaimOutcome::Kind::AlreadyClaimed:
      // The claiming session's own answer was lost: it may still grant what it claimed.
      a.already_claimed = true;
      a.result = ToRecord(*o.result);
      break;
    case ClaimOutcome::Kind::ClaimedElsewhere:
      // Granted through another sign-in: nothing here, ever.
      a.already_claimed = true;
      a.nothing_to_claim = true;
      a.result = ToRecord(*o.result);
      a.result->rewards.clear();
      break;
    case ClaimOutcome::Kind::NothingToClaim: a.nothing_to_claim = true; break;
  }
  Json j = EventWire::WriteClaim(d, a);
  if (ModeExtras* x = ExtrasOf(d)) x->Decorate(j, std::nullopt, c.uid, c.now_ms);
  return {200, Dump(j)};
}

}  // namespace orv::server
