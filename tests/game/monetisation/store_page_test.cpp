// The Shop tab's page laid out headless between the HUD's bars on each phone shape: its paid offers
// as rows on a tall page and as tiles three to a line on a wide one, each card's parts clear of
// one another, and a wide page's first line of offers whole under its ribbon.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace orv::test
