/*
 * Turns the records of the open, submit, board and claim calls into JSON and back, with member
 * names and score form picked by the mode's descriptor. Answers are written by templates over a
 * sink, so BoardTo gives both the Json value and the direct text from a single sequence of calls.
 * Reading goes through In, whose ok flag is checked before a record is handed out. A member added
 * to a writer needs its reader changed in step, under the same descriptor condition or with a
 * default that stands when it is absent.
 */
#include "wire/events/event_wire.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "wire/events/wire_reader.h"

namespace orv::events {
namespace {

bool IsTournament(const ModeDescriptor& d) { return d.dialect == WireDialect::Tournament; }
const char* IncludeName(const ModeDescriptor& d) { return IsTournament(d) ? "includeLeaderboard" : "includeBoard"; }
bool HasStage(const ModeDescriptor& d) { return d.stage_member[0] != '\0'; }

// The answers are written once, to either sink: a Json value (JsonOut) or its text as
// Json::dump(-1, ' ', false, replace) gives it (TextOut, with no value built on the way: the
// server writes an answer per report). A sink takes Begin/End (an object), BeginList/EndList,
// Key (a plain ASCII literal) before each member's value, and Value.
class JsonOut {
 public:
  Json Take() { return std::move(root_); }
  void Begin() { Open(Json::object()); }
  void BeginList() { Open(Json::array()); }
  void End() { open_.pop_back(); }
  void EndList() { open_.pop_back(); }
  // Only the pointer is kept until the next value is put, so the key has to outlive that call;
  // literals and the descriptor's stage name do.
  void Key(const char* key) { key_ = key; }
  template <class V>
  void Value(V&& v) {
    Put(Json(std::forward<V>(v)));
  }

 private:
  // Put returns where the value landed in the tree, and that address is pushed so later members go
  // straight into it.
  void Open(Json v) { open_.push_back(Put(std::move(v))); }
  // A parent grows only while it is the innermost open value, so the pointers held stay valid.
  Json* Put(Json v) {
    if (open_.empty()) return &(root_ = std::move(v));
    Json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    // The key is not cleared, so in an object a Value without a fresh Key would overwrite the
    // member before it.
    return &(top[key_] = std::move(v));
  }

  Json root_;
  std::vector<Json*> open_;
  const char* key_ = "";
};

// Writes JSON text directly, keeping only a stack of flags that tells where commas go. Members
// appear in the order of the Key calls, and keys are copied without escaping.
class TextOut {
 public:
  TextOut() { out_.reserve(1024); }  // an answer without rows, at once
  std::string Take() { return std::move(out_); }
  void Begin() { Open('{'); }
  void BeginList() { Open('['); }
  void End() { Close('}'); }
  void EndList() { Close(']'); }
  void Key(const char* key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    keyed_ = true;
  }
  // Text has to arrive as a std::string: a bare char pointer would convert to bool and pick this
  // overload.
  void Value(bool v) { Scalar(v ? "true" : "false"); }
  void Value(std::nullptr_t) { Scalar("null"); }
  void Value(std::int32_t v) { Value(static_cast<std::int64_t>(v)); }
  void Value(std::int64_t v) {
    // The longest value, the lowest 64-bit integer, takes 20 characters, so to_chars cannot run
    // out of room and its error code is left unread.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    Scalar(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  void Value(double v) {
    // The library's own shortest form ("30.0", "1e+20"), so the text is the value's dump.
    if (!std::isfinite(v)) return Scalar("null");
    char buf[64];
    const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    Scalar(std::string_view(buf, static_cast<std::size_t>(end - buf)));
  }
  void Value(const std::string& v) {
    // Plain printable ASCII as it is; anything to escape or check (controls, quotes, UTF-8) by the
    // library, which replaces what is not UTF-8 as it does everywhere else.
    const bool plain = std::all_of(v.begin(), v.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F && c != '"' && c != '\\';
    });
    // Wrapping in Json picks the overload that dumps, not this one again.
    if (!plain) return Value(Json(v));
    Separate();
    out_ += '"';
    out_ += v;
    out_ += '"';
  }
  void Value(const Json& v) { Scalar(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)); }
  // Members of the open object written already as text (",\"key\":value..."), after at least one.
  void Raw(std::string_view members) { out_ += members; }

