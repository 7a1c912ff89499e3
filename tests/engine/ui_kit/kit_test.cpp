// The screen kit on the engine's objects, without GL: what builders make, how controls behave
// (taps, the disabled look, punches), popup motion, templates by name and copies of built trees.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeindex>

#include "engine/anim/pool.h"
#include "engine/render/sprite_atlas.h"
#include "engine/ui/kit/clone.h"
#include "engine/ui/kit/templates.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/engine/ui_kit/sample_popup.h"

namespace orv::ui::kit {
namespace {

using ui::testing::Record;

// Builds popups, controls and templates in a headless scene, runs frames through the fixture's
// driver and reads back rectangles, colours, scales and texts. Centre turns a laid-out rectangle
// into a pointer position and Tap presses and releases there, so layout has to be up to date
// before either is used. Entrances, punches and looks that follow a canvas group need frames to
// pass, while click handlers have run by the time Tap returns. The clone tests at the end compare
// copies with their prototypes, first by hand and then through the list of fields the cloners
// declare.
class KitTest : public ui::testing::UiTest {
 protected:
  // The scene is reset first, then the template list, which is shared between tests:
  // TemplatesByName expects to find exactly one name in it.
  void SetUp() override {
    UiTest::SetUp();
    ClearTemplates();
  }
  EventSystem* Events() {
    EventSystem* es = EventSystem::Ensure();
    // Keeps the event system from reading the input state, so the pointer events come from the
    // explicit ProcessPointer calls.
    es->readInput = false;
    return es;
  }
  // Corners 0 and 2 are opposite, so their midpoint is the centre whatever the pivot. Tap uses the
  // result directly as a pointer position.
  static Vec2 Centre(RectTransform* rt) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // Takes corner 0 as the minimum and corner 2 as the maximum, which holds for rectangles that are
  // not rotated or mirrored. Scale is included, so a popup still opening measures smaller than at
  // rest.
  static orv::Rect WorldRect(RectTransform* rt) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    return orv::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
  }
  // A press and a release at one point with no frame between them. The flags are held, pressed and
  // released, in that order.
  void Tap(Vec2 at) {
    EventSystem* es = Events();
    es->ProcessPointer(0, at, true, true, false);
    es->ProcessPointer(0, at, false, false, true);
  }
};

// The spread between the strongest and weakest channel: 0 for a grey, 0.7 for (0.2, 0.5, 0.9).
float Saturation(Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
// Weights the stored channel values as they are, without converting to linear light. The weights
// add up to 1, so the luma of a grey equals its channel.
float Luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST_F(KitTest, DisabledColourIsADarkerGreyOfTheSameAlpha) {
  const Palette& p = Theme::Current().palette;
  for (Color c : {p.action, p.credits, p.gems, p.success, p.warning}) {
    const Color d = Theme::Disabled(c);
    // Together with the zero spread checked next, this fixes the whole colour: each channel must
    // equal the accent's luma times kDisabledLuma.
    EXPECT_NEAR(Luma(d), Luma(c) * Theme::kDisabledLuma, 1e-5f);
    EXPECT_NEAR(Saturation(d), 0, 1e-6f) << "no hue left to pass for the live accent";
    EXPECT_EQ(d.a, c.a);
  }
}

TEST_F(KitTest, PopupPartsAreLaidOutInsideThePanel) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  // No frame has run, so the panel is still at its opening scale. The checks therefore compare
  // rectangles with each other and not with fixed sizes.
  Canvas::ForceUpdateCanvases();
  const orv::Rect panel = WorldRect(s.popup.panel().rect());
  const orv::Rect title = WorldRect(s.popup.title().rect());
  const orv::Rect later = WorldRect(s.later.rect());
  const orv::Rect upgrade = WorldRect(s.upgrade.rect());
  const orv::Rect body = WorldRect(s.body.rect());
  for (const orv::Rect& r : {title, later, upgrade, body}) {
    EXPECT_GE(r.xMin(), panel.xMin());
    EXPECT_LE(r.xMax(), panel.xMax());
    EXPECT_GE(r.yMin(), panel.yMin());
    EXPECT_LE(r.yMax(), panel.yMax());
  }
  // Title above the body above the buttons; the two buttons share the row, side by side.
  EXPECT_GT(title.yMin(), body.yMax());
  EXPECT_GT(body.yMin(), later.yMax());
  EXPECT_NEAR(later.width, upgrade.width, 0.5f);
  EXPECT_NEAR(later.yMin(), upgrade.yMin(), 0.5f);
  EXPECT_LT(later.xMax(), upgrade.xMin());
  // Equal margins on the left and right: the pair of buttons is centred in the panel.
  EXPECT_NEAR(later.xMin() - panel.xMin(), panel.xMax() - upgrade.xMax(), 0.5f);
  // The popup covers its layer, over the HUD.
  EXPECT_GT(s.layer->sortingOrder(), s.hud->sortingOrder());
  EXPECT_EQ(WorldRect(s.popup.rect()).size(), WorldRect(s.layer->GetComponent<RectTransform>()).size());
}

TEST_F(KitTest, APopupTitleKeepsClearOfTheCornerCloseAndShrinksOnOneLine) {
  struct Case {
    const char* what;
    bool corner_close;
    const char* title;
  } cases[] = {
      {"short title with the close", true, "Shop"},
      {"one long word with the close", true, "Terra-Edelsteinsammler"},
      {"long title of many words with the close", true, "Willkommen zur\u00fcck im Exoplaneten-Lager"},
      {"footer-closed popup keeps the band's own width", false, "Terra-Edelsteinsammler"},
  };
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas();
    ImageElement panel = Panel(canvas).Size(620, 700);
    PopupHead head = PopupTitle(panel, c.corner_close, c.title);
    Canvas::ForceUpdateCanvases();
    const orv::Rect p = WorldRect(panel.rect());
    const orv::Rect t = WorldRect(head.title.rect());
    ui::Label* l = head.title.label();
    ASSERT_NE(l, nullptr) << c.what;
    EXPECT_TRUE(l->autoSize()) << c.what;
    // The close sits on one side only, but the title gives up the same width on both. Taking it
    // from the right alone would push the text off centre.
    EXPECT_NEAR(t.xMin() - p.xMin(), p.xMax() - t.xMax(), 0.5f) << c.what << ": centred on the panel";
    if (c.corner_close) {
      const orv::Rect x = WorldRect(head.close.rect());
      // The gap to the close must be at least one medium spacing; the half pixel allows for
      // rounding.
      EXPECT_LE(t.xMax(), x.xMin() - Theme::Current().spacing.m + 0.5f) << c.what << ": the title ends right at the close";
      const TextLayout& lay = l->CurrentLayout();
      EXPECT_EQ(lay.lines.size(), 1u) << c.what << ": a second line would fall out of the band";
      EXPECT_TRUE(lay.fits) << c.what;
      EXPECT_LE(lay.width, t.width + 0.5f) << c.what << ": the title runs out of its band";
    } else {
      // Without a corner close the title takes the panel's width less one medium spacing on each
      // side.
      EXPECT_NEAR(t.width, p.width - 2 * Theme::Current().spacing.m, 0.5f) << c.what;
    }
    // Each case starts without the previous canvas, so neither layout nor drawing carries over.
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(KitTest, ACaptionTagKeepsItsTextOnOneLineInsideThePill) {
  // Icon-wide pills under a button: a timer or name in a long language shrinks rather than wraps
  // over the icon or spills past the pill.
  struct Case {
    const char* text;
  } cases[] = {{"2 d 18 h"}, {"14 Std. 15 Min."}, {"10 T 23 Std."}, {"14\u6642\u9593 49\u5206"}, {"Werbefrei"}};
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas();
    ButtonElement b = Button(canvas, "").Size(88, 88);
    LabelElement cap = CaptionTag(b, 104, c.text);
    Canvas::ForceUpdateCanvases();
    ui::Label* l = cap.label();
    ASSERT_NE(l, nullptr) << c.text;
    // The label's parent is the pill. The label's rectangle must lie inside it and the measured
    // line inside the label's rectangle, so together the checks keep the text within the pill.
    const orv::Rect pill = WorldRect(cap.transform()->parent()->gameObject()->GetComponent<RectTransform>());
    const orv::Rect text = WorldRect(cap.rect());
    EXPECT_GE(text.xMin(), pill.xMin()) << c.text;
    EXPECT_LE(text.xMax(), pill.xMax()) << c.text;
    const TextLayout& lay = l->CurrentLayout();
    EXPECT_EQ(lay.lines.size(), 1u) << c.text;
    EXPECT_LE(lay.width, text.width + 0.5f) << c.text << ": runs out of the pill";
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(KitTest, PanelsButtonsAndLabelIconsDrawFromOneAtlasPage) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  driver.RunFrames(1);
  const auto batches = Record(s.layer);
  ASSERT_FALSE(batches.empty());
  std::set<Texture*> sprite_textures;
  int icon_quads = 0;
  const Texture* page = Theme::Current().IconSheet()->texture.get();
  for (const auto& b : batches) {
    // Text is told apart by its material, because its textures are font pages and would break the
    // count of sprite textures.
    if (b.material == TextMaterial()) continue;  // glyphs come from the font's pages
    sprite_textures.insert(b.texture);
    // Four vertices make a quad, so a batch of 28 vertices adds 7.
    if (b.texture == page) icon_quads += static_cast<int>(b.vertices.size()) / 4;
  }
  // Backdrop, shadow, panel, button fills and rims, and the icons inside the body text.
  EXPECT_EQ(sprite_textures.size(), 1u);
  EXPECT_EQ(*sprite_textures.begin(), page);
  EXPECT_GE(icon_quads, 7);
  // The body's <sprite=N> icon is a quad of the same page inside the label's mesh.
  bool icon_in_label = false;
  // Six indices are two triangles, one quad: exactly the icon, while the glyphs sit in parts with
  // another texture.
  for (const UiMesh::Part& part : s.body.label()->Mesh().parts)
    icon_in_label = icon_in_label || (part.texture == page && part.index_count == 6);
  EXPECT_TRUE(icon_in_label);
}

TEST_F(KitTest, ButtonTapRunsItsHandlerAndPunchesBackToRest) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  // Half a second is 30 frames, the span in which the popup scale test sees the panel come to
  // rest. Tapping earlier would measure the button while it still moves.
  driver.RunSeconds(0.5);
  Canvas::ForceUpdateCanvases();
  Transform* t = s.upgrade.transform();
  const Vec2 at = Centre(s.upgrade.rect());
  Tap(at);
  EXPECT_EQ(s.upgrade_clicks, 1);
  driver.RunFrames(2);
  EXPECT_NE(t->localScale(), Vec3::one());  // swinging
  // A second tap mid-punch settles the first one instead of stacking on it.
  Tap(at);
  EXPECT_EQ(s.upgrade_clicks, 2);
  driver.RunSeconds(Theme::Current().motion.punch_time + 0.1);
  // Exact equality, not a near check: the second punch must start from the rest scale, or the
  // leftover of the first would remain here.
  EXPECT_EQ(t->localScale(), Vec3::one());
  EXPECT_EQ(s.later_clicks, 0);
}

TEST_F(KitTest, RebindLeavesOneHandlerThatEndsWithItsOwner) {
  Canvas* canvas = MakeCanvas();
  ButtonElement b = Button(canvas, "Go");
  GameObject* first = GameObject::Create("First");
  GameObject* second = GameObject::Create("Second");
  std::vector<std::string> taps;
  // Connected directly and never heard: the first Rebind clears handlers that were added without
  // it as well.
  b.button()->onClick.Connect([&] { taps.push_back("earlier"); });
  Rebind(b.button()->onClick, first, [&] { taps.push_back("first"); });
  b.button()->onClick.Emit();
  // A second binding (a reused row shown again) replaces the first instead of adding to it.
  Rebind(b.button()->onClick, second, [&] { taps.push_back("second"); });
  b.button()->onClick.Emit();
  // The owner is gone before the third Emit, which therefore adds nothing. The list ends with the
  // two entries from the first and second Emit.
  DestroyImmediate(second);
  b.button()->onClick.Emit();
  EXPECT_EQ(taps, (std::vector<std::string>{"first", "second"}));
  DestroyImmediate(first);
}

TEST_F(KitTest, DisabledButtonTurnsHalfSaturatedAndDoesNotPunch) {
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  driver.RunSeconds(0.5);
  Canvas::ForceUpdateCanvases();
  auto* fill = s.upgrade.Get<ui::Image>();
  const Color accent = Theme::Current().palette.action;
  EXPECT_EQ(fill->color(), accent);
  int disabled_taps = 0;
  // A disabled button still receives the tap but sends it to this handler instead of onClick,
  // which lets a screen explain why the action is not available.
  s.upgrade.OnDisabledTap([&] { ++disabled_taps; }).Interactable(false);
  // The colour changes within the call to Interactable, with no frame run. A change made on a
  // canvas group above is picked up later, when a frame runs.
  EXPECT_EQ(fill->color(), Theme::Disabled(accent));
  Tap(Centre(s.upgrade.rect()));
  driver.RunFrames(2);
  EXPECT_EQ(s.upgrade_clicks, 0);
  EXPECT_EQ(disabled_taps, 1);
  // Two frames after a tap an enabled button is visibly swinging, as the tap test shows, so a
  // scale of one here means no punch was started.
  EXPECT_EQ(s.upgrade.transform()->localScale(), Vec3::one());
  s.upgrade.Interactable(true);
  EXPECT_EQ(fill->color(), accent);
  // A canvas group that stops interaction above it has the same look, noticed within a frame.
  s.popup.panel().object()->AddComponent<CanvasGroup>()->interactable = false;
  driver.RunFrames(1);
  EXPECT_EQ(fill->color(), Theme::Disabled(accent));
  // Without its button the control takes no state from one: it looks enabled again.
  Destroy(s.upgrade.button());
  driver.RunFrames(2);
  EXPECT_EQ(fill->color(), accent);
}

TEST_F(KitTest, ToggleAndSliderFollowTheirValues) {
  // The qualifier is needed because the fixture has a MakeCanvas member of its own, which would
  // hide the kit's function.
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  auto col = Column(hud).Fill(40);
  bool last = false;
  int changes = 0;
  auto toggle = Toggle(col, false).OnChanged([&](bool on) {
    last = on;
    ++changes;
  });
  // Starts outside the slider's range of 0 to 10, so only the callback can bring it to a value the
  // slider can hold.
  float value = -1;
  auto slider = Slider(col, 0, 10, 2).OnChanged([&](float v) { value = v; });
  driver.RunFrames(1);
  Canvas::ForceUpdateCanvases();
  ToggleSwitch* sw = toggle.toggle();
  const Color accent = Theme::Current().palette.action;
  EXPECT_NE(sw->track()->color(), accent);
  // The knob's place is expressed through its anchors: x = 0 is off and x = 1 is on, independent
  // of the track's width.
  EXPECT_EQ(sw->knob()->anchorMin().x, 0);

  Tap(Centre(toggle.rect()));
  EXPECT_TRUE(sw->isOn());
  EXPECT_TRUE(last);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sw->track()->color(), accent);
  EXPECT_EQ(sw->knob()->anchorMin().x, 1);
  sw->setInteractable(false);
  driver.RunFrames(1);
  // Still switched on, so the grey is derived from the accent and not from the colour of the off
  // state.
  EXPECT_EQ(sw->track()->color(), Theme::Disabled(accent));
  Tap(Centre(toggle.rect()));
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(changes, 1);

