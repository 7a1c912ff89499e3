/*
 * Builds a started controller over a recording service and a GameAnalytics on top of it, hooked
 * into the game's static events. A test raises something through the catalogue or the game and
 * then reads what arrived in the service. The catalogue and the controller depend on each other:
 * the controller's globals ask the catalogue for two counts, so they allow for it not being there
 * yet. Changing the session member is enough to begin a new game session.
 */
#pragma once
// A game analytics catalogue over a recording service, with helpers that show an event's own
// parameters as "name=value" texts.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/format.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/game_analytics.h"
#include "services/analytics/analytics_service.h"
#include "tests/game/state/state_fixture.h"

namespace orv {

class GameAnalyticsTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // The two globals GameAnalytics keeps are read from it, as the shell does.
    AnalyticsGlobals globals;
    // Looked up at each event, not once. The check covers the time before the catalogue is built
    // and after it is reset.
    globals.prestige_count = [this] { return g ? g->PrestigeCount() : 0; };
    globals.planet_global_index = [this] { return g ? g->PlanetGlobalIndex() : 0; };
    c = std::make_unique<AnalyticsController>(service, Prefs(), std::move(globals), [] { return std::int64_t{1000}; });
    c->EnableDebugLogs = false;
    // The service is ready before the catalogue exists, so nothing a test raises is held back.
    c->Init(true);
    // The session is read at each call. Only one product has a price; any other gets an empty
    // optional, which is how tests reach the case without a price.
    g = std::make_unique<GameAnalytics>(*c, Prefs(), [this] { return session; }, [](const std::string& product) {
      if (product != "brasko.starterpack") return std::optional<GameAnalytics::Price>();
      return std::optional<GameAnalytics::Price>(GameAnalytics::Price{4.99, "EUR"});
    });
    g->Install();
  }
  void TearDown() override {
    // The catalogue refers to the controller, so it goes first, and both go before the state
    // beneath them.
    g.reset();
    c.reset();
    StateTest::TearDown();
  }
  // A global parameter of an event.
  static std::int64_t Global(const analytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
      if (p.name == name)
        if (const auto* v = std::get_if<std::int64_t>(&p.value)) return *v;
    // Also the answer for a parameter that is there but is not an integer.
    return -1;
  }
  // The event's own parameters (the global ones left out), as "name=value" texts.
  std::vector<std::string> Own(const analytics::Event& e) const {
    // The filter goes by name alone, so an event's own parameter with one of these names would be
    // left out too.
    static const std::set<std::string> globals = {"session_number", "lifetime_ads_watched", "lifetime_purchase_count",
                                                  "playtime_sec",   "prestige_count",       "planet_index",
                                                  "galaxy_index",   "planet_global_index",  "game_session_id"};
    std::vector<std::string> out;
    for (const auto& p : e.params) {
      if (globals.count(p.name)) continue;
      std::string v = std::visit(
          [](const auto& x) -> std::string {
            // Decided at compile time: texts are taken as they are, and only numbers go through
            // the formatter, whose output does not depend on the locale, as in price=4.99.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
            else return fmt::ToInvariant(x);
          },
          p.value);
      out.push_back(p.name + "=" + v);
    }
    return out;
  }
  // Needs at least one recorded event, so check for one first where that is in doubt.
  const analytics::Event& Last() const { return service.events.back(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& e : service.events) n.push_back(e.name);
    return n;
  }

  // Declared before the two objects that use it, so it is destroyed after them.
  analytics::RecordingAnalytics service;
  std::unique_ptr<AnalyticsController> c;
  std::unique_ptr<GameAnalytics> g;
  std::int64_t session = 1;
};

}  // namespace orv