 private:
  // Runs before each key and value. In an object with members a and b, the key a goes out bare and
  // clears the flag, its value finds keyed_ set and skips the comma, and b then gets one. List
  // elements have no key, so there the value itself takes this path.
  void Separate() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void Scalar(std::string_view text) {
    Separate();
    out_ += text;
  }
  void Open(char c) {
    Separate();
    out_ += c;
    first_.push_back(true);
  }
  void Close(char c) {
    out_ += c;
    first_.pop_back();
  }

  std::string out_;
  std::vector<bool> first_;  // per open value: nothing written in it yet
  bool keyed_ = false;       // a key was written: its value needs no separator
};

template <class O>
void ScoreTo(O& o, const EventScore& s) {
  o.Begin();
  o.Key("sm"), o.Value(s.sm);
  o.Key("se"), o.Value(s.se);
  o.End();
}

template <class O>
void RewardsTo(O& o, const std::vector<Reward>& rewards) {
  o.BeginList();
  for (const Reward& r : rewards) {
    o.Begin();
    o.Key("type"), o.Value(r.type);
    o.Key("amount"), o.Value(r.amount);
    o.End();
  }
  o.EndList();
}

Json RewardsJson(const std::vector<Reward>& rewards) {
  JsonOut o;
  RewardsTo(o, rewards);
  return o.Take();
}

// The score members of a row, player or result: "best" for big numbers, "points" and "score" (or
// "score" alone in a result) for points, "level" for levels.
template <class O>
void PutScore(const ModeDescriptor& d, O& o, const EventScore& s, bool result) {
  switch (d.score_model) {
    case ScoreModel::BigNumber: o.Key("best"), ScoreTo(o, s); break;
    case ScoreModel::Points:
      // The comma keeps both calls under the if; as two statements, a result would get a value
      // without its key. A row of 1500 points carries 1500.0 under both names, a result only under
      // score.
      if (!result) o.Key("points"), o.Value(s.Value());
      o.Key("score"), o.Value(s.Value());
      break;
    case ScoreModel::Level: {
      // A level read back from a damaged row may lie past any whole count: held within it.
      const double v = s.Value();
      // The negated test would send a NaN to 0 as well, and 9.2e18 lies just below 2^63, about
      // 9.223e18, so the cast only sees numbers it can hold.
      const std::int64_t level = !(v > 0) ? 0 : v >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
                                                             : static_cast<std::int64_t>(v);
      o.Key("level"), o.Value(level);
      break;
    }
  }
}