  // The anchor is the value's share of the range: 2 of 10 gives 0.2, and 7.5 gives 0.75 for both
  // the fill and the handle.
  EXPECT_FLOAT_EQ(slider.slider()->fillRect()->anchorMax().x, 0.2f);
  // Setting the value through the element also notifies, which is why the captured value follows.
  slider.Value(7.5f);
  EXPECT_FLOAT_EQ(value, 7.5f);
  EXPECT_FLOAT_EQ(slider.slider()->fillRect()->anchorMax().x, 0.75f);
  EXPECT_FLOAT_EQ(slider.slider()->handleRect()->anchorMin().x, 0.75f);
}

TEST_F(KitTest, PopupScalesInWithOvershootAndClosesByFading) {
  const Motion& m = Theme::Current().motion;
  testing::SamplePopup s;
  testing::BuildSamplePopup(s);
  Transform* panel = s.popup.panel().transform();
  // Read before a frame has run: the builder itself puts the popup at its first pose, so it cannot
  // flash at full size.
  EXPECT_FLOAT_EQ(panel->localScale().x, m.popup_from_scale);
  EXPECT_FLOAT_EQ(s.popup.Get<CanvasGroup>()->alpha(), 0);
  float peak = 0;
  // The overshoot lies between start and end, so the largest scale is collected frame by frame;
  // the final value alone would not reveal it.
  for (int i = 0; i < 30; ++i) {
    driver.RunFrames(1);
    peak = std::max(peak, panel->localScale().x);
  }
  EXPECT_GT(peak, 1.0f);  // out-back overshoots before it settles
  EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(s.popup.Get<CanvasGroup>()->alpha(), 1);

  // Closed without destroying: parked inactive, and shown again from the start.
  ClosePopup(s.popup.object(), false);
  // Input stops as soon as closing begins, not when the fade ends, so taps during the fade pass
  // the popup by.
  EXPECT_FALSE(s.popup.Get<CanvasGroup>()->blocksRaycasts);
  driver.RunSeconds(m.popup_out + 0.1);
  ASSERT_TRUE(s.popup);
  EXPECT_FALSE(s.popup.object()->activeSelf());
  s.popup.Show();
  EXPECT_TRUE(s.popup.object()->activeSelf());
  EXPECT_TRUE(s.popup.Get<CanvasGroup>()->blocksRaycasts);
  // Showing again must restore the opening pose, or a reused popup would appear without its
  // entrance.
  EXPECT_FLOAT_EQ(panel->localScale().x, m.popup_from_scale);
  driver.RunSeconds(m.popup_in + 0.1);
  // Without the second argument the popup is destroyed after the fade, and the element then tests
  // false.
  ClosePopup(s.popup.object());
  driver.RunSeconds(m.popup_out + 0.1);
  EXPECT_FALSE(s.popup);
}

