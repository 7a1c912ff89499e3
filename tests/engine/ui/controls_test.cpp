// Buttons, sliders, input fields and scroll views.
#include "engine/platform/math.h"
#include "engine/platform/utf.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::UiTest;

// Shared scene for the control tests. The base SetUp runs first, then a canvas and an event system
// are made for the controls to live under. With readInput off, the pointer, wheel and typing come
// from the tests themselves, which call ProcessPointer, ProcessScroll and FeedText and then run
// frames through the driver when a result needs time to pass. The three flags of ProcessPointer
// are used here as pressed this time, held, and released this time, so a tap is a call with true,
// true, false followed by one with false, false, true.
class ControlsTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    es = EventSystem::Ensure();
    es->readInput = false;
  }
  Canvas* canvas = nullptr;
  EventSystem* es = nullptr;
};

// Listeners run in the order they were connected, and Connect returns the handle that Disconnect
// needs to take out one listener while the others stay.
TEST_F(ControlsTest, ButtonListenersAddRemoveAndReplace) {
  Image* img = MakeImage("b", canvas, {100, 40});
  auto* b = img->gameObject()->AddComponent<Button>();
  std::vector<std::string> calls;
  Connection first = b->onClick.Connect([&] { calls.push_back("first"); });
  b->onClick.Connect([&] { calls.push_back("second"); });
  b->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  b->onClick.Disconnect(first);
  calls.clear();
  b->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  b->onClick.Clear();  // replacing: clear, then the new listener
  b->onClick.Connect([&] { calls.push_back("replacement"); });
  calls.clear();
  b->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"replacement"}));
  // A disabled button swallows Press, so the count stays at the single call made by the
  // replacement listener.
  b->SetInteractable(false);
  b->Press();
  EXPECT_EQ(calls.size(), 1u);
}

// The state and its look are checked apart: the second argument of SetInteractable skips the fade,
// so the disabled tint can be read with no frame run in between.
TEST_F(ControlsTest, InteractableWithAndWithoutTheVisualTransition) {
  Image* img = MakeImage("b", canvas, {100, 40});
  auto* b = img->gameObject()->AddComponent<Button>();
  b->colors.fadeDuration = 0.2f;
  b->SetInteractable(false, true);
  EXPECT_EQ(img->tint(), b->colors.disabled);
  b->SetInteractable(true);  // fades back over 0.2 s of unscaled time
  // Six frames have to land inside the 0.2 s fade and the ten after them past its end. Changing
  // the fade time or the driver's frame length means choosing these counts again.
  driver.RunFrames(6);
  const Color mid = img->tint();
  EXPECT_GT(mid.a, b->colors.disabled.a);
  EXPECT_LT(mid.a, 1.0f);
  driver.RunFrames(10);
  EXPECT_EQ(img->tint(), b->colors.normal);
  // No transition: the look never changes.
  b->transition = Transition::None;
  // The state still has to become Disabled although the tint stays normal; the transition governs
  // the look and not the behaviour.
  b->SetInteractable(false, true);
  EXPECT_EQ(img->tint(), b->colors.normal);
  EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
  // A canvas group turning non-interactable is followed on the next frame.
  b->transition = Transition::ColorTint;
  b->SetInteractable(true, true);
  // The group sits on the canvas, above the button, and the button's own flag stays true. One
  // frame is run because currentState catches up with the groups during a frame.
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  driver.RunFrames(1);
  EXPECT_EQ(b->currentState(), Selectable::State::Disabled);
}

