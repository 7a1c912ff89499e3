/*
 * Turns event requests and server answers into JSON and back, with the mode descriptor deciding
 * member names and which members appear. The Write functions build on small helpers for scores,
 * windows, players, rows and results, and the Read functions use a mirror helper for each. A
 * reader passes one In through its helpers, so a problem found deep in a nested record still shows
 * in the single ok check at the end. A member name lives in both directions, so a change to a
 * writer needs the same change in its reader.
 */
#include "game/events/shared/event_wire.h"

#include <cmath>

#include "game/events/shared/wire_reader.h"

namespace orv::events {
namespace {

bool IsTournament(const ModeDescriptor& d) { return d.dialect == WireDialect::Tournament; }
// Writers and readers both take the name from here, so the two directions cannot drift apart.
const char* IncludeName(const ModeDescriptor& d) { return IsTournament(d) ? "includeLeaderboard" : "includeBoard"; }
// An empty member name marks a mode without stages: solar has "stop" and Dyson "cells", while the
// tournament and gates have "".
bool HasStage(const ModeDescriptor& d) { return d.stage_member[0] != '\0'; }

Json ScoreJson(const EventScore& s) { return {{"sm", s.sm}, {"se", s.se}}; }

// Starting from an explicit array makes an empty list go out as [] and not as null.
Json RewardsJson(const std::vector<Reward>& rewards) {
  Json out = Json::array();
  for (const Reward& r : rewards) out.push_back({{"type", r.type}, {"amount", r.amount}});
  return out;
}

// The score members of a row, player or result: "best" for big numbers, "points" and "score" (or
// "score" alone in a result) for points, "level" for levels.
void PutScore(const ModeDescriptor& d, Json& j, const EventScore& s, bool result) {
  // A Points score of 250 gives a player or row both "points": 250 and "score": 250, a result just
  // "score": 250. The Level cast drops any fraction, so 12.7 is written as 12.
  switch (d.score_model) {
    case ScoreModel::BigNumber: j["best"] = ScoreJson(s); break;
    case ScoreModel::Points:
      if (!result) j["points"] = s.Value();
      j["score"] = s.Value();
      break;
    case ScoreModel::Level: j["level"] = static_cast<std::int64_t>(s.Value()); break;
  }
}

// Sends an empty string as null, so the receiver sees "not given" where it would otherwise see a
// blank name or country.
Json Nullable(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

// The wire reader with the records every mode shares.
struct In : WireReader {
  // Reads the pair straight from the object it is given: the "best" object of a record, or the
  // whole request in ReadSubmit, where the pair sits at the top level.
  EventScore Big(const Json& o) {
    EventScore s;
    Real(o, "sm", s.sm);
    Int(o, "se", s.se);
    return s;
  }
  // A score's members as PutScore writes them.
  EventScore ScoreOf(const ModeDescriptor& d, const Json& o, bool result) {
    // The result flag must match the one PutScore was given: a Points result carries no "points"
    // member, so reading it with false would miss its score.
    switch (d.score_model) {
      case ScoreModel::BigNumber:
        // Without a "best" object the record gets a default score.
        if (const Json* b = Object(o, "best")) return Big(*b);
        return {};
      case ScoreModel::Points: {
        double v = 0;
        Real(o, result ? "score" : "points", v);
        return EventScore::FromValue(v);
      }
      case ScoreModel::Level: {
        std::int64_t v = 0;
        Int(o, "level", v);
        return EventScore::FromValue(static_cast<double>(v));
      }
    }
    // Reached only by a model value outside the enumerators above.
    return {};
  }
  std::vector<Reward> Rewards(const Json& o) {
    std::vector<Reward> out;
    if (const Json* l = List(o, "rewards")) {
      for (const Json& r : *l) {
        // The comma runs Bad first and then returns the rewards read so far; the list stops at the
        // first entry that is not an object.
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

Json WindowJson(const ModeDescriptor& d, const EventWindow& w) {
  Json j = {{"key", w.Key}, {"isActive", w.IsActive}, {"startsAt", w.StartsAt}, {"endsAt", w.EndsAt}};
  // The tournament dialect has no join cutoff on the wire, and ReadWindow makes up for the absent
  // member.
  if (!IsTournament(d)) j["joinClosesAt"] = w.JoinClosesAt;
  j["nextStartsAt"] = w.NextStartsAt;
  return j;
}

EventWindow ReadWindow(In& in, const Json& o) {
  EventWindow w;
  in.Text(o, "key", w.Key);
  in.Flag(o, "isActive", w.IsActive);
  in.Int(o, "startsAt", w.StartsAt);
  in.Int(o, "endsAt", w.EndsAt);
  // Preset to the end, so endsAt has to be read before this line. A tournament window comes
  // without joinClosesAt, and its joining time then stays equal to its end unless the next read
  // assigns another.
  w.JoinClosesAt = w.EndsAt;
  in.Int(o, "joinClosesAt", w.JoinClosesAt);
  in.Int(o, "nextStartsAt", w.NextStartsAt);
  return w;
}

// League and chosen-name members exist in the tournament dialect alone, and the variant just where
// the descriptor asks for it.
Json PlayerJson(const ModeDescriptor& d, const PlayerRecord& p) {
  Json j = {{"userId", p.user_id}, {"playerName", p.player_name}};
  if (IsTournament(d)) {
    j["hasChosenName"] = p.has_chosen_name;
    j["leagueIndex"] = p.league_index;
  }
  j["joined"] = p.joined;
  PutScore(d, j, p.best, false);
  // The stage goes out under the mode's own word, so stage 4 is "stop": 4 in solar and "planet": 4
  // in terraform.
  if (HasStage(d)) j[d.stage_member] = p.stage;
  j["rank"] = p.rank;
  if (d.has_variant) j["variant"] = p.variant;
  return j;
}

// Asks for the league and variant members whatever the mode, though PlayerJson writes them for
// some modes only; the score and stage do follow the descriptor.
PlayerRecord ReadPlayer(const ModeDescriptor& d, In& in, const Json& o) {
  PlayerRecord p;
  in.Text(o, "userId", p.user_id);
  in.Text(o, "playerName", p.player_name);
  in.Flag(o, "hasChosenName", p.has_chosen_name);
  in.Int(o, "leagueIndex", p.league_index);
  in.Flag(o, "joined", p.joined);
  p.best = in.ScoreOf(d, o, false);
  // Without this guard a mode that has no stage would look up a member with an empty name.
  if (HasStage(d)) in.Int(o, d.stage_member, p.stage);
  in.Int(o, "rank", p.rank);
  in.Text(o, "variant", p.variant);
  return p;
}

// Rows share the player's score form (result = false), so ReadRow has to pass false as well.
Json RowJson(const ModeDescriptor& d, const RowRecord& r) {
  Json j = {{"userId", r.user_id}, {"playerName", r.player_name}, {"countryCode", r.country_code}};
  PutScore(d, j, r.best, false);
  if (HasStage(d)) j[d.stage_member] = r.stage;
  j["bestAt"] = r.best_at;
  j["joinedAt"] = r.joined_at;
  j["rank"] = r.rank;
  return j;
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

// Used for pending and last results and for event claims. Passing true to PutScore leaves "points"
// out, which ReadResult matches with its own true.
Json ResultJson(const ModeDescriptor& d, const ResultRecord& r) {
  Json j = {{"key", r.key}};
  if (IsTournament(d)) {
    j["leagueIndex"] = r.league_index;
    j["newLeagueIndex"] = r.new_league_index;
  }
  j["finalRank"] = r.final_rank;
  j["memberCount"] = r.member_count;
  PutScore(d, j, r.best, true);
  if (HasStage(d)) j[d.stage_member] = r.stage;
  j["rewards"] = RewardsJson(r.rewards);
  j["claimed"] = r.claimed;
  j["createdAt"] = r.created_at;
  j["expiresAt"] = r.expires_at;
  return j;
}

ResultRecord ReadResult(const ModeDescriptor& d, In& in, const Json& o) {
  ResultRecord r;
  in.Text(o, "key", r.key);
  in.Int(o, "leagueIndex", r.league_index);
  in.Int(o, "newLeagueIndex", r.new_league_index);
  in.Int(o, "finalRank", r.final_rank);
  in.Int(o, "memberCount", r.member_count);
  r.best = in.ScoreOf(d, o, true);
  if (HasStage(d)) in.Int(o, d.stage_member, r.stage);
  r.rewards = in.Rewards(o);
  in.Flag(o, "claimed", r.claimed);
  in.Int(o, "createdAt", r.created_at);
  in.Int(o, "expiresAt", r.expires_at);
  return r;
}

// The opening members shared by board and claim answers. The error member appears only when there
// is a text, so its presence alone already signals an error.
void PutBase(Json& j, bool success, const std::string& message, bool disabled, const std::string& error) {
  j["success"] = success;
  j["message"] = message;
  j["disabled"] = disabled;
  if (!error.empty()) j["error"] = error;
}

}  // namespace

// Serves both opening and joining with one record. A join overrides the caller: the board is
// declined even if include_board is true, and grantedKey goes as null. The variant works the other
// way round, carried by a join and null on an open.
Json EventWire::WriteOpen(const ModeDescriptor& d, const OpenRequest& r, bool join) {
  Json j = {{"playerName", Nullable(r.player_name)},
            {"countryCode", Nullable(r.country_code)},
            {"contentVersion", r.content_version}};
  j[IncludeName(d)] = join ? false : r.include_board;
  // On an open an empty key is sent as "", unlike the names, which Nullable turns into null.
  j["grantedKey"] = join ? Json(nullptr) : Json(r.granted_key);
  if (d.has_variant) j["variant"] = join ? Nullable(r.variant) : Json(nullptr);
  // Fixed words for the points modes, not taken from the request; ReadOpen does not read them
  // back.
  if (d.score_model == ScoreModel::Points) {
    j["scoreModel"] = "points";
    j["scheduleModel"] = "weekly";
  }
  j["alwaysOn"] = r.always_on;
  if (d.sends_slot) j["slot"] = r.slot;
  return j;
}

Json EventWire::WriteSubmit(const ModeDescriptor& d, const SubmitRequest& r) {
  Json j = Json::object();
  switch (d.score_model) {
    case ScoreModel::BigNumber:
      // A request without a score sends a plain zero pair, so whatever the unset fields hold never
      // reaches the wire.
      j["sm"] = r.score.HasScore() ? r.score.sm : 0.0;
      j["se"] = r.score.HasScore() ? r.score.se : 0;
      break;
    // Points are cut to whole numbers but stay floating point, so 1234.9 goes out as 1234.0; a
    // level becomes a real integer.
    case ScoreModel::Points: j["points"] = std::floor(r.score.Value()); break;
    case ScoreModel::Level: j["level"] = static_cast<std::int64_t>(r.score.Value()); break;
  }
  if (HasStage(d)) j[d.stage_member] = r.stage;
  j["playerName"] = Nullable(r.player_name);
  j["countryCode"] = Nullable(r.country_code);
  j["contentVersion"] = r.content_version;
  j[IncludeName(d)] = r.include_board;
  if (d.score_model == ScoreModel::Points) j["scheduleModel"] = "weekly";
  j["alwaysOn"] = r.always_on;
  if (d.sends_slot) j["slot"] = r.slot;
  return j;
}

Json EventWire::WriteBoard(const ModeDescriptor& d, const BoardAnswer& a) {
  Json j = Json::object();
  PutBase(j, a.success, a.message, a.disabled, a.error);
  // Left out when zero or negative, so the member appears only when there is a wait to announce.
  if (a.retry_after_ms > 0) j["retryAfterMs"] = a.retry_after_ms;
  const bool t = IsTournament(d);
  if (!t) j["serverTime"] = a.server_time;
  // The dialect renames the same data: window and rows are "tournament" and "leaderboard" in one,
  // "window" and "bucket" in the other. ReadBoard picks by the same test.
  if (a.window) j[t ? "tournament" : "window"] = WindowJson(d, *a.window);
  if (a.player) j["player"] = PlayerJson(d, *a.player);
  // The array is written even when empty; the separate included flag, not the array's length,
  // carries rows_included.
  Json rows = Json::array();
  for (const RowRecord& r : a.rows) rows.push_back(RowJson(d, r));
  j[t ? "leaderboard" : "bucket"] = std::move(rows);
  j[t ? "leaderboardIncluded" : "bucketIncluded"] = a.rows_included;
  if (t) j["promotion"] = {{"promoteCount", a.promote_count}, {"demoteCount", a.demote_count}};
  else j["memberCount"] = a.member_count;
  if (a.pending_result) j["pendingResult"] = ResultJson(d, *a.pending_result);
  if (!t) {
    j["unsettled"] = a.unsettled;
    if (a.last_result) j["lastResult"] = ResultJson(d, *a.last_result);
  }
  j["contentVersion"] = a.content_version;
  if (a.config) j["config"] = *a.config;
  j["joined"] = a.joined;
  if (d.has_join_cutoff) j["joinClosed"] = a.join_closed;
  j["improved"] = a.improved;
  j["notJoined"] = a.not_joined;
  j["notActive"] = a.not_active;
  j["throttled"] = a.throttled;
  // The level model alone reports a rejected score on the wire.
  if (d.score_model == ScoreModel::Level) j["rejected"] = a.rejected;
  j["pendingRewardBlocked"] = a.pending_reward_blocked;
  return j;
}

// The tournament answer is flat, with the result's key, league and rewards at the top level; the
// other modes nest a whole result or send null.
Json EventWire::WriteClaim(const ModeDescriptor& d, const ClaimAnswer& a) {
  Json j = Json::object();
  PutBase(j, a.success, a.message, a.disabled, a.error);
  j["alreadyClaimed"] = a.already_claimed;
  j["nothingToClaim"] = a.nothing_to_claim;
  if (IsTournament(d)) {
    // With no result the flat members still go out as "", 0 and []. ReadClaim takes the empty key
    // as "no result".
    j["key"] = a.result ? a.result->key : std::string();
    j["newLeagueIndex"] = a.result ? a.result->new_league_index : 0;
    // Rewards are withheld when nothing is left to claim, even if the result still lists some.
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
  // Checked once after the last read, so a failed member yields no request at all and not a
  // half-filled one.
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
      // A level is read as a real number too, although WriteSubmit sends an integer, so 3.5 is not
      // cut to 3 at this step.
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

// Members that WriteBoard limits to one dialect or model, such as promotion, memberCount or
// rejected, are asked for in every mode; the window and row names alone depend on the dialect.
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
      // One row that is not an object drops the whole answer at once, without waiting for the
      // final check.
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
  if (IsTournament(d)) {
    ResultRecord r;
    in.Text(j, "key", r.key);
    in.Int(j, "newLeagueIndex", r.new_league_index);
    r.rewards = in.Rewards(j);
    // The rebuilt tournament result holds key, new league and rewards; its other fields keep their
    // defaults because the flat answer does not carry them.
    if (!r.key.empty()) a.result = std::move(r);
  } else if (const Json* r = in.Object(j, "result")) {
    a.result = ReadResult(d, in, *r);
  }
  if (!in.ok) return std::nullopt;
  return a;
}

}  // namespace orv::events
