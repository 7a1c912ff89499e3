// Pointer routing: clicks against drags, hand-off to a parent scroll view, blocking by canvas
// groups, taps on disabled buttons, raycast order and pointer-over-interface per pointer.
#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::UiTest;

// Feeds the event system made-up pointers and checks which handlers hear them. SetUp builds one
// canvas and one event system. MakeButton adds buttons that report into two shared counters, and
// Tap and Swipe turn a gesture into a series of ProcessPointer calls. The counters add up over a
// whole test, so a test either resets them for each case or expects running totals.
class EventsTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    es = EventSystem::Ensure();
    // The tests pass each pointer in by hand through ProcessPointer, so the event system must not
    // read input as well.
    es->readInput = false;
  }
  // A 100 x 40 button centred at screen (240 + x, 360 + y).
  Button* MakeButton(Component* parent, Vec2 pos = {}) {
    Image* img = MakeImage("button", parent, {100, 40}, pos);
    auto* b = img->gameObject()->AddComponent<Button>();
    // Every button made here counts into the same two fields, so a test with several buttons
    // cannot tell from the counters which one was hit. The lambdas capture the fixture, which
    // therefore has to outlive the button.
    b->onClick.Connect([this] { ++clicks; });
    b->onDisabledTap.Connect([this] { ++disabled_taps; });
    return b;
  }
  // Press and release are two separate calls at the same point with no move between them. The
  // three flags say that the pointer went down in this call, is held, and went up in this call.
  void Tap(Vec2 at, int id = 0, PointerButton button = PointerButton::Left) {
    es->ProcessPointer(id, at, true, true, false, button);
    es->ProcessPointer(id, at, false, false, true, button);
  }
  // Press at `from`, move in `steps` to `to`, release there.
  void Swipe(Vec2 from, Vec2 to, int steps = 4, int id = 0) {
    es->ProcessPointer(id, from, true, true, false);
    // The cast keeps the division from truncating to 0. The last step, i == steps, already lands
    // on `to`, so the release below adds no travel of its own. A swipe over 100 px in 4 steps
    // moves 25 px at a time.
    for (int i = 1; i <= steps; ++i) es->ProcessPointer(id, Vec2::Lerp(from, to, static_cast<float>(i) / steps), false, true, false);
    es->ProcessPointer(id, to, false, false, true);
  }

  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
  int clicks = 0, disabled_taps = 0;
};

// The button covers x 190 to 290 and y 340 to 380. The wobble travels about 5.4 px and stays
// inside, so it still clicks; the tap at x = 300 misses the right edge by 10 px. The slide presses
// on the button but lets go at (400, 600), far outside it.
TEST_F(EventsTest, ClickNeedsPressAndReleaseOnTheSameHandler) {
  MakeButton(canvas);
  struct Case {
    const char* what;
    std::function<void(EventsTest&)> act;
    int clicks;
  } cases[] = {
      {"tap", [](EventsTest& t) { t.Tap({240, 360}); }, 1},
      {"small wobble", [](EventsTest& t) { t.Swipe({240, 360}, {245, 362}); }, 1},
      {"slide off before release", [](EventsTest& t) { t.Swipe({240, 360}, {400, 600}); }, 0},
      {"secondary button", [](EventsTest& t) { t.Tap({240, 360}, -2, PointerButton::Right); }, 0},
      {"tap beside it", [](EventsTest& t) { t.Tap({300, 360}); }, 0},
      {"mouse pointer", [](EventsTest& t) { t.Tap({240, 360}, -1); }, 1},
  };
  for (const auto& c : cases) {
    // One button serves all the cases, so the count starts again for each.
    clicks = 0;
    c.act(*this);
    EXPECT_EQ(clicks, c.clicks) << c.what;
  }
}

