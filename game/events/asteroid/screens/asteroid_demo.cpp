#include "game/events/asteroid/screens/asteroid_demo.h"

#include <cmath>

#include "game/events/shared/event_wire.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr const char* kNames[] = {"Nova",   "Orion",  "Vega",   "Lyra",  "Cosmo",  "Rigel",  "Astra",
                                  "Quasar", "Nebula", "Pulsar", "Comet", "Zenith", "Kepler", "Sol"};

}  // namespace

AsteroidDemo::AsteroidDemo(Options options) : options_(options) {
  functions_ = std::make_unique<online::FunctionsClient>(
      online::FunctionEndpoints{},
      [](bool, std::function<void(std::optional<std::string>)> done) { done(std::string("demo-token")); },
      [this](HttpRequest r, HttpCallback done) {
        const std::string function = r.url.substr(r.url.rfind('/') + 1);
        Answer(function, std::move(done));
      });
  std::string error;
  auto schedule = LoadEventsConfig(Loc::AssetDir() + "/server/events.json", &error);
  AsteroidEvent::Sources s;
  s.functions = functions_.get();
  s.clock = {[this] { return now_; }, [] { return 1000.0; }};
  s.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.planets_completed = [] { return 100; };
  event_ = std::make_unique<AsteroidEvent>(schedule ? *schedule : EventsConfig{}, LoadAsteroidConfig(Loc::AssetDir()), s);
  // Into a running window of the shipped schedule, a few hours after its start.
  now_ = 1798502400;
  for (int i = 0; i < 60 && !system().Window().IsActive; ++i) {
    const EventWindow w = system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  const EventWindow w = system().Window();
  board_.success = true;
  board_.window = w;
  board_.rows_included = true;
  board_.member_count = options_.members;
  for (std::int32_t i = 1; i <= options_.members; ++i) {
    RowRecord row;
    const bool own = i == options_.own_rank;
    row.user_id = own ? "me" : "u" + std::to_string(i);
    row.player_name = own ? "You" : std::string(kNames[i % 14]) + std::to_string(100 + i * 7 % 900);
    if (i == 2) row.player_name = "<color=#ff0000><b>Hax0r</b></color>";
    // Some members have no country or one without a flag: they show none.
    static const char* const kCountries[] = {"DE", "FR", "JP", "BR", "US", "", "GB", "ZZ", "IN", "ES", "IT"};
    row.country_code = own ? "DE" : kCountries[i % 11];
    row.best = EventScore::From(BigDouble(6.2e9 * std::pow(0.9, i - 1)));
    row.stage = std::max(1, 9 - i / 6);
    row.rank = i;
    board_.rows.push_back(row);
  }
  PlayerRecord p;
  p.user_id = "me";
  p.player_name = "You";
  p.has_chosen_name = true;
  p.joined = options_.own_rank > 0;
  p.rank = options_.own_rank;
  board_.player = p;
  if (options_.own_rank > 0) {
    // The run starts with the join's answer (the functions client answers on the main thread).
    event_->Join(false, [this](const BoardReply& reply) {
      if (!reply.answer.success) return;
      AsteroidRunRecord& run = event_->state().Run();
      run.Field = 4;
      run.FieldsRewarded = 3;
      // The player's score: what the row of its rank holds.
      run.Earned = board_.rows[static_cast<std::size_t>(options_.own_rank - 1)].best.ToBigDouble();
      run.Wallet = run.Earned * BigDouble(0.3);
      event_->run().gems.AwardDirect(options_.gems, "demo");
      // The first weapon levelled past its first milestone, so its figures read as a run's would.
      AsteroidEconomy& economy = event_->run().economy;
      for (std::int32_t w = 0; w < economy.WeaponCount(); ++w)
        if (economy.IsWeaponOwned(w))
          for (int i = 0; i < 24; ++i) economy.TryLevelUp(w);
      // Some of the run's shots, for the weapon's statistics.
      for (std::int32_t shot = 0; shot < 400; ++shot) {
        AsteroidShotScope scope(event_->run().stats, 0);
        event_->run().stats.ReportDamage(40 + shot % 17);
        if (shot % 3 == 0) event_->run().stats.ReportCellDestroyed();
      }
      event_->run().stats.Flush();
      event_->state().Save();
      system().ApplyBoardResponse(board_, false);
    });
  }
  if (options_.result_owed) board_.pending_result = Result();
  system().ApplyBoardResponse(board_, false);
}

AsteroidDemo::~AsteroidDemo() { event_.reset(); }

ResultRecord AsteroidDemo::Result() const {
  ResultRecord r;
  r.key = "2026-12-18";
  r.final_rank = 3;
  r.member_count = options_.members;
  r.best = EventScore::From(BigDouble(4.1e9));
  r.stage = 7;
  r.rewards = {{"Gem", 450}, {"ChestLarge", 1}};
  return r;
}

void AsteroidDemo::Answer(const std::string& function, std::function<void(HttpResponse)> done) {
  const ModeDescriptor& d = ModeDescriptors::Of(EventModeId::Asteroid);
  HttpResponse resp;
  resp.answered = true;
  resp.status = 200;
  BoardAnswer a = board_;
  if (function == d.functions.claim) {
    ClaimAnswer c;
    c.success = true;
    c.result = Result();
    resp.body = EventWire::WriteClaim(d, c).dump();
  } else {
    if (function == d.functions.join || options_.own_rank > 0) a.player->joined = true;
    if (function == d.functions.join) a.pending_result.reset();
    resp.body = EventWire::WriteBoard(d, a).dump();
  }
  done(std::move(resp));
}

}  // namespace orv::events