// A control keeps the canvas groups over it between frames; a reparent, a group added or
// destroyed above, and a group's flags or alpha changed each show on the very next question,
// with the answers of a fresh walk up the parents.
TEST_F(ControlsTest, TheKeptCanvasGroupsFollowEveryChangeAtOnce) {
  // Two branches hang under the canvas: a holds b, which holds the button, and c holds other. The
  // group on c starts non-interactable with alpha 0.25, so moving b or a below c must change the
  // answers for the button.
  RectTransform* a = MakeRect("a", canvas, {0, 0}, {1, 1}, {});
  RectTransform* b = MakeRect("b", a, {0, 0}, {1, 1}, {});
  RectTransform* c = MakeRect("c", canvas, {0, 0}, {1, 1}, {});
  Image* img = MakeImage("button", b, {100, 40});
  auto* button = img->gameObject()->AddComponent<Button>();
  GameObject* other = MakeRect("other", c, {0, 0}, {1, 1}, {})->gameObject();
  auto* c_group = c->gameObject()->AddComponent<CanvasGroup>();
  c_group->interactable = false;
  c_group->setAlpha(0.25f);
  CanvasGroup* a_group = nullptr;
  CanvasGroupChain chain;  // also asked about another object in between, as a copied control's would be

  struct Step {
    const char* what;
    std::function<void()> change;
    bool interactable;
    float alpha;
  };
  // The steps build on each other, so their order matters. For example, a's group has alpha 0.5
  // when b moves under c, and the expected alpha becomes 0.25 rather than 0.125, because a is no
  // longer above the button. In the last step the button's own group leaves alpha at 1, so the 0.4
  // of c's group is the result.
  const Step steps[] = {
      {"no groups", [] {}, true, 1},
      {"a group added above", [&] { a_group = a->gameObject()->AddComponent<CanvasGroup>(); a_group->interactable = false; },
       false, 1},
      {"its flag and alpha changed", [&] { a_group->interactable = true; a_group->setAlpha(0.5f); }, true, 0.5f},
      {"switched off", [&] { a_group->setEnabled(false); }, true, 1},
      {"switched on", [&] { a_group->setEnabled(true); }, true, 0.5f},
      {"moved under another group", [&] { b->transform()->SetParent(c->transform()); }, false, 0.25f},
      {"that group ignores its parents", [&] { c_group->ignoreParentGroups = true; c_group->setAlpha(0.4f); }, false, 0.4f},
      {"moved back", [&] { b->transform()->SetParent(a->transform()); }, true, 0.5f},
      {"the group above destroyed", [&] { DestroyImmediate(a_group); }, true, 1},
      {"a group on the control itself", [&] { img->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       true, 1},
      {"an ancestor moved under the other group", [&] { a->transform()->SetParent(c->transform()); }, false, 0.4f},
  };
  // The questions come straight after the change and before the frame, so an answer kept from the
  // previous step would show up as a failure. currentState is compared after the frame because it
  // is updated there.
  for (const Step& s : steps) {
    s.change();
    // Asking about other first makes the same chain switch objects, so what it keeps for one
    // object must not leak into its answer for the button.
    EXPECT_EQ(chain.AllowsInteraction(other), CanvasGroup::AllowsInteraction(other)) << s.what;
    EXPECT_EQ(button->IsInteractable(), s.interactable) << s.what;
    EXPECT_EQ(chain.AllowsInteraction(img->gameObject()), s.interactable) << s.what;
    EXPECT_FLOAT_EQ(chain.AlphaOf(img->gameObject()), s.alpha) << s.what;
    EXPECT_EQ(chain.AllowsRaycasts(img->gameObject()), CanvasGroup::AllowsRaycasts(img->gameObject())) << s.what;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(img->gameObject()), s.alpha) << s.what;
    driver.RunFrames(1);
    EXPECT_EQ(button->currentState() == Selectable::State::Disabled, !s.interactable) << s.what;
  }
}