TEST_F(KitTest, CountUpEndsOnTheTargetAndStopsWithItsLabel) {
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  auto label = Label(hud, "", TextStyle::Number);
  auto fmt = [](double v) { return std::to_string(static_cast<long long>(v)); };
  CountUp(label.label(), 100, 1100, fmt);
  // The start value is written by the call itself, so the label does not stay empty until the
  // first frame.
  EXPECT_EQ(label.label()->text(), "100");
  // Five frames are about 0.083 seconds, enough to leave 100 but not to reach 1100.
  driver.RunFrames(5);
  const long long mid = std::stoll(label.label()->text());
  EXPECT_GT(mid, 100);
  EXPECT_LT(mid, 1100);
  driver.RunSeconds(Theme::Current().motion.count_up + 0.1);
  EXPECT_EQ(label.label()->text(), "1100");
  // A count whose label is destroyed ends quietly.
  auto other = Label(hud, "", TextStyle::Number);
  // The tween is kept so that its end can be checked. It has to stop by itself, since its next
  // step would write to a label that no longer exists.
  anim::Tween t = CountUp(other.label(), 0, 50, fmt);
  DestroyImmediate(other.object());
  driver.RunFrames(3);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(KitTest, TemplatesByName) {
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  // The builder makes its row without a parent; InstantiateTemplate attaches the result. It is run
  // for each instance, which gives two separate objects below.
  RegisterTemplate("Reward Row", [] {
    auto row = Row(nullptr).Name("Reward Row").Size(600, 96);
    Icon(row, kIconGem);
    Label(row, "x 25", TextStyle::Number);
    return row.object();
  });
  EXPECT_TRUE(HasTemplate("Reward Row"));
  EXPECT_EQ(TemplateNames(), std::vector<std::string>{"Reward Row"});
  GameObject* a = InstantiateTemplate("Reward Row", hud->transform());
  GameObject* b = InstantiateTemplate("Reward Row", hud->transform());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform()->parent(), hud->transform());
  EXPECT_EQ(a->transform()->childCount(), 2);
  EXPECT_TRUE(a->GetComponentInChildren<ui::Label>()->isActiveAndEnabled());

  // Counting starts from zero here: the missing name adds the first line and the repeated
  // registration the second.
  log_lines.clear();
  EXPECT_EQ(InstantiateTemplate("Missing Row", hud->transform()), nullptr);
  ASSERT_EQ(log_lines.size(), 1u);
  EXPECT_NE(log_lines[0].find("Missing Row"), std::string::npos);
  RegisterTemplate("Reward Row", [] { return Rect(nullptr).object(); });  // a clash is reported
  EXPECT_EQ(log_lines.size(), 2u);
  EXPECT_TRUE(UnregisterTemplate("Reward Row"));
  EXPECT_FALSE(HasTemplate("Reward Row"));
}

