#include "game/events/exoplanet/screens/exoplanet_popups_demo.h"

#include <algorithm>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"
#include "wire/events/exoplanet_wire.h"

namespace orv::events {

// The shipped schedule (its rank bands) with every slot the exoplanet event's, so a window runs
// whatever the date.
EventsConfig ExoplanetDemoMode::Schedule() {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  file["lineup"] = {{"weekend", "exoplanet"}, {"weekday", "exoplanet"}};
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

void ExoplanetDemoMode::DecorateSeats(ScriptedEventServer& server, std::int32_t seat, std::int32_t orbits, std::int32_t step) {
  server.decorate = [seat, orbits, step = std::max(step, 1)](const std::string&, Json& answer) {
    if (answer.contains("player") && answer["player"].is_object()) ExoplanetWire::PutSeat(answer["player"], {seat, orbits});
    if (auto b = answer.find("bucket"); b != answer.end() && b->is_array())
      for (Json& row : *b) {
        const int rank = row.value("rank", 1);
        ExoplanetWire::PutSeat(row, {rank, std::max(1, 10 - rank / step)});
        row["planets"] = std::max(1, 10 - rank / step);
      }
  };
}

// Each row's system: its seat on the arms and its planets, as the server's answer carries them.
void ExoplanetDemoMode::Decorate(ScriptedEventServer& server) { DecorateSeats(server, 7, 3, 5); }

void ExoplanetDemoMode::Open(ExoplanetEventState& state, const Options& options) {
  state.SetUpgradeLevel(static_cast<std::int32_t>(ExoplanetUpgradeKind::NewOrbit), std::max(0, options.orbits - 1));
}

}  // namespace orv::events
