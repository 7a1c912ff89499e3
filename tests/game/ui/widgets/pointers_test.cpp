// Tutorial pointers and their registry, the badge's pop and pulse, and the pooled pop-up text's
// timeline (pop, rise, fade, back to its pool) and its end when switched off.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/anim/pool.h"
#include "engine/ui/kit/kit.h"
#include "game/ui/widgets/pointers.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::widgets {
namespace {

// Steps tutorial pointers, a notification badge and pooled pop-up texts through fixed frames and
// checks what shows after each stretch of time. PlayTutorial and StopTutorial set a pointer's wish
// to show, while the overlay count, page cover, popup cover, turn root and focus are static state
// on TutorialUI that can hold it back. That state outlives a test, so the fixture resets the
// registry on both sides of each one. visualsOn is read straight after a call, but pops, bobs and
// fades need the driver to run first.
TEST(PointerRule, ShowsOnlyWhenWantedAndNothingCoversIt) {
  struct Case {
    bool wants;
    int overlays;
    bool covered, hide_on_page, visible;
  };
  const Case cases[] = {
      {true, 0, false, true, true},  {false, 0, false, true, false}, {true, 1, false, true, false},
      {true, 0, true, true, false},  {true, 0, true, false, true},   {true, 2, true, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointerVisible(c.wants, c.overlays, c.covered, c.hide_on_page), c.visible)
        << c.wants << c.overlays << c.covered << c.hide_on_page;
}

class WidgetTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    TutorialUI::ResetRegistry();
    canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  }
  void TearDown() override {
    TutorialUI::ResetRegistry();
    UiTest::TearDown();
  }
  // The Hand child is made before the component is added, so it is there when AddComponent runs;
  // the pop test finds it already scaled to 0 with nothing wired by hand.
  TutorialUI* MakePointer(bool hide_on_page = true) {
    GameObject* go = ui::CreateUiObject("Pointer", canvas->transform());
    ui::CreateUiObject("Hand", go->transform());
    auto* p = go->AddComponent<TutorialUI>();
    p->HideWhilePageOpen = hide_on_page;
    return p;
  }
  Canvas* canvas = nullptr;
  FixedStepDriver driver{1.0 / 60.0};
};

TEST_F(WidgetTest, PointerHidesUnderOverlaysAndPagesAndComesBack) {
  TutorialUI* main = MakePointer();
  TutorialUI* tab = MakePointer(false);
  // The cover is set before either pointer plays, so PlayTutorial itself has to take it into
  // account.
  TutorialUI::SetMainScreenCovered(true);
  main->PlayTutorial();
  tab->PlayTutorial();
  EXPECT_FALSE(main->visualsOn());
  EXPECT_TRUE(tab->visualsOn());
  TutorialUI::SetMainScreenCovered(false);
  EXPECT_TRUE(main->visualsOn());

  // Overlays are counted, not flagged: 0, 1, 2, then back to 1 after one pop, so both pointers
  // stay hidden, even the tab one that ignores the page cover.
  TutorialUI::PushFullScreenOverlay();
  TutorialUI::PushFullScreenOverlay();
  TutorialUI::PopFullScreenOverlay();
  EXPECT_FALSE(main->visualsOn());
  EXPECT_FALSE(tab->visualsOn());
  TutorialUI::PopFullScreenOverlay();
  EXPECT_TRUE(main->visualsOn());
  // One pop more than there were pushes: the count stops at 0 instead of going to -1, which would
  // swallow the next push.
  TutorialUI::PopFullScreenOverlay();
  EXPECT_EQ(TutorialUI::OverlayCount(), 0);
}

// A popup over the HUD holds back the HUD's pointers, the tab bar's too, but not the popup's own
// (another canvas), and a pointer played while the popup shows waits for it to close.
TEST_F(WidgetTest, APopupHoldsBackThePointersUnderItsCoverOnly) {
  TutorialUI* main = MakePointer();
  TutorialUI* tab = MakePointer(false);
  Canvas* popup_canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  GameObject* go = ui::CreateUiObject("PopupPointer", popup_canvas->transform());
  ui::CreateUiObject("Hand", go->transform());
  auto* own = go->AddComponent<TutorialUI>();
  main->PlayTutorial();
  own->PlayTutorial();
  // The cover is named by its object, and the pointers under that object's transform are the ones
  // held back; own sits on popup_canvas and is untouched, though both canvases use the same
  // preset.
  TutorialUI::SetPopupCover(canvas->gameObject());
  tab->PlayTutorial();
  EXPECT_FALSE(main->visualsOn());
  EXPECT_FALSE(tab->visualsOn());
  EXPECT_TRUE(own->visualsOn());
  // tab was played under the cover and is not played again: its request was kept, so lifting the
  // cover alone brings it up.
  TutorialUI::SetPopupCover(nullptr);
  EXPECT_TRUE(main->visualsOn());
  EXPECT_TRUE(tab->visualsOn());
  EXPECT_TRUE(own->visualsOn());
}

