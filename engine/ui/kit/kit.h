#pragma once
// The screen-building kit: fluent builders over engine/ui that give every element the theme's
// look, so a screen is a few lines per element.
//
//   auto popup = kit::Popup(layer, "Upgrade ready", {600, 520});
//   kit::Label(popup.body(), "Spend <sprite=0> 1,200 to mine twice as fast?").Wrap();
//   kit::Button(popup.buttons(), "Later", kit::Accent::Action, kit::ButtonKind::Secondary)
//       .OnClick([p = popup.object()] { kit::ClosePopup(p); });
//   kit::Button(popup.buttons(), "Upgrade", kit::Accent::Credits).OnClick(buy);
//   popup.Show();
//
// Every builder takes the parent first (a transform, game object, component or another element)
// and returns a handle whose setters chain. Handles hold weak references: one kept after its
// element is destroyed does nothing. Click, toggle and slider handlers belong to the control, so
// they end with it; a handler that reaches other objects should hold them as Ref<T>.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/kit/theme.h"

namespace orv {
class Camera;
}

namespace orv::ui::kit {

// Where a built element goes.
struct Parent {
  Transform* t = nullptr;
  Parent(std::nullptr_t) {}                                        // NOLINT
  Parent(Transform* x) : t(x) {}                                   // NOLINT
  Parent(GameObject* go) : t(go ? go->transform() : nullptr) {}    // NOLINT
  Parent(const Component* c) : t(c ? c->transform() : nullptr) {}  // NOLINT
};

// Placement and layout setters shared by every handle.
template <class Self>
class ElementBase {
 public:
  ElementBase() = default;
  explicit ElementBase(GameObject* go) : go_(go) {}

  GameObject* object() const { return go_.get(); }
  RectTransform* rect() const { return go_ ? go_->GetComponent<RectTransform>() : nullptr; }
  Transform* transform() const { return go_ ? go_->transform() : nullptr; }
  explicit operator bool() const { return go_.alive(); }
  operator Parent() const { return Parent(object()); }  // NOLINT: a handle is a parent
  template <class T>
  T* Get() const { return go_ ? go_->GetComponent<T>() : nullptr; }