TEST_F(KitTest, CloneCopiesSettingsAndPointsInnerReferencesIntoTheCopy) {
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  // A prototype kept inactive, as pools keep theirs.
  auto proto = Column(hud).Name("Proto").Size(500, 400);
  int proto_clicks = 0;
  auto button = Button(proto, "Claim", Accent::Success).OnClick([&] { ++proto_clicks; });
  auto name = Label(proto, "", TextStyle::Body).PlainText("<b>Ann</b>");
  auto slider = Slider(proto, 0, 4, 1).WholeNumbers();
  auto hidden = Label(proto, "hidden").Active(false);
  // Switched off last, after the tree is complete. The copy comes out active all the same, while
  // the label hidden on its own stays hidden.
  proto.Active(false);

  GameObject* copy = CloneTree(proto.object(), hud->transform());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_EQ(copy->name(), "Proto");
  // Children keep their order: button, name, slider, hidden label. The lookups by index below
  // depend on it.
  ASSERT_EQ(copy->transform()->childCount(), 4);
  auto* cb = copy->transform()->GetChild(0)->gameObject()->GetComponent<ui::Button>();
  auto* cl = copy->transform()->GetChild(1)->gameObject()->GetComponent<ui::Label>();
  auto* cs = copy->transform()->GetChild(2)->gameObject()->GetComponent<ui::Slider>();
  ASSERT_TRUE(cb && cl && cs);
  EXPECT_FALSE(copy->transform()->GetChild(3)->gameObject()->activeSelf());
  // Inner references land in the copy, not on the prototype.
  EXPECT_EQ(cb->targetGraphic(), cb->GetComponent<ui::Image>());
  // A reference copied as it stands would still point at the prototype's fill, and moving the
  // copy's slider would then move the prototype's.
  EXPECT_TRUE(cs->fillRect()->transform()->IsChildOf(copy->transform()));
  EXPECT_TRUE(cs->handleRect()->transform()->IsChildOf(copy->transform()));
  EXPECT_EQ(cs->value(), 1);
  EXPECT_TRUE(cs->wholeNumbers());
  // Text that was shown literally stays literal.
  EXPECT_TRUE(cl->plainText());
  EXPECT_EQ(cl->text(), "<b>Ann</b>");
  EXPECT_EQ(cl->fontSize(), name.label()->fontSize());
  // The copy's look follows the copy: disabling it leaves the prototype's colours alone.
  cb->SetInteractable(false, true);
  driver.RunFrames(1);
  EXPECT_EQ(cb->GetComponent<ui::Image>()->color(), Theme::Disabled(Theme::Current().palette.success));
  EXPECT_EQ(button.Get<ui::Image>()->color(), Theme::Current().palette.success);
  // Listeners are not copied; the theme's punch is.
  cb->SetInteractable(true, true);
  driver.RunFrames(1);
  Canvas::ForceUpdateCanvases();
  Tap(Centre(cb->GetComponent<RectTransform>()));
  // The tap lands on the copy, whose click list starts empty; the prototype's counter shows that
  // its handler did not come along.
  EXPECT_EQ(proto_clicks, 0);
  driver.RunFrames(2);
  EXPECT_NE(cb->transform()->localScale(), Vec3::one());
  (void)slider;
  (void)hidden;
}

