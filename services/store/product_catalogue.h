#pragma once
// The products the game sells (assets/store/products.json), read by the stand-in store for its
// prices and by the game server for the price bands a receipt must fall in. Outside input: the
// reader bounds every list and text and refuses the file whole when any entry is out of form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::store {

struct PriceBand {
  std::string currency;           // ISO 4217
  std::int64_t amount_micros = 0;  // the price the store asks
  std::int64_t min_micros = 0;     // what a receipt may carry (taxes and rounding of the stores)
  std::int64_t max_micros = 0;
};

struct ProductDef {
  std::string id;
  bool consumable = true;  // false: owned for good, restored on a new install
  std::vector<PriceBand> prices;

  const PriceBand* PriceIn(std::string_view currency) const;
  bool InBand(std::string_view currency, std::int64_t micros) const;
};

class ProductCatalogue {
 public:
  static constexpr std::size_t kMaxProducts = 256;
  static constexpr std::size_t kMaxPrices = 16;

  static std::optional<ProductCatalogue> Parse(std::string_view text, std::string* error = nullptr);
  static std::optional<ProductCatalogue> Load(const std::string& path, std::string* error = nullptr);

  const ProductDef* Find(std::string_view id) const;
  const std::vector<ProductDef>& products() const { return products_; }

 private:
  std::vector<ProductDef> products_;
};

}  // namespace orv::store
