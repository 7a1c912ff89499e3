#pragma once
// The small price-and-buy element any screen uses for a store product: the store's localised
// price (or "Not available" until the store sells it) and a buy button that asks the store.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"

namespace orv::monetisation {

class OfferElementUI final : public Component {
 public:
  Ref<ui::Label> NameText, DescriptionText, PriceText;
  Ref<ui::Button> BuyButton;
  Signal<> BuyTapped;

  // A card row: name and description on the left, the price button on the right.
  static OfferElementUI* BuildRow(ui::kit::Parent parent, Color accent, float height);
  // The height a row built by BuildRow needs when laid out as a tile (SetTile).
  static constexpr float kTileHeight = 212;
  // Lays a BuildRow card out as a tile (name, two lines of description, then the price button
  // across its foot) for narrow cards side by side, or back as the row.
  void SetTile(bool tile);
  bool Tile() const { return tile_; }

  void Bind(const std::string& product, const std::string& name, const std::string& description);
  void BindProduct(const std::string& product);
  // True when the store gave a price.
  bool RefreshPrice();
  const std::string& ProductId() const { return product_; }

  // The product's price into `label`; false (and "Not available") while the store has none.
  static bool SetPrice(ui::Label& label, const std::string& product);
  static void Buy(const std::string& product);

 private:
  std::string product_;
  bool tile_ = false;
};

}  // namespace orv::monetisation