Json Nullable(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

// The wire reader with the records every mode shares.
struct In : WireReader {
  // The members are taken as they come, without normalising: a mantissa of 25 stays 25, and
  // WellFormed turns it down when the score is judged.
  EventScore Big(const Json& o) {
    EventScore s;
    Real(o, "sm", s.sm);
    Int(o, "se", s.se);
    return s;
  }
  // A score's members as PutScore writes them.
  EventScore ScoreOf(const ModeDescriptor& d, const Json& o, bool result) {
    switch (d.score_model) {
      case ScoreModel::BigNumber:
        if (const Json* b = Object(o, "best")) return Big(*b);
        return {};
      case ScoreModel::Points: {
        double v = 0;
        // PutScore writes both names in a row but only score in a result, so the flag must be the
        // same as at writing.
        Real(o, result ? "score" : "points", v);
        return EventScore::FromValue(v);
      }
      case ScoreModel::Level: {
        std::int64_t v = 0;
        Int(o, "level", v);
        return EventScore::FromValue(static_cast<double>(v));
      }
    }
    return {};
  }
  std::vector<Reward> Rewards(const Json& o) {
    std::vector<Reward> out;
    if (const Json* l = List(o, "rewards")) {
      for (const Json& r : *l) {
        // A list entry that is no object ends the read; the rewards gathered so far go back, and
        // the caller's check of ok decides over the whole record.
        if (!r.is_object()) return Bad("rewards"), out;
        Reward w;
        Text(r, "type", w.type);
        Int(r, "amount", w.amount);
        out.push_back(std::move(w));
      }
    }
    return out;
  }
};

template <class O>
void WindowTo(O& o, const ModeDescriptor& d, const EventWindow& w) {
  o.Begin();
  o.Key("key"), o.Value(w.Key);
  o.Key("isActive"), o.Value(w.IsActive);
  o.Key("startsAt"), o.Value(w.StartsAt);
  o.Key("endsAt"), o.Value(w.EndsAt);
  if (!IsTournament(d)) o.Key("joinClosesAt"), o.Value(w.JoinClosesAt);
  o.Key("nextStartsAt"), o.Value(w.NextStartsAt);
  o.End();
}

EventWindow ReadWindow(In& in, const Json& o) {
  EventWindow w;
  in.Text(o, "key", w.Key);
  in.Flag(o, "isActive", w.IsActive);
  in.Int(o, "startsAt", w.StartsAt);
  in.Int(o, "endsAt", w.EndsAt);
  // Set after endsAt is read and before joinClosesAt is, so the order matters: a window that comes
  // without the latter, as the tournament's does, takes its end for both. An endsAt of 5000 alone
  // gives 5000 twice.
  w.JoinClosesAt = w.EndsAt;
  in.Int(o, "joinClosesAt", w.JoinClosesAt);
  in.Int(o, "nextStartsAt", w.NextStartsAt);
  return w;
}

// A mode's members at the end of an object, on the text writer only.
template <class O>
void MembersTo(O& o, const std::string* members) {
  // JsonOut has no Raw, so the branch has to be dropped at compile time; with a plain if the
  // JsonOut instances would not build. On that sink the members are silently left out.
  if constexpr (std::is_same_v<O, TextOut>)
    if (members && !members->empty()) o.Raw(*members);
}

// The mode's own members come last, after the common ones, as their text begins with a comma.
// Outside the tournament the chosen name flag and the league are not sent, and ReadPlayer leaves
// its defaults, false and 1.
template <class O>
void PlayerTo(O& o, const ModeDescriptor& d, const PlayerRecord& p, const std::string* members = nullptr) {
  o.Begin();
  o.Key("userId"), o.Value(p.user_id);
  o.Key("playerName"), o.Value(p.player_name);
  if (IsTournament(d)) {
    o.Key("hasChosenName"), o.Value(p.has_chosen_name);
    o.Key("leagueIndex"), o.Value(p.league_index);
  }
  o.Key("joined"), o.Value(p.joined);
  PutScore(d, o, p.best, false);
  if (HasStage(d)) o.Key(d.stage_member), o.Value(p.stage);
  o.Key("rank"), o.Value(p.rank);
  if (d.has_variant) o.Key("variant"), o.Value(p.variant);
  MembersTo(o, members);
  o.End();
}

PlayerRecord ReadPlayer(const ModeDescriptor& d, In& in, const Json& o) {
  PlayerRecord p;
  in.Text(o, "userId", p.user_id);
  in.Text(o, "playerName", p.player_name);
  in.Flag(o, "hasChosenName", p.has_chosen_name);
  in.Int(o, "leagueIndex", p.league_index);
  in.Flag(o, "joined", p.joined);
  p.best = in.ScoreOf(d, o, false);
  if (HasStage(d)) in.Int(o, d.stage_member, p.stage);
  in.Int(o, "rank", p.rank);
  in.Text(o, "variant", p.variant);
  return p;
}

template <class O>
void RowTo(O& o, const ModeDescriptor& d, const RowRecord& r, const std::string* members = nullptr) {
  o.Begin();
  o.Key("userId"), o.Value(r.user_id);
  o.Key("playerName"), o.Value(r.player_name);
  o.Key("countryCode"), o.Value(r.country_code);
  PutScore(d, o, r.best, false);
  if (HasStage(d)) o.Key(d.stage_member), o.Value(r.stage);
  o.Key("bestAt"), o.Value(r.best_at);
  o.Key("joinedAt"), o.Value(r.joined_at);
  o.Key("rank"), o.Value(r.rank);
  MembersTo(o, members);
  o.End();
}

RowRecord ReadRow(const ModeDescriptor& d, In& in, const Json& o) {
  RowRecord r;
  in.Text(o, "userId", r.user_id);
  in.Text(o, "playerName", r.player_name);
  in.Text(o, "countryCode", r.country_code);
  r.best = in.ScoreOf(d, o, false);
  if (HasStage(d)) in.Int(o, d.stage_member, r.stage);
  in.Int(o, "bestAt", r.best_at);
  in.Int(o, "joinedAt", r.joined_at);
  in.Int(o, "rank", r.rank);
  return r;
}

template <class O>
void ResultTo(O& o, const ModeDescriptor& d, const ResultRecord& r) {
  o.Begin();
  o.Key("key"), o.Value(r.key);
  if (IsTournament(d)) {
    o.Key("leagueIndex"), o.Value(r.league_index);
    o.Key("newLeagueIndex"), o.Value(r.new_league_index);
  }
  o.Key("finalRank"), o.Value(r.final_rank);
  o.Key("memberCount"), o.Value(r.member_count);
  PutScore(d, o, r.best, true);
  if (HasStage(d)) o.Key(d.stage_member), o.Value(r.stage);
  o.Key("rewards"), RewardsTo(o, r.rewards);
  o.Key("claimed"), o.Value(r.claimed);
  o.Key("createdAt"), o.Value(r.created_at);
  o.Key("expiresAt"), o.Value(r.expires_at);
  o.End();
}

Json ResultJson(const ModeDescriptor& d, const ResultRecord& r) {
  JsonOut o;
  ResultTo(o, d, r);
  return o.Take();
}

ResultRecord ReadResult(const ModeDescriptor& d, In& in, const Json& o) {
  ResultRecord r;
  in.Text(o, "key", r.key);
  in.Int(o, "leagueIndex", r.league_index);
  in.Int(o, "newLeagueIndex", r.new_league_index);
  in.Int(o, "finalRank", r.final_rank);
  in.Int(o, "memberCount", r.member_count);
  // True selects the names ResultTo used: a points result has no points member, so reading it as a
  // row would give no score.
  r.best = in.ScoreOf(d, o, true);
  if (HasStage(d)) in.Int(o, d.stage_member, r.stage);
  r.rewards = in.Rewards(o);
  in.Flag(o, "claimed", r.claimed);
  in.Int(o, "createdAt", r.created_at);
  in.Int(o, "expiresAt", r.expires_at);
  return r;
}

void PutBase(Json& j, bool success, const std::string& message, bool disabled, const std::string& error) {
  j["success"] = success;
  j["message"] = message;
  j["disabled"] = disabled;
  if (!error.empty()) j["error"] = error;
}

// A null m means no extra members. Optional parts are left out when unset, not sent as null, so
// the reader's optionals stay empty.
template <class O>
void BoardTo(O& o, const ModeDescriptor& d, const BoardAnswer& a, const BoardMembers* m = nullptr) {
  o.Begin();
  o.Key("success"), o.Value(a.success);
  o.Key("message"), o.Value(a.message);
  o.Key("disabled"), o.Value(a.disabled);
  if (!a.error.empty()) o.Key("error"), o.Value(a.error);
  if (a.retry_after_ms > 0) o.Key("retryAfterMs"), o.Value(a.retry_after_ms);
  const bool t = IsTournament(d);
  if (!t) o.Key("serverTime"), o.Value(a.server_time);
  if (a.window) o.Key(t ? "tournament" : "window"), WindowTo(o, d, *a.window);
  if (a.player) o.Key("player"), PlayerTo(o, d, *a.player, m ? &m->player : nullptr);
  o.Key(t ? "leaderboard" : "bucket");
  o.BeginList();
  // The extra members are matched by index, and m may hold fewer entries than there are rows: with
  // 3 rows and 2 entries, the third row is written plain.
  for (std::size_t i = 0; i < a.rows.size(); ++i) RowTo(o, d, a.rows[i], m && i < m->rows.size() ? &m->rows[i] : nullptr);
  o.EndList();
  o.Key(t ? "leaderboardIncluded" : "bucketIncluded"), o.Value(a.rows_included);
  // The dialects part here: the tournament sends a promotion object and no member count, the
  // others a count and no promotion. ReadBoard asks for both and keeps zeros for the absent one.
  if (t) {
    o.Key("promotion"), o.Begin();
    o.Key("promoteCount"), o.Value(a.promote_count);
    o.Key("demoteCount"), o.Value(a.demote_count);
    o.End();
  } else {
    o.Key("memberCount"), o.Value(a.member_count);
  }
  if (a.pending_result) o.Key("pendingResult"), ResultTo(o, d, *a.pending_result);
  if (!t) {
    o.Key("unsettled"), o.Value(a.unsettled);
    if (a.last_result) o.Key("lastResult"), ResultTo(o, d, *a.last_result);
  }
  o.Key("contentVersion"), o.Value(a.content_version);
  if (a.config) o.Key("config"), o.Value(*a.config);
  o.Key("joined"), o.Value(a.joined);
  // A mode without a cut-off says it only when the server retired it.
  if (d.has_join_cutoff || a.join_closed) o.Key("joinClosed"), o.Value(a.join_closed);
  o.Key("improved"), o.Value(a.improved);
  o.Key("notJoined"), o.Value(a.not_joined);
  o.Key("notActive"), o.Value(a.not_active);
  o.Key("throttled"), o.Value(a.throttled);
  // The other models do not send this member even when the answer has it set, so ReadBoard leaves
  // it false for them.
  if (d.score_model == ScoreModel::Level) o.Key("rejected"), o.Value(a.rejected);
  o.Key("pendingRewardBlocked"), o.Value(a.pending_reward_blocked);
  MembersTo(o, m ? &m->answer : nullptr);
  o.End();
}

}  // namespace

