/*
 * Sets up a complete solar event in the constructor, ready for a screen to show. It loads the
 * schedule and configuration, ties the event system to the demo's own clock, identity and host
 * flags, and moves the clock into an active window. Then it fills the server's bucket, optionally
 * joins the player and writes the run's state, and finally applies the server's board.
 */
#include "game/events/solar/screens/solar_demo.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

// The shipped schedule file (its reward bands and spacing) with every slot running the solar event.
EventsConfig Schedule() {
  // A missing or unreadable file leaves an empty object, which still gets the lineup below; if
  // that does not parse, the default configuration is used.
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "solar"}, {"weekday", "solar"}};
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

}  // namespace

// Each rank scores nine tenths of the one above: 8,600,000 for rank 1, 7,740,000 for rank 2.
double SolarDemo::RowScore(std::int32_t rank) { return std::floor(8.6e6 * std::pow(0.9, rank - 1)); }

SolarDemo::SolarDemo(Options options)
    : options_(std::move(options)), schedule_(Schedule()), config_(LoadSolarConfig(Loc::AssetDir())) {
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday, five hours into its window
  state_ = std::make_unique<SolarEventState>("solar_demo");
  SolarEventSystem::Sources s;
  s.functions = &server_.functions();
  s.clock = {[this] { return now_; }, [this] { return real_; }};
  s.identity = {[] { return std::string("me"); }, [this] { return options_.player_name; }, [] { return std::string("DE"); }};
  s.planets_completed = [] { return 100; };
  s.ignore_unlock = [] { return false; };
  s.in_event_economy = [this] { return inside_; };
  SolarHost h;
  h.in_event = [this] { return inside_; };
  h.enter_run = [this] { return inside_ = true; };
  h.exit_run = [this](bool) { inside_ = false; };
  solar_ = std::make_unique<SolarEventSystem>(schedule_, config_, *state_, s, h);
  solar_->Init();
  // Tries at most 60 windows, each time landing 19,234 seconds after a start: this window's if it
  // is still ahead, otherwise the next one's.
  for (int i = 0; i < 60 && !system().Window().IsActive; ++i) {
    const EventWindow w = system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(RowScore(rank)); };
  // For stop 4, rank 1 is at stage 7, rank 9 at 6 and rank 40 at 1.
  bucket.stage = [this](std::int32_t rank) { return std::clamp(options_.stop + 3 - rank / 6, 1, 12); };
  server_.SetBucket(system().Window(), bucket);
  server_.result = Result();
  if (options_.own_rank > 0) {
    solar_->Join([](const BoardReply&) {});
    SolarRunRecord& run = state_->Run();
    run.Stop = std::max(1, options_.stop);
    // At stop 4 the milestones count as paid through 3.
    run.MilestonesPaidThrough = run.Stop - 1;
    // Credits earned just above the row below the own rank, so the live score and the board agree.
    const double earned = options_.earned > 0 ? options_.earned : RowScore(options_.own_rank) + 1;
    state_->Economy()->Earned = BigDouble(earned);
    state_->MarkDirty();
    if (options_.inside) solar_->TryEnter();
    SolarEconomy& eco = economy();
    eco.collector.StartIfNeeded();
    CollectorStore c = state_->Collector();
    // The collector must have started before its anchor moves back; the default 3,000 seconds then
    // read as time already spent filling.
    c.Anchor -= options_.collector_seconds;
    state_->SetCollector(c);
    eco.gems.AwardDirect(options_.solar_gems);
  }
  if (options_.result_owed) server_.EditBoard().pending_result = Result();
  system().ApplyBoardResponse(server_.Board(), false);
}

SolarDemo::~SolarDemo() {
  // The system was built on a reference to the state, so it goes first.
  solar_.reset();
  state_.reset();
}

ResultRecord SolarDemo::Result() const {
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 4;
  r.member_count = options_.members;
  r.best = EventScore::FromValue(7.3e6);
  r.stage = 7;
  r.rewards = {{"Gem", 300}, {"ChestLarge", 1}};
  return r;
}

}  // namespace orv::events