// Covers setting by code (clamping, rounding, notices) and by pointer, with the fill's anchors
// following the value. The track needs its Image, as the pointer finds the slider through it.
TEST_F(ControlsTest, SliderValues) {
  RectTransform* track = MakeRect("slider", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 20});
  track->gameObject()->AddComponent<Image>();  // what the pointer hits
  auto* s = track->gameObject()->AddComponent<Slider>();
  RectTransform* fill = MakeRect("fill", track, {0, 0}, {1, 1}, {0, 0});
  s->setFillRect(fill);
  std::vector<float> heard;
  s->onValueChanged.Connect([&](float v) { heard.push_back(v); });
  s->setRange(0, 10);
  // Each case starts from the value the previous one left. That is why the second 2.5 expects no
  // notice: the value is already 2.5. In a range of 0 to 10, -3 becomes 0 and 99 becomes 10, while
  // whole numbers turn 4.4 into 4 and 4.6 into 5.
  struct Case {
    bool whole;
    float set;
    float value;
    bool notified;
  } cases[] = {
      {false, 2.5f, 2.5f, true}, {false, 2.5f, 2.5f, false}, {false, -3, 0, true},
      {false, 99, 10, true},     {true, 4.4f, 4, true},       {true, 4.6f, 5, true},
  };
  for (const auto& c : cases) {
    heard.clear();
    s->setWholeNumbers(c.whole);
    // Cleared again so that a notice caused by switching the whole-number mode is not counted as
    // one from setValue.
    heard.clear();
    s->setValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.value) << c.set;
    EXPECT_EQ(!heard.empty(), c.notified) << c.set;
  }
  s->setWholeNumbers(false);
  heard.clear();
  // The silent setter skips the listeners but must still move the fill: 7.5 of 10 puts its right
  // anchor at 0.75.
  s->SetValueWithoutNotify(7.5f);
  EXPECT_TRUE(heard.empty());
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.75f);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.75f);
  // A press on the track sets the value under the pointer; right to left reverses it.
  es->ProcessPointer(0, {240 - 100 + 50, 360}, true, true, false);
  es->ProcessPointer(0, {240 - 100 + 50, 360}, false, false, true);
  // The track is 200 wide around x = 240, so it runs from 140 to 340. The press at 190 is a
  // quarter of the way along, which is 2.5 in the range 0 to 10.
  EXPECT_NEAR(s->value(), 2.5f, 1e-4f);
  s->setDirection(Slider::Direction::RightToLeft);
  es->ProcessPointer(0, {240 - 100 + 50, 360}, true, true, false);
  es->ProcessPointer(0, {240 + 100, 360}, false, true, false);  // dragged to the right end
  es->ProcessPointer(0, {240 + 100, 360}, false, false, true);
  EXPECT_NEAR(s->value(), 0, 1e-4f);
  // Right to left, the fill grows from the right edge, so an empty fill has its left anchor at 1.
  EXPECT_FLOAT_EQ(fill->anchorMin().x, 1.0f);
}

// Accepts judges one character against the text kept so far, so the same character can pass or
// fail by its place. In "1-2" the minus arrives when "1" is already kept and is dropped, giving
// "12"; in "-12a3" it comes first and stays.
TEST(InputFieldRules, ContentTypesAcceptCharacters) {
  struct Case {
    ContentType type;
    const char* typed;
    const char* kept;
  } cases[] = {
      {ContentType::Standard, "Hi there!", "Hi there!"},
      {ContentType::Standard, "a\nb\tc", "abc"},
      {ContentType::EmailAddress, "bob.smith+x@mail.example", "bob.smith+x@mail.example"},
      {ContentType::EmailAddress, "a@@b", "a@b"},
      {ContentType::EmailAddress, "a..b@.c", "a.b@c"},
      {ContentType::EmailAddress, "no spaces<>", "nospaces"},
      {ContentType::IntegerNumber, "-12a3", "-123"},
      {ContentType::IntegerNumber, "1-2", "12"},
      {ContentType::DecimalNumber, "1.2.3", "1.23"},
      {ContentType::Alphanumeric, "ab_c 9", "abc9"},
      {ContentType::Password, "s3cr3t!", "s3cr3t!"},
  };
  for (const auto& c : cases) {
    // Refused characters are not added, so later ones are judged as if the refused ones had never
    // been typed. For "a..b@.c" the second dot follows a kept dot and the third follows the @,
    // which leaves "a.b@c".
    std::u32string kept;
    for (char32_t ch : utf::ToCodePoints(c.typed))
      if (InputField::Accepts(c.type, kept, ch)) kept.push_back(ch);
    std::string s;
    for (char32_t ch : kept) s += utf::FromCodePoint(ch);
    EXPECT_EQ(s, c.kept) << c.typed;
  }
}

