/*
 * Builds a tournament that is already under way, with the server's answers and the player's saved
 * state made to agree. The constructor starts the services on a fixed clock, asks the system for
 * its window, fills the server's bucket and board for it, and then writes matching state on the
 * player's side. The order matters, as the later steps use the window and the board from the
 * earlier ones.
 */
#include "game/events/tournament/screens/tournament_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window starts

}  // namespace

// The clock stands at 03:20:34 UTC on that Tuesday, 12,034 seconds into the window.
TournamentDemo::TournamentDemo(Options options) : options_(options), now_(kTuesday + 3 * 3600 + 1234) {
  TournamentServices::Sources s;
  s.functions = &server_.functions();
  s.uid = [] { return std::string("me"); };
  s.nickname = [] { return std::string("You"); };
  s.country_code = [] { return std::string("DE"); };
  s.events_file = Loc::AssetDir() + "/server/events.json";
  s.clock = {[this] { return now_; }, [] { return 1000.0; }, [] { return 0.0; }};
  services_ = std::make_unique<TournamentServices>(std::move(s));

  const EventWindow w = system().Window();
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  // A fifth of the members, at most 10: 100 members give 10, 30 give 6.
  bucket.promote = bucket.demote = std::min<std::int32_t>(10, options_.members / 5);
  // Scores fall from 4.8e12 down the board.
  bucket.score = [members = options_.members, unscored = options_.unscored](std::int32_t rank) {
    // Rank 1 scores 4.8e12 and rank 2 gets 0.93 of that, 4.464e12; with 100 members and 5
    // unscored, ranks 96 to 100 have no score.
    return rank > members - unscored ? EventScore::None() : EventScore::From(BigDouble(4.8e12 * std::pow(0.93, rank - 1)));
  };
  server_.SetBucket(w, bucket);
  server_.result = Result();
  BoardAnswer& board = server_.EditBoard();
  PlayerRecord& p = *board.player;
  p.league_index = options_.league;
  if (p.joined) p.best = board.rows[static_cast<std::size_t>(options_.own_rank - 1)].best;
  if (options_.result_owed) board.pending_result = Result();
  if (!p.joined) {
    board.rows.clear();
    board.rows_included = false;
  }
  // The state the player's device holds: joined (and armed) or not, the league, the config.
  TournamentState& st = tournament().state();
  if (p.joined) {
    st.ApplyServerState(w.Key, true, options_.league, p.best);
    st.Record().ScoringArmedKey = w.Key;
  } else {
    st.Layer().LeagueIndex = options_.league;
  }
  st.Record().HasChosenName = true;
  st.Save();
  if (p.joined) system().ApplyBoardResponse(board, false);
}

// The services use the server and a clock that reads this object, so they are torn down first.
TournamentDemo::~TournamentDemo() { services_.reset(); }

void TournamentDemo::ScaleScores(double factor) {
  // This edits the stored rows, so calls compound: a factor of 1.1 applied twice gives 1.21 times
  // the first scores.
  for (RowRecord& r : server_.EditBoard().rows) r.best = EventScore::From(r.best.ToBigDouble() * BigDouble(factor));
}

ResultRecord TournamentDemo::Result() const {
  ResultRecord r;
  r.key = "2026-12-25";
  r.league_index = options_.league;
  r.new_league_index = options_.league + 1;
  r.final_rank = 3;
  r.member_count = options_.members;
  r.best = EventScore::From(BigDouble(3.9e12));
  r.rewards = {{"Gem", 400}, {"ChestTournament", 1}};
  return r;
}

}  // namespace orv::events
