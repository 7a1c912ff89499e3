#include "game/events/dyson/screens/dyson_demo.h"

#include <cmath>
#include <string>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "wire/events/dyson_wire.h"
#include "wire/events/event_wire.h"

namespace orv::events {
namespace {

// The shipped schedule file (its reward bands and spacing) with the weekday slot running the
// Dyson event, and the weekend's too unless told otherwise.
EventsConfig Schedule(bool weekends) {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", weekends ? "dyson" : "solar"}, {"weekday", "dyson"}};
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

double RowPoints(std::int32_t rank) { return std::floor(48000 * std::pow(0.88, rank - 1)); }

}  // namespace

DysonDemo::DysonDemo(Options options) : options_(std::move(options)), schedule_(Schedule(options_.weekends)) {
  DysonEvent::Sources s;
  s.system.functions = &server_.functions();
  s.system.clock = {[this] { return now_; }, [this] { return real_; }};
  s.system.identity = {[] { return std::string("me"); }, [] { return std::string("You"); },
                       [] { return std::string("DE"); }};
  s.system.planets_completed = [] { return 100; };
  if (options_.player_wallet) {
    s.gems = [] { return PlayerData::Gems(); };
    s.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
    s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
  } else {
    s.gems = [] { return std::int64_t{2400}; };
    s.spend_gems = [](std::int64_t, const std::string&) { return false; };
    s.award_gems = [](std::int64_t, const std::string&) {};
  }
  event_ = std::make_unique<DysonEvent>(schedule_, LoadDysonConfig(Loc::AssetDir()), s, options_.host);
  now_ = 1800316800 + 5 * 3600 + 1234;  // a weekday slot, five hours in
  for (int i = 0; i < 60 && !system().Window().IsActive; ++i) {
    const EventWindow w = system().Window();
    now_ = (w.StartsAt > now_ ? w.StartsAt : w.NextStartsAt) + 5 * 3600 + 1234;
  }
  ScriptedEventServer::Bucket bucket;
  bucket.members = options_.members;
  bucket.own_rank = options_.own_rank;
  bucket.score = [](std::int32_t rank) { return EventScore::FromValue(RowPoints(rank)); };
  bucket.stage = [](std::int32_t rank) { return std::max(2, 60 - rank); };  // the rows' cells
  server_.SetBucket(system().Window(), bucket);
  // The ring's members beside the rows: a seat each, draining from the window's start.
  server_.decorate = [this](const std::string&, Json& answer) {
    const std::int64_t start = system().Window().StartsAt;
    DysonWire::PutBoard(answer, DysonBoardFields{.planet = options_.planet});
    if (auto r = answer.find("pendingResult"); r != answer.end() && r->is_object()) DysonWire::PutResultPlanet(*r, 5);
    if (auto b = answer.find("bucket"); b != answer.end() && b->is_array()) {
      std::int32_t seat = 0;
      for (Json& row : *b) {
        const double rate = 30.0 + 7 * ((seat * 37) % 23);
        DysonWire::PutSeat(row, {.seat = seat, .drained = 0, .rate = rate, .at = start,
                                 .claim_l = seat % 3 == 0 ? 2 : 0, .claim_r = seat % 4 == 0 ? 3 : 0});
        ++seat;
      }
    }
    if (auto p = answer.find("player"); p != answer.end() && p->is_object() && options_.own_rank > 0) {
      DysonWire::PutSeat(*p, {.seat = options_.own_rank - 1, .drained = 0, .rate = 24, .at = start, .claim_l = 0, .claim_r = 2});
      (*p)["cells"] = 24;
    } else if (p != answer.end() && p->is_object() && p->value("joined", false)) {
      // A player who joins here takes the seat after the bucket's members, as a server seats a
      // newcomer.
      DysonWire::PutSeat(*p, {.seat = options_.members, .drained = 0, .rate = 0, .at = start, .claim_l = 0, .claim_r = 0});
    }
  };
  server_.result = Result();
  if (options_.own_rank > 0) {
    event_->events().Join([this](const BoardReply& reply) {
      if (!reply.answer.success) return;
      DysonEconomy& eco = event_->economy();
      event_->state().EnsureRunFor(system().Window().Key);
      eco.ResetToStart();
      // Lifetime credits whose prestige would pay the points of the own rank's row, so the live
      // score and the server's row agree.
      const PrestigeCurve curve = event_->config().Prestige();
      const double points = RowPoints(options_.own_rank) + 0.5;
      eco.EarnCredits(BigDouble(curve.Scaler * std::pow(points, 1 / curve.Exponent)));
      eco.AddPoints(BigDouble(1800));
      for (std::int32_t g = 0; g < std::min(4, eco.GeneratorCount()); ++g) eco.TryBuy(g, 1);
      // Most of the seat's home block owned, as the server's row says.
      event_->state().SetUpgradeLevel(static_cast<std::int32_t>(DysonUpgradeKind::Expand), 23);
      event_->state().Save();
    });
  }
  if (options_.result_owed) server_.EditBoard().pending_result = Result();
  system().ApplyBoardResponse(server_.Board(), false);
}

DysonDemo::~DysonDemo() { event_.reset(); }

ResultRecord DysonDemo::Result() const {
  ResultRecord r;
  r.key = "2027-01-19";
  r.final_rank = 4;
  r.member_count = options_.members;
  r.best = EventScore::FromValue(31250);
  r.stage = 5;
  r.rewards = {{"Gem", 300}, {"ChestLarge", 1}};
  return r;
}

}  // namespace orv::events
