/*
 * Drives the shell's state machine, loading bar, resource lookups, salted hash and menu through
 * their public calls and checks what each leaves behind. The fixture-based tests build their
 * objects by hand, then step the fixture's driver by frames or seconds, so nothing advances
 * between two checks unless the driver runs. Whether a test calls ControllerManager::Create()
 * matters: the menu takes a different path to its scene with those controllers than without them.
 * The resource and hash tests need no engine fixture.
 */
#include "engine/render/sprite_factory.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/core/hash_string_helper.h"
#include "game/shell/game_resources.h"
#include "game/shell/loading_ui.h"
#include "game/shell/menu_scene_controller.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class GameStateTest : public ShellTest {};

TEST_F(GameStateTest, TheSceneStartsLoadedThenPlayingAndPausingSwitchesThePlayClock) {
  ControllerManager::Create();
  TimeController* time = ControllerManager::Time();
  std::vector<GameState> seen;
  GameController::StateChanged.Connect([&](GameState s) { seen.push_back(s); });
  auto* gc = GameObject::Create("GameController")->AddComponent<GameController>();
  driver.RunFrames(1);
  // Both states arrive within the first frame, in this order, so the listener has to be connected
  // before the component is added.
  EXPECT_EQ(seen, (std::vector<GameState>{GameState::Loaded, GameState::Playing}));
  EXPECT_TRUE(Logged("[GameController] State changed to: Loaded"));
  EXPECT_TRUE(time->isGameplayActive());
  gc->PauseGame(true);
  gc->PauseGame(true);
  // Two startup states plus one announcement for each PauseGame(true) make four; a repeated pause
  // is not filtered out.
  EXPECT_EQ(seen.size(), 4u) << "pausing twice announces twice";
  EXPECT_FALSE(time->isGameplayActive());
  EXPECT_FALSE(GameController::IsRunning());
  const float paused_at = gc->GameDuration;
  driver.RunSeconds(1);
  // Exact equality is intended: a paused second must add nothing at all, while the resumed second
  // below gets a tolerance for frame steps.
  EXPECT_EQ(gc->GameDuration, paused_at);
  gc->PauseGame(false);
  EXPECT_TRUE(time->isGameplayActive());
  driver.RunSeconds(1);
  EXPECT_NEAR(gc->GameDuration - paused_at, 1.0f, 0.05f);
}

TEST_F(GameStateTest, TheLoadingBarJumpsToItsEndWhenTheGateOpens) {
  const struct {
    double open_at;
    float before_min, before_max;
  } cases[] = {{1.0, 0.3f, 0.8f}, {20.0, 0.99f, 0.99f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open_at);
    Engine::Reset();
    ResetStatics();
    LoadingUI* ui = LoadingUI::Create();
    driver.RunSeconds(c.open_at);
    EXPECT_GE(ui->fill(), c.before_min - 1e-4f);
    EXPECT_LE(ui->fill(), c.before_max + 1e-4f);
    StarterSceneController::GameReady.Emit();
    // No frame runs after the emit, so the jump must happen inside the signal handler, with the
    // bar's width following in the same call.
    EXPECT_NEAR(ui->fill(), 0.99f, 1e-5f);
    EXPECT_NEAR(ui->loadingBar->sizeDelta().x, 0.99f * LoadingUI::kBarWidth, 1e-3f);
    EXPECT_NEAR(ui->loadingBar->sizeDelta().y, LoadingUI::kBarHeight, 1e-4f);
  }
}

