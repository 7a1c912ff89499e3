// The solar event walked through the gameplay scene itself (its own feature list, every folder's
// entries as the client links them) over the scripted server of the scenarios: the icon column
// shows the event's button while the window runs; joining and entering from the entry popup puts
// the HUD in the solar layout (the solar gem readout, the panel, the event's tab bar in the main
// one's place); the button then shows the board; the bar's exit gives the main run back with its
// own tab bar and gem readout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/solar/screens/solar_demo.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/shell/shell_scenes.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

class SolarWalk : public test::DriverTest {
 protected:
  void SetUp() override {
    test::DriverTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    popups = gameui::GamePopupController::Create();
    demo = std::make_unique<SolarDemo>(SolarDemo::Options{.own_rank = 0, .inside = false});
    EventModeRegistry::Main().Register(demo->system());
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
    auto* f = GameObject::Find("GameplayFeatures");
    features = f ? f->GetComponent<features::GameplayFeatures>() : nullptr;
  }
  void TearDown() override {
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    EventModeRegistry::Main().Unregister(demo->system());
    demo.reset();
    test::DriverTest::TearDown();
  }
  gameui::GameplayUI* Hud() const { return features->Parts().hud; }
  GameObject* EventButton() const {
    gameui::IconsUI* icons = Hud() ? Hud()->Icons.get() : nullptr;
    return icons ? icons->Button(gameui::IconsUI::SlotOf(EventModeId::Solar)) : nullptr;
  }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<SolarDemo> demo;
  features::GameplayFeatures* features = nullptr;
};

TEST_F(SolarWalk, FromTheButtonIntoTheSolarLayoutAndBack) {
  ASSERT_NE(features, nullptr);
  ASSERT_NE(Hud(), nullptr);
  ASSERT_TRUE(demo->system().Window().IsActive);
  GameObject* button = EventButton();
  ASSERT_NE(button, nullptr) << "the solar entry put no button in the icon column";
  EXPECT_TRUE(button->activeSelf()) << "the window runs";
  gameui::GameplayUI::EventLayout& layout = Hud()->Layout(EventModeId::Solar);
  GameObject* bar = layout.TabBar.get();
  ASSERT_NE(bar, nullptr) << "the solar layout has no tab bar";
  EXPECT_FALSE(bar->activeSelf());
  ASSERT_EQ(layout.Show.size(), 2u) << "the solar gem readout and the panel";
  for (const Ref<GameObject>& shown : layout.Show) EXPECT_FALSE(shown->activeSelf());
  ASSERT_TRUE(Hud()->EventGemText);

  auto* ui = button->GetComponent<EventButtonUI>();
  ASSERT_NE(ui, nullptr);
  ui->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(demo->system().IsJoined());
  ASSERT_TRUE(demo->solar().InEvent()) << "entering did not switch the run to the solar stops";
  EXPECT_TRUE(bar->activeSelf()) << "the event's tab bar takes the main one's place";
  EXPECT_FALSE(Hud()->TabBar->gameObject()->activeSelf());
  for (const Ref<GameObject>& shown : layout.Show) EXPECT_TRUE(shown->activeSelf());
  for (const Ref<GameObject>& hidden : layout.Hide) EXPECT_FALSE(hidden->activeSelf());
  demo->economy().gems.AwardDirect(75);
  Hud()->UpdateEventGemUI();
  EXPECT_NE(Hud()->EventGemText->text().find(std::to_string(demo->economy().gems.Balance())), std::string::npos);
  auto* panel = layout.Show[1]->GetComponent<SolarEventHudUI>();
  ASSERT_NE(panel, nullptr);
  Frames(3);
  EXPECT_EQ(panel->StopText->text(), demo->solar().StopName(1));

  // Inside, the button shows the board.
  ASSERT_EQ(popups->ActivePopup(), nullptr);
  ui->Open();
  Frames(3);
  EXPECT_NE(Open<EventBoardPopup>(), nullptr);
  popups->CloseAllPopups({});
  Frames(3);

  auto* tabs = bar->GetComponent<SolarEventTabBar>();
  ASSERT_NE(tabs, nullptr);
  tabs->ExitButton->onClick.Emit();
  Frames(12);
  EXPECT_FALSE(demo->solar().InEvent());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_TRUE(Hud()->TabBar->gameObject()->activeSelf());
  for (const Ref<GameObject>& hidden : layout.Hide) EXPECT_TRUE(hidden->activeSelf()) << "the main gem readout is back";
  EXPECT_TRUE(button->activeSelf());
}

