// The icon column's entries registered by features: an entry's button shows and hides with its
// rule and goes with its handle, a slot has one owner, a reveal holds a button back, and an entry
// without a rule leaves its button to its owner.
#include "game/hud/hud_icons.h"
#include "game/hud/hud_modes.h"
#include "tests/game/hud/hud_fixture.h"

namespace orv::gameui::testing {
namespace {

class HudIconsTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    IconsHooks::Reset();
    Build();
  }
  void TearDown() override {
    IconsUI::Now = nullptr;
    IconsHooks::Reset();
    HudTest::TearDown();
  }
  // A stand-in button for `slot`, as a feature hands it over.
  GameObject* Place(IconSlot slot) {
    GameObject* b = ui::CreateUiObject("Button" + std::to_string(static_cast<int>(slot)));
    hud->Icons->SetButton(slot, b);
    return b;
  }
  // A slot no event mode's registration took.
  static IconSlot FeatureSlot() { return IconSlot::Foot4; }
};

TEST_F(HudIconsTest, AnEntryShowsItsButtonByItsRuleAndGoesWithItsHandle) {
  const IconSlot slot = FeatureSlot();
  ASSERT_FALSE(HudModes::OwnerOf(slot).has_value());
  GameObject* before = Place(slot);
  EXPECT_FALSE(before->activeSelf()) << "a slot no feature holds stays hidden";

  bool on = true;
  HookHandle entry = HudIcons::Register(slot, {.visible = [&on] { return on; }});
  ASSERT_TRUE(entry.connected());
  ASSERT_NE(HudIcons::Of(slot), nullptr);
  GameObject* button = Place(slot);
  EXPECT_TRUE(button->activeSelf()) << "the rule applies as the button is placed";
  on = false;
  EXPECT_TRUE(button->activeSelf()) << "asked again only when its owner says so";
  HudIcons::Changed(slot);
  EXPECT_FALSE(button->activeSelf());
  on = true;
  HudIcons::Changed(slot);
  EXPECT_TRUE(button->activeSelf());

  // The feature goes: its entry with it, and the slot hides on the next refresh.
  entry.Disconnect();
  EXPECT_EQ(HudIcons::Of(slot), nullptr);
  hud->Icons->RefreshAll();
  EXPECT_FALSE(button->activeSelf());
  EXPECT_TRUE(HudIcons::Register(slot, {.visible = [] { return true; }}).connected()) << "free for the next owner";
}

TEST_F(HudIconsTest, OneOwnerPerSlot) {
  const IconSlot slot = FeatureSlot();
  HookHandle first = HudIcons::Register(slot, {.visible = [] { return true; }});
  ASSERT_TRUE(first.connected());
  HookHandle second = HudIcons::Register(slot, {.visible = [] { return false; }});
  EXPECT_FALSE(second.connected()) << "a second feature's claim is refused";
  GameObject* button = Place(slot);
  EXPECT_TRUE(button->activeSelf()) << "the first owner's rule answers";

  // The settings button is the HUD's, and a mode's slot is the mode's, both ways round.
  EXPECT_FALSE(HudIcons::Register(IconSlot::Settings, {.visible = [] { return false; }}).connected());
  EXPECT_FALSE(HudIcons::Register(static_cast<IconSlot>(kIconSlotCount), {}).connected());
  for (std::size_t i = 0; i < events::kMaxEventModes; ++i) {
    const auto mode = static_cast<events::EventModeId>(i);
    const std::optional<IconSlot> taken = HudModes::Of(mode).button;
    if (!taken) continue;
    SCOPED_TRACE(static_cast<int>(i));
    EXPECT_FALSE(HudIcons::Register(*taken, {.visible = [] { return true; }}).connected());
    EXPECT_EQ(HudIcons::Of(*taken), nullptr);
  }
  const events::EventModeId some_mode = events::EventModeId::Solar;
  const HudModeEntry saved = HudModes::Of(some_mode);
  HudModes::Register(some_mode, {.button = slot});
  EXPECT_FALSE(HudModes::Of(some_mode).button.has_value()) << "a mode cannot take a feature's slot";
  HudModes::Register(some_mode, saved);

  // A handle that outlives its entry removes nothing of the next owner's.
  Connection stale = first.Release();
  Connection copy = stale;
  stale.Disconnect();
  EXPECT_EQ(HudIcons::Of(slot), nullptr);
  HookHandle next = HudIcons::Register(slot, {.visible = [] { return false; }});
  ASSERT_TRUE(next.connected());
  copy.Disconnect();
  EXPECT_TRUE(next.connected());
  EXPECT_NE(HudIcons::Of(slot), nullptr);
}

TEST_F(HudIconsTest, ARevealHoldsTheButtonBackUntilItOpens) {
  const IconSlot slot = FeatureSlot();
  bool revealed = false;
  HookHandle entry = HudIcons::Register(slot, {.visible = [] { return true; }});
  HookHandle reveal = HudIcons::Reveal(slot, [&revealed] { return revealed; });
  ASSERT_TRUE(reveal.connected());
  EXPECT_FALSE(HudIcons::Reveal(slot, [] { return true; }).connected()) << "one reveal per slot";
  GameObject* button = Place(slot);
  EXPECT_FALSE(button->activeSelf());
  revealed = true;
  IconsHooks::OnboardingChanged.Emit();
  EXPECT_TRUE(button->activeSelf()) << "a reveal's change asks the slots it holds again";
  revealed = false;
  reveal.Disconnect();
  IconsHooks::OnboardingChanged.Emit();
  EXPECT_TRUE(button->activeSelf()) << "a slot without a reveal is not asked on a reveal's change";
  hud->Icons->RefreshAll();
  EXPECT_TRUE(button->activeSelf()) << "without its reveal the rule alone answers";
}

TEST_F(HudIconsTest, AnEntryWithoutARuleLeavesItsButtonToItsOwner) {
  const IconSlot slot = FeatureSlot();
  HookHandle entry = HudIcons::Register(slot, {});
  GameObject* button = Place(slot);
  EXPECT_TRUE(button->activeSelf());
  button->SetActive(false);
  hud->Icons->RefreshAll();
  HudIcons::Changed(slot);
  EXPECT_FALSE(button->activeSelf()) << "the column never shows it";
  button->SetActive(true);
  hud->Icons->RefreshAll();
  EXPECT_TRUE(button->activeSelf()) << "nor hides it";

  // A rule that ends its own entry while it is asked answers once, and the slot is free after.
  entry.Disconnect();
  HookHandle self;
  self = HudIcons::Register(slot, {.visible = [&self] {
                                     self.Disconnect();
                                     return true;
                                   }});
  HudIcons::Changed(slot);
  EXPECT_TRUE(button->activeSelf());
  EXPECT_EQ(HudIcons::Of(slot), nullptr);
}

TEST_F(HudIconsTest, APolledEntryIsAskedAgainOnTheColumnsPeriod) {
  double clock = 0;
  IconsUI::Now = [&clock] { return clock; };
  const IconSlot slot = FeatureSlot();
  bool on = true;
  HookHandle entry = HudIcons::Register(slot, {.visible = [&on] { return on; }, .polled = true});
  GameObject* button = Place(slot);
  driver.RunFrames(1);
  on = false;
  clock += IconsUI::EventScheduleCheckSeconds / 2;
  driver.RunFrames(1);
  EXPECT_TRUE(button->activeSelf());
  clock += IconsUI::EventScheduleCheckSeconds;
  driver.RunFrames(1);
  EXPECT_FALSE(button->activeSelf());
}

}  // namespace
}  // namespace orv::gameui::testing