  Self& Name(std::string name) {
    if (go_) go_->setName(std::move(name));
    return self();
  }
  Self& Anchors(Vec2 min, Vec2 max) {
    if (auto* r = rect()) r->setAnchors(min, max);
    return self();
  }
  // Anchors and pivot at one point of the parent ({0.5, 1} is the top centre).
  Self& Anchor(Vec2 point) {
    if (auto* r = rect()) {
      r->setAnchors(point, point);
      r->setPivot(point);
    }
    return self();
  }
  Self& Pivot(Vec2 p) {
    if (auto* r = rect()) r->setPivot(p);
    return self();
  }
  Self& Size(float w, float h) {
    if (auto* r = rect()) r->setSizeDelta({w, h});
    return self();
  }
  Self& Size(Vec2 s) { return Size(s.x, s.y); }
  Self& Pos(float x, float y) {
    if (auto* r = rect()) r->setAnchoredPosition({x, y});
    return self();
  }
  // Fills the parent, `inset` in from every edge.
  Self& Fill(float inset = 0) { return Fill(Padding{inset, inset, inset, inset}); }
  Self& Fill(Padding insets) {
    if (auto* r = rect()) {
      r->setAnchors({0, 0}, {1, 1});
      r->setOffsetMin({insets.left, insets.bottom});
      r->setOffsetMax({-insets.right, -insets.top});
    }
    return self();
  }
  // Along one edge of the parent across its whole width (top/bottom) or height (left/right).
  Self& Dock(RectTransform::Edge edge, float size, float inset = 0) {
    if (auto* r = rect()) {
      using E = RectTransform::Edge;
      const bool horizontal_edge = edge == E::Top || edge == E::Bottom;
      r->setAnchors(horizontal_edge ? Vec2{0, edge == E::Top ? 1.f : 0.f} : Vec2{edge == E::Right ? 1.f : 0.f, 0},
                    horizontal_edge ? Vec2{1, edge == E::Top ? 1.f : 0.f} : Vec2{edge == E::Right ? 1.f : 0.f, 1});
      r->setPivot(horizontal_edge ? Vec2{0.5f, edge == E::Top ? 1.f : 0.f} : Vec2{edge == E::Right ? 1.f : 0.f, 0.5f});
      r->setSizeDelta(horizontal_edge ? Vec2{-2 * inset, size} : Vec2{size, -2 * inset});
      r->setAnchoredPosition(horizontal_edge ? Vec2{0, edge == E::Top ? -inset : inset}
                                             : Vec2{edge == E::Right ? -inset : inset, 0});
    }
    return self();
  }
  // What a layout group gives it (negative values keep the element's own).
  Self& Preferred(float w, float h) {
    if (auto* le = LayoutOf()) {
      le->preferredWidth = w;
      le->preferredHeight = h;
      le->Changed();
    }
    return self();
  }
  Self& Flexible(float w, float h) {
    if (auto* le = LayoutOf()) {
      le->flexibleWidth = w;
      le->flexibleHeight = h;
      le->Changed();
    }
    return self();
  }
  Self& MinSize(float w, float h) {
    if (auto* le = LayoutOf()) {
      le->minWidth = w;
      le->minHeight = h;
      le->Changed();
    }
    return self();
  }
  Self& IgnoreLayout(bool on = true) {
    if (auto* le = LayoutOf()) {
      le->ignoreLayout = on;
      le->Changed();
    }
    return self();
  }
  Self& Active(bool on) {
    if (go_) go_->SetActive(on);
    return self();
  }
  // Fades the element and its children (a canvas group, added when missing).
  Self& Alpha(float a) {
    if (go_) {
      auto* g = go_->GetComponent<CanvasGroup>();
      if (!g) g = go_->AddComponent<CanvasGroup>();
      if (g) g->setAlpha(a);
    }
    return self();
  }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
  LayoutElement* LayoutOf() {
    if (!go_) return nullptr;
    auto* le = go_->GetComponent<LayoutElement>();
    return le ? le : go_->AddComponent<LayoutElement>();
  }
  Ref<GameObject> go_;
};

class Element final : public ElementBase<Element> {
 public:
  using ElementBase::ElementBase;
};

class ImageElement final : public ElementBase<ImageElement> {
 public:
  using ElementBase::ElementBase;
  // The element's image; for a panel, its fill.
  ui::Image* image() const;
  ImageElement& Color(orv::Color c);
  ImageElement& Sprite(SpritePtr s, bool sliced = false);
  ImageElement& FillAmount(float a);  // a horizontal fill from the left
  ImageElement& Raycast(bool on);
  ImageElement& PreserveAspect(bool on = true);
};

class LabelElement final : public ElementBase<LabelElement> {
 public:
  using ElementBase::ElementBase;
  ui::Label* label() const;
  // Markup from the game's own tables; text from other players goes through PlainText.
  LabelElement& Text(std::string_view markup);
  LabelElement& PlainText(std::string_view untrusted);
  LabelElement& Style(TextStyle s);
  LabelElement& FontSize(float size);  // raised to the theme's minimum
  LabelElement& Color(orv::Color c);
  LabelElement& Align(HAlign h, VAlign v = VAlign::Middle);
  LabelElement& Wrap(bool on = true);
  // Shrinks to fit between the theme's minimum and the style's size.
  LabelElement& AutoSize(bool on = true);
};

enum class ButtonKind {
  Primary,    // filled with the accent, dark caption
  Secondary,  // raised panel colour, accent rim and caption
};

class ButtonElement final : public ElementBase<ButtonElement> {
 public:
  using ElementBase::ElementBase;
  ui::Button* button() const;
  ui::Label* caption() const;
  ButtonElement& OnClick(std::function<void()> fn);
  ButtonElement& OnDisabledTap(std::function<void()> fn);
  ButtonElement& Interactable(bool on);
  ButtonElement& Text(std::string_view markup);
  // An icon before the caption.
  ButtonElement& Icon(int glyph);
};

class ToggleSwitch;

class ToggleElement final : public ElementBase<ToggleElement> {
 public:
  using ElementBase::ElementBase;
  ToggleSwitch* toggle() const;
  ToggleElement& OnChanged(std::function<void(bool)> fn);
  ToggleElement& On(bool on);
};

class SliderElement final : public ElementBase<SliderElement> {
 public:
  using ElementBase::ElementBase;
  ui::Slider* slider() const;
  SliderElement& OnChanged(std::function<void(float)> fn);
  SliderElement& Value(float v);
  SliderElement& WholeNumbers(bool on = true);
};

class GroupElement final : public ElementBase<GroupElement> {
 public:
  using ElementBase::ElementBase;
  LayoutGroup* group() const;
  GroupElement& Padding(float all);
  GroupElement& Padding(ui::Padding p);
  GroupElement& Spacing(float s);  // linear groups: along the row; grids: both ways
  GroupElement& Align(Alignment a);
  // Whether the group sets its children's sizes, and whether they share its spare room.
  GroupElement& ControlSize(bool width, bool height);
  GroupElement& Expand(bool width, bool height);
  // Sizes the group to its content along the axes asked for.
  GroupElement& FitContent(bool width, bool height);
};

class ScrollListElement final : public ElementBase<ScrollListElement> {
 public:
  using ElementBase::ElementBase;
  ScrollView* scroll() const;
  // The column (or row) the list's items go into.
  GroupElement content() const;
};

class PopupElement final : public ElementBase<PopupElement> {
 public:
  using ElementBase::ElementBase;
  // The panel, its title, the column for the body and the row of buttons at its foot.
  ImageElement panel() const;
  LabelElement title() const;
  GroupElement body() const;
  GroupElement buttons() const;
  // Scales the panel in from the theme's start scale with an out-back ease while the backdrop
  // fades in (on unscaled time, so popups animate while the game is paused).
  PopupElement& Show();
};

// ---- canvases ------------------------------------------------------------------------------------

enum class CanvasPreset {
  Hud,    // screen overlay at the reference resolution
  Popup,  // screen overlay drawn above the HUD
  World,  // a canvas in the world, one canvas unit a hundredth of a world unit
};
inline constexpr int kHudSortingOrder = 0;
inline constexpr int kPopupSortingOrder = 100;

// A root canvas of the preset, with the event system the interface needs; the icon set becomes
// the labels' default sprite sheet when none was set.
Canvas* MakeCanvas(CanvasPreset preset, std::string name = {});

// The scene's main camera ("Main Camera", tagged "MainCamera"): orthographic with a half height
// of 10 world units, 10 units in front of the scene, cleared to the theme's backdrop.
Camera* MakeMainCamera();

// ---- builders ------------------------------------------------------------------------------------

// An empty rectangle (a container), centred.
Element Rect(Parent parent, std::string name = "Rect");
// A plain coloured rectangle from the atlas's white block.
ImageElement Box(Parent parent, Color color, std::string name = "Box");
// A rounded card in the raised colour: list rows, tiles, slots.
ImageElement Card(Parent parent, std::string name = "Card");
ImageElement Image(Parent parent, SpritePtr sprite, Color color = Color::white(), std::string name = "Image");
// An icon glyph at the theme's icon size (or `size`), aspect kept.
ImageElement Icon(Parent parent, int glyph, float size = 0);
// The themed panel: a rounded fill at the theme's opacity with a lighter rim over a soft shadow.
// Children added to it draw on top; the shadow and fill ignore layout groups.
ImageElement Panel(Parent parent, std::string name = "Panel");
// A full-size dimming backdrop that also catches taps meant for what lies under a popup.
ImageElement Backdrop(Parent parent);
LabelElement Label(Parent parent, std::string_view markup, TextStyle style = TextStyle::Body);
// How the kit writes a text it is given (a label's, a caption's, a title's) into its label. The
// game installs its language's treatment (right to left with shaping); by default the text stands
// as it is. Null restores the default.
using TextWriter = void (*)(ui::Label& label, std::string_view markup);
void SetTextWriter(TextWriter writer);
void WriteText(ui::Label& label, std::string_view markup);
ButtonElement Button(Parent parent, std::string_view caption, Accent accent = Accent::Action,
                     ButtonKind kind = ButtonKind::Primary);
// A caption in a pill hanging from a control's foot (an icon button's name or timer): one line
// that shrinks to the pill, `width` wide.
LabelElement CaptionTag(Parent control, float width, std::string_view markup = {}, std::string name = "Caption");
// A popup's close button: the close icon in the panel's top-right corner.
ButtonElement CornerCloseButton(Parent panel);
// Narrows a title laid across the panel's top so it keeps clear of the corner close on both sides,
// on one line that shrinks to fit.
void KeepClearOfCornerClose(LabelElement& title);
// A popup's head: its title docked at the panel's top in a band sized for the title style, and
// the close icon in the corner unless the popup closes from its footer.
struct PopupHead {
  LabelElement title;
  ButtonElement close;  // empty without the corner close
  float band = 0;       // the title band's height
  float content_top = 0;  // from the panel's top edge to below the band
};
// The title band's height: the title style's size with room above and below its letters.
float TitleBandHeight();
PopupHead PopupTitle(Parent panel, bool corner_close = true, std::string_view markup = {});
// A popup's main action: a button centred on the panel's bottom edge.
ButtonElement FooterButton(Parent panel, Accent accent, std::string name, float width = 320);
ToggleElement Toggle(Parent parent, bool on, Accent accent = Accent::Action);
SliderElement Slider(Parent parent, float min, float max, float value, Accent accent = Accent::Action);
GroupElement Row(Parent parent, float spacing = -1);     // -1: the theme's small spacing
GroupElement Column(Parent parent, float spacing = -1);
GroupElement Grid(Parent parent, Vec2 cell, Vec2 spacing = {-1, -1});
// A vertical (or horizontal) list clipped to its rectangle, dragged with inertia; its content
// column grows with its items.
ScrollListElement ScrollList(Parent parent, bool vertical = true);
// A popup on `layer` (a popup canvas): backdrop, centred panel of `size` with a title, a body
// column and a button row. Inactive parts stay out of the way until filled.
PopupElement Popup(Parent layer, std::string_view title, Vec2 size);
// Fades the popup out and destroys it (or only deactivates it, for popups that are reused).
void ClosePopup(GameObject* popup, bool destroy = true);

// ---- wiring --------------------------------------------------------------------------------------

// Hands a signal (a button's tap, a hold's repeat) to one handler: what was connected before is
// dropped, so a reused popup or row binds afresh each time it is shown, and the handler never runs
// once `owner` is gone.
template <class... A, class F>
void Rebind(Signal<A...>& signal, const Object* owner, F&& handler) {
  signal.Clear();
  signal.Connect(owner, std::forward<F>(handler));
}

// ---- motion --------------------------------------------------------------------------------------

// The short punch of a pressed button (restarting cleanly on fast repeated taps).
void Punch(Transform* t);
// Counts a label from `from` up to `to` over the theme's count-up time, each step written by
// `format`; the label ends at format(to).
anim::Tween CountUp(ui::Label* label, double from, double to, std::function<std::string(double)> format);

// ---- components ----------------------------------------------------------------------------------

// An on/off switch: a pill track that takes the accent when on and a knob that slides across.
class ToggleSwitch final : public Selectable, public PointerClickHandler {
 public:
  bool isOn() const { return on_; }
  // Tells the listeners when it changed.
  void setIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Signal<bool> onValueChanged;