// Records the events it hears.
struct Probe : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler {
  // Kept in the order of arrival, so a test can check the sequence as well as the number of
  // events.
  std::vector<std::string> heard;
  void OnPointerDown(PointerEventData&) override { heard.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { heard.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { heard.push_back("click"); }
};

TEST_F(EventsTest, DragOnAButtonGoesToTheParentScrollView) {
  RectTransform* view = MakeRect("view", canvas, {0, 0}, {1, 1}, {0, 0});
  view->gameObject()->AddComponent<Image>();
  view->gameObject()->AddComponent<RectMask>();
  auto* scroll = view->gameObject()->AddComponent<ScrollView>();
  // Stretched across the top edge of the view, with its pivot at the top, and 2000 high, so it has
  // plenty of room to scroll upwards.
  RectTransform* content = MakeRect("content", view, {0, 1}, {1, 1}, {0, 2000}, {0, 0}, {0.5f, 1});
  scroll->setContent(content);
  scroll->horizontal = false;
  // With no inertia and no horizontal movement, the content's position after a swipe is the
  // pointer's vertical travel and can be compared exactly.
  scroll->inertia = false;
  Button* button = MakeButton(content, {0, -300});
  button->GetComponent<RectTransform>()->setAnchors({0.5f, 1}, {0.5f, 1});  // at screen y 720 - 300 = 420
  auto* probe = button->gameObject()->AddComponent<Probe>();
  Swipe({240, 420}, {240, 520});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"down", "up"}));  // the drag released the press
  // The full 100 px from the press to the release count, including the part travelled before the
  // drag was recognised.
  EXPECT_NEAR(content->anchoredPosition().y, 100, 1e-3f);
  // A tap still clicks.
  probe->heard.clear();
  // The content went up by 100, so the button's centre is now at y 420 + 100 = 520.
  Tap({240, 520});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->heard, (std::vector<std::string>{"down", "up", "click"}));
}