// Under the turn root at most one pointer shows: the first that asked and can show, the next
// when it stops, is destroyed or its page goes out of sight; a pointer on the focused control goes
// first; pointers outside the root are not held.
TEST_F(WidgetTest, PointersUnderTheTurnRootShowOneAtATime) {
  auto make_under = [](Transform* parent) {
    GameObject* go = ui::CreateUiObject("Pointer", parent);
    ui::CreateUiObject("Hand", go->transform());
    return go->AddComponent<TutorialUI>();
  };
  GameObject* page = ui::CreateUiObject("Page", canvas->transform());
  GameObject* tab = ui::CreateUiObject("Tab", canvas->transform());
  TutorialUI* run = MakePointer();
  TutorialUI* on_page = make_under(page->transform());
  TutorialUI* on_tab = make_under(tab->transform());
  Canvas* other = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  TutorialUI* free_a = make_under(other->transform());
  TutorialUI* free_b = make_under(other->transform());
  // Joins the names of the visible pointers under the root, so two at once would read run+page and
  // fail the comparison. An empty string means none shows.
  auto shown = [&] {
    std::string s;
    const std::pair<Ref<TutorialUI>, const char*> all[] = {{run, "run"}, {on_page, "page"}, {on_tab, "tab"}};
    for (const auto& [p, name] : all)
      if (p && p->visualsOn()) s += std::string(s.empty() ? "" : "+") + name;
    return s;
  };
  TutorialUI::TakeTurnsUnder(canvas->gameObject());
  free_a->PlayTutorial();
  free_b->PlayTutorial();
  run->PlayTutorial();
  on_page->PlayTutorial();
  EXPECT_EQ(shown(), "run") << "the first to ask";
  EXPECT_TRUE(free_a->visualsOn() && free_b->visualsOn()) << "pointers outside the root are not held";

  run->StopTutorial();
  EXPECT_EQ(shown(), "page") << "the turn passes when the holder stops";
  // Asking again puts run behind on_page in the queue; this order decides who follows the tab's
  // pointer further down.
  run->PlayTutorial();
  EXPECT_EQ(shown(), "page") << "the holder keeps its turn while it can show";

  page->SetActive(false);
  // Switching the page off is not a call on TutorialUI, so the test asks for the turn to be worked
  // out again.
  TutorialUI::RefreshTurns();
  EXPECT_EQ(shown(), "run") << "a hidden page's pointer gives the turn up";
  page->SetActive(true);
  // on_page can show again and asked earlier, yet run holds the turn now and is not interrupted.
  TutorialUI::RefreshTurns();
  EXPECT_EQ(shown(), "run");

  on_tab->PlayTutorial();
  // Focus overrides the rule that the holder keeps its turn: run is showing and loses it to on_tab
  // at once, without a refresh.
  TutorialUI::SetTurnFocus(tab);
  EXPECT_EQ(shown(), "tab") << "the focused control's pointer goes first";
  on_tab->StopTutorial();
  EXPECT_EQ(shown(), "page") << "then the first in the order they asked (the run's asked again later)";

  TutorialUI::SetPopupCover(canvas->gameObject());
  EXPECT_EQ(shown(), "");
  TutorialUI::SetPopupCover(nullptr);
  EXPECT_EQ(shown(), "page");

  Destroy(on_page->gameObject());
  driver.RunFrames(1);
  TutorialUI::RefreshTurns();
  EXPECT_TRUE(run->visualsOn()) << "a destroyed holder's turn passes at the next refresh";

  TutorialUI::TakeTurnsUnder(nullptr);
  on_tab->PlayTutorial();
  EXPECT_TRUE(run->visualsOn() && on_tab->visualsOn()) << "without a root nothing is held";
}