// Inside the event on every phone shape (the screen turned under the running layout): the panel
// keeps clear of the minimap, the weapon list and the tab bar's buttons, and in landscape of the
// planet's whole view; its texts lie inside it; the skill strip the mode runs without is gone, so
// the list is not laid out around an empty hole, and it is back after leaving.
TEST_F(SolarWalk, ThePanelKeepsClearOfTheRunOnEveryScreenShape) {
  using test_support::WorldBox;
  ASSERT_NE(Hud(), nullptr);
  GameObject* strip = Hud()->BottomStrip.get();
  ASSERT_NE(strip, nullptr);
  // A player past the skills' reveal: the main run shows their strip.
  PlayerData::SetOnboardingStage(6);
  strip->SetActive(true);
  EventButton()->GetComponent<EventButtonUI>()->Open();
  Frames(3);
  Open<EventJoinPopup>()->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(demo->solar().InEvent());
  gameui::GameplayUI::EventLayout& layout = Hud()->Layout(EventModeId::Solar);
  auto* panel = layout.Show[1]->GetComponent<SolarEventHudUI>();
  auto* tabs = layout.TabBar->GetComponent<SolarEventTabBar>();
  ASSERT_TRUE(panel && tabs);
  EXPECT_FALSE(strip->activeSelf()) << "no skills in the event";
  weapons::WeaponListPage* list = features->Parts().weapon_list;
  ASSERT_NE(list, nullptr);
  GameObject* list_area = list->transform()->parent()->gameObject();
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    SCOPED_TRACE(test_support::Name(shape));
    Input::SetScreenSize(shape.width, shape.height);
    Frames(3);
    const Rect box = WorldBox(panel);
    ASSERT_GT(box.width, 0);
    if (Hud()->Minimap && Hud()->Minimap->gameObject()->activeInHierarchy()) {
      EXPECT_FALSE(box.Overlaps(WorldBox(Hud()->Minimap.get()))) << "the minimap";
    }
    EXPECT_FALSE(box.Overlaps(WorldBox(list_area))) << "the weapon list";
    for (ui::Button* b : {tabs->ExitButton.get(), tabs->UpgradesButton.get(), tabs->ShopButton.get()})
      EXPECT_FALSE(box.Overlaps(WorldBox(b))) << b->gameObject()->name();
    for (ui::Label* l : {panel->TimerText.get(), panel->RankText.get(), panel->StopText.get(), panel->MultiplierText.get()}) {
      const Rect t = WorldBox(l);
      EXPECT_TRUE(box.Contains(t.min()) && t.xMax() <= box.xMax() + 0.5f && t.yMax() <= box.yMax() + 0.5f)
          << l->gameObject()->name() << " lies outside the panel";
    }
    if (shape.width > shape.height) {
      const Rect view = Camera::Main()->PixelRect();
      EXPECT_FALSE(box.Overlaps(view)) << "the planet's view";
    }
  }
  Input::SetScreenSize(720, 1280);
  tabs->ExitButton->onClick.Emit();
  Frames(12);
  EXPECT_FALSE(demo->solar().InEvent());
  EXPECT_TRUE(strip->activeSelf()) << "the main run's skills are back";
}

}  // namespace
}  // namespace orv::events
