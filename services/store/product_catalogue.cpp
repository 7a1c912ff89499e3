/*
 * Turns the text of a product list into ProductDef entries with prices in whole micros, and
 * answers lookups by id and by currency. Load reads a file and passes its text to Parse, which
 * fills a local catalogue and returns it only after the last entry has passed; the first fault
 * ends the parse with a message instead. The lookups scan linearly and return pointers into the
 * catalogue's own vectors, so a result must not outlive the catalogue it came from.
 */
#include "services/store/product_catalogue.h"

#include <cmath>

#include "engine/platform/json_record.h"

namespace orv::store {
namespace {

constexpr double kMaxAmount = 100000;

// Rounds instead of truncating, because a decimal such as 0.99 has no exact double and could
// otherwise lose a micro; it becomes 990000. The range check comes first and keeps the product at
// or below 100000000000, far inside 64 bits.
std::optional<std::int64_t> Micros(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < 0 || d > kMaxAmount) return std::nullopt;
  return std::llround(d * 1'000'000);
}

bool IsProductId(const std::string& s) {
  if (s.empty() || s.size() > 128) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_')) return false;
  return true;
}

}  // namespace

const PriceBand* ProductDef::PriceIn(std::string_view currency) const {
  for (const auto& p : prices)
    if (p.currency == currency) return &p;
  return nullptr;
}

// Both ends count as inside. A currency the product has no price in is never in band.
bool ProductDef::InBand(std::string_view currency, std::int64_t micros) const {
  const PriceBand* p = PriceIn(currency);
  return p && micros >= p->min_micros && micros <= p->max_micros;
}

std::optional<ProductCatalogue> ProductCatalogue::Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ProductCatalogue> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) return fail("not a JSON object");
  const auto list = j->find("products");
  if (list == j->end() || !list->is_array()) return fail("no products list");
  if (list->size() > kMaxProducts) return fail("more than " + std::to_string(kMaxProducts) + " products");
  ProductCatalogue c;
  for (const auto& p : *list) {
    if (!p.is_object()) return fail("a product is not an object");
    ProductDef def;
    const auto id = p.find("id");
    if (id == p.end() || !id->is_string() || !IsProductId(id->get<std::string>())) return fail("a product id is not in form");
    def.id = id->get<std::string>();
    // The search sees only the entries accepted so far, which is enough to catch the second of two
    // equal ids.
    if (c.Find(def.id)) return fail("product " + def.id + " is listed twice");
    const auto kind = p.find("kind");
    if (kind == p.end() || !kind->is_string()) return fail(def.id + ": no kind");
    if (*kind == "consumable") def.consumable = true;
    else if (*kind == "non_consumable") def.consumable = false;
    else return fail(def.id + ": kind must be consumable or non_consumable");
    const auto prices = p.find("prices");
    if (prices == p.end() || !prices->is_array() || prices->empty() || prices->size() > kMaxPrices)
      return fail(def.id + ": 1 to " + std::to_string(kMaxPrices) + " prices");
    for (const auto& pr : *prices) {
      if (!pr.is_object()) return fail(def.id + ": a price is not an object");
      PriceBand band;
      const auto cur = pr.find("currency");
      if (cur == pr.end() || !cur->is_string()) return fail(def.id + ": a price has no currency");
      band.currency = cur->get<std::string>();
      if (band.currency.size() != 3 || band.currency.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
        return fail(def.id + ": currency " + band.currency + " is not an ISO 4217 code");
      if (def.PriceIn(band.currency)) return fail(def.id + ": currency " + band.currency + " twice");
      const auto amount = pr.contains("amount") ? Micros(pr["amount"]) : std::nullopt;
      // A missing min or max falls back to the amount, so an amount of 0.99 with only a min of 0.9
      // gives the band 900000 to 990000. A bound that is present but invalid stays empty and fails
      // the check below; it does not fall back.
      const auto lo = pr.contains("min") ? Micros(pr["min"]) : amount;
      const auto hi = pr.contains("max") ? Micros(pr["max"]) : amount;
      if (!amount || !lo || !hi || *lo > *amount || *amount > *hi)
        return fail(def.id + ": " + band.currency + " needs min <= amount <= max, each 0 to 100000");
      band.amount_micros = *amount;
      band.min_micros = *lo;
      band.max_micros = *hi;
      def.prices.push_back(std::move(band));
    }
    c.products_.push_back(std::move(def));
  }
  return c;
}

std::optional<ProductCatalogue> ProductCatalogue::Load(const std::string& path, std::string* error) {
  const auto text = ReadTextFile(path);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return Parse(*text, error);
}

const ProductDef* ProductCatalogue::Find(std::string_view id) const {
  for (const auto& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace orv::store