TEST_F(WidgetTest, PointerPopsInBobsAndPopsOutToInactive) {
  TutorialUI* p = MakePointer();
  Transform* hand = p->transform()->GetChild(0);
  EXPECT_FLOAT_EQ(hand->localScale().x, 0);
  p->PlayTutorial();
  driver.RunSeconds(0.3);
  EXPECT_NEAR(hand->localScale().x, 1, 1e-4f);
  driver.RunSeconds(0.5);
  EXPECT_GT(hand->localPosition().y, 20);  // bobbing up toward 30
  p->StopTutorial();
  // StopTutorial does not switch the object off at once; the pop-out plays first and the object is
  // inactive after it, here within 0.35 s.
  driver.RunSeconds(0.35);
  EXPECT_FALSE(p->gameObject()->activeSelf());
  // A destroyed pointer leaves the registry: re-applying skips it.
  p->PlayTutorial();
  Destroy(p->gameObject());
  driver.RunFrames(1);
  // An entry left behind in the registry would be used here after its object is gone. There is no
  // expectation: reaching the end is the check.
  TutorialUI::PushFullScreenOverlay();
  TutorialUI::PopFullScreenOverlay();
}

TEST_F(WidgetTest, BuiltPointersPopInAndBobTowardWhatTheyPointAt) {
  struct Case {
    PointerDirection points;
    float sign;  // which way the arrow moves from rest: toward its control
  } cases[] = {{PointerDirection::Down, -1}, {PointerDirection::Up, 1}};
  for (const Case& c : cases) {
    TutorialUI* t = BuildTutorialPointer(canvas->transform(), {0.5f, 0.5f}, {0, 0}, c.points);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->gameObject()->activeSelf()) << "off until played";
    Transform* body = t->child.get();
    ASSERT_NE(body, nullptr);
    const float rest = body->localPosition().y;
    ShowPointer(t->gameObject(), true);
    driver.RunSeconds(0.3);
    EXPECT_TRUE(t->gameObject()->activeSelf());
    EXPECT_NEAR(body->localScale().x, 1, 1e-4f);
    driver.RunSeconds(0.45);
    // Multiplying by sign turns both directions into a positive distance: an arrow pointing down
    // that has moved by -10 gives -10 * -1 = 10, above 8.
    EXPECT_GT((body->localPosition().y - rest) * c.sign, 8) << "bobbing toward the control";
    // Drawn over whatever the HUD builds later, under the popups.
    auto* layer = t->GetComponent<Canvas>();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->overrideSorting());
    EXPECT_GT(layer->sortingOrder(), ui::kit::kHudSortingOrder);
    EXPECT_LT(layer->sortingOrder(), ui::kit::kPopupSortingOrder);
    ShowPointer(t->gameObject(), false);
    driver.RunSeconds(0.35);
    EXPECT_FALSE(t->gameObject()->activeSelf());
  }
  // A plain object without the component is switched on and off.
  GameObject* plain = ui::CreateUiObject("Plain", canvas->transform());
  ShowPointer(plain, false);
  EXPECT_FALSE(plain->activeSelf());
  ShowPointer(plain, true);
  EXPECT_TRUE(plain->activeSelf());
  ShowPointer(nullptr, true);
}

TEST_F(WidgetTest, BadgeSwitchedOffDuringItsPopEndsAtZeroWithoutPulse) {
  GameObject* go = ui::CreateUiObject("Badge", canvas->transform());
  auto* badge = go->AddComponent<NotificationUI>();
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0);
  badge->EnableNotification(true);
  driver.RunSeconds(0.1);
  badge->EnableNotification(false);
  // 0.6 s is longer than the 0.4 s in which the pop leads into the pulse below, so a pulse still
  // queued from the interrupted pop would show up here.
  driver.RunSeconds(0.6);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0);
  EXPECT_FALSE(badge->pulsing());

  badge->EnableNotification(true);
  driver.RunSeconds(0.4);
  EXPECT_TRUE(badge->pulsing());
  // The scale before the refresh is the lower bound for the next frame: a restart from 0 would
  // fall below it.
  const float s = go->transform()->localScale().x;
  badge->EnableNotification(true);  // a refresh does not restart the pulse
  driver.RunFrames(1);
  EXPECT_TRUE(badge->pulsing());
  EXPECT_GE(go->transform()->localScale().x, s);
}

