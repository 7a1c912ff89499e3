#pragma once
// The store as every screen sees it: the purchase controller installs these once the store
// service is up, and every buy button and price label goes through them (a screen never talks to
// the store service itself). Unset, there is no price and nothing can be bought.
#include <optional>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

struct StoreEvents {
  // The product id of a purchase the server verified and the game granted, raised once per
  // transaction.
  static inline Signal<std::string> PurchaseCompleted;
};

struct StorePrice {
  std::string price;     // "$0.99", as the store gives it
  std::string currency;  // ISO 4217
};

struct StoreFront {
  // The store's price of a product; none while the store is not ready or does not sell it.
  static inline Hook<std::optional<StorePrice>(const std::string& product)> PriceOf{"StoreFront::PriceOf"};
  // The purchase request of every buy button.
  static inline Hook<void(const std::string& product)> Purchase{"StoreFront::Purchase"};
  // Raised when the store's catalogue has loaded.
  static inline Signal<> ProductsReady;

  static std::optional<StorePrice> Price(const std::string& product) {
    return PriceOf ? PriceOf(product) : std::nullopt;
  }
  static bool CanBuy(const std::string& product) { return Purchase && Price(product).has_value(); }
};

}  // namespace orv
