// The popup stack on real objects: guarded opens, the backdrop, the queue's pump, resets, the
// toast, and the shell's hook.
#include <stdexcept>

#include "engine/ui/events.h"
#include "game/ui/confirm_popup.h"
#include "game/ui/cost_text_tint.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/popup_panel_fit.h"
#include "game/weapons/ui/weapon_popups.h"
#include "tests/game/ui/popup_fixture.h"

namespace orv::gameui::testing {
namespace {

// Hands a click straight to the backdrop's listener, with no pointer position or hit test
// involved, so the outcome depends only on how the stack treats the click.
void TapBackdrop(GamePopupController* popups) {
  ui::PointerEventData e;
  popups->darkImage->GetComponent<ui::PointerListener>()->OnPointerClick(e);
}

// A popup whose panel was authored taller than the screen (a portrait panel on a landscape or
// short screen) scales as a whole to keep its title and buttons on screen; one that fits, or that
// has a fit of its own, is left as it is.
TEST_F(PopupTest, APopupTallerThanTheScreenScalesToKeepItsPanelOnScreen) {
  // Builds a template for a panel of the given size. The values are captured by copy because the
  // template runs later, inside ShowPopup. With own_fit the popup carries its own fitting
  // component and the room scale must leave it alone.
  auto sized = [](Vec2 size, bool own_fit) -> Template {
    return [size, own_fit] {
      auto popup = ui::kit::Popup(nullptr, "sized", size);
      popup.object()->AddComponent<ProbePopup>();
      if (own_fit) FitPanelToRoom(popup.object(), popup.panel().rect(), size);
      return popup.object();
    };
  };
  // The canvas is 720 by 1280, so half of it is 360 by 640, and a margin of 24 leaves 336 by 616.
  // A panel 1500 tall reaches 750 from the centre and gets 616 / 750, about 0.82. One 900 wide
  // reaches 450 and gets 336 / 450, about 0.75. A scale of -1 marks the case where no
  // PopupRoomScale may be attached.
  const struct {
    const char* name;
    Vec2 size;
    bool own_fit;
    float scale;
  } cases[] = {
      {"fits", {500, 400}, false, 1},
      {"taller than the screen", {600, 1500}, false, (640.f - 24) / 750},
      {"wider than the screen", {900, 400}, false, (360.f - 24) / 450},
      {"with its own fit", {600, 1500}, true, -1},
  };
  for (const auto& c : cases) {
    popups->ShowPopup(sized(c.size, c.own_fit), {}, false);
    driver.RunFrames(2);
    Popup* top = popups->OpenPopups().back();
    ASSERT_NE(top, nullptr) << c.name;
    if (c.scale > 0) {
      // The scale is read from the popup's root and not from its panel, since the popup shrinks as
      // a whole.
      EXPECT_NEAR(top->transform()->localScale().x, c.scale, 1e-3) << c.name;
      EXPECT_NE(top->GetComponent<PopupRoomScale>(), nullptr) << c.name;
    } else {
      EXPECT_EQ(top->GetComponent<PopupRoomScale>(), nullptr) << c.name << ": its own fit decides";
    }
    popups->CloseAllPopups({});
    // Thirty frames are one second at this step, which gives the closing popup time to leave the
    // stack. The next case reads the last open popup and must find its own there.
    driver.RunFrames(30);
    ASSERT_TRUE(popups->OpenPopups().empty()) << c.name;
  }
}

// A popup that fits itself (scales its own root, as the event popups do) keeps its own scale: the
// net steps aside instead of the two fighting every frame.
TEST_F(PopupTest, APopupThatScalesItselfKeepsItsOwnScale) {
  // Writes its scale again every frame, as a popup with its own fitting would. The room scale
  // alone would give 616 / 750, about 0.82, so reading 0.7 shows which of the two won.
  struct SelfFit : Component {
    void LateUpdate() override { transform()->setLocalScale({0.7f, 0.7f, 1}); }
  };
  popups->ShowPopup(
      [] {
        auto popup = ui::kit::Popup(nullptr, "self", {600, 1500});
        popup.object()->AddComponent<ProbePopup>();
        popup.object()->AddComponent<SelfFit>();
        return popup.object();
      },
      {}, false);
  driver.RunFrames(4);
  Popup* top = popups->OpenPopups().back();
  ASSERT_NE(top, nullptr);
  EXPECT_FLOAT_EQ(top->transform()->localScale().x, 0.7f);
  ASSERT_NE(top->GetComponent<PopupRoomScale>(), nullptr);
  // The net is still attached but has switched itself off, so it no longer writes the scale.
  EXPECT_FALSE(top->GetComponent<PopupRoomScale>()->enabled());
}

// A popup closed without being destroyed and shown again fits the room as it did the first time:
// its own fit (scaling the whole popup once even the floor height does not fit) and the net alike.
TEST_F(PopupTest, APopupShownAgainAfterAHideFitsAsBefore) {
  // With its own fit, the room is 1280 less two margins of 24, which is 1232, and 1232 / 1400
  // gives 0.88. The room scale gives 616 / 750, about 0.82, as for any centred panel 1500 tall.
  const struct {
    const char* name;
    bool own_fit;
    float scale;
  } cases[] = {
      {"its own fit below the floor", true, (1280.f - 48) / 1400},
      {"the room scale", false, (640.f - 24) / 750},
  };
  for (const auto& c : cases) {
    popups->ShowPopup(
        [own_fit = c.own_fit] {
          auto popup = ui::kit::Popup(nullptr, "reused", {600, 1500});
          popup.object()->AddComponent<ProbePopup>();
          // A floor of 1400 is more than the 1232 the room offers, so shrinking the panel to its
          // floor is not enough and the whole popup has to scale.
          if (own_fit) FitPanelToRoom(popup.object(), popup.panel().rect(), {600, 1500})->MinHeight = 1400;
          return popup.object();
        },
        {}, false);
    driver.RunFrames(2);
    Popup* popup = popups->OpenPopups().back();
    ASSERT_NE(popup, nullptr) << c.name;
    ASSERT_NEAR(popup->transform()->localScale().x, c.scale, 1e-3) << c.name << ": first showing";
    // Hiding leaves the root at scale 0 but keeps the object, so the same pointer is used again
    // below. A fit that took this 0 for the authored scale would keep the popup invisible after
    // Show.
    popup->Hide({}, false);
    driver.RunFrames(2);
    EXPECT_FLOAT_EQ(popup->transform()->localScale().x, 0) << c.name << ": hidden";
    popup->Show();
    EXPECT_FALSE(popup->hidden()) << c.name;
    driver.RunFrames(2);
    EXPECT_NEAR(popup->transform()->localScale().x, c.scale, 1e-3) << c.name << ": shown again";
    // Empties the stack so that the next case starts without this popup.
    popups->ResetForSceneReload();
    driver.RunFrames(2);
  }
}

// Rects are given as x, y, width and height around a centre at 0, which is also the point the
// scale works from. What counts is therefore the edge furthest from 0 and not the size of the
// panel.
TEST(PopupRoomScaleTest, TheScaleKeepsEveryEdgeInsideTheRoom) {
  const Rect room{-360, -640, 720, 1280};
  // The room reaches 360 and 640 from the centre, or 336 and 616 inside the margins. A panel
  // reaching 630 is still on screen and keeps 1, while one reaching 650 is off it and shrinks to
  // the margins, 616 / 650. The off-centre panel runs from -200 to 800, so its top decides: 616 /
  // 800. The tallest would need 616 / 4000, about 0.15, and is held at the floor of 0.5.
  const struct {
    const char* name;
    Rect panel;
    float scale;
  } cases[] = {
      {"inside", {-300, -500, 600, 1000}, 1},
      {"exactly to the margins", {-336, -616, 672, 1232}, 1},
      {"on screen, inside the margins: as authored", {-350, -630, 700, 1260}, 1},
      {"just off screen: to the margins", {-300, -650, 600, 1300}, 616.f / 650},
      {"too tall", {-300, -800, 600, 1600}, 616.f / 800},
      {"off centre, its top the furthest", {-300, -200, 600, 1000}, 616.f / 800},
      {"far too small a room: the floor", {-300, -4000, 600, 8000}, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(RoomScale(c.panel, room, 24), c.scale, 1e-4) << c.name;
}

// The probe stores its completion before it throws, so both the popup and the failure path could
// run it. The exact counts of done check that only one of them does.
TEST_F(PopupTest, AFailedDirectOpenLeavesNoPopupNoBackdropAndCompletesOnce) {
  int done = 0;
  ProbePopup::throw_in_init = true;
  popups->ShowPopup(ProbeTemplate("broken"), [&] { ++done; }, false);
  EXPECT_TRUE(Logged("failed to open: init failed"));
  EXPECT_EQ(done, 1) << "a popup that never opened completes at once";
  EXPECT_FALSE(popups->IsPopupShowing());
  EXPECT_FALSE(DarkOn());
  EXPECT_EQ(PopupObjects(), 0) << "the half-built popup is gone";

  // Over an open popup the backdrop stays, under that popup.
  ProbePopup::throw_in_init = false;
  popups->ShowPopup(ProbeTemplate("below"), {}, false);
  // The flag is static and read inside Init, so it is off while the popup below opens and on again
  // for the one that must fail over it.
  ProbePopup::throw_in_init = true;
  popups->ShowPopup(ProbeTemplate("broken"), [&] { ++done; }, false);
  EXPECT_EQ(done, 2);
  ASSERT_NE(popups->ActivePopup(), nullptr);
  EXPECT_EQ(static_cast<ProbePopup*>(popups->ActivePopup())->tag, "below");
  EXPECT_TRUE(DarkOn());
  EXPECT_EQ(PopupObjects(), 1);
  // The backdrop has to be the sibling directly before the open popup. Any lower and it would not
  // dim what lies between them; any higher and it would cover the popup.
  EXPECT_EQ(popups->darkImage->transform()->GetSiblingIndex() + 1,
            popups->ActivePopup()->transform()->GetSiblingIndex());
}

// The probe does not take an AttackKind, so handing the weapon over fails before Init is reached.
// The result must match a failed Init: one completion, no backdrop and no leftover object.
TEST_F(PopupTest, AFailedHandOverIsContainedLikeAFailedInit) {
  int done = 0;
  *popups->Field("WeaponInfoPopup") = ProbeTemplate("no weapon input");
  weapons::OpenWeaponInfoPopup(*popups, AttackKind::Basic, [&] { ++done; }, false);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(DarkOn());
  EXPECT_EQ(PopupObjects(), 0);
  EXPECT_TRUE(journal.empty()) << "nothing was initialised";
}

// The first entry throws and opens nothing. The second must still open within the same single
// frame, so a failed entry may neither stop the pump nor use up a frame.
TEST_F(PopupTest, QueuedOpensRunGuardedAndTheQueueGoesOn) {
  popups->EnqueuePopup([] { throw std::runtime_error("queued open failed"); }, 0, 0);
  popups->EnqueuePopup([this] { popups->ShowPopup(ProbeTemplate("next"), {}, false); }, 0, 1);
  EXPECT_TRUE(popups->IsPopupActive()) << "queued entries count as active";
  driver.RunFrames(1);
  EXPECT_TRUE(Logged("queued open failed"));
  ASSERT_NE(popups->ActivePopup(), nullptr);
  EXPECT_EQ(static_cast<ProbePopup*>(popups->ActivePopup())->tag, "next");
  EXPECT_TRUE(popups->queue().empty());
}

TEST_F(PopupTest, QueueWaitsForTheCoverAndTheGapAfterAClose) {
  bool covered = true;
  // The controller asks this callback for the cover state, so changing the local variable is
  // enough to lift the cover.
  popups->mainScreenCovered = [&] { return covered; };
  popups->EnqueuePopup([this] { popups->ShowPopup(ProbeTemplate("queued"), {}, false); }, 0, 0, "k");
  driver.RunSeconds(1.0);
  EXPECT_EQ(popups->ActivePopup(), nullptr);
  covered = false;
  // The second spent under the cover does not count towards the gap. After 0.3 s in the open
  // nothing has opened, and after 0.6 s the popup is there, so the gap ends between the two.
  driver.RunSeconds(0.3);
  EXPECT_EQ(popups->ActivePopup(), nullptr) << "the gap restarts when the cover lifts";
  driver.RunSeconds(0.3);
  EXPECT_NE(popups->ActivePopup(), nullptr);
}

TEST_F(PopupTest, DirectOpensStackAndTheBackdropSitsUnderTheTop) {
  popups->ShowPopup(ProbeTemplate("first"), {}, false);
  popups->ShowPopup(ProbeTemplate("second"), {}, false);
  ASSERT_EQ(popups->OpenPopups().size(), 2u);
  Popup* top = popups->ActivePopup();
  EXPECT_EQ(static_cast<ProbePopup*>(top)->tag, "second");
  EXPECT_EQ(popups->darkImage->transform()->GetSiblingIndex() + 1, top->transform()->GetSiblingIndex());
  // Each popup has a Backdrop child of its own. It is switched off on the stack, where the shared
  // one does the dimming.
  EXPECT_FALSE(top->transform()->Find("Backdrop")->gameObject()->activeSelf()) << "one dimming layer";
  // Long enough for both the backdrop's fade and the panel's scaling to reach their end values.
  driver.RunSeconds(0.4);
  EXPECT_NEAR(popups->darkImage->color().a, PopupController::kDarkAlpha, 1e-4);
  EXPECT_NEAR(top->transform()->Find("Panel")->localScale().x, 1.0f, 1e-3) << "scaled in";
}

TEST_F(PopupTest, BackdropTapClosesOnlyPopupsThatAllowIt) {
  int done = 0;
  popups->ShowPopup(ProbeTemplate("sticky", false), [&] { ++done; }, false);
  TapBackdrop(popups);
  EXPECT_NE(popups->ActivePopup(), nullptr);
  // The two completions add different amounts, so 10 means that only the top popup's ran. The
  // sticky popup would have added 1.
  popups->ShowPopup(ProbeTemplate("light"), [&] { done += 10; }, false);
  TapBackdrop(popups);
  EXPECT_EQ(done, 10) << "the top popup closed with its own completion";
  EXPECT_EQ(static_cast<ProbePopup*>(popups->ActivePopup())->tag, "sticky");
}

TEST_F(PopupTest, CloseExistingOpensAfterTheTopClosedAndKeepsTheBackdrop) {
  popups->ShowPopup(ProbeTemplate("old"), {}, false);
  popups->ShowPopup(ProbeTemplate("new"), {}, true);
  // The old popup's hide hook runs before the new popup's Init, so the two never overlap on the
  // stack.
  EXPECT_EQ(journal, (std::vector<std::string>{"old init", "old on hide", "new init"}));
  ASSERT_EQ(popups->OpenPopups().size(), 1u);
  EXPECT_EQ(static_cast<ProbePopup*>(popups->ActivePopup())->tag, "new");
  EXPECT_TRUE(DarkOn());
}

TEST_F(PopupTest, ResetDropsEverythingWithoutCleanUpOrCompletions) {
  int done = 0;
  popups->ShowPopup(ProbeTemplate("a"), [&] { ++done; }, false);
  popups->ShowPopup(ProbeTemplate("b"), [&] { ++done; }, false);
  // No frame runs before the reset, so this entry is still queued then. Together with two popups
  // and a toast, every kind of state the reset has to drop is present.
  popups->EnqueuePopup([] {}, 5, 0);
  popups->ShowWarning("careful");
  journal.clear();
  popups->ResetForSceneReload();
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(journal.empty()) << "no clean-up hook ran";
  EXPECT_FALSE(popups->IsPopupActive());
  // The toast needs this check of its own, because PopupObjects leaves toasts out of its count.
  EXPECT_FALSE(popups->IsWarningActive());
  EXPECT_FALSE(DarkOn());
  EXPECT_EQ(PopupObjects(), 0);
}

TEST_F(PopupTest, ASecondWarningReplacesTheFirstAtOnce) {
  popups->ShowWarning("first");
  WarningUI* first = popups->warning();
  ASSERT_NE(first, nullptr);
  popups->ShowWarning("second");
  WarningUI* second = popups->warning();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(popups->IsWarningActive());
  driver.RunSeconds(1.0);
  EXPECT_EQ(popups->warning(), second) << "the replaced toast no longer clears the tracked one";
  // This makes 2.5 s since the second toast appeared, just past its 2.3 s life. The check at 1 s
  // falls well inside that life.
  driver.RunSeconds(1.5);
  EXPECT_FALSE(popups->IsWarningActive()) << "the slide lives 2.3 s";
}

// Shell code reaches the stack through PopupFactory. A plain object without a Popup component gets
// a HostedPopup, so that the stack can track and close it like the others.
TEST_F(PopupTest, ShellHookGoesThroughTheStack) {
  int closed = 0;
  // A shell popup knows nothing of the popup base; its own buttons decide, not the backdrop.
  Template shell_popup = [] { return ui::CreateUiObject("NoConnectionPopup"); };
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  PopupFactory::ShowPopup("NoConnectionPopup", shell_popup, true, [&] { ++closed; });
  EXPECT_TRUE(PopupFactory::IsPopupActive());
  ASSERT_NE(popups->ActivePopup(), nullptr);
  EXPECT_NE(dynamic_cast<HostedPopup*>(popups->ActivePopup()), nullptr);
  TapBackdrop(popups);
  EXPECT_TRUE(PopupFactory::IsPopupActive());
  PopupFactory::CloseActivePopup(true, [&] { closed += 10; });
  // The completion given at opening adds 1 and the one given at closing adds 10, so 11 means that
  // each ran exactly once.
  EXPECT_EQ(closed, 11);
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  EXPECT_FALSE(DarkOn());

  // Starts as true, so the false expected below can only come from the callback.
  bool answer = true;
  PopupFactory::ShowConfirm("Leave?", "Sure?", "Yes", "No", [&](bool yes) { answer = yes; });
  PopupFactory::CloseAllPopups();
  EXPECT_FALSE(answer) << "a dialog closed by the stack answers no";
}

}  // namespace
}  // namespace orv::gameui::testing

namespace orv::gameui::testing {
namespace {

TEST_F(PopupTest, CostTintRestoresTheColourALabelHadBeforeItsFirstTint) {
  const Color own{0.9f, 0.9f, 1, 1}, short_of{1, 0.2f, 0.2f, 1};
  // The remembered colours are static and outlive a test, so they are dropped before and after
  // this one.
  CostTextTint::Clear();
  auto* label = ui::kit::Label(popups->popupCanvas.get(), "1,200").label();
  label->setColor(own);
  CostTextTint::Apply(label, false);
  EXPECT_EQ(label->color(), own) << "without the resource registry a label keeps its colour";
  CostTextTint::InsufficientCostColor = [&]() -> std::optional<Color> { return short_of; };
  CostTextTint::Apply(label, false);
  EXPECT_EQ(label->color(), short_of);
  // The tint must go back to the colour seen before its first change, not to whatever the label
  // shows now. Otherwise this green would survive the next call.
  label->setColor({0, 1, 0, 1});  // changed by someone in between
  CostTextTint::Apply(label, true);
  EXPECT_EQ(label->color(), own);
  CostTextTint::Apply(nullptr, false);
  // The callback holds a reference to a local colour, so it has to be removed before the test
  // returns.
  CostTextTint::InsufficientCostColor = nullptr;
  CostTextTint::Clear();
}

}  // namespace
}  // namespace orv::gameui::testing

namespace orv::gameui::testing {
namespace {

// A tap counts only if the button is disabled both at the press and at the release. One that
// becomes disabled or enabled in between reports nothing, and neither does the right pointer
// button.
TEST_F(PopupTest, DisabledButtonTapsAreReportedOnlyWhenPressedAndReleasedDisabled) {
  auto button = ui::kit::Button(popups->popupCanvas.get(), "Upgrade");
  ui::Button* b = button.button();
  DisabledButtonTap* tap = DisabledButtonTap::On(b);
  EXPECT_EQ(DisabledButtonTap::On(b), tap) << "one per button";
  int tapped = 0;
  tap->Tapped.Connect([&] { ++tapped; });
  struct Case {
    const char* name;
    bool interactable_at_down, interactable_at_up;
    ui::PointerButton pointer;
    int expected;
  };
  const Case cases[] = {
      {"disabled throughout", false, false, ui::PointerButton::Left, 1},
      {"disabled while pressed", true, false, ui::PointerButton::Left, 0},
      {"enabled again before release", false, true, ui::PointerButton::Left, 0},
      {"secondary pointer button", false, false, ui::PointerButton::Right, 0},
  };
  // The same button and tap component serve every case, so the counter and both interactable
  // states are set afresh each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tapped = 0;
    ui::PointerEventData e;
    e.button = c.pointer;
    b->setInteractable(c.interactable_at_down);
    b->OnPointerDown(e);
    b->setInteractable(c.interactable_at_up);
    b->OnPointerClick(e);
    EXPECT_EQ(tapped, c.expected);
  }
}

}  // namespace
}  // namespace orv::gameui::testing