TEST_F(WidgetTest, BadgeTypeChoosesItsSprite) {
  GameObject* go = ui::CreateUiObject("Badge", canvas->transform());
  auto* img = go->AddComponent<ui::Image>();
  auto* badge = go->AddComponent<NotificationUI>();
  badge->image = img;
  badge->adSprite = ui::kit::Theme::Current().IconSprite(kIconPlay);
  badge->notificationSprite = ui::kit::Theme::Current().IconSprite(kIconInfo);
  badge->SetType(NotificationType::Ad);
  EXPECT_EQ(img->sprite(), badge->adSprite);
  badge->SetType(NotificationType::Notification);
  EXPECT_EQ(img->sprite(), badge->notificationSprite);
  badge->SetType(static_cast<NotificationType>(7));
  EXPECT_EQ(img->sprite(), badge->notificationSprite);
}

TEST_F(WidgetTest, PopupTextTimelineEndsBackInItsPool) {
  anim::ObjectPool pool(PopupTextTemplate());
  auto* text = pool.SpawnAs<TextUI>({0, 0, 0}, 0, canvas->transform());
  ASSERT_NE(text, nullptr);
  text->pool = &pool;
  text->SetText("+1.2K");
  auto* rt = text->GetComponent<RectTransform>();
  rt->setAnchoredPosition({0, 100});
  text->Play();
  Transform* t = text->transform();
  CanvasGroup* group = text->canvasGroup.get();
  const double dt = 1.0 / 600.0;
  // Ten of these steps fit in one frame at 60 per second, so the check lands close to the 1.2 peak
  // at 0.15 s instead of up to a whole frame beside it.
  FixedStepDriver fine(dt);
  fine.RunSeconds(0.15 + dt);
  EXPECT_NEAR(t->localScale().x, 1.2f, 0.02f);
  EXPECT_NEAR(rt->anchoredPosition().y, 100, 0.5f);
  fine.RunSeconds(0.09);
  EXPECT_NEAR(t->localScale().x, 1.0f, 0.01f);
  fine.RunSeconds(0.36);  // 0.6 s: the fade starts
  EXPECT_NEAR(group->alpha(), 1, 0.02f);
  fine.RunSeconds(0.4);  // 1.0 s: faded out
  EXPECT_NEAR(group->alpha(), 0, 0.02f);
  // Invisible is not finished: the rise outlasts the fade, so the text still counts as active here
  // and is parked only by 1.16 s.
  EXPECT_TRUE(pool.Owns(text->gameObject()));
  EXPECT_EQ(pool.CountActive(), 1);
  fine.RunSeconds(0.16);  // 1.16 s: risen 80 and parked
  EXPECT_EQ(pool.CountActive(), 0);
  EXPECT_EQ(pool.CountParked(), 1);

  // Handed out again, it starts over from its new place.
  auto* again = pool.SpawnAs<TextUI>({0, 0, 0}, 0, canvas->transform());
  EXPECT_EQ(again, text);
  again->GetComponent<RectTransform>()->setAnchoredPosition({0, -40});
  again->Play();
  // After 1.0 s of about 1.16 s the rise is nearly complete, within 2 of its end at 40. It is
  // measured from -40 and not from the old 100, so the place has to be set before Play.
  fine.RunSeconds(1.0);
  EXPECT_NEAR(again->GetComponent<RectTransform>()->anchoredPosition().y, -40 + 80, 2);
}

TEST_F(WidgetTest, SwitchingAPopupTextOffStopsItsSequence) {
  anim::ObjectPool pool(PopupTextTemplate());
  auto* text = pool.SpawnAs<TextUI>({0, 0, 0}, 0, canvas->transform());
  text->pool = &pool;
  text->Play();
  driver.RunSeconds(0.3);
  text->gameObject()->SetActive(false);
  driver.RunFrames(1);
  EXPECT_FALSE(text->playing());
  text->gameObject()->SetActive(true);
  // 1.5 s is longer than the whole timeline of about 1.16 s, so a sequence that survived the
  // switch-off would have parked the text by now.
  driver.RunSeconds(1.5);
  // Nothing of the old run returns it to the pool later.
  EXPECT_EQ(pool.CountActive(), 1);
}

}  // namespace
}  // namespace orv::widgets