TEST(GameResourcesTest, RarityLookupsClampAndFallBack) {
  GameResources r;
  // With no colours set, any rarity gives white. With three set, 7 clamps to index 2 (blue) and -3
  // to index 0 (red).
  EXPECT_EQ(r.GetRarityColor(2), (Color{1, 1, 1, 1}));
  r.RarityColors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  EXPECT_EQ(r.GetRarityColor(7), (Color{0, 0, 1, 1}));
  EXPECT_EQ(r.GetRarityColor(-3), (Color{1, 0, 0, 1}));
  EXPECT_EQ(r.GetRarityBackground(1), nullptr);
  auto a = SpriteFactory::Circle(4), b = SpriteFactory::Circle(6), c = SpriteFactory::Circle(8);
  r.RarityBackgroundSprites = {a, b, c};
  r.BlueprintCardBackgrounds = {b, nullptr};
  // Index 0 has its own sprite, index 1 is null and index 2 is past the end of the two-entry list;
  // the last two read RarityBackgroundSprites at the same index, giving b and c.
  EXPECT_EQ(r.GetBlueprintBackground(0), b);
  EXPECT_EQ(r.GetBlueprintBackground(1), b) << "an unset entry falls back to the rarity background";
  EXPECT_EQ(r.GetBlueprintBackground(2), c);
  EXPECT_EQ(GameResources::GetRarityDisplayName(3), "Legendary");
  EXPECT_EQ(GameResources::GetRarityDisplayName(9), "9");
  EXPECT_EQ(GameResources::GetSubStatDisplayName(2), "Energy Regen");
  EXPECT_EQ(GameResources::GetItemTypeDisplayName(-1), "-1");
}

TEST(HashStringHelperTest, SaltsChangeTheDigestOfTheSameInput) {
  const std::string a = HashStringHelper::GetSha256Hash("{\"x\":1}", "salt-one");
  const std::string b = HashStringHelper::GetSha256Hash("{\"x\":1}", "salt-two");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Pins the order of the hashed text: prefix, salt, then input. Changing that order would change
  // every digest.
  EXPECT_EQ(a, codec::Sha256Hex(std::string(HashStringHelper::kPrefix) + "salt-one{\"x\":1}"));
}

}  // namespace
}  // namespace orv::testing

namespace orv::testing {
namespace {

class MenuSceneTest : public ShellTest {};

TEST_F(MenuSceneTest, TheSectorLabelAndASinglePlay) {
  int loads = 0;
  SceneManager::Register("TestScene", [&](Scene&) { ++loads; });
  Prefs().SetInt("orvantis.sector", 7);
  GameObject* go = ui::CreateUiObject("Menu");
  auto* label = go->AddComponent<ui::Label>();
  auto* button = ui::CreateUiObject("Play", go->transform())->AddComponent<ui::Button>();
  auto* menu = go->AddComponent<MenuSceneController>();
  menu->currentSectorLabel = label;
  menu->playButton = button;
  driver.RunFrames(1);
  EXPECT_EQ(label->text(), "Sector 7");
  // Pressing the button replaces the scene and destroys it, so only this Ref can be examined
  // afterwards; the raw pointer would dangle.
  Ref<ui::Button> play(button);
  button->Press();
  EXPECT_EQ(loads, 1) << "no scene service: the scene loads directly";
  EXPECT_FALSE(play) << "and replaces the menu at once";
}

TEST_F(MenuSceneTest, PlayStartsOnceBehindTheCover) {
  int loads = 0;
  SceneManager::Register("TestScene", [&](Scene&) { ++loads; });
  ControllerManager::Create();
  GameObject* go = ui::CreateUiObject("Menu");
  auto* button = ui::CreateUiObject("Play", go->transform())->AddComponent<ui::Button>();
  auto* menu = go->AddComponent<MenuSceneController>();
  menu->playButton = button;
  driver.RunFrames(1);
  button->Press();
  EXPECT_FALSE(button->interactable());
  // Calls the handler directly because the button is already non-interactable; this proves the
  // menu's own guard, not just the disabled button.
  menu->OnPlayButtonClicked();
  EXPECT_TRUE(menu->starting());
  EXPECT_FALSE(ControllerManager::SceneLoading()->pendingScene()) << "the second start is ignored, not queued";
  driver.RunSeconds(6);
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace orv::testing