// One record serves two calls. A join overrides the board request with false, sends no granted key
// and carries the variant; an open does the reverse, sending null as the variant.
Json EventWire::WriteOpen(const ModeDescriptor& d, const OpenRequest& r, bool join) {
  Json j = {{"playerName", Nullable(r.player_name)},
            {"countryCode", Nullable(r.country_code)},
            {"contentVersion", r.content_version}};
  j[IncludeName(d)] = join ? false : r.include_board;
  j["grantedKey"] = join ? Json(nullptr) : Json(r.granted_key);
  if (d.has_variant) j["variant"] = join ? Nullable(r.variant) : Json(nullptr);
  // ReadOpen looks at neither member, so a request read back has rolling false whatever was sent.
  if (d.score_model == ScoreModel::Points) {
    j["scoreModel"] = "points";
    j["scheduleModel"] = r.rolling ? "rolling" : "weekly";
  }
  j["alwaysOn"] = r.always_on;
  if (d.sends_slot) j["slot"] = r.slot;
  return j;
}

Json EventWire::WriteSubmit(const ModeDescriptor& d, const SubmitRequest& r) {
  Json j = Json::object();
  // The score lies flat in the request, which is why ReadSubmit hands the whole object to Big,
  // where a board answer has a nested best.
  switch (d.score_model) {
    case ScoreModel::BigNumber:
      j["sm"] = r.score.HasScore() ? r.score.sm : 0.0;
      j["se"] = r.score.HasScore() ? r.score.se : 0;
      break;
    case ScoreModel::Points: j["points"] = std::floor(r.score.Value()); break;
    case ScoreModel::Level: j["level"] = static_cast<std::int64_t>(r.score.Value()); break;
  }
  if (HasStage(d)) j[d.stage_member] = r.stage;
  j["playerName"] = Nullable(r.player_name);
  j["countryCode"] = Nullable(r.country_code);
  j["contentVersion"] = r.content_version;
  j[IncludeName(d)] = r.include_board;
  if (d.score_model == ScoreModel::Points) j["scheduleModel"] = r.rolling ? "rolling" : "weekly";
  j["alwaysOn"] = r.always_on;
  if (d.sends_slot) j["slot"] = r.slot;
  return j;
}

