#include "game/events/tournament/tournament_demo.h"

#include <cmath>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window starts
constexpr const char* kNames[] = {"Nova",   "Orion",  "Vega",   "Lyra",  "Cosmo",  "Rigel",  "Astra",
                                  "Quasar", "Nebula", "Pulsar", "Comet", "Zenith", "Kepler", "Sol"};

}  // namespace

TournamentDemo::TournamentDemo(Options options) : options_(options), now_(kTuesday + 3 * 3600 + 1234) {
  functions_ = std::make_unique<online::FunctionsClient>(
      online::FunctionEndpoints{},
      [](bool, std::function<void(std::optional<std::string>)> done) { done(std::string("demo-token")); },
      [this](HttpRequest r, HttpCallback done) {
        const std::string function = r.url.substr(r.url.rfind('/') + 1);
        Answer(function, std::move(done));
      });
  TournamentServices::Sources s;
  s.functions = functions_.get();
  s.uid = [] { return std::string("me"); };
  s.nickname = [] { return std::string("You"); };
  s.country_code = [] { return std::string("DE"); };
  s.events_file = Loc::AssetDir() + "/server/events.json";
  s.clock = {[this] { return now_; }, [] { return 1000.0; }, [] { return 0.0; }};
  services_ = std::make_unique<TournamentServices>(std::move(s));

  const EventWindow w = system().Window();
  board_.success = true;
  board_.window = w;
  board_.rows_included = true;
  board_.member_count = options_.members;
  board_.promote_count = 10;
  board_.demote_count = 10;
  for (std::int32_t i = 1; i <= options_.members; ++i) {
    RowRecord row;
    const bool own = i == options_.own_rank;
    row.user_id = own ? "me" : "u" + std::to_string(i);
    row.player_name = own ? "You" : std::string(kNames[i % 14]) + std::to_string(100 + i * 7 % 900);
    if (i == 2) row.player_name = "<color=#ff0000><b>Hax0r</b></color>";
    row.country_code = "DE";
    // Scores fall from 4.8e12 down the board.
    row.best = EventScore::From(BigDouble(4.8e12 * std::pow(0.93, i - 1)));
    row.rank = i;
    board_.rows.push_back(row);
  }
  PlayerRecord p;
  p.user_id = "me";
  p.player_name = "You";
  p.has_chosen_name = true;
  p.league_index = options_.league;
  p.joined = options_.own_rank > 0;
  p.rank = options_.own_rank;
  if (p.joined) p.best = board_.rows[static_cast<std::size_t>(options_.own_rank - 1)].best;
  board_.player = p;
  if (options_.result_owed) board_.pending_result = Result();
  if (!p.joined) {
    board_.rows.clear();
    board_.rows_included = false;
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
  if (p.joined) system().ApplyBoardResponse(board_, false);
  board_text_ = BoardText();
}

TournamentDemo::~TournamentDemo() { services_.reset(); }

std::string TournamentDemo::BoardText() const {
  return EventWire::WriteBoard(ModeDescriptors::Of(EventModeId::Tournament), board_).dump();
}

void TournamentDemo::ScaleScores(double factor) {
  for (RowRecord& r : board_.rows) r.best = EventScore::From(r.best.ToBigDouble() * BigDouble(factor));
  board_text_ = BoardText();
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

void TournamentDemo::Answer(const std::string& function, std::function<void(HttpResponse)> done) {
  ++requests_;
  const ModeDescriptor& d = ModeDescriptors::Of(EventModeId::Tournament);
  HttpResponse resp;
  resp.answered = true;
  resp.status = 200;
  if (function == d.functions.claim) {
    ClaimAnswer a;
    a.success = true;
    a.result = Result();
    resp.body = EventWire::WriteClaim(d, a).dump();
  } else if (function == d.functions.join) {
    BoardAnswer a = board_;
    a.player->joined = true;
    a.pending_result.reset();
    resp.body = EventWire::WriteBoard(d, a).dump();
  } else {
    resp.body = board_text_;
  }
  done(std::move(resp));
}

}  // namespace orv::events
