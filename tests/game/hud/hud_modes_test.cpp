// The modes' HUD entries: what the registrations linked into the client hold, how the registry
// treats stray ids and a slot claimed twice, and what the HUD does for a mode with no entry.
#include <set>

#include "game/hud/hud_modes.h"
#include "tests/game/hud/hud_fixture.h"
#include "wire/events/mode_descriptor.h"

namespace orv::gameui::testing {
namespace {

using events::EventModeId;
using L = HudModeEntry::Layout;

// Puts a mode's registered entry back when the test ends, so no test leaks into the next.
class EntryGuard {
 public:
  explicit EntryGuard(EventModeId m) : mode_(m), saved_(HudModes::Of(m)) {}
  ~EntryGuard() { HudModes::Register(mode_, saved_); }

 private:
  EventModeId mode_;
  HudModeEntry saved_;
};

std::vector<EventModeId> AllModes() {
  std::vector<EventModeId> all;
  for (const auto& d : events::ModeDescriptors::All()) all.push_back(d.id);
  return all;
}

TEST(HudModesTest, EveryModeRegistersAButtonOfItsOwn) {
  std::set<IconSlot> taken;
  for (EventModeId m : AllModes()) {
    SCOPED_TRACE(events::ModeDescriptors::Of(m).name);
    const HudModeEntry& e = HudModes::Of(m);
    ASSERT_TRUE(e.button.has_value()) << "every mode registers its button";
    EXPECT_TRUE(taken.insert(*e.button).second) << "no slot shared";
    EXPECT_EQ(HudModes::OwnerOf(*e.button), m);
  }
}

TEST(HudModesTest, StrayIdsAndASlotClaimedTwiceAreRefused) {
  struct Case {
    const char* name;
    EventModeId mode;
  };
  const Case strays[] = {{"past the last mode", static_cast<EventModeId>(events::kMaxEventModes)},
                         {"far out", static_cast<EventModeId>(99)},
                         {"negative", static_cast<EventModeId>(-1)}};
  for (const Case& c : strays) {
    SCOPED_TRACE(c.name);
    HudModes::Register(c.mode, {.layout = L::Overlay, .button = IconSlot::Event6});
    EXPECT_FALSE(HudModes::HasLayout(c.mode));
    EXPECT_FALSE(HudModes::Of(c.mode).button.has_value());
    EXPECT_EQ(IconsUI::SlotOf(c.mode), IconSlot::Settings) << "a slot no refresh touches";
  }

  // Two modes naming one slot: the holder keeps it, the newcomer keeps its layout without a button.
  const EventModeId holder = AllModes()[1], newcomer = AllModes()[2];
  const IconSlot slot = *HudModes::Of(holder).button;
  EntryGuard keep(newcomer);
  HudModes::Register(newcomer, {.layout = L::Overlay, .button = slot});
  EXPECT_EQ(HudModes::OwnerOf(slot), holder);
  EXPECT_FALSE(HudModes::Of(newcomer).button.has_value());
  EXPECT_TRUE(HudModes::HasLayout(newcomer));
  // Registering again under its own id replaces the mode's entry, slot and all.
  const HudModeEntry own = HudModes::Of(holder);
  EntryGuard keep_holder(holder);
  HudModes::Register(holder, own);
  EXPECT_EQ(HudModes::OwnerOf(slot), holder);
}

// A mode that registered nothing (one still to come) has no layout to switch to and no button to
// show, whatever the hooks answer.
TEST_F(HudTest, AModeWithoutAnEntryChangesNothingOnTheHud) {
  const EventModeId mode = AllModes().back();
  const IconSlot slot = *HudModes::Of(mode).button;
  EntryGuard keep(mode);
  HudModes::Register(mode, {});
  IconsHooks::Reset();
  IconsHooks::EventButtonVisible = [](EventModeId) { return true; };
  Build();
  hud->Icons->SetButton(slot, ui::CreateUiObject("Orphan"));
  EXPECT_FALSE(hud->Icons->Button(slot)->activeSelf()) << "a slot no mode holds stays hidden";
  GameObject* shown = ui::kit::Rect(hud->gameObject(), "Shown").object();
  hud->Layout(mode).Hide = {shown};
  hud->SetEventMode(mode);
  EXPECT_EQ(GameplayUI::ActiveMode, std::nullopt);
  EXPECT_TRUE(shown->activeSelf());
  hud->Icons->SetEventMode(mode, true);
  EXPECT_FALSE(hud->Icons->Latched());
  IconsHooks::Reset();
}

// A scene that hides the whole HUD but what it keeps: the run strip's own fit, which brings the
// strip back each frame on the main screen, leaves it hidden until the mode is left.
TEST_F(HudTest, AHideAllModeKeepsTheRunStripHiddenUntilLeft) {
  const EventModeId mode = AllModes().back();
  EntryGuard keep(mode);
  HudModes::Register(mode, {.layout = L::HideAll, .button = HudModes::Of(mode).button});
  Build();
  Frame();
  Transform* strip = hud->transform()->Find("RunStrip");
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->gameObject()->activeSelf());
  hud->SetEventMode(mode);
  Frame();
  Frame();
  EXPECT_FALSE(strip->gameObject()->activeSelf());
  hud->SetEventMode(std::nullopt);
  Frame();
  EXPECT_TRUE(strip->gameObject()->activeSelf());
}

}  // namespace
}  // namespace orv::gameui::testing
