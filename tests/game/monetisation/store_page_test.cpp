// The Shop tab's page laid out headless between the HUD's bars on each phone shape: its paid offers
// as rows on a tall page and as tiles three to a line on a wide one, each card's parts clear of
// one another, and a wide page's first line of offers whole under its ribbon; the shelves a
// feature registers, built in their places and kept with the page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "game/monetisation/views/store_tab_page.h"
#include "game/seams/store_hooks.h"
#include "popup_fixture.h"

namespace orv::test {
namespace {

using monetisation::OfferElementUI;
using monetisation::StoreTabPage;

using test_support::Apart;
using test_support::Inside;
constexpr auto Box = [](const Component* c) { return test_support::WorldBox(c); };

class StorePageTest : public PopupStateTest {};

TEST_F(StorePageTest, OffersStandAsRowsWhenTallAndAsTilesThreeToALineWhenWide) {
  ui::fonts::EnsureSystemFonts();  // the shipped faces, for the descriptions' lines
  // A store that sells (a closed one says so above the offers).
  StoreFront::PriceOf = [](const std::string&) -> std::optional<StorePrice> { return StorePrice{"$0.99", "USD"}; };
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    GameObject* go = StoreTabPage::Build();
    go->transform()->SetParent(canvas->transform(), false);
    auto* page = go->GetComponent<StoreTabPage>();
    page->Init(nullptr);
    page->OnPageShown();
    Frames(3);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const bool wide = shape.width > shape.height;
    ASSERT_FALSE(page->RowGrids.empty()) << at;
    ui::GridLayoutGroup* paid = page->RowGrids.front().get();
    EXPECT_EQ(paid->constraintCount, wide ? 3 : 1) << at;

    const Rect view = Box(page->List.get());
    int whole = 0;
    for (int i = 0; i < paid->transform()->childCount(); ++i) {
      GameObject* row = paid->transform()->GetChild(i)->gameObject();
      auto* offer = row->GetComponent<OfferElementUI>();
      if (!row->activeSelf() || !offer) continue;
      EXPECT_EQ(offer->Tile(), wide) << at;
      const Rect card = Box(offer);
      const Rect name = Box(offer->NameText.get()), desc = Box(offer->DescriptionText.get()),
                 buy = Box(offer->BuyButton.get());
      for (const Rect& part : {name, desc, buy}) EXPECT_TRUE(Inside(part, card)) << at;
      EXPECT_TRUE(Apart(name, buy) && Apart(desc, buy)) << "the texts run under the button, " << at;
      // A row's description box reaches up into the name's (its first line sits under the name's
      // text); a tile's stand apart.
      if (wide) {
        EXPECT_TRUE(Apart(name, desc)) << at;
      }
      // Every description keeps within its two lines.
      EXPECT_LE(offer->DescriptionText->CurrentLayout().lines.size(), 2u) << offer->DescriptionText->text() << ", " << at;
      whole += Inside(card, view);
    }
    // Wide: the first line of three whole under the ribbon; tall: at least the first three rows.
    EXPECT_GE(whole, 3) << "offers shown whole at the top of the page, " << at;
    Destroy(canvas->gameObject());
    Frames(1);
  }
  StoreFront::PriceOf = {};
}

// A store that sells nothing (no store service, as in a client started without the store's key)
// says so above the offers; a store with prices does not.
TEST_F(StorePageTest, AClosedStoreSaysSoAboveTheOffers) {
  test_support::ResetHeadlessUiScene(720, 1280);
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "prices" : "no prices");
    StoreFront::PriceOf = [open](const std::string&) -> std::optional<StorePrice> {
      if (!open) return std::nullopt;
      return StorePrice{"$0.99", "USD"};
    };
    GameObject* go = StoreTabPage::Build();
    go->transform()->SetParent(canvas->transform(), false);
    auto* page = go->GetComponent<StoreTabPage>();
    page->Init(nullptr);
    page->OnPageShown();
    Frames(2);
    ASSERT_TRUE(page->ClosedNotice);
    EXPECT_EQ(page->ClosedNotice->activeSelf(), !open);
    Destroy(go);
    Frames(1);
  }
  StoreFront::PriceOf = {};
}