  void setParts(ui::Image* track, RectTransform* knob, Color on_color, Color off_color);
  ui::Image* track() const { return track_.get(); }
  RectTransform* knob() const { return knob_.get(); }
  Color onColor() const { return on_color_; }
  Color offColor() const { return off_color_; }

  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
  bool on_ = false;
  bool drawn_interactable_ = true;
  Ref<ui::Image> track_;
  Ref<RectTransform> knob_;
  Color on_color_{}, off_color_{};
};

// Keeps a control's graphics in their theme colours (at half saturation while the control is not
// interactable) and gives it the theme's punch when it is tapped. A component rather than a click
// listener, so copies of a control (CloneTree) keep it.
class ThemedControl final : public Component, public PointerDownHandler, public PointerClickHandler {
 public:
  struct Entry {
    Ref<Graphic> graphic;
    Color color;
  };
  bool punch = true;
  void Add(Graphic* g, Color normal);
  void SetColor(Graphic* g, Color normal);
  const std::vector<Entry>& entries() const { return entries_; }
  void Apply();

  void OnEnable() override { Apply(); }
  void LateUpdate() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  bool Interactable() const;
  std::vector<Entry> entries_;
  mutable Ref<Selectable> selectable_;  // the object's, once found
  bool shown_interactable_ = true;
  bool applied_ = false;
  bool armed_ = false;  // the press began while the control took taps
};

}  // namespace orv::ui::kit