TEST_F(KitTest, PoolBuildsFromACloneTemplateAndWarnsOnceForUnknownComponents) {
  // A type declared inside the test, so no cloner can know it and the unknown-component path is
  // taken.
  struct Spinner final : Component {};
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  auto proto = Label(hud, "+10", TextStyle::Number).Active(false);
  proto.object()->AddComponent<Spinner>();
  anim::ObjectPool pool(CloneTemplate(proto.object()));
  log_lines.clear();
  // The prototype is inactive, yet spawned labels must be active and enabled, as checked below.
  GameObject* a = pool.Spawn(hud->transform());
  GameObject* b = pool.Spawn(hud->transform());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetComponent<ui::Label>()->text(), "+10");
  EXPECT_TRUE(a->GetComponent<ui::Label>()->isActiveAndEnabled());
  // An unknown component is left out of the copy, while the rest of the object is still copied.
  EXPECT_EQ(a->GetComponent<Spinner>(), nullptr);
  EXPECT_EQ(log_lines.size(), 1u);  // one warning for the type, not one per copy
  pool.Despawn(a);
  // A returned object is handed out again before a new one is built, hence the same pointer.
  EXPECT_EQ(pool.Spawn(hud->transform()), a);
  // Once the prototype is gone the template builds nothing.
  DestroyImmediate(proto.object());
  EXPECT_EQ(CloneTemplate(nullptr)(), nullptr);
}