Json EventWire::WriteBoard(const ModeDescriptor& d, const BoardAnswer& a) {
  JsonOut o;
  BoardTo(o, d, a);
  return o.Take();
}

std::string EventWire::WriteBoardText(const ModeDescriptor& d, const BoardAnswer& a) {
  TextOut o;
  BoardTo(o, d, a);
  return o.Take();
}

std::string EventWire::WriteBoardText(const ModeDescriptor& d, const BoardAnswer& a, const BoardMembers& members) {
  TextOut o;
  BoardTo(o, d, a, &members);
  return o.Take();
}

// Each member starts with a comma, so the text can follow members already written, as TextOut::Raw
// needs: Int with the key wave and the value 7 appends ,"wave":7 to the caller's string. The key
// is not escaped and must be plain ASCII.
void MemberText::Key(const char* key) {
  out_ += ",\"";
  out_ += key;
  out_ += "\":";
}

void MemberText::Int(const char* key, std::int64_t v) {
  Key(key);
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// The same conversion as in TextOut, so a number reads alike on both paths: 30 becomes 30.0 and a
// non-finite one null.
void MemberText::Real(const char* key, double v) {
  Key(key);
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  char buf[64];
  const char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, static_cast<std::size_t>(end - buf));
}

void MemberText::Raw(const char* key, std::string_view json) {
  Key(key);
  out_ += json;
}

