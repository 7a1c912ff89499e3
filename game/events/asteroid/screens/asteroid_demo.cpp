/*
 * Builds a playable asteroid event without a real server: the constructor wires an AsteroidEvent
 * to a scripted server and a settable clock, moves that clock into a running window, fills the
 * bucket and, for a joined player, writes a run into the state. The event reads now_ and the
 * server's functions through references held here, so both must outlive it. Board changes made on
 * the server reach the screens only once an answer is applied to the system.
 */
#include "game/events/asteroid/screens/asteroid_demo.h"

#include <cmath>

#include "game/localization/localization.h"
#include "wire/events/event_wire.h"

namespace orv::events {

AsteroidDemo::AsteroidDemo(Options options) : options_(options) {
  std::string error;
  // A schedule that does not load is replaced with a default EventsConfig, so the event is still
  // constructed.
  auto schedule = LoadEventsConfig(Loc::AssetDir() + "/server/events.json", &error);
  AsteroidEvent::Sources s;
  s.functions = &server_.functions();
  // The clock reads now_ on each call, so the assignment below and later SetNow calls take effect
  // without rebuilding the event.
  s.clock = {[this] { return now_; }, [] { return 1000.0; }};
  s.identity = {[] { return std::string("me"); }, [] { return std::string("You"); }, [] { return std::string("DE"); }};
  s.planets_completed = [planets = options.planets_completed] { return planets; };
  if (options.player_grants) s.grants = AsteroidGrants::Player();
  event_ = std::make_unique<AsteroidEvent>(schedule ? *schedule : EventsConfig{}, LoadAsteroidConfig(Loc::AssetDir()), s);
  now_ = 1798502400;
  IntoRunningWindow(system(), now_);
  const EventWindow w = system().Window();
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  // Scores fall by a tenth per rank, so rank order and score order agree: 6.2e9 for rank 1, 5.58e9
  // for rank 2, 5.022e9 for rank 3.
  bucket.score = [](std::int32_t rank) { return EventScore::From(BigDouble(6.2e9 * std::pow(0.9, rank - 1))); };
  // Some members have no country or one without a flag: they show none.
  bucket.country = [own = options_.own_rank](std::int32_t rank) {
    static const char* const kCountries[] = {"DE", "FR", "JP", "BR", "US", "", "GB", "ZZ", "IN", "ES", "IT"};
    return std::string(rank == own ? "DE" : kCountries[rank % 11]);
  };
  // Integer division drops one stage every six ranks, never below 1: rank 1 gives 9, rank 12 gives
  // 7, rank 48 and beyond give 1.
  bucket.stage = [](std::int32_t rank) { return std::max(1, 9 - rank / 6); };
  server_.SetBucket(w, bucket);
  server_.result = Result();
  if (options_.own_rank > 0) {
    // The run starts with the join's answer (the functions client answers on the main thread).
    event_->Join(false, [this](const BoardReply& reply) {
      if (!reply.answer.success) return;
      AsteroidRunRecord& run = event_->state().Run();
      // Three fields rewarded and the fourth in play, which agrees with the completion of field 3
      // that the scenarios show.
      run.Field = 4;
      run.FieldsRewarded = 3;
      // The player's score: what the row of its rank holds.
      run.Earned = server_.Board().rows[static_cast<std::size_t>(options_.own_rank - 1)].best.ToBigDouble();
      run.Wallet = run.Earned * BigDouble(0.3);
      event_->run().gems.AwardDirect(options_.gems, "demo");
      // The first weapon levelled past its first milestone, so its figures read as a run's would.
      AsteroidEconomy& economy = event_->run().economy;
      for (std::int32_t w = 0; w < economy.WeaponCount(); ++w)
        if (economy.IsWeaponOwned(w))
          for (int i = 0; i < 24; ++i) economy.TryLevelUp(w);
      // Some of the run's shots, for the weapon's statistics.
      for (std::int32_t shot = 0; shot < 400; ++shot) {
        // The scope lives for one iteration, so each shot is reported under its own scope for
        // weapon 0; damage runs from 40 to 56.
        AsteroidShotScope scope(event_->run().stats, 0);
        event_->run().stats.ReportDamage(40 + shot % 17);
        if (shot % 3 == 0) event_->run().stats.ReportCellDestroyed();
      }
      event_->run().stats.Flush();
      event_->state().Save();
      system().ApplyBoardResponse(server_.Board(), false);
    });
  }
  // Written before the answer is applied, since the system learns of the owed result from that
  // answer.
  if (options_.result_owed) server_.EditBoard().pending_result = Result();
  system().ApplyBoardResponse(server_.Board(), false);
}

// The event goes first: it holds a pointer to server_'s functions and a clock that reads now_.
AsteroidDemo::~AsteroidDemo() { event_.reset(); }

// Needs a system whose clock reads this same `now`, or the window would not change between steps.
// Each step goes to the start of the coming window, or of the next one if this has begun, plus
// 19,234 seconds (5 h 20 min 34 s). It stops after 60 steps even if no window is active.
void AsteroidDemo::IntoRunningWindow(const EventSystem& system, std::int64_t& now) {
  for (int i = 0; i < 60 && !system.Window().IsActive; ++i) {
    const EventWindow w = system.Window();
    now = (w.StartsAt > now ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
}

void AsteroidDemo::ServerMovesOn() {
  const EventWindow w = system().Window();
  // A board already about the current window is left as it is, so a second call does not wipe it.
  if (server_.Board().window && server_.Board().window->Key == w.Key) return;
  BoardAnswer& b = server_.EditBoard();
  b.window = w;
  b.rows.clear();
  b.rows_included = true;
  b.member_count = 0;
  if (b.player) {
    b.player->joined = false;
    b.player->rank = 0;
    b.player->best = EventScore{};
  }
}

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

}  // namespace orv::events
