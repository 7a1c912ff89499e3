#include "fuzz/event_flow.h"

#include <memory>
#include <string>

#include "engine/platform/prefs.h"
#include "fuzz/fuzz_check.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/event_view_model.h"
#include "game/events/framework/scripted_event_server.h"
#include "wire/events/events_config.h"

namespace orv::fuzzing {
namespace {

using namespace orv::events;

constexpr std::int64_t kStart = 1798502400 + 3600;  // inside a window of every mode's built-in schedule

struct FlowRecord {
  EventRecord Event;
};
ORV_RECORD(FlowRecord, Event)

// What the grants were handed: every amount within the schedule file's bounds, at most one band's
// entries per claim.
struct Granted {
  int entries = 0;
  void Take(std::int32_t amount) {
    ORV_FUZZ_CHECK(amount > 0 && amount <= kMaxRewardAmount);
    ++entries;
  }
};

void CheckWindow(const EventSystem& sys) {
  const EventWindow w = sys.Window();
  ORV_FUZZ_CHECK(w.Key.size() <= 64);
  ORV_FUZZ_CHECK(w.EndsAt >= w.StartsAt);
  ORV_FUZZ_CHECK(w.JoinClosesAt >= w.StartsAt && w.JoinClosesAt <= w.EndsAt);
  if (w.IsActive) ORV_FUZZ_CHECK(sys.Now() >= w.StartsAt && sys.Now() < w.EndsAt);
}

void CheckViews(EventSystem& sys, const RewardRegistry& rewards) {
  CheckWindow(sys);
  const BoardView board = EventViewModel::Board(sys);
  ORV_FUZZ_CHECK(board.rows.size() <= sys.Board().size());
  for (const BoardRowView& r : board.rows) {
    ORV_FUZZ_CHECK(r.rank >= 0);
    // A member without a score is not placed, and never inside a zone.
    if (!r.score.HasScore()) ORV_FUZZ_CHECK(r.rank == 0 && !r.promotes && !r.demotes);
  }
  const std::int32_t rank = sys.CurrentRank();
  ORV_FUZZ_CHECK(rank >= 0);
  if (sys.BoardLoaded()) ORV_FUZZ_CHECK(rank <= static_cast<std::int32_t>(sys.Board().size()) + 1);
  const ButtonView button = EventViewModel::Button(sys);
  ORV_FUZZ_CHECK(button.seconds >= 0);
  ORV_FUZZ_CHECK(button.phase == ButtonPhase::Hidden || button.phase == ButtonPhase::Results || !button.timer.empty());
  const std::int64_t wait = sys.SecondsUntilResults();
  ORV_FUZZ_CHECK(wait >= 0 && wait <= sys.config().grace_seconds + EventSystem::kSettleDelaySeconds);
  ORV_FUZZ_CHECK(sys.LeagueIndex() >= 1);
  for (const auto* result : {&sys.PendingResult(), &sys.LastResult()}) {
    if (!*result) continue;
    ORV_FUZZ_CHECK((*result)->rewards.size() <= kMaxRewardsPerBand);
    const ClaimView v = EventViewModel::Claim(**result, rewards);
    for (const Reward& r : v.rewards) ORV_FUZZ_CHECK(r.amount > 0 && r.amount <= kMaxRewardAmount);
  }
}

}  // namespace

void EventFlow(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  const EventModeId id = static_cast<EventModeId>((data[0] & 7) % 7);
  const long status = (data[0] & 8) ? 200 : 409;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  ScriptedEventServer server(id);
  server.script = [&](const std::string&) -> std::optional<HttpResponse> {
    HttpResponse r;
    r.answered = true;
    r.status = status;
    r.body = body;
    return r;
  };
  std::int64_t now = kStart;
  double real = 1000;
  ClientMode mode;
  mode.server = &ModeDescriptors::Of(id);
  mode.save_key = "fuzz.event";
  mode.live_score = [] { return EventScore::FromValue(5e6); };
  StoredEventState<FlowRecord> state("fuzz.event", "Fuzz");
  RewardRegistry rewards("Fuzz");
  Granted granted;
  for (const char* type : {"Gem", "SatelliteCurrency", "Prestige", "ChestSmall", "ChestLarge", "ChestTournament"})
    rewards.Register(type, 0, [&](std::int32_t n) { granted.Take(n); });
  EventSystem sys(mode, EventsConfig::Defaults(), state, EventClient(*mode.server, &server.functions()), rewards,
                  {[&] { return now; }, [&] { return real; }, [] { return 0.5; }},
                  {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string("DE"); }});

  sys.Join(nullptr);
  CheckViews(sys, rewards);
  sys.OpenBoard(nullptr, true);
  CheckViews(sys, rewards);
  sys.TrySubmitLive(true);
  sys.Submit(sys.Window().Key, EventScore::FromValue(9e6), 3, true, nullptr);
  CheckViews(sys, rewards);
  sys.Claim(nullptr);
  ORV_FUZZ_CHECK(granted.entries <= static_cast<int>(kMaxRewardsPerBand));
  CheckViews(sys, rewards);
  const int asked = server.Requests();
  // A call each, and the acknowledgement of a grant.
  ORV_FUZZ_CHECK(asked <= 6);
  // Past the end of whatever window the answers named: the owed check, once.
  now += 9 * 86400;
  for (int i = 0; i < 700; ++i) {
    ++now;
    real += 1;
    sys.Tick();
  }
  CheckViews(sys, rewards);
  // The owed check and its retries (after failures or unsettled answers), and its acknowledgement;
  // the unsent score of the ended window was dropped past its grace.
  ORV_FUZZ_CHECK(server.Requests() - asked <= EventSystem::kMaxUnsettledChecks + 1 + 1);
  // The decoded answer applied as each kind of answer, whatever it says.
  const BoardReply reply = EventClient::ReadBoard(*mode.server, status == 200, body);
  sys.ApplyBoardResponse(reply.answer, false);
  sys.ApplyBoardResponse(reply.answer, true);
  CheckViews(sys, rewards);
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

}  // namespace orv::fuzzing