Json EventWire::WriteClaim(const ModeDescriptor& d, const ClaimAnswer& a) {
  Json j = Json::object();
  PutBase(j, a.success, a.message, a.disabled, a.error);
  j["alreadyClaimed"] = a.already_claimed;
  j["nothingToClaim"] = a.nothing_to_claim;
  if (IsTournament(d)) {
    // Without a result the flat form still has its members: an empty key, league 0 and no rewards.
    // ReadClaim takes the empty key as the sign that there was none.
    j["key"] = a.result ? a.result->key : std::string();
    j["newLeagueIndex"] = a.result ? a.result->new_league_index : 0;
    // The list goes out empty when nothing is to be claimed, even if the result at hand holds
    // rewards; the nested form below sends the result's rewards as they are.
    j["rewards"] = RewardsJson(a.result && !a.nothing_to_claim ? a.result->rewards : std::vector<Reward>{});
  } else {
    j["result"] = a.result ? ResultJson(d, *a.result) : Json(nullptr);
  }
  return j;
}

std::optional<OpenRequest> EventWire::ReadOpen(const ModeDescriptor& d, const Json& j, std::string* error) {
  In in{{error}};
  OpenRequest r;
  in.Text(j, "playerName", r.player_name);
  in.Text(j, "countryCode", r.country_code);
  in.Text(j, "contentVersion", r.content_version);
  in.Flag(j, IncludeName(d), r.include_board);
  in.Text(j, "grantedKey", r.granted_key);
  if (d.has_variant) in.Text(j, "variant", r.variant);
  in.Flag(j, "alwaysOn", r.always_on);
  in.Text(j, "slot", r.slot);
  // The reads above run on after a failure; this one test drops the half-filled record.
  if (!in.ok) return std::nullopt;
  return r;
}

std::optional<SubmitRequest> EventWire::ReadSubmit(const ModeDescriptor& d, const Json& j, std::string* error) {
  In in{{error}};
  SubmitRequest r;
  switch (d.score_model) {
    case ScoreModel::BigNumber: r.score = in.Big(j); break;
    case ScoreModel::Points:
    case ScoreModel::Level: {
      double v = 0;
      // A level is read as a real too, so a fraction is not lost before judging: 12.5 becomes 1.25
      // with exponent 1, and WellFormed rejects it as not whole.
      in.Real(j, d.score_model == ScoreModel::Points ? "points" : "level", v);
      // Kept as given (even non-finite) so the engine judges its form.
      r.score = std::isfinite(v) ? EventScore::FromValue(v) : EventScore{v, 0};
      break;
    }
  }
  if (HasStage(d)) in.Int(j, d.stage_member, r.stage);
  in.Text(j, "playerName", r.player_name);
  in.Text(j, "countryCode", r.country_code);
  in.Text(j, "contentVersion", r.content_version);
  in.Flag(j, IncludeName(d), r.include_board);
  in.Flag(j, "alwaysOn", r.always_on);
  in.Text(j, "slot", r.slot);
  if (!in.ok) return std::nullopt;
  return r;
}