// Follows one field from text set by code to a whole keyboard session. The stored text and the
// label are checked separately, since the label may show stars or a caret that the text does not
// contain.
TEST_F(ControlsTest, InputFieldLimitsPlaceholderPasswordAndKeyboard) {
  Image* back = MakeImage("field", canvas, {300, 50});
  auto* field = back->gameObject()->AddComponent<InputField>();
  RectTransform* text_rt = MakeRect("text", back, {0, 0}, {1, 1}, {0, 0});
  auto* label = text_rt->gameObject()->AddComponent<Label>();
  RectTransform* ph_rt = MakeRect("placeholder", back, {0, 0}, {1, 1}, {0, 0});
  auto* placeholder = ph_rt->gameObject()->AddComponent<Label>();
  placeholder->setText("Enter your name");
  field->setTextComponent(label);
  field->setPlaceholder(placeholder);
  EXPECT_TRUE(placeholder->gameObject()->activeSelf());
  EXPECT_FALSE(label->richText());  // typed markup is shown as typed

  // The limit counts UTF-16 units, not bytes or code points. "héllo" is five units though six
  // bytes. Two emoji need four units, so with a limit of 3 the second is dropped whole instead of
  // being cut in half. A limit of 0 means no limit.
  struct Limit {
    int limit;
    const char* text;
    const char* kept;
  } limits[] = {
      {5, "héllo wörld", "héllo"},
      {3, "a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80"},  // the emoji counts two UTF-16 units
      {3, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {0, "no limit at all", "no limit at all"},
  };
  for (const auto& l : limits) {
    field->setCharacterLimit(l.limit);
    field->setText(l.text);
    EXPECT_EQ(field->text(), l.kept) << l.text;
  }
  EXPECT_FALSE(placeholder->gameObject()->activeSelf());
  field->setCharacterLimit(0);
  field->setText("<b>x");
  EXPECT_EQ(label->text(), "<b>x");
  field->setContentType(ContentType::Password);
  field->setText("pässword");
  EXPECT_EQ(field->text(), "pässword");
  // One star per character, not per byte: "pässword" has eight characters but nine UTF-8 bytes.
  EXPECT_EQ(label->text(), "********");
  field->setText("");
  EXPECT_TRUE(placeholder->gameObject()->activeSelf());

  // The keyboard opens on a tap, typing goes to the focused field, submitting closes it.
  std::vector<std::string> events;
  KeyboardRequest asked;
  // The hook is set on the class, not on the field, and its lambdas refer to the locals asked and
  // events. It is replaced with an empty one at the end of the test so that nothing calls into
  // them after they are gone.
  InputField::SetKeyboardHook({[&](InputField&, const KeyboardRequest& r) {
                                 asked = r;
                                 events.push_back("open");
                               },
                               [&](InputField&) { events.push_back("close"); }});
  field->setContentType(ContentType::EmailAddress);
  // Type and limit are set before the tap because the request handed to the hook on opening must
  // carry them.
  field->setCharacterLimit(12);
  field->onValueChanged.Connect([&](const std::string& t) { events.push_back("changed:" + t); });
  field->onSubmit.Connect([&](const std::string& t) { events.push_back("submit:" + t); });
  field->onEndEdit.Connect([&](const std::string& t) { events.push_back("end:" + t); });
  InputField::FeedText("ignored");  // nothing is focused yet
  es->ProcessPointer(0, {240, 360}, true, true, false);
  es->ProcessPointer(0, {240, 360}, false, false, true);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(label->text(), "|");  // the caret
  EXPECT_EQ(asked.contentType, ContentType::EmailAddress);
  EXPECT_EQ(asked.characterLimit, 12);
  InputField::FeedText("a@b");
  field->DeleteBackward();
  EXPECT_EQ(label->text(), "a@|");
  field->Submit();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(label->text(), "a@");
  // The full order is part of the contract: text fed in one call gives one change notice, and
  // submitting reports submit, then closes the keyboard, then reports the end of the edit. The
  // text fed before the tap leaves no trace.
  EXPECT_EQ(events, (std::vector<std::string>{"open", "changed:a@b", "changed:a@", "submit:a@", "close", "end:a@"}));
  // A press elsewhere takes the focus away.
  es->ProcessPointer(0, {240, 360}, true, true, false);
  es->ProcessPointer(0, {240, 360}, false, false, true);
  EXPECT_TRUE(field->isFocused());
  // The field is 300 by 50 around the middle of the canvas, so (10, 10) is well outside it.
  es->ProcessPointer(0, {10, 10}, true, true, false);
  es->ProcessPointer(0, {10, 10}, false, false, true);
  EXPECT_FALSE(field->isFocused());
  // Read-only fields never focus.
  field->readOnly = true;
  // Activation is asked for by code here, so the refusal does not depend on how a tap is handled.
  field->ActivateInputField();
  EXPECT_FALSE(field->isFocused());
  InputField::SetKeyboardHook({});
}

// Adds a scroll view 480 wide and 600 high, covering y from 0 to 600, with content 2000 high hung
// from its top edge. The content's anchored y is therefore the distance scrolled: 0 at the top and
// 2000 - 600 = 1400 at the bottom. Notices from the view are collected in changes.
class ScrollTest : public ControlsTest {
 public:
  void SetUp() override {
    ControlsTest::SetUp();
    view = MakeRect("view", canvas, {0, 0}, {0, 0}, {480, 600}, {240, 300});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask>();
    scroll = view->gameObject()->AddComponent<ScrollView>();
    content = MakeRect("content", view, {0, 1}, {1, 1}, {0, 2000}, {0, 0}, {0.5f, 1});
    scroll->setContent(content);
    scroll->horizontal = false;
    scroll->onValueChanged.Connect([this](Vec2 v) { changes.push_back(v); });
  }
  // Presses in the middle of the view and moves dy in equal steps, drifting 5 to the right on each
  // so that sideways movement can be checked too. A frame runs after each step to give the view
  // time to measure a speed; none runs after the release, so the caller sees the state at that
  // moment.
  void Drag(float dy, int steps = 5) {
    es->ProcessPointer(0, {240, 300}, true, true, false);
    for (int i = 1; i <= steps; ++i) {
      es->ProcessPointer(0, {240 + 5.0f * i, 300 + dy * i / steps}, false, true, false);
      driver.RunFrames(1);
    }
    es->ProcessPointer(0, {240 + 5.0f * steps, 300 + dy}, false, false, true);
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollView* scroll = nullptr;
  std::vector<Vec2> changes;
};

TEST_F(ScrollTest, DragMovesVerticallyAndInertiaCarriesOn) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  // The pointer goes up by 200 and right by 25. The content must follow the first in full and
  // ignore the second.
  Drag(200);
  EXPECT_NEAR(content->anchoredPosition().x, 0, 1e-4f);  // horizontal is off
  const float released = content->anchoredPosition().y;
  EXPECT_NEAR(released, 200, 1e-3f);
  EXPECT_FALSE(changes.empty());
  EXPECT_GT(scroll->velocity().y, 0);
  driver.RunFrames(10);
  const float coasted = content->anchoredPosition().y;
  EXPECT_GT(coasted, released);
  const float v_after = scroll->velocity().y;
  driver.RunFrames(10);
  EXPECT_LT(scroll->velocity().y, v_after);  // slowing down
  // Position is read after stopping and again five frames later, which shows that no leftover
  // speed is applied.
  scroll->StopMovement();
  const float stopped = content->anchoredPosition().y;
  driver.RunFrames(5);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, stopped);
  // Normalized position runs from 1 at the top down to 0 at the bottom, so scrolling down lowers
  // it.
  EXPECT_LT(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollTest, EdgesAndNormalizedPosition) {
  // The drag of -300 pulls the content down from its top edge. while_dragging_max is an upper
  // bound on y with the finger still down: elastic content must have moved by at least 1, clamped
  // content may not go below the edge by design, and unrestricted content follows nearly the full
  // 300.
  struct Case {
    ScrollView::Movement movement;
    float drag;
    float while_dragging_max;
    float settled;
  } cases[] = {
      {ScrollView::Movement::Elastic, -300, -1, 0},      // pulled down past the top: springs back
      {ScrollView::Movement::Clamped, -300, 0.001f, 0},  // never leaves the edge
      {ScrollView::Movement::Unrestricted, -300, -299, -300},
  };
  for (const auto& c : cases) {
    content->setAnchoredPosition({0, 0});
    scroll->StopMovement();
    // Without inertia the release adds no coasting, so movement during the 120 frames comes from
    // the edge rule alone.
    scroll->inertia = false;
    scroll->movementType = c.movement;
    es->ProcessPointer(0, {240, 400}, true, true, false);
    for (int i = 1; i <= 5; ++i) es->ProcessPointer(0, {240, 400 + c.drag * i / 5}, false, true, false);
    const float during = content->anchoredPosition().y;
    EXPECT_LE(during, c.while_dragging_max) << static_cast<int>(c.movement);
    if (c.movement == ScrollView::Movement::Elastic) {
      EXPECT_GT(during, -300);  // rubber band
    }
    es->ProcessPointer(0, {240, 400 + c.drag}, false, false, true);
    driver.RunFrames(120);
    EXPECT_NEAR(content->anchoredPosition().y, c.settled, 0.5f) << static_cast<int>(c.movement);
  }
  scroll->movementType = ScrollView::Movement::Clamped;
  scroll->setVerticalNormalizedPosition(0);
  // Position 0 is the bottom, at 2000 - 600 = 1400, and 0.5 is half of that, 700.
  EXPECT_NEAR(content->anchoredPosition().y, 1400, 1e-2f);
  scroll->setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-2f);
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-4f);
  changes.clear();
  scroll->setVerticalNormalizedPosition(0.5f);
  EXPECT_TRUE(changes.empty());  // no move, no notice
}

