#pragma once
// Scenarios for review and tests: `orvantis --scenario NAME` opens a throw-away preference store
// under ORVANTIS_DATA_DIR, lets the scenario seed it and open a screen or state, then runs as
// usual (with --screenshot it writes what a player would see). Development aids, not game
// features.
//
// A subsystem adds a scenario from its own folder with one macro in a source file listed by
// `orv_scenarios(...)` in its CMakeLists.txt (which links it into the client):
//
//   ORV_SCENARIO(NoConnection, "no-connection", "the no-connection popup over the loading screen") {
//     SavedInts::kSector.Set(ctx.prefs, 3);   // seed the store (wire/save/saved_keys.h)
//     SceneManager::LoadScene("StarterScene");   // open the screen or state
//   }
//
// The registry sits below every feature; what a scenario needs of the shell comes through the
// context.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/prefs.h"

namespace orv {

struct ScenarioContext {
  PreferenceStore& prefs;   // the throw-away store, already installed as Prefs()
  std::string data_dir;     // its directory
  std::string server;       // the game server's address
  // Makes the client's persistent service root (time, session, audio, popups), once. The client
  // sets it: the features that write scenarios sit below the shell and cannot name it.
  std::function<void()> service_root;

  void OpenServiceRoot() const {
    if (service_root) service_root();
  }
};

struct Scenario {
  std::string name;         // lower-case letters, digits and '-'
  std::string description;
  std::function<void(ScenarioContext&)> run;
};

class Scenarios {
 public:
  // False (logged) for a bad or taken name.
  static bool Add(Scenario scenario);
  static const Scenario* Find(std::string_view name);
  // Sorted by name.
  static std::vector<const Scenario*> All();
  static bool ValidName(std::string_view name);
};

}  // namespace orv

#define ORV_SCENARIO(id, name, description)                                                   \
  static void OrvScenario_##id(::orv::ScenarioContext& ctx);                                  \
  [[maybe_unused]] static const bool orv_scenario_registered_##id =                           \
      ::orv::Scenarios::Add({name, description, &OrvScenario_##id});                          \
  static void OrvScenario_##id([[maybe_unused]] ::orv::ScenarioContext& ctx)