std::optional<BoardAnswer> EventWire::ReadBoard(const ModeDescriptor& d, const Json& j, std::string* error) {
  In in{{error}};
  BoardAnswer a;
  const bool t = IsTournament(d);
  in.Flag(j, "success", a.success);
  in.Text(j, "message", a.message);
  in.Flag(j, "disabled", a.disabled);
  in.Text(j, "error", a.error);
  in.Int(j, "retryAfterMs", a.retry_after_ms);
  in.Int(j, "serverTime", a.server_time);
  if (const Json* w = in.Object(j, t ? "tournament" : "window")) a.window = ReadWindow(in, *w);
  if (const Json* p = in.Object(j, "player")) a.player = ReadPlayer(d, in, *p);
  if (const Json* rows = in.List(j, t ? "leaderboard" : "bucket"))
    for (const Json& r : *rows) {
      // This leaves at once, unlike the other failures, which wait for the ok check at the end: a
      // row that is no object has nothing to read.
      if (!r.is_object()) return in.Bad("rows"), std::nullopt;
      a.rows.push_back(ReadRow(d, in, r));
    }
  in.Flag(j, t ? "leaderboardIncluded" : "bucketIncluded", a.rows_included);
  in.Int(j, "memberCount", a.member_count);
  if (const Json* p = in.Object(j, "promotion")) {
    in.Int(*p, "promoteCount", a.promote_count);
    in.Int(*p, "demoteCount", a.demote_count);
  }
  if (const Json* r = in.Object(j, "pendingResult")) a.pending_result = ReadResult(d, in, *r);
  in.Flag(j, "unsettled", a.unsettled);
  if (const Json* r = in.Object(j, "lastResult")) a.last_result = ReadResult(d, in, *r);
  in.Text(j, "contentVersion", a.content_version);
  // Any object is accepted as the config and copied as it is; its content is not checked here.
  if (const Json* c = in.Object(j, "config")) a.config = *c;
  in.Flag(j, "joined", a.joined);
  in.Flag(j, "joinClosed", a.join_closed);
  in.Flag(j, "improved", a.improved);
  in.Flag(j, "notJoined", a.not_joined);
  in.Flag(j, "notActive", a.not_active);
  in.Flag(j, "throttled", a.throttled);
  in.Flag(j, "rejected", a.rejected);
  in.Flag(j, "pendingRewardBlocked", a.pending_reward_blocked);
  if (!in.ok) return std::nullopt;
  return a;
}

std::optional<ClaimAnswer> EventWire::ReadClaim(const ModeDescriptor& d, const Json& j, std::string* error) {
  In in{{error}};
  ClaimAnswer a;
  in.Flag(j, "success", a.success);
  in.Text(j, "message", a.message);
  in.Flag(j, "disabled", a.disabled);
  in.Text(j, "error", a.error);
  in.Flag(j, "alreadyClaimed", a.already_claimed);
  in.Flag(j, "nothingToClaim", a.nothing_to_claim);
  // The flat form fills a fresh result with key, new league and rewards only; rank, score and the
  // old league keep their defaults.
  if (IsTournament(d)) {
    ResultRecord r;
    in.Text(j, "key", r.key);
    in.Int(j, "newLeagueIndex", r.new_league_index);
    r.rewards = in.Rewards(j);
    if (!r.key.empty()) a.result = std::move(r);
  } else if (const Json* r = in.Object(j, "result")) {
    a.result = ReadResult(d, in, *r);
  }
  if (!in.ok) return std::nullopt;
  return a;
}

}  // namespace orv::events
