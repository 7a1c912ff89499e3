/*
 * Supplies event scenarios with prices and a schedule: prices are looked up in one store shared by
 * every call, and the schedule is the shipped JSON with its line-up rewritten before it is parsed.
 */
#include "game/events/framework/views/event_scenario_kit.h"

#include "engine/platform/codec.h"
#include "engine/platform/json_record.h"
#include "game/localization/localization.h"
#include "services/store/stand_in_store.h"

namespace orv::events {

std::optional<StorePrice> StandInScenarioPrice(const std::string& product) {
  // Made on the first call and kept for the process; a catalogue that fails to load is replaced by
  // a default one.
  static store::StandInStore* shop = [] {
    auto catalogue = store::ProductCatalogue::Load(Loc::AssetDir() + "/store/products.json");
    auto* s = new store::StandInStore(catalogue ? *catalogue : store::ProductCatalogue{}, "USD", codec::RandomBytes(32),
                                      std::make_shared<store::StandInLedger>(), [] { return std::int64_t{0}; });
    s->Initialize({});
    return s;
  }();
  const auto p = shop->Product(product);
  if (!p) return std::nullopt;
  return StorePrice{p->price_text, p->currency};
}

EventsConfig ScenarioScheduleFor(const std::string& mode) {
  Json file = Json::object();
  if (auto text = ReadTextFile(Loc::AssetDir() + "/server/events.json"))
    if (auto j = ParseJson(*text); j && j->is_object()) file = *j;
  // Replaces any line-up the file had, so it has to precede the dump.
  file["lineup"] = {{"weekend", mode}, {"weekday", mode}};
  if (!file.contains(mode)) file[mode] = Json::object();
  std::string error;
  auto c = ParseEventsConfig(file.dump(), &error);
  return c ? *c : EventsConfig{};
}

}  // namespace orv::events
