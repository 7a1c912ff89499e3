#pragma once
// The shelves a selling feature brings to the Shop tab's page, registered from the feature's own
// folder: each is built into its place on the page when the page is built, set up once with the
// page and refreshed with it. The page names no feature; a place holds its shelves by `order`.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/format.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/views/offer_element_ui.h"

namespace orv::monetisation {

enum class StoreShelfPlace {
  PaidOffers,     // rows of the paid offers' grid, after the prestige packs
  AfterBoosters,  // a section of the page's list between the boosters and the gem packs
};

// What a built shelf does with the page.
class StoreShelfView {
 public:
  virtual ~StoreShelfView() = default;
  // Once, when the page is set up.
  virtual void Init() {}
  // With every refresh of the page.
  virtual void Refresh() {}
};

// What the page hands a shelf while it is built.
struct StoreShelfParts {
  ui::kit::Parent parent = nullptr;  // the grid of its place, or the page's list
  // A paid row of the grid (PaidOffers only), priced and refreshed with the page's offers.
  std::function<OfferElementUI*(const std::string& product, const std::string& title, const std::string& description,
                                Color accent)>
      add_offer;
  // A section heading in the page's ribbon look, sized with the page.
  std::function<void(ui::kit::Parent parent, const char* key)> ribbon;
  // Lays out the offers' grids again, when a shelf's row showed or hid outside a page refresh.
  std::function<void()> relayout;
};

struct StoreShelf {
  StoreShelfPlace place = StoreShelfPlace::PaidOffers;
  std::int32_t order = 0;
  std::function<std::unique_ptr<StoreShelfView>(const StoreShelfParts&)> build;
};

class StoreShelves {
 public:
  static void Register(StoreShelf shelf);
  // The shelves of a place, by order (registration order among equals).
  static std::vector<const StoreShelf*> At(StoreShelfPlace place);

 private:
  static std::vector<StoreShelf>& All();
};

// A feature's registration file holds one of these at namespace scope (linked whole into the
// client by `orv_registrations`).
struct StoreShelfRegistration {
  explicit StoreShelfRegistration(StoreShelf shelf) { StoreShelves::Register(std::move(shelf)); }
};

// A gem price as the page writes it.
inline std::string StoreGemCost(std::int64_t gems) { return fmt::Format(gems, "N0") + ui::kit::SpriteTag(kIconGem); }

}  // namespace orv::monetisation