// A button that takes drags itself and hands them to a parent drag handler once the pointer has
// moved far enough, as a hold-to-repeat button does.
struct HandOff : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler,
                 InitializePotentialDragHandler, BeginDragHandler, DragHandler, EndDragHandler {
  // These are the handler's own counts, separate from the fixture's `clicks`, which only buttons
  // from MakeButton raise.
  int clicks = 0, ups = 0;
  // Null until a drag has been handed off; from then until the drag ends it is the object that
  // gets the drag events.
  GameObject* target = nullptr;
  void OnPointerDown(PointerEventData&) override {}
  void OnPointerUp(PointerEventData&) override { ++ups; }
  void OnPointerClick(PointerEventData&) override { ++clicks; }
  void OnInitializePotentialDrag(PointerEventData& e) override {
    // The search starts at the parent because this object is a handler of the same kind and would
    // otherwise find itself. The object must therefore have a parent.
    ExecuteEvents::Execute<InitializePotentialDragHandler>(
        ExecuteEvents::GetEventHandler<InitializePotentialDragHandler>(transform()->parent()->gameObject()),
        [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
  }
  void OnBeginDrag(PointerEventData& e) override { Try(e); }
  void OnDrag(PointerEventData& e) override {
    // Each drag event before the hand-off is another attempt. The event that succeeds reaches the
    // target as a begin, not as a drag, so forwarding starts with the next one.
    if (!target) {
      Try(e);
      return;
    }
    ExecuteEvents::Execute<DragHandler>(target, [&](DragHandler& h) { h.OnDrag(e); });
  }
  void OnEndDrag(PointerEventData& e) override {
    // The target hears an end only if it heard a begin. Clearing it afterwards makes the next
    // press earn its hand-off again.
    if (target) ExecuteEvents::Execute<EndDragHandler>(target, [&](EndDragHandler& h) { h.OnEndDrag(e); });
    target = nullptr;
  }
  void Try(PointerEventData& e) {
    // Measured from the press position, not from the last event, so slow movement adds up. In
    // steps of 10 px the first step (10) is refused and the second (20) passes.
    if ((e.position - e.pressPosition).magnitude() < 16) return;
    target = ExecuteEvents::GetEventHandler<DragHandler>(transform()->parent()->gameObject());
    if (!target) return;
    // Releases the press by hand, because this object stays the one being dragged and would
    // otherwise look pressed for the whole scroll. The real release later calls OnPointerUp a
    // second time.
    OnPointerUp(e);
    // The release must not count as a click once the gesture has become a scroll, even if the
    // pointer comes back over the button.
    e.eligibleForClick = false;
    ExecuteEvents::Execute<BeginDragHandler>(target, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
  }
};

TEST_F(EventsTest, HandlerCanHandTheDragToItsParentAndCancelTheClick) {
  RectTransform* view = MakeRect("view", canvas, {0, 0}, {1, 1}, {0, 0});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollView>();
  RectTransform* content = MakeRect("content", view, {0, 1}, {1, 1}, {0, 2000}, {0, 0}, {0.5f, 1});
  scroll->setContent(content);
  scroll->horizontal = false;
  scroll->inertia = false;
  Image* img = MakeImage("hold", content, {100, 40}, {0, -300});
  img->rectTransform()->setAnchors({0.5f, 1}, {0.5f, 1});
  // Passing true keeps the image where it was on screen, so both swipes can press at y 420. As a
  // sibling of the content it does not move along when the content scrolls.
  img->transform()->SetParent(view->transform(), true);  // the scroll view is its parent
  auto* h = img->gameObject()->AddComponent<HandOff>();
  // 12 px: under the slop, nothing is handed off and the release clicks.
  Swipe({240, 420}, {240, 432});
  EXPECT_EQ(h->clicks, 1);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  // 80 px: handed off after the slop; the scroll view moves by the pointer's travel since the
  // hand-off point and the release does not click.
  Swipe({240, 420}, {240, 500}, 8);
  // Still the one click from the first swipe.
  EXPECT_EQ(h->clicks, 1);
  // The hand-off comes at 20 px of the 80, which leaves about 60 px of travel for the scroll view.
  EXPECT_GT(content->anchoredPosition().y, 50);
  // One up from the short swipe, then two from the long one: the hand-off's own call and the
  // actual release.
  EXPECT_EQ(h->ups, 3);
}

TEST_F(EventsTest, CanvasGroupsBlockAndDisableButtons) {
  Button* b = MakeButton(canvas);
  Image* cover = MakeImage("cover", canvas, {400, 400});  // later sibling: on top
  auto* cover_group = cover->gameObject()->AddComponent<CanvasGroup>();
  Tap({240, 360});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::Raycast({240, 360}).gameObject, cover->gameObject());
  // The cover is still drawn on top, but hits now fall through its group to the button.
  cover_group->blocksRaycasts = false;
  Tap({240, 360});
  EXPECT_EQ(clicks, 1);
  cover->raycastTarget = false;
  // The group blocks again, yet the tap still goes through: a blocking group catches nothing
  // unless a graphic under it is a raycast target.
  cover_group->blocksRaycasts = true;
  Tap({240, 360});
  EXPECT_EQ(clicks, 2);
  // A non-interactable group above the button disables it.
  auto* group = b->gameObject()->AddComponent<CanvasGroup>();
  // The group sits on the button's own object, which shows that a group governs its own object as
  // well as its children.
  group->interactable = false;
  EXPECT_FALSE(b->IsInteractable());
  Tap({240, 360});
  EXPECT_EQ(clicks, 2);
  // The counters are running totals here: the disabled button adds no third click but reports the
  // tap through the other signal.
  EXPECT_EQ(disabled_taps, 1);
}

// The button's state is changed between press and release. A disabled tap needs the button to be
// disabled already at the press; one that is disabled in between yields neither a click nor a
// disabled tap.
TEST_F(EventsTest, TapsOnDisabledButtons) {
  Button* b = MakeButton(canvas);
  struct Case {
    const char* what;
    bool disabled_at_press;
    bool disabled_at_release;
    PointerButton button;
    int clicks;
    int disabled_taps;
  } cases[] = {
      {"disabled throughout", true, true, PointerButton::Left, 0, 1},
      {"disabled after the press", false, true, PointerButton::Left, 0, 0},
      {"enabled throughout", false, false, PointerButton::Left, 1, 0},
      {"secondary button on a disabled one", true, true, PointerButton::Right, 0, 0},
  };
  for (const auto& c : cases) {
    clicks = disabled_taps = 0;
    // Each button gets its own pointer id: 0 stands for a finger and -2 for the secondary mouse
    // button.
    const int id = c.button == PointerButton::Left ? 0 : -2;
    b->SetInteractable(!c.disabled_at_press, true);
    es->ProcessPointer(id, {240, 360}, true, true, false, c.button);
    b->SetInteractable(!c.disabled_at_release, true);
    es->ProcessPointer(id, {240, 360}, false, false, true, c.button);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(disabled_taps, c.disabled_taps) << c.what;
  }
}

TEST_F(EventsTest, RaycastOrderAndPointerOverInterface) {
  Image* low = MakeImage("low", canvas, {100, 100});
  Canvas* top = MakeCanvas(false, "Top");
  top->setSortingOrder(10);
  Image* high = MakeImage("high", top, {50, 50});
  Image* masked_child = nullptr;
  {
    // Anchored to the bottom left corner, the mask covers the square from 0 to 20 on both axes.
    // Its child is 200 wide around (10, 10) and so reaches to 110, which puts (60, 60) inside the
    // image but outside the mask.
    RectTransform* mask = MakeRect("mask", canvas, {0, 0}, {0, 0}, {20, 20}, {10, 10});
    mask->gameObject()->AddComponent<RectMask>();
    masked_child = MakeImage("masked", mask, {200, 200});
  }
  auto hits = EventSystem::RaycastAll({240, 360});
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, high->gameObject());
  EXPECT_EQ(hits[0].canvas, top);
  EXPECT_EQ(hits[0].camera, nullptr);
  EXPECT_EQ(hits[1].gameObject, low->gameObject());
  // 40 px right of the centre is beyond the high image, which ends at x 265, but within the low
  // one, which ends at 290.
  EXPECT_EQ(EventSystem::Raycast({240 + 40, 360}).gameObject, low->gameObject());
  // The masked image reaches far, but only its mask's square takes hits.
  EXPECT_EQ(EventSystem::Raycast({5, 5}).gameObject, masked_child->gameObject());
  EXPECT_FALSE(EventSystem::Raycast({60, 60}).valid());
  // Order between canvases follows the sorting order.
  top->setSortingOrder(-1);
  EXPECT_EQ(EventSystem::Raycast({240, 360}).gameObject, low->gameObject());

  // A camera canvas under everything reports its camera.
  GameObject* cam_go = GameObject::Create("cam");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 3.6f;
  auto* cc = CreateUiObject("world ui")->AddComponent<Canvas>();
  cc->setRenderMode(RenderMode::ScreenSpaceCamera);
  cc->setWorldCamera(cam);
  Image* far = MakeImage("far", cc, {40, 40}, {200, 300});
  // The image's offset (200, 300) from the screen centre (240, 360) gives (440, 660).
  const RaycastResult far_hit = EventSystem::Raycast({440, 660});
  EXPECT_EQ(far_hit.gameObject, far->gameObject());
  EXPECT_EQ(far_hit.camera, cam);
  // The hit lies on the canvas plane, which is planeDistance in front of the camera along z.
  EXPECT_NEAR(far_hit.worldPosition.z, cam_go->transform()->position().z + cc->planeDistance, 1e-3f);
  Image* under = MakeImage("under", cc, {40, 40});
  const auto stack = EventSystem::RaycastAll({240, 360});
  EXPECT_EQ(stack.front().gameObject, low->gameObject());  // overlays stay on top
  EXPECT_EQ(stack.back().gameObject, under->gameObject());

  es->ProcessPointer(0, {240, 360}, true, true, false);
  // Just outside the far image, which ends at (460, 680), so this pointer is over nothing.
  es->ProcessPointer(1, {470, 700}, true, true, false);
  EXPECT_TRUE(es->IsPointerOverGameObject(0));
  EXPECT_FALSE(es->IsPointerOverGameObject(1));
  EXPECT_FALSE(es->IsPointerOverGameObject(-1));  // the mouse has not been seen
  // A plain hover without a press is enough to record the pointer; (5, 5) lies in the small mask's
  // square.
  es->ProcessPointer(-1, {5, 5}, false, false, false);
  EXPECT_TRUE(es->IsPointerOverGameObject(-1));
}

// Each case changes one thing about the same tree, a root canvas holding a nested canvas with a
// target at the screen centre, then compares hits with drawing. Three cases are drawn but not hit:
// no raycast target, a group that does not block, and a point outside the mask.
TEST_F(EventsTest, RaycastsSkipHiddenAndDisabledElements) {
  struct Case {
    const char* what;
    std::function<void(Image* target, Canvas* nested)> hide;
    bool hit;
    bool drawn;
  } cases[] = {
      {"shown", [](Image*, Canvas*) {}, true, true},
      {"object inactive", [](Image* t, Canvas*) { t->gameObject()->SetActive(false); }, false, false},
      {"parent inactive", [](Image* t, Canvas*) { t->transform()->parent()->gameObject()->SetActive(false); }, false,
       false},
      {"graphic disabled", [](Image* t, Canvas*) { t->setEnabled(false); }, false, false},
      {"not a raycast target", [](Image* t, Canvas*) { t->raycastTarget = false; }, false, true},
      {"nested canvas switched off", [](Image*, Canvas* n) { n->setEnabled(false); }, false, false},
      {"sorting nested canvas switched off", [](Image*, Canvas* n) {
         n->setOverrideSorting(true);
         n->setEnabled(false);
       }, false, false},
      {"root canvas switched off", [](Image*, Canvas* n) { n->rootCanvas()->setEnabled(false); }, false, false},
      {"sorting nested canvas under a switched-off root", [](Image*, Canvas* n) {
         n->setOverrideSorting(true);
         n->rootCanvas()->setEnabled(false);
       }, false, false},
      {"group not blocking", [](Image* t, Canvas*) { t->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       false, true},
      {"point outside its mask", [](Image* t, Canvas*) {
         // 90 of the holder's 100 px are padded away from one side. The remaining strip of 10 px
         // still draws, but the centre, 50 px in, no longer takes hits.
         t->transform()->parent()->gameObject()->AddComponent<RectMask>()->padding = {0, 0, 0, 90};
       }, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps what one case switched off from leaking into the next. The body builds its own
    // canvases afterwards and does not touch the fixture's `canvas` and `es`.
    Engine::Reset();
    Canvas* root = MakeCanvas();
    RectTransform* panel = MakeRect("panel", root, {0, 0}, {1, 1}, {0, 0});
    auto* nested = panel->gameObject()->AddComponent<Canvas>();
    RectTransform* holder = MakeRect("holder", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    Image* target = MakeImage("target", holder, {100, 100});
    c.hide(target, nested);
    const RaycastResult hit = EventSystem::Raycast({240, 360});
    EXPECT_EQ(hit.valid(), c.hit);
    // Hidden means neither hit nor drawn.
    int drawn = 0;
    // Both canvases are recorded because a nested canvas that overrides sorting draws in its own
    // pass, while otherwise the root draws it inline. With the root switched off, the nested one
    // is still enabled itself and is recorded, and must report nothing drawn.
    for (Canvas* cv : {root, nested}) {
      if (!cv->isActiveAndEnabled()) continue;
      Record(cv);
      drawn += cv->lastDrawnGraphics();
    }
    EXPECT_EQ(drawn > 0, c.drawn);
  }
}

// Asks in its Update, as a game view does, whether this frame's new touch landed on the interface.
struct OverUiProbe : Component {
  std::vector<bool> answers;
  void Update() override {
    for (const Touch& t : Input::Touches()) {
      if (t.phase != TouchPhase::Began) continue;
      EventSystem* es = EventSystem::current();
      // Without a current event system the answer is recorded as false, so there is one entry for
      // each new touch either way.
      answers.push_back(es && es->IsPointerOverGameObject(t.fingerId));
    }
  }
};

TEST_F(UiTest, PointerOverInterfaceHoldsInTheFrameATouchBegins) {
  Canvas* canvas = MakeCanvas();
  MakeImage("hud", canvas, {100, 100});
  // Updated before the event system in every frame.
  auto* probe = GameObject::Create("galaxy view")->AddComponent<OverUiProbe>();
  EventSystem::Ensure();
  // SDL gives finger positions as fractions of the window, so 0.5 is the centre and 0.05 is 24 px
  // in from the side. Its finger ids, 7 and 8 here, are not the ones the interface uses: the
  // checks at the end ask for 0 and 1.
  auto finger = [](Uint32 type, float x, float y, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Input::HandleEvent(e);
  };
  finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7);  // on the image
  driver.RunFrames(1);
  // By the next update the first finger must have left its Began phase, or the probe would answer
  // for it a second time.
  Input::BeginFrame();
  finger(SDL_FINGERDOWN, 0.05f, 0.05f, 8);  // a second finger beside it
  driver.RunFrames(1);
  Input::BeginFrame();
  EXPECT_EQ(probe->answers, (std::vector<bool>{true, false}));
  // The event system's own record agrees once it has run.
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject(0));
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject(1));
}

TEST_F(EventsTest, HoverHighlightsAndPressTints) {
  Button* b = MakeButton(canvas);
  // No frames run in this test, so the tints have to reach their target at once to be compared.
  b->colors.fadeDuration = 0;
  Graphic* g = b->targetGraphic();
  ASSERT_NE(g, nullptr);
  es->ProcessPointer(-1, {240, 360}, false, false, false);
  EXPECT_EQ(b->currentState(), Selectable::State::Highlighted);
  EXPECT_EQ(g->tint(), b->colors.highlighted);
  es->ProcessPointer(-1, {240, 360}, true, true, false);
  EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
  EXPECT_EQ(g->tint(), b->colors.pressed);
  es->ProcessPointer(-1, {240, 360}, false, false, true);
  // The release leaves the pointer over the button, so it takes this move away to bring the state
  // back to normal.
  es->ProcessPointer(-1, {10, 10}, false, false, false);
  EXPECT_EQ(b->currentState(), Selectable::State::Normal);
  EXPECT_EQ(g->tint(), b->colors.normal);
}

}  // namespace
}  // namespace orv::ui
