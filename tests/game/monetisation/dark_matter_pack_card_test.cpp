// The dark-matter pack card, headless: hidden while the supernova layer is locked, then the plain
// pack, the epic one once the plain is owned (with what it pays at once for past supernovas), and
// hidden once both are owned, telling its screen each time the shown pack changes.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "popup_fixture.h"
#include "game/supernova/views/dark_matter_pack_card.h"
#include "game/supernova/supernova_system.h"

namespace orv::test {
namespace {

using monetisation::DarkMatterPackCardUI;

class PackCardTest : public PopupStateTest {
 protected:
  void SetUp() override {
    PopupStateTest::SetUp();
    SupernovaSystem::Config = &config;
    SupernovaSystem::ShowEverything = [this] { return unlocked; };
  }
  void TearDown() override {
    SupernovaSystem::ShowEverything = nullptr;
    SupernovaSystem::Config = nullptr;
    PopupStateTest::TearDown();
  }
  SupernovaConfig config;
  bool unlocked = false;
};

TEST_F(PackCardTest, ShowsTheOfferedPackUntilBothAreOwned) {
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  DarkMatterPackCardUI* card = DarkMatterPackCardUI::Build(canvas, 132);
  int changes = 0;
  Connection c = card->Changed.Connect([&changes] { ++changes; });
  EXPECT_FALSE(card->Showing()) << "the layer is locked";
  EXPECT_FALSE(card->gameObject()->activeSelf());

  unlocked = true;
  card->Refresh();
  EXPECT_EQ(card->ShownPack(), 0);
  EXPECT_TRUE(card->gameObject()->activeSelf());
  EXPECT_EQ(card->Offer->ProductId(), "brasko.darkmatterpack");
  EXPECT_EQ(card->Offer->NameText->text(), Loc::Get("UI.Store.DarkMatterPackTitle"));

  PlayerData::ApplySupernovaReset(640, 640);  // a past supernova: buying now pays for it too
  PlayerData::SetDarkMatterPackOwned(false, true);
  EXPECT_EQ(card->ShownPack(), 1) << "the epic pack once the plain one is owned";
  EXPECT_EQ(card->Offer->ProductId(), "brasko.epicdarkmatterpack");
  EXPECT_NE(card->Offer->DescriptionText->text().find(Loc::Get("UI.Store.DarkMatterPackInstant", "").substr(0, 4)),
            std::string::npos)
      << card->Offer->DescriptionText->text();

  PlayerData::SetDarkMatterPackOwned(true, true);
  EXPECT_FALSE(card->Showing());
  EXPECT_FALSE(card->gameObject()->activeSelf());
  EXPECT_EQ(changes, 3) << "locked -> plain -> epic -> none";
  c.Disconnect();
}

}  // namespace
}  // namespace orv::test