// A component of one type set with every setting its cloner declares away from the default, on
// `on` inside the prototype; `a` and `b` are parts beside it that references point at.
struct CloneCase {
  const char* type;
  // Adds the component to `on`, sets it up and returns it; `fresh` adds the same type untouched,
  // as the measure of the defaults.
  std::function<Component*(GameObject& on, GameObject& a, GameObject& b)> set;
  std::function<Component*(GameObject& on)> fresh;
};

// Wraps a typed setter in a signature without the type, so that different components fit in one
// list. The setter is captured by value and stays valid after CaseOf returns.
template <class T>
CloneCase CaseOf(const char* type, std::function<void(T&, GameObject& a, GameObject& b)> set) {
  return {type,
          [set](GameObject& on, GameObject& a, GameObject& b) -> Component* {
            T* c = on.AddComponent<T>();
            set(*c, a, b);
            return c;
          },
          [](GameObject& on) -> Component* { return on.AddComponent<T>(); }};
}

// Every setting a cloner declares is carried by the copy; the case sets all of them (a setting
// declared later fails here until its case sets it).
TEST_F(KitTest, ACloneCarriesEverySettingItsComponentsDeclare) {
  // Done before the cases run, because the Label case looks up a font by name and needs one that
  // differs from the default.
  fonts::EnsureSystemFonts();
  // The eight channel values all differ, alpha included, so a swapped colour or a lost alpha shows
  // up. The setters hold references to both, which live as long as the list of cases.
  const Color c1{0.1f, 0.2f, 0.3f, 0.4f}, c2{0.5f, 0.6f, 0.7f, 0.8f};
  const std::vector<CloneCase> cases = {
      CaseOf<ui::Image>("Image",
                        [&](ui::Image& i, GameObject&, GameObject&) {
                          i.setColor(c1);
                          // Flipping the current value yields a non-default whichever way the
                          // default stands; the same trick serves the other switches.
                          i.raycastTarget = !i.raycastTarget;
                          i.setMaterial(Material::Create());
                          i.setSprite(Sprite::Create(nullptr));
                          i.setType(ImageType::Filled);
                          i.setPreserveAspect(!i.preserveAspect());
                          i.setFillCenter(!i.fillCenter());
                          i.setFillMethod(FillMethod::Vertical);
                          i.setFillOrigin(1);
                          i.setFillAmount(0.25f);
                          i.setFillClockwise(!i.fillClockwise());
                          i.setPixelsPerUnitMultiplier(2.5f);
                        }),
      CaseOf<ui::Label>("Label",
                        [&](ui::Label& l, GameObject&, GameObject&) {
                          l.setColor(c1);
                          l.raycastTarget = !l.raycastTarget;
                          l.setMaterial(Material::Create());
                          l.setFont(fonts::Find(fonts::kArabic));
                          l.setFontSize(37);
                          l.setAutoSizeRange(11, 51);
                          l.setAutoSize(!l.autoSize());
                          l.setAlignment(HAlign::Right, VAlign::Bottom);
                          l.setWordWrap(!l.wordWrap());
                          l.setOverflow(TextOverflow::Ellipsis);
                          l.setLineSpacing(130);
                          l.setCharacterSpacing(7);
                          l.setFontStyle(1);
                          l.setRichText(!l.richText());
                          l.setRightToLeft(!l.isRightToLeft());
                          l.setSpriteSheet(std::make_shared<SpriteSheet>());
                          l.SetPlainText("<b>Ann</b>");
                        }),
      CaseOf<ui::Slider>("Slider",
                         [&](ui::Slider& s, GameObject& a, GameObject& b) {
                           s.SetInteractable(false, true);
                           s.transition = Transition::None;
                           s.colors.normal = c2;
                           s.setTargetGraphic(a.GetComponent<ui::Image>());
                           s.setRange(2, 9);
                           s.setWholeNumbers(true);
                           s.setDirection(ui::Slider::Direction::TopToBottom);
                           s.setFillRect(a.GetComponent<RectTransform>());
                           s.setHandleRect(b.GetComponent<RectTransform>());
                           // Set after the range and the whole-number switch: 7 lies within 2 to 9
                           // and is whole, so neither rule would alter it.
                           s.SetValueWithoutNotify(7);
                         }),
      CaseOf<ScrollView>("ScrollView",
                         [&](ScrollView& v, GameObject& a, GameObject& b) {
                           v.setContent(a.GetComponent<RectTransform>());
                           v.setViewport(b.GetComponent<RectTransform>());
                           v.horizontal = !v.horizontal;
                           v.vertical = !v.vertical;
                           v.movementType = ScrollView::Movement::Clamped;
                           v.elasticity = 0.37f;
                           v.inertia = !v.inertia;
                           v.decelerationRate = 0.03f;
                           v.scrollSensitivity = 3.5f;
                         }),
      CaseOf<GridLayoutGroup>("GridLayoutGroup",
                              [&](GridLayoutGroup& g, GameObject&, GameObject&) {
                                g.padding = Padding{1, 2, 3, 4};
                                g.childAlignment = Alignment::LowerRight;
                                g.cellSize = {33, 44};
                                g.spacing = {5, 6};
                                g.startCorner = Corner::LowerRight;
                                g.startAxis = Axis::Vertical;
                                g.constraint = GridConstraint::FixedRowCount;
                                g.constraintCount = 3;
                              }),
      CaseOf<ToggleSwitch>("ToggleSwitch",
                           [&](ToggleSwitch& t, GameObject& a, GameObject& b) {
                             t.SetInteractable(false, true);
                             t.transition = Transition::None;
                             t.colors.normal = c2;
                             t.setTargetGraphic(a.GetComponent<ui::Image>());
                             t.setParts(a.GetComponent<ui::Image>(), b.GetComponent<RectTransform>(), c1, c2);
                             t.SetIsOnWithoutNotify(!t.isOn());
                           }),
  };
  Canvas* hud = kit::MakeCanvas(CanvasPreset::Hud);
  for (const CloneCase& c : cases) {
    SCOPED_TRACE(c.type);
    GameObject* proto = CreateUiObject("Proto", hud->transform());
    // Created first under the prototype, because the copy's subject is found again as child 0.
    GameObject* subject = CreateUiObject("Subject", proto->transform());
    GameObject* a = CreateUiObject("Part A", proto->transform());
    GameObject* b = CreateUiObject("Part B", proto->transform());
    // Only part A gets an image, as the cases fetch graphics from it; part B serves through its
    // RectTransform alone.
    a->AddComponent<ui::Image>();
    Component* source = c.set(*subject, *a, *b);
    // Placed beside the prototype and not under it, so it is not copied and stays at its defaults.
    Component* fresh = c.fresh(*CreateUiObject("Fresh", hud->transform()));
    // typeid on the dereferenced pointer gives the concrete component type, although the variable
    // is a plain Component.
    const std::vector<std::string> declared = ClonedFieldNames(std::type_index(typeid(*source)));
    ASSERT_FALSE(declared.empty());
    // The list of differences must match all declared fields. A field left at its default would be
    // equal in source and copy even if the cloner dropped it, so the final check could not notice
    // the loss.
    EXPECT_EQ(ClonedFieldsDiffering(*source, *fresh), declared) << "the case leaves a setting at its default";

    GameObject* copy = CloneTree(proto, hud->transform());
    ASSERT_TRUE(copy);
    const GameObject* copied_subject = copy->transform()->GetChild(0)->gameObject();
    const Component* copied = nullptr;
    // The type is known only at run time here, so the component is found by comparing exact types
    // instead of through GetComponent.
    for (int i = 0; i < copied_subject->componentCount(); ++i)
      if (const Component* k = copied_subject->GetComponentAt(i); k && typeid(*k) == typeid(*source)) copied = k;
    ASSERT_TRUE(copied);
    // An empty list means that no declared field was lost. The names of any that differ appear in
    // the failure, next to the case named by the trace.
    EXPECT_EQ(ClonedFieldsDiffering(*source, *copied), std::vector<std::string>());
  }
}

}  // namespace
}  // namespace orv::ui::kit
