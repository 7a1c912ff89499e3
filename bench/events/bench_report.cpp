// The tournament's credit listener runs on every paid block break: between two reports (here: two
// stagings, without a client) it must be a few comparisons. The board's view model is built from a full bucket each time the board opens
// or a report answers with its rows.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/framework/event_view_model.h"
#include "game/events/tournament/tournament.h"

namespace {

using namespace orv;
using namespace orv::events;

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window runs

struct Fixture {
  Fixture() {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    EventClock clock{[this] { return now; }, [this] { return real; }};
    EventIdentity id{[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }};
    t = std::make_unique<Tournament>(EventsConfig::Defaults(), nullptr, clock, id, TournamentGrants{},
                                     [this] { return credits; });
    const EventWindow w = t->system().Window();
    t->state().ApplyServerState(w.Key, true, 1, EventScore::From(BigDouble(1e6)));
    t->state().Record().ScoringArmedKey = w.Key;
  }
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  BigDouble credits{2e6};
  std::unique_ptr<Tournament> t;
};

void BM_CreditChangeBetweenReports(benchmark::State& state) {
  Fixture f;
  f.t->OnCreditsChanged();  // staged as unsent (no client): the last report was just now
  for (auto _ : state) {
    f.credits = f.credits * BigDouble(1.0001);
    f.real += 0.01;
    if (f.real > 1150) f.real = 1001;  // stays inside the spacing
    f.t->OnCreditsChanged();
    benchmark::DoNotOptimize(f.t.get());
  }
}
BENCHMARK(BM_CreditChangeBetweenReports);

void BM_BoardViewOfAFullBucket(benchmark::State& state) {
  Fixture f;
  BoardAnswer a;
  a.success = true;
  a.rows_included = true;
  a.promote_count = 10;
  a.demote_count = 10;
  for (int i = 1; i <= 100; ++i) {
    RowRecord r;
    r.user_id = i == 57 ? "me" : "u" + std::to_string(i);
    r.player_name = "Player " + std::to_string(i);
    r.best = EventScore::From(BigDouble(1e9 / i));
    r.rank = i;
    a.rows.push_back(r);
  }
  f.t->system().ApplyBoardResponse(a, false);
  for (auto _ : state) {
    BoardView v = EventViewModel::Board(f.t->system());
    benchmark::DoNotOptimize(v.rows.data());
    benchmark::DoNotOptimize(f.t->system().CurrentRank());
  }
}
BENCHMARK(BM_BoardViewOfAFullBucket);

}  // namespace