TEST_F(ScrollTest, NormalizedPositionRightAfterTheContentIsFilled) {
  // A list built and scrolled to its end in one go, before any frame has laid it out.
  content->setSizeDelta({0, 0});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  // The fitter takes the height from the rows: 20 rows of 100 make 2000. The size set to zero
  // above ensures that the height comes from layout and is not left over from the fixture.
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  for (int i = 0; i < 20; ++i) {
    RectTransform* row = MakeRect("row", content, {0, 1}, {0, 1}, {100, 100});
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
  }
  // The position has to be worked out from the laid-out height although no frame has run since the
  // rows were added. Using the old height of 0 would leave the content away from its end at 1400.
  scroll->setVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition().y, 2000 - 600, 1e-2f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  driver.RunFrames(30);  // nothing springs back
  EXPECT_NEAR(content->anchoredPosition().y, 2000 - 600, 1e-2f);
}

// A view at rest skips reading its bounds while nothing it reads changed; each of these changes
// must still bring the content back inside the edges.
TEST_F(ScrollTest, AViewAtRestWakesForEveryChangeOfItsBounds) {
  struct Case {
    const char* what;
    std::function<void(ScrollTest&)> change;
    float settled;
  } cases[] = {
      {"the content moved past its top by code",
       [](ScrollTest& t) { t.content->setAnchoredPosition({0, -300}); }, 0},
      {"the content shrunk below the view while scrolled down",
       [](ScrollTest& t) {
         // Scrolled to 700 and left for five frames, so the view is at rest again before its
         // bounds change. The other cases that prepare a position do the same.
         t.content->setAnchoredPosition({0, 700});
         t.driver.RunFrames(5);
         t.content->setSizeDelta({0, 300});
       },
       0},
      {"the view grown past the content while scrolled down",
       [](ScrollTest& t) {
         t.content->setAnchoredPosition({0, 700});
         t.driver.RunFrames(5);
         // The view becomes 2400 high over content of 2000, so there is nothing left to scroll and
         // the top is the place to settle.
         t.view->setSizeDelta({480, 2400});
       },
       0},
      {"the edges turned on under content left outside them",
       [](ScrollTest& t) {
         // Unrestricted movement lets the content rest at -300; switching the edges on changes no
         // rectangle, yet must still wake the view.
         t.scroll->movementType = ScrollView::Movement::Unrestricted;
         t.content->setAnchoredPosition({0, -300});
         t.driver.RunFrames(5);
         t.scroll->movementType = ScrollView::Movement::Elastic;
       },
       0},
      {"a listener of the notice moving the content past its top",
       [](ScrollTest& t) {
         // The flag limits the jump to the first notice. Otherwise the notices sent while the
         // content returns would push it out again. The move to 100 below is what sets off that
         // first notice.
         t.scroll->onValueChanged.Connect([&t, once = true](Vec2) mutable {
           if (once) t.content->setAnchoredPosition({0, -250});
           once = false;
         });
         t.content->setAnchoredPosition({0, 100});
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene is torn down and built again for each case, so sizes, movement type and listeners
    // do not carry over. Tearing down first keeps the calls paired with the SetUp before the test
    // body and the TearDown after it.
    TearDown();
    SetUp();
    scroll->inertia = false;
    // These frames matter: a view that has not yet come to rest would read its bounds anyway, and
    // the case would prove nothing.
    driver.RunFrames(5);  // at rest at the top
    c.change(*this);
    driver.RunFrames(120);
    EXPECT_NEAR(content->anchoredPosition().y, c.settled, 0.5f);
  }
}

TEST_F(ScrollTest, WheelScrollsTheViewUnderThePointer) {
  // Clamped movement makes the large wheel step back stop at the top at once, so no frames are
  // needed for a spring to settle.
  scroll->movementType = ScrollView::Movement::Clamped;
  es->ProcessScroll({240, 300}, {0, -3});
  EXPECT_GT(content->anchoredPosition().y, 0);
  es->ProcessScroll({240, 300}, {0, 100});
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  // The view ends at y = 600, so a pointer at 650 is above it and the content stays at the top.
  es->ProcessScroll({240, 650}, {0, -3});  // outside the view
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

// The speed v lives outside the loop because each step continues from the one before. The 120
// steps of 1/60 s make 2 s, twenty times the smoothing time of 0.1 s, which leaves ample time to
// reach 10.
TEST(SmoothDampTest, ReachesTheGoalWithoutOvershoot) {
  float v = 0, x = 0;
  float max_seen = 0;
  for (int i = 0; i < 120; ++i) {
    x = math::SmoothDamp(x, 10, v, 0.1f, math::kInfinity, 1.0f / 60);
    max_seen = std::max(max_seen, x);
  }
  EXPECT_NEAR(x, 10, 1e-3f);
  EXPECT_LE(max_seen, 10.0f);
  EXPECT_NEAR(ScrollView::RubberDelta(0, 100), 0, 1e-6f);
  // The rubber band gives ever less: an overshoot of 1000 on a view of 100 still shows less than
  // 100, and the sign of the overshoot is kept.
  EXPECT_LT(std::abs(ScrollView::RubberDelta(1000, 100)), 100);
  EXPECT_LT(ScrollView::RubberDelta(-50, 100), 0);
}

}  // namespace
}  // namespace orv::ui