// Shelves registered as a feature's registration file would, in both places and out of order: each
// is built where its place is on the page, in its order there, set up once and refreshed with the
// page; a paid shelf's rows are priced with the page's offers.
struct ShelfLog {
  std::vector<std::string> built;
  int inits = 0, refreshes = 0;
};
ShelfLog& Log() {
  static ShelfLog log;
  return log;
}

class CountingShelf final : public monetisation::StoreShelfView {
 public:
  void Init() override { ++Log().inits; }
  void Refresh() override { ++Log().refreshes; }
};

std::unique_ptr<monetisation::StoreShelfView> PaidShelf(const monetisation::StoreShelfParts& parts, const char* product) {
  Log().built.push_back(product);
  OfferElementUI* row = parts.add_offer(product, "Fixture", "", Color{1, 1, 1, 1});
  row->gameObject()->setName(product);
  return std::make_unique<CountingShelf>();
}

TEST_F(StorePageTest, RegisteredShelvesStandInTheirPlacesAndFollowThePage) {
  using monetisation::StoreShelfPlace;
  using monetisation::StoreShelves;
  StoreShelves::Register({.place = StoreShelfPlace::PaidOffers, .order = 2,
                          .build = [](const auto& parts) { return PaidShelf(parts, "fixture.second"); }});
  StoreShelves::Register({.place = StoreShelfPlace::AfterBoosters, .order = 0, .build = [](const auto& parts) {
                            Log().built.push_back("section");
                            EXPECT_FALSE(parts.add_offer) << "a section has no offers' grid";
                            ui::kit::Column(parts.parent, 0).Name("FixtureSection");
                            return std::make_unique<CountingShelf>();
                          }});
  StoreShelves::Register({.place = StoreShelfPlace::PaidOffers, .order = 1,
                          .build = [](const auto& parts) { return PaidShelf(parts, "fixture.first"); }});
  StoreFront::PriceOf = [](const std::string& product) -> std::optional<StorePrice> {
    if (product == "fixture.first") return StorePrice{"$1.23", "USD"};
    return StorePrice{"$0.99", "USD"};
  };
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  GameObject* go = StoreTabPage::Build();
  go->transform()->SetParent(canvas->transform(), false);
  auto* page = go->GetComponent<StoreTabPage>();
  EXPECT_EQ(Log().built, (std::vector<std::string>{"fixture.first", "fixture.second", "section"}));

  // The paid rows follow the prestige packs in their order; the section stands after the boosters.
  Transform* paid = page->RowGrids.front()->transform();
  ASSERT_GE(paid->childCount(), 6);
  EXPECT_EQ(paid->GetChild(4)->gameObject()->name(), "fixture.first");
  EXPECT_EQ(paid->GetChild(5)->gameObject()->name(), "fixture.second");
  Transform* content = page->ContentRect->transform();
  int boosters = -1, section = -1;
  for (int i = 0; i < content->childCount(); ++i) {
    const std::string& name = content->GetChild(i)->gameObject()->name();
    if (name == "Boosters") boosters = i;
    if (name == "FixtureSection") section = i;
  }
  ASSERT_GE(boosters, 0);
  EXPECT_EQ(section, boosters + 1);

  page->Init(nullptr);
  page->Init(nullptr);
  EXPECT_EQ(Log().inits, 3) << "each shelf set up once";
  const int refreshed = Log().refreshes;
  EXPECT_GE(refreshed, 3) << "the page's first refresh reaches every shelf";
  page->OnPageShown();
  EXPECT_EQ(Log().refreshes, refreshed + 3);
  auto* first = paid->GetChild(4)->gameObject()->GetComponent<OfferElementUI>();
  ASSERT_TRUE(first && first->PriceText);
  EXPECT_EQ(first->PriceText->text(), "$1.23");

  Destroy(canvas->gameObject());
  Frames(1);
  StoreFront::PriceOf = {};
}

}  // namespace
}  // namespace orv::test
