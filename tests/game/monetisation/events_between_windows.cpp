/*
 * Holds a gates and a terraform event whose clocks stand an hour outside their windows, so that
 * product grants can be tried while neither event runs. The constructor builds both over scripted
 * servers and checks that no window is open. InstallProductGrants then ties the shop product ids
 * to the two events, and the carried counts read back what each event's state has kept.
 */
#include "tests/game/monetisation/events_between_windows.h"

#include <gtest/gtest.h>

#include <utility>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/gates/gates_event_system.h"
#include "game/events/terraform/terraform_event.h"
#include "game/seams/product_grants.h"
#include "game/state/player_data.h"

namespace orv::test {
namespace {

// Both clocks below are offsets from this moment: 73 hours on is Friday 01:00, one hour past a
// 72-hour window, and one hour back is Monday 23:00.
constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot's start
// Between two windows: the gates event's Tuesday window ended an hour ago; the terraform event's,
// that fills both slots, starts in an hour.
constexpr std::int64_t kGatesNow = kTuesday + 73 * 3600;
constexpr std::int64_t kTerraformNow = kTuesday - 3600;

// A parse error fails the test but does not stop it; the defaults are returned so that the events
// can still be built.
events::EventsConfig Schedule(const char* json) {
  std::string error;
  auto c = events::ParseEventsConfig(json, &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : events::EventsConfig::Defaults();
}

events::EventIdentity Identity() {
  return {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
}

void AwardGems(std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); }

}  // namespace

struct EventsBetweenWindows::Events {
  Events()
      : gates_schedule(Schedule("{}")),
        terraform_schedule(Schedule(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})")) {
    events::GatesEventSystem::Sources g;
    g.functions = &gates_server.functions();
    g.clock = Clock(kGatesNow);
    g.identity = Identity();
    g.planets_completed = [] { return 100; };
    g.ignore_unlock = [] { return true; };
    g.award_gems = &AwardGems;
    ::orv::gates::GatesEventConfig config;  // the built-in bundles and packs
    config.Retired = false;
    gates = std::make_unique<events::GatesEventSystem>(gates_schedule, config, gates_state, std::move(g));
    gates->Init();

    events::TerraformEvent::Sources t;
    t.system.functions = &terraform_server.functions();
    t.system.clock = Clock(kTerraformNow);
    t.system.identity = Identity();
    t.system.planets_completed = [] { return 100; };
    t.award_gems = &AwardGems;
    terraform = std::make_unique<events::TerraformEvent>(terraform_schedule, events::TerraformEventConfig{}, std::move(t));
    terraform->events().Init();
  }
  // Both callbacks return constants, so time stands still and a window cannot open during a test.
  static events::EventClock Clock(std::int64_t now) {
    return {[now] { return now; }, [] { return 1000.0; }};
  }

  // Members are destroyed from the last to the first, so the two events go before the servers,
  // schedules and state they were built over.
  events::EventsConfig gates_schedule, terraform_schedule;
  events::ScriptedEventServer gates_server{events::EventModeId::Gates};
  events::ScriptedEventServer terraform_server{events::EventModeId::Terraform};
  events::GatesEventState gates_state;
  std::unique_ptr<events::GatesEventSystem> gates;
  std::unique_ptr<events::TerraformEvent> terraform;
};

EventsBetweenWindows::EventsBetweenWindows() : events_(std::make_unique<Events>()) {
  EXPECT_FALSE(events_->gates->Window().IsActive);
  EXPECT_FALSE(events_->terraform->system().Window().IsActive);
}
// Defined here because unique_ptr needs the complete Events type to delete it, and the header only
// declares it.
EventsBetweenWindows::~EventsBetweenWindows() = default;

bool EventsBetweenWindows::Sells(const std::string& product) {
  return events::GatesEconomy::IsShopProduct(product) || events::TerraformShop::IsShopProduct(product);
}

HookHandles EventsBetweenWindows::InstallProductGrants() {
  HookHandles held = events::TerraformEvent::InstallProductGrants(*events_->terraform);
  // Each gates grant owns a copy of its product id but reaches the events through a raw pointer,
  // so the returned handles must be dropped before this object is destroyed.
  for (const char* id : {events::GatesEconomy::kCheapBundle, events::GatesEconomy::kDeluxeBundle,
                         events::GatesEconomy::kPacks[0], events::GatesEconomy::kPacks[1], events::GatesEconomy::kPacks[2]})
    held += ProductGrants::InstallGrant(id, [e = events_.get(), product = std::string(id)] {
      return e->gates->economy().Grant(product);
    });
  return held;
}

std::int64_t EventsBetweenWindows::GatesCarried() { return events_->gates_state.CarriedGrantCount(); }
std::int64_t EventsBetweenWindows::TerraformCarried() { return events_->terraform->state().CarriedGrantCount(); }

}  // namespace orv::test
