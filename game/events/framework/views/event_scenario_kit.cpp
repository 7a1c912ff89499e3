#include "game/events/framework/views/event_scenario_kit.h"

#include "engine/platform/codec.h"
#include "game/localization/localization.h"
#include "services/store/stand_in_store.h"

namespace orv::events {

std::optional<StorePrice> StandInScenarioPrice(const std::string& product) {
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

}  // namespace orv::events
