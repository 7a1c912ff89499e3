/*
 * Builds themed UI objects from code and hands back light handles for adjusting them in chained
 * calls. Each builder makes a small tree of objects, fills it from the current theme and wraps the
 * root in a handle; handles find inner parts by child name, such as "Fill", "Caption" or
 * "Panel/Body", so builders and handles must agree on those names. Handle setters do nothing when
 * the component they look for is missing. The rest is behaviour: popup opening and closing, the
 * tap punch, number count-ups, the toggle's own drawing, and a component that repaints a control
 * when its interactable state changes.
 */
#include "engine/ui/kit/kit.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/tween.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/clone.h"
#include "engine/ui/ui_tweens.h"

namespace orv::ui::kit {
namespace {

// Looked up at each call, so a builder uses the theme current at that moment. Colours and sizes
// already copied into an object stay as they were if the theme changes later.
const Theme& T() { return Theme::Current(); }

GameObject* Make(Parent parent, std::string name) { return CreateUiObject(std::move(name), parent.t); }

// Decoration that layout groups leave alone and taps pass through.
void Decoration(GameObject* go, ui::Graphic* g) {
  if (g) g->raycastTarget = false;
  auto* le = go->AddComponent<LayoutElement>();
  le->ignoreLayout = true;
}

// The sprite is taken by value and moved on. Without sliced the image keeps its default type, and
// the raycast target flag is left for the caller to change.
ui::Image* AddImage(GameObject* go, SpritePtr sprite, Color color, bool sliced) {
  auto* img = go->AddComponent<ui::Image>();
  img->setSprite(std::move(sprite));
  if (sliced) img->setType(ImageType::Sliced);
  img->setColor(color);
  return img;
}

// Moves each colour channel towards white by the fraction k and puts the old alpha back. With k =
// 0.45 a channel of 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56.
Color Lighter(Color c, float k) { return Color::Lerp(c, Color::white(), k).WithAlpha(c.a); }

// The punch of one object: a new punch first settles the running one, so fast taps never leave
// the object at a swung scale.
class PunchState final : public Component {
 public:
  anim::Tween tween;
  // Disabling the object in mid-punch completes the tween at once, so the object is not left at a
  // swung scale when it is shown again.
  void OnDisable() override { tween.Kill(true); }
};

}  // namespace

// ---- handles -------------------------------------------------------------------------------------

ui::Image* ImageElement::image() const {
  // An image on the object itself wins. The search for "Fill" is the fallback for Panel, whose
  // root carries no image.
  if (auto* i = Get<ui::Image>()) return i;
  // A panel's handle reaches its fill.
  Transform* t = transform();
  Transform* fill = t ? t->Find("Fill") : nullptr;
  return fill ? fill->gameObject()->GetComponent<ui::Image>() : nullptr;
}
ImageElement& ImageElement::Color(orv::Color c) {
  if (auto* i = image()) i->setColor(c);
  // A themed control repaints its graphics from stored colours. The new colour has to be stored
  // there too, or the next Apply would put the old one back.
  if (auto* tint = Get<ThemedControl>(); tint && image()) tint->SetColor(image(), c);
  return *this;
}
ImageElement& ImageElement::Sprite(SpritePtr s, bool sliced) {
  if (auto* i = image()) {
    i->setSprite(std::move(s));
    // The type is set both ways, so this also undoes the Filled type set by FillAmount. Call
    // FillAmount after Sprite, not before.
    i->setType(sliced ? ImageType::Sliced : ImageType::Simple);
  }
  return *this;
}
// Turns the image into a horizontal bar growing from the left, where 0.25 shows the left quarter.
// This replaces a Sliced type, so the sprite's borders no longer hold their shape.
ImageElement& ImageElement::FillAmount(float a) {
  if (auto* i = image()) {
    i->setType(ImageType::Filled);
    i->setFillMethod(FillMethod::Horizontal);
    i->setFillOrigin(FillOrigin::Left);
    i->setFillAmount(a);
  }
  return *this;
}
ImageElement& ImageElement::Raycast(bool on) {
  if (auto* i = image()) i->raycastTarget = on;
  return *this;
}
ImageElement& ImageElement::PreserveAspect(bool on) {
  if (auto* i = image()) i->setPreserveAspect(on);
  return *this;
}

ui::Label* LabelElement::label() const { return Get<ui::Label>(); }
LabelElement& LabelElement::Text(std::string_view markup) {
  if (auto* l = label()) WriteText(*l, markup);
  return *this;
}
// Goes straight to the label's plain text call, past WriteText, so an installed text writer does
// not see this text.
LabelElement& LabelElement::PlainText(std::string_view untrusted) {
  if (auto* l = label()) l->SetPlainText(untrusted);
  return *this;
}
LabelElement& LabelElement::Style(TextStyle s) {
  if (auto* l = label()) {
    l->setFontSize(T().FontSize(s));
    l->setColor(T().TextColor(s));
    l->setFontStyle(T().Bold(s) ? kStyleBold : kStyleNormal);
  }
  return *this;
}
LabelElement& LabelElement::FontSize(float size) {
  // A size below the theme's minimum is raised to it: with a minimum of 20, asking for 14 gives
  // 20.
  if (auto* l = label()) l->setFontSize(std::max(size, T().type.minimum));
  return *this;
}
LabelElement& LabelElement::Color(orv::Color c) {
  if (auto* l = label()) l->setColor(c);
  return *this;
}
LabelElement& LabelElement::Align(HAlign h, VAlign v) {
  if (auto* l = label()) l->setAlignment(h, v);
  return *this;
}
LabelElement& LabelElement::Wrap(bool on) {
  if (auto* l = label()) l->setWordWrap(on);
  return *this;
}
LabelElement& LabelElement::AutoSize(bool on) {
  if (auto* l = label()) {
    // The current font size becomes the upper limit, so set Style or FontSize before this call.
    // The max keeps the range valid when the current size is under the theme's minimum.
    l->setAutoSizeRange(T().type.minimum, std::max(l->fontSize(), T().type.minimum));
    l->setAutoSize(on);
  }
  return *this;
}

ui::Button* ButtonElement::button() const { return Get<ui::Button>(); }
// Finds the label by the child name that Button gives it. If that child is renamed, Text and Icon
// quietly stop working.
ui::Label* ButtonElement::caption() const {
  Transform* t = transform();
  Transform* c = t ? t->Find("Caption") : nullptr;
  return c ? c->gameObject()->GetComponent<ui::Label>() : nullptr;
}
ButtonElement& ButtonElement::OnClick(std::function<void()> fn) {
  // An empty function is skipped here, so the button cannot end up calling nothing on a click.
  if (auto* b = button(); b && fn) b->onClick.Connect(std::move(fn));
  return *this;
}
ButtonElement& ButtonElement::OnDisabledTap(std::function<void()> fn) {
  if (auto* b = button(); b && fn) b->onDisabledTap.Connect(std::move(fn));
  return *this;
}
ButtonElement& ButtonElement::Interactable(bool on) {
  if (auto* b = button()) b->SetInteractable(on, true);
  // Repaints now instead of at the next LateUpdate, so the button's colours match its state as
  // soon as this returns.
  if (auto* tint = Get<ThemedControl>()) tint->Apply();
  return *this;
}
ButtonElement& ButtonElement::Text(std::string_view markup) {
  if (auto* c = caption()) WriteText(*c, markup);
  return *this;
}
ButtonElement& ButtonElement::Icon(int glyph) {
  // Puts the glyph in front of whatever the caption holds now. Call it after Text, which replaces
  // the whole caption and would drop the icon; a second call adds a second glyph in front of the
  // first.
  if (auto* c = caption()) c->setText(SpriteTag(glyph) + " " + c->text());
  return *this;
}

ToggleSwitch* ToggleElement::toggle() const { return Get<ToggleSwitch>(); }
ToggleElement& ToggleElement::OnChanged(std::function<void(bool)> fn) {
  if (auto* t = toggle(); t && fn) t->onValueChanged.Connect(std::move(fn));
  return *this;
}
ToggleElement& ToggleElement::On(bool on) {
  // Goes through the notifying setter, so handlers connected earlier run if the value changes. Set
  // the state before OnChanged to avoid that.
  if (auto* t = toggle()) t->setIsOn(on);
  return *this;
}

ui::Slider* SliderElement::slider() const { return Get<ui::Slider>(); }
SliderElement& SliderElement::OnChanged(std::function<void(float)> fn) {
  if (auto* s = slider(); s && fn) s->onValueChanged.Connect(std::move(fn));
  return *this;
}
SliderElement& SliderElement::Value(float v) {
  if (auto* s = slider()) s->setValue(v);
  return *this;
}
SliderElement& SliderElement::WholeNumbers(bool on) {
  if (auto* s = slider()) s->setWholeNumbers(on);
  return *this;
}

LayoutGroup* GroupElement::group() const { return Get<LayoutGroup>(); }
// The same inset on all four sides. In the four-value form the order is left, right, top, bottom.
GroupElement& GroupElement::Padding(float all) { return Padding(ui::Padding{all, all, all, all}); }
GroupElement& GroupElement::Padding(ui::Padding p) {
  if (auto* g = group()) {
    g->padding = p;
    g->SetDirty();
  }
  return *this;
}
GroupElement& GroupElement::Spacing(float s) {
  // The spacing field belongs to the concrete group types, not to the shared base, hence the
  // casts. A grid gets the same gap on both axes; another kind of group is left alone.
  if (auto* lin = dynamic_cast<LinearLayoutGroup*>(group())) {
    lin->spacing = s;
    lin->SetDirty();
  } else if (auto* grid = dynamic_cast<GridLayoutGroup*>(group())) {
    grid->spacing = {s, s};
    grid->SetDirty();
  }
  return *this;
}
GroupElement& GroupElement::Align(Alignment a) {
  if (auto* g = group()) {
    g->childAlignment = a;
    g->SetDirty();
  }
  return *this;
}
GroupElement& GroupElement::ControlSize(bool width, bool height) {
  // Child sizing exists on row and column groups only, so on a grid this call changes nothing.
  if (auto* lin = dynamic_cast<LinearLayoutGroup*>(group())) {
    lin->childControlWidth = width;
    lin->childControlHeight = height;
    lin->SetDirty();
  }
  return *this;
}
GroupElement& GroupElement::Expand(bool width, bool height) {
  if (auto* lin = dynamic_cast<LinearLayoutGroup*>(group())) {
    lin->childForceExpandWidth = width;
    lin->childForceExpandHeight = height;
    lin->SetDirty();
  }
  return *this;
}
GroupElement& GroupElement::FitContent(bool width, bool height) {
  if (!object()) return *this;
  // Reuses a fitter that is already there, so repeated calls change one component instead of
  // stacking several. Both axes are written each time: an axis passed as false goes back to
  // unconstrained.
  auto* f = Get<ContentSizeFitter>();
  if (!f) f = object()->AddComponent<ContentSizeFitter>();
  f->horizontalFit = width ? ContentSizeFitter::Fit::PreferredSize : ContentSizeFitter::Fit::Unconstrained;
  f->verticalFit = height ? ContentSizeFitter::Fit::PreferredSize : ContentSizeFitter::Fit::Unconstrained;
  f->SetDirty();
  return *this;
}

ScrollView* ScrollListElement::scroll() const { return Get<ScrollView>(); }
GroupElement ScrollListElement::content() const {
  ScrollView* s = scroll();
  // Gives an empty handle when there is no scroll view or no content yet, so a chain of setters on
  // the result is still harmless.
  return GroupElement(s && s->content() ? s->content()->gameObject() : nullptr);
}

namespace {
// Path lookup behind the popup accessors. A missing root or child gives null, which the callers
// wrap as an empty handle.
GameObject* Child(const GameObject* root, std::string_view path) {
  Transform* t = root ? root->transform()->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}
}  // namespace

// These four paths mirror the names set in Popup and PopupTitle. Renaming a child there means
// changing it here as well.
ImageElement PopupElement::panel() const { return ImageElement(Child(object(), "Panel")); }
LabelElement PopupElement::title() const { return LabelElement(Child(object(), "Panel/Title")); }
GroupElement PopupElement::body() const { return GroupElement(Child(object(), "Panel/Body")); }
GroupElement PopupElement::buttons() const { return GroupElement(Child(object(), "Panel/Buttons")); }

// Replays the opening from its first frame: the object is activated, then alpha and panel scale
// are set to their starting values before the tweens run. ClosePopup with destroy false leaves the
// popup faded out and shrunk, so bring it back with this call; activating the object alone would
// leave it invisible.
PopupElement& PopupElement::Show() {
  GameObject* root = object();
  if (!root) return *this;
  const Motion& m = T().motion;
  root->SetActive(true);
  if (auto* group = Get<CanvasGroup>()) {
    group->setAlpha(0);
    ui::tween::Fade(group, 1, m.popup_in).SetEase(anim::Ease::OutQuad).SetUpdate(true);
  }
  if (GameObject* p = Child(root, "Panel")) {
    Transform* t = p->transform();
    // Stops a scale tween still running on the panel, such as one from ClosePopup. Otherwise two
    // tweens would write the same scale.
    anim::Tweens::Kill(p);
    t->setLocalScale({m.popup_from_scale, m.popup_from_scale, 1});
    anim::Scale(t, 1.0f, m.popup_in).SetEase(anim::Ease::OutBack).SetUpdate(true);
  }
  return *this;
}

// ---- canvases ------------------------------------------------------------------------------------

Camera* MakeMainCamera() {
  GameObject* go = GameObject::Create("Main Camera");
  go->setTag("MainCamera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 10.0f;
  cam->backgroundColor = Theme::Current().palette.backdrop;
  return cam;
}

// Also makes sure the scene has what a kit screen relies on, an event system and a default icon
// sheet. An empty name is replaced by one that fits the preset.
Canvas* MakeCanvas(CanvasPreset preset, std::string name) {
  if (name.empty()) name = preset == CanvasPreset::Hud ? "HUD" : preset == CanvasPreset::Popup ? "Popups" : "World Canvas";
  GameObject* go = CreateUiObject(std::move(name));
  auto* canvas = go->AddComponent<Canvas>();
  EventSystem::Ensure();
  // Kit screens write icons as <sprite=N>; the icon set is the labels' sheet unless one was chosen.
  if (!SpriteSheet::Default()) InstallIconSheet();
  if (preset == CanvasPreset::World) {
    canvas->setRenderMode(RenderMode::WorldSpace);
    // One canvas unit becomes 0.01 world units, so an element 400 wide covers 4 units of the
    // world. The early return leaves a world canvas without the screen scaler and the sorting
    // order below.
    go->transform()->setLocalScale({0.01f, 0.01f, 1});
    return canvas;
  }
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->setScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->setReferenceResolution(T().reference_resolution);
  scaler->setMatchWidthOrHeight(T().match_width_or_height);
  canvas->setSortingOrder(preset == CanvasPreset::Popup ? kPopupSortingOrder : kHudSortingOrder);
  return canvas;
}

// ---- builders ------------------------------------------------------------------------------------

Element Rect(Parent parent, std::string name) { return Element(Make(parent, std::move(name))); }

ImageElement Box(Parent parent, Color color, std::string name) {
  GameObject* go = Make(parent, std::move(name));
  AddImage(go, T().WhiteSprite(), color, false);
  return ImageElement(go);
}

ImageElement Card(Parent parent, std::string name) {
  GameObject* go = Make(parent, std::move(name));
  AddImage(go, T().ButtonSprite(), T().palette.raised, true);
  return ImageElement(go);
}

ImageElement Image(Parent parent, SpritePtr sprite, Color color, std::string name) {
  GameObject* go = Make(parent, std::move(name));
  // Read before the sprite is moved into AddImage on the next line; after the move the pointer
  // would be empty. A null sprite counts as not sliced.
  const bool sliced = sprite && sprite->HasBorder();
  AddImage(go, std::move(sprite), color, sliced);
  return ImageElement(go);
}

ImageElement Icon(Parent parent, int glyph, float size) {
  // Zero or a negative size means the theme's icon size.
  const float s = size > 0 ? size : T().spacing.icon;
  GameObject* go = Make(parent, std::string("Icon ") + IconGlyphName(glyph));
  auto* img = AddImage(go, T().IconSprite(glyph), Color::white(), false);
  img->setPreserveAspect(true);
  img->raycastTarget = false;
  ImageElement e(go);
  // Sets both the rect and the preferred size, so the icon has the same size on its own and inside
  // a layout group.
  e.Size(s, s).Preferred(s, s);
  return e;
}

ImageElement Panel(Parent parent, std::string name) {
  const Theme& th = T();
  GameObject* root = Make(parent, std::move(name));
  root->GetComponent<RectTransform>()->setSizeDelta({480, 360});
  // The shadow reaches `blur` past the panel on every side, shifted down a little.
  GameObject* shadow = CreateUiObject("Shadow", root->transform());
  Decoration(shadow, AddImage(shadow, th.ShadowSprite(), th.palette.shadow, true));
  const float blur = static_cast<float>(th.spacing.shadow_blur);
  const Vec2 off = th.spacing.shadow_offset;
  // Negative insets push the shadow outside the panel, and the offset moves it without resizing
  // it. With a blur of 20 and an offset of (0, -6) the insets are -20 left, -20 right, -14 top and
  // -26 bottom: 6 units lower, same height.
  Element(shadow).Fill(ui::Padding{-blur + off.x, -blur - off.x, -blur - off.y, -blur + off.y});
  GameObject* fill = CreateUiObject("Fill", root->transform());
  ui::Image* img = AddImage(fill, th.PanelSprite(), Color::white().WithAlpha(th.palette.panel_alpha), true);
  Decoration(fill, img);
  // Has to come after Decoration, which turns raycasts off for the graphic it is given.
  img->raycastTarget = true;  // taps on a panel stop at it
  Element(fill).Fill(0);
  return ImageElement(root);
}

ImageElement Backdrop(Parent parent) {
  ImageElement e = Box(parent, T().palette.dim, "Backdrop");
  // Left out of layout so that it keeps covering its parent even when the parent arranges its
  // children.
  e.Fill(0).IgnoreLayout();
  return e;
}

namespace {
TextWriter g_text_writer = nullptr;
}  // namespace

// Sets the hook that WriteText uses; null brings back plain setText. Labels already written are
// not written again, so install the writer before building screens.
void SetTextWriter(TextWriter writer) { g_text_writer = writer; }

void WriteText(ui::Label& label, std::string_view markup) {
  if (g_text_writer) g_text_writer(label, markup);
  else label.setText(markup);
}

LabelElement Label(Parent parent, std::string_view markup, TextStyle style) {
  GameObject* go = Make(parent, "Label");
  auto* l = go->AddComponent<ui::Label>();
  WriteText(*l, markup);
  // Titles, captions and numbers are centred; the other styles start at the left.
  const bool centred = style == TextStyle::Title || style == TextStyle::Caption || style == TextStyle::Number;
  l->setAlignment(centred ? HAlign::Center : HAlign::Left, VAlign::Middle);
  LabelElement e(go);
  e.Style(style);
  // A starting size for use outside a layout: one line with some air, so a 24 point style gives a
  // height of 36. Docking or filling the label afterwards replaces it.
  e.Size(400, std::ceil(T().FontSize(style) * 1.5f));
  return e;
}

// A primary button has an accent fill with a lighter rim; the other kind has a neutral fill, with
// the accent on rim and caption. The fill sits on the root and is the one part that takes taps,
// since rim and caption are made decorations.
ButtonElement Button(Parent parent, std::string_view caption, Accent accent, ButtonKind kind) {
  const Theme& th = T();
  const Color accent_color = th.AccentColor(accent);
  const bool primary = kind == ButtonKind::Primary;
  GameObject* root = Make(parent, "Button");
  root->GetComponent<RectTransform>()->setSizeDelta({280, th.spacing.button_height});
  const Color fill_color = primary ? accent_color : th.palette.raised;
  ui::Image* fill = AddImage(root, th.ButtonSprite(), fill_color, true);
  auto* button = root->AddComponent<ui::Button>();
  button->setTargetGraphic(fill);
  // The tint only darkens a press; the disabled look is the theme's desaturation.
  button->colors.highlighted = Color::white();
  button->colors.selected = Color::white();
  button->colors.pressed = {0.82f, 0.82f, 0.82f, 1};
  button->colors.disabled = Color::white();

  GameObject* rim_go = CreateUiObject("Rim", root->transform());
  const Color rim_color = primary ? Lighter(accent_color, 0.45f) : accent_color;
  ui::Image* rim = AddImage(rim_go, th.ButtonRimSprite(), rim_color, true);
  Decoration(rim_go, rim);
  Element(rim_go).Fill(0);

  GameObject* cap_go = CreateUiObject("Caption", root->transform());
  auto* cap = cap_go->AddComponent<ui::Label>();
  WriteText(*cap, caption);
  cap->setFontSize(th.FontSize(TextStyle::Caption));
  cap->setFontStyle(kStyleBold);
  cap->setAlignment(HAlign::Center, VAlign::Middle);
  // The normal caption size is the upper limit, so long text shrinks down to the theme's minimum
  // while short text does not grow to fill the button.
  cap->setAutoSizeRange(th.type.minimum, th.FontSize(TextStyle::Caption));
  cap->setAutoSize(true);
  const Color cap_color = primary ? th.palette.text_on_accent : accent_color;
  cap->setColor(cap_color);
  Decoration(cap_go, cap);
  Element(cap_go).Fill(ui::Padding{th.spacing.s, th.spacing.s, th.spacing.xs, th.spacing.xs});

  auto* tint = root->AddComponent<ThemedControl>();
  // All three graphics are registered with their normal colours, so the whole button turns to the
  // disabled look and back together. A graphic added to the button later needs its own Add to
  // follow.
  tint->Add(fill, fill_color);
  tint->Add(rim, rim_color);
  tint->Add(cap, cap_color);

  // The minimum width equals the height, so a tight layout can squeeze the button to a square but
  // no further.
  ButtonElement e(root);
  e.Preferred(-1, th.spacing.button_height).MinSize(th.spacing.button_height, th.spacing.button_height);
  return e;
}

LabelElement CaptionTag(Parent control, float width, std::string_view markup, std::string name) {
  const Theme& th = T();
  ImageElement tag = Image(control, th.PillSprite(), th.palette.backdrop.WithAlpha(0.88f), std::move(name));
  tag.Anchor({0.5f, 0}).Size(width, 30).Pos(0, -10).Raycast(false);
  // Off the pill's rounded ends; a second line would spill over the control above. A timer in a
  // long language ("14 Std. 15 Min.") may go a little below the type's minimum to stay in its pill.
  LabelElement l = Label(tag, markup, TextStyle::Small).Fill(Padding{6, 6, 0, 0}).Align(HAlign::Center).Wrap(false).AutoSize();
  // Widens the range that AutoSize has just set, so it must follow that call. With a minimum of 20
  // the text may shrink to 15; the upper limit is kept.
  if (ui::Label* label = l.label()) label->setAutoSizeRange(th.type.minimum * 0.75f, label->fontSizeMax());
  return l;
}

namespace {
constexpr float kCloseSize = 72, kCloseInset = 16;
}  // namespace

ButtonElement CornerCloseButton(Parent panel) {
  ButtonElement x = Button(panel, "", Accent::Action, ButtonKind::Secondary).Name("Close");
  x.Icon(kIconClose);
  if (auto* r = x.rect()) {
    // Anchor and pivot share the panel's top right corner, so the position is simply the inset
    // from that corner. The button covers the strip from 16 to 88 units from the right edge, a
    // span KeepClearOfCornerClose works from.
    r->setAnchors({1, 1}, {1, 1});
    r->setPivot({1, 1});
    r->setSizeDelta({kCloseSize, kCloseSize});
    r->setAnchoredPosition({-kCloseInset, -kCloseInset});
  }
  return x;
}

void KeepClearOfCornerClose(LabelElement& title) {
  // Both sides give way, so a centred title stays centred on the panel; a title that fills its
  // band ends a clear gap before the close, not a few pixels from it.
  const float clear = kCloseInset + kCloseSize + T().spacing.m;
  if (auto* r = title.rect()) {
    // Max and min can only tighten the band, so a title already inset further keeps its place and
    // a second call moves nothing. The right offset is negative because it runs inwards from the
    // right edge.
    r->setOffsetMin({std::max(r->offsetMin().x, clear), r->offsetMin().y});
    r->setOffsetMax({std::min(r->offsetMax().x, -clear), r->offsetMax().y});
  }
  // One line that shrinks: a title wrapped under the band would run into what follows it.
  title.Wrap(false).AutoSize();
}

// Shared by PopupTitle and Popup, so that the body starts where the title band ends. A title size
// of 40 gives a band of 64.
float TitleBandHeight() { return std::ceil(T().FontSize(TextStyle::Title) * 1.6f); }

PopupHead PopupTitle(Parent panel, bool corner_close, std::string_view markup) {
  const Spacing& sp = T().spacing;
  PopupHead h{Label(panel, markup, TextStyle::Title).Name("Title"), ButtonElement(), TitleBandHeight(), 0};
  // The top margin plus the band, which is where content may begin. No gap is included; Popup adds
  // its own below the title.
  h.content_top = sp.m + h.band;
  h.title.Dock(ui::RectTransform::Edge::Top, h.band, sp.m).Align(ui::HAlign::Center).AutoSize();
  if (corner_close) {
    h.close = CornerCloseButton(panel);
    // Runs after Dock, which places the title; the offsets it narrows have to be set by then.
    KeepClearOfCornerClose(h.title);
  }
  return h;
}

ButtonElement FooterButton(Parent panel, Accent accent, std::string name, float width) {
  const Spacing& sp = T().spacing;
  ButtonElement b = Button(panel, "", accent).Name(std::move(name));
  b.Dock(ui::RectTransform::Edge::Bottom, sp.button_height, sp.l);
  if (auto* r = b.rect()) {
    // Dock supplies the bottom placement; the anchors are then drawn together at the bottom
    // centre, which makes the size delta the button's real width and not a difference from the
    // panel's.
    r->setAnchors({0.5f, 0}, {0.5f, 0});
    r->setSizeDelta({width, sp.button_height});
  }
  return b;
}

ToggleElement Toggle(Parent parent, bool on, Accent accent) {
  const Theme& th = T();
  const float w = th.spacing.toggle_width, h = th.spacing.toggle_height;
  GameObject* root = Make(parent, "Toggle");
  root->GetComponent<RectTransform>()->setSizeDelta({w, h});
  GameObject* track_go = CreateUiObject("Track", root->transform());
  ui::Image* track = AddImage(track_go, th.PillSprite(), th.palette.raised, true);
  Element(track_go).Fill(0).IgnoreLayout();
  GameObject* knob_go = CreateUiObject("Knob", track_go->transform());
  ui::Image* knob = AddImage(knob_go, th.KnobSprite(), th.palette.text, false);
  knob->raycastTarget = false;
  // The knob leaves a gap of 0.75 of the extra small spacing above and below.
  // ToggleSwitch::Refresh uses the same factor for the side gap, so change both together. With a
  // height of 48 and a spacing of 8 the knob is 36 and the gap 6.
  const float k = h - 2 * th.spacing.xs * 0.75f;
  Element(knob_go).Size(k, k);
  auto* sw = root->AddComponent<ToggleSwitch>();
  sw->setTargetGraphic(track);
  sw->colors.highlighted = Color::white();
  sw->colors.pressed = {0.85f, 0.85f, 0.85f, 1};
  sw->colors.disabled = Color::white();
  // The switch colours the track itself, for on, off and disabled, so a toggle gets no
  // ThemedControl; two owners of one colour would overwrite each other.
  sw->setParts(track, knob_go->GetComponent<RectTransform>(), th.AccentColor(accent), th.palette.raised);
  sw->SetIsOnWithoutNotify(on);
  ToggleElement e(root);
  e.Preferred(w, h);
  return e;
}

SliderElement Slider(Parent parent, float min, float max, float value, Accent accent) {
  const Theme& th = T();
  const float h = th.spacing.slider_height;
  const float bar = std::round(h * 0.36f);
  const Color accent_color = th.AccentColor(accent);
  GameObject* root = Make(parent, "Slider");
  root->GetComponent<RectTransform>()->setSizeDelta({400, h});
  // The track, and the bar it fills from the left.
  GameObject* track_go = CreateUiObject("Track", root->transform());
  ui::Image* track = AddImage(track_go, th.PillSprite(), th.palette.raised, true);
  // The pill's borders are scaled for the toggle's height. The multiplier shrinks them to suit the
  // thin bar: a slider height of 50 gives a bar of 18, and a toggle height of 54 a multiplier of
  // 3.
  track->setPixelsPerUnitMultiplier(th.spacing.toggle_height / bar);
  track->raycastTarget = true;  // a tap anywhere on the track moves the knob there
  Element(track_go).Anchors({0, 0.5f}, {1, 0.5f}).Size(0, bar).IgnoreLayout();
  GameObject* fill_area = CreateUiObject("Fill Area", track_go->transform());
  Element(fill_area).Fill(0);
  GameObject* fill_go = CreateUiObject("Fill", fill_area->transform());
  ui::Image* fill = AddImage(fill_go, th.PillSprite(), accent_color, true);
  fill->setPixelsPerUnitMultiplier(th.spacing.toggle_height / bar);
  fill->raycastTarget = false;
  Element(fill_go).Anchors({0, 0}, {0, 1}).Size(0, 0);
  // The knob travels inside the track, its centre from one end to the other.
  GameObject* handle_area = CreateUiObject("Handle Area", root->transform());
  // Half a knob is kept free at each end. On a slider 400 wide and 50 high the knob's centre runs
  // from 25 to 375, so its edge stops at the track's end.
  Element(handle_area).Fill(ui::Padding{h / 2, h / 2, 0, 0}).IgnoreLayout();
  GameObject* knob_go = CreateUiObject("Handle", handle_area->transform());
  ui::Image* knob = AddImage(knob_go, th.KnobSprite(), th.palette.text, false);
  // The width is fixed at the slider's height and the anchors stretch it vertically, so the knob
  // comes out square.
  Element(knob_go).Anchors({0, 0}, {0, 1}).Size(h, 0);
  auto* slider = root->AddComponent<ui::Slider>();
  slider->setTargetGraphic(knob);
  slider->colors.highlighted = Color::white();
  slider->colors.pressed = {0.85f, 0.85f, 0.85f, 1};
  slider->colors.disabled = Color::white();
  slider->setFillRect(fill_go->GetComponent<RectTransform>());
  slider->setHandleRect(knob_go->GetComponent<RectTransform>());
  slider->setRange(min, max);
  slider->SetValueWithoutNotify(value);
  auto* tint = root->AddComponent<ThemedControl>();
  tint->Add(track, th.palette.raised);
  tint->Add(fill, accent_color);
  tint->Add(knob, th.palette.text);
  tint->punch = false;  // a slider is dragged, not tapped
  SliderElement e(root);
  e.Preferred(-1, h);
  return e;
}

namespace {
template <class G>
GroupElement Linear(Parent parent, const char* name, float spacing, bool expand_width, bool expand_height) {
  GameObject* go = Make(parent, name);
  auto* g = go->AddComponent<G>();
  g->spacing = spacing < 0 ? T().spacing.s : spacing;
  g->childControlWidth = true;
  g->childControlHeight = true;
  g->childForceExpandWidth = expand_width;
  g->childForceExpandHeight = expand_height;
  g->childAlignment = Alignment::MiddleCenter;
  g->SetDirty();
  return GroupElement(go);
}
}  // namespace

GroupElement Row(Parent parent, float spacing) {
  return Linear<HorizontalLayoutGroup>(parent, "Row", spacing, true, true);
}
GroupElement Column(Parent parent, float spacing) {
  // Children share the full width but keep their own heights, and the stack starts at the top
  // instead of spreading out over the column.
  GroupElement e = Linear<VerticalLayoutGroup>(parent, "Column", spacing, true, false);
  e.Align(Alignment::UpperCenter);
  return e;
}
GroupElement Grid(Parent parent, Vec2 cell, Vec2 spacing) {
  GameObject* go = Make(parent, "Grid");
  auto* g = go->AddComponent<GridLayoutGroup>();
  g->cellSize = cell;
  // Each axis falls back to the theme separately, so a caller can fix one gap and leave the other
  // negative.
  g->spacing = {spacing.x < 0 ? T().spacing.s : spacing.x, spacing.y < 0 ? T().spacing.s : spacing.y};
  g->childAlignment = Alignment::UpperCenter;
  g->SetDirty();
  return GroupElement(go);
}

ScrollListElement ScrollList(Parent parent, bool vertical) {
  GameObject* root = Make(parent, "Scroll List");
  root->GetComponent<RectTransform>()->setSizeDelta({600, 800});
  // Transparent, but a raycast target: drags between rows still reach the list.
  AddImage(root, T().WhiteSprite(), Color::clear(), false);
  root->AddComponent<RectMask>();
  auto* scroll = root->AddComponent<ScrollView>();
  scroll->horizontal = !vertical;
  scroll->vertical = vertical;
  GroupElement content = vertical ? Column(root, T().spacing.xs) : Row(root, T().spacing.xs);
  content.Name("Content");
  if (vertical) {
    // Pinned to the top edge and stretched across the list, with the pivot at the top: as rows are
    // added, the fitted height grows downwards and the first row stays in place. The horizontal
    // case does the same from the left edge.
    content.Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(0, 0).Pos(0, 0).Expand(true, false).FitContent(false, true);
  } else {
    content.Anchors({0, 0}, {0, 1}).Pivot({0, 0.5f}).Size(0, 0).Pos(0, 0).Expand(false, true).FitContent(true, false);
  }
  scroll->setContent(content.rect());
  return ScrollListElement(root);
}

// Builds the popup and leaves it as it is; the opening motion comes from Show. The canvas group on
// the root is what Show and ClosePopup fade.
PopupElement Popup(Parent layer, std::string_view title, Vec2 size) {
  const Theme& th = T();
  const Spacing& sp = th.spacing;
  GameObject* root = Make(layer, "Popup");
  Element(root).Fill(0);
  root->AddComponent<CanvasGroup>();
  Backdrop(root);
  ImageElement panel = Panel(root, "Panel");
  panel.Size(size);
  const float title_h = TitleBandHeight();
  PopupTitle(panel, false, title);
  GroupElement buttons = Row(panel, sp.s).Name("Buttons");
  buttons.Dock(RectTransform::Edge::Bottom, sp.button_height, sp.l);
  GroupElement body = Column(panel, sp.s).Name("Body");
  // Keeps the body between title and buttons. With spacings of 12, 16 and 24, a title band of 64
  // and buttons 72 high, the top inset is 16 + 64 + 12 = 92 and the bottom inset 24 + 72 + 16 =
  // 112.
  body.Fill(ui::Padding{sp.l, sp.l, sp.m + title_h + sp.s, sp.l + sp.button_height + sp.m});
  body.Expand(true, false).Align(Alignment::MiddleCenter);
  return PopupElement(root);
}

void ClosePopup(GameObject* popup, bool destroy) {
  if (!popup || popup->destroyPending()) return;
  const Motion& m = T().motion;
  // The popup may be destroyed by other code while it fades. The callbacks hold this reference and
  // check it, where a raw pointer would dangle.
  Ref<GameObject> ref(popup);
  auto finish = [ref, destroy] {
    if (GameObject* go = ref.get()) {
      if (destroy) {
        orv::Destroy(go);
      } else {
        go->SetActive(false);
      }
    }
  };
  auto* group = popup->GetComponent<CanvasGroup>();
  // With nothing to fade, no visible object or no duration, the popup is closed on the spot,
  // before this call returns.
  if (!group || !popup->activeInHierarchy() || m.popup_out <= 0) {
    finish();
    return;
  }
  group->blocksRaycasts = false;  // a closing popup takes no more taps
  if (GameObject* p = Child(popup, "Panel")) {
    anim::Tweens::Kill(p);
    anim::Scale(p->transform(), 0.92f, m.popup_out).SetEase(anim::Ease::InQuad).SetUpdate(true);
  }
  ui::tween::Fade(group, 0, m.popup_out).SetUpdate(true).OnComplete([finish, ref] {
    if (GameObject* go = ref.get())
      if (auto* g = go->GetComponent<CanvasGroup>()) g->blocksRaycasts = true;  // ready for reuse
    finish();
  });
}

// ---- motion --------------------------------------------------------------------------------------

void Punch(Transform* t) {
  if (!t || !t->gameObject()->activeInHierarchy()) return;
  // A local static runs its initialiser once, so the registration happens on the first punch. It
  // keeps the punch state, with its tween, from being copied onto clones of the object.
  static const bool registered = (SkipOnClone<PunchState>(), true);
  (void)registered;
  const Motion& m = T().motion;
  GameObject* go = t->gameObject();
  auto* state = go->GetComponent<PunchState>();
  if (!state) state = go->AddComponent<PunchState>();
  if (!state) return;
  // Completing the old tween first brings the scale back to rest, so the new punch starts from
  // there and quick taps do not add up.
  state->tween.Kill(true);
  state->tween = anim::PunchScale(t, {m.punch_scale, m.punch_scale, 0}, m.punch_time, m.punch_vibrato, 1.0f)
                     .SetUpdate(true);
}

// Returns an empty tween when label or format is missing. The starting text is written at once, so
// the label does not show its old text until the first update.
anim::Tween CountUp(ui::Label* label, double from, double to, std::function<std::string(double)> format) {
  if (!label || !format) return {};
  Ref<ui::Label> ref(label);
  // Both callbacks below need the formatter after this function has returned, so they share one
  // copy on the heap.
  auto fmt = std::make_shared<std::function<std::string(double)>>(std::move(format));
  label->setText((*fmt)(from));
  return anim::Value(0.0f, 1.0f, T().motion.count_up,
                     [ref, fmt, from, to](float u) {
                       // Counting from 100 to 200, u = 0.5 shows 150. At the end the target itself
                       // is used, so rounding in the interpolation cannot leave the last number
                       // slightly off.
                       if (auto* l = ref.get()) l->setText((*fmt)(u >= 1.0f ? to : from + (to - from) * u));
                     })
      .SetEase(anim::Ease::OutCubic)
      .SetTarget(label)
      .OnComplete([ref, fmt, to] {
        if (auto* l = ref.get()) l->setText((*fmt)(to));
      });
}

// ---- components ----------------------------------------------------------------------------------

void ToggleSwitch::setIsOn(bool on) {
  // Setting the current value again does nothing. This also ends the loop when a handler sets the
  // toggle to the value it was just told about.
  if (on == on_) return;
  on_ = on;
  Refresh();
  // Emitted last, so handlers find the new state already stored and drawn.
  onValueChanged.Emit(on_);
}

// For showing a state that comes from elsewhere, such as a loaded setting, without running the
// change handlers.
void ToggleSwitch::SetIsOnWithoutNotify(bool on) {
  on_ = on;
  Refresh();
}

void ToggleSwitch::setParts(ui::Image* track, RectTransform* knob, Color on_color, Color off_color) {
  track_ = track;
  knob_ = knob;
  on_color_ = on_color;
  off_color_ = off_color;
  Refresh();
}

void ToggleSwitch::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  setIsOn(!on_);
  Punch(transform());
}

void ToggleSwitch::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void ToggleSwitch::Update() {
  Selectable::Update();
  // The interactable state is compared with the one last drawn, so a change made elsewhere shows
  // up within a frame while an unchanged toggle is not redrawn.
  if (IsInteractable() != drawn_interactable_) Refresh();
}

// Draws the whole state from the fields, so it can be called at any time and in any order; a part
// that is not set or is gone is skipped.
void ToggleSwitch::Refresh() {
  drawn_interactable_ = IsInteractable();
  const float inset = Theme::Current().spacing.xs * 0.75f;
  if (ui::Image* t = track_.get()) {
    const Color c = on_ ? on_color_ : off_color_;
    t->setColor(drawn_interactable_ ? c : Theme::Disabled(c));
  }
  if (RectTransform* k = knob_.get()) {
    const float x = on_ ? 1.0f : 0.0f;
    // Anchor and pivot move to the same end of the track, so the inset is measured from the knob's
    // own edge there. With a gap of 6 the knob sits at +6 when off and -6 when on, whatever the
    // track's width.
    k->setAnchors({x, 0.5f}, {x, 0.5f});
    k->setPivot({x, 0.5f});
    k->setAnchoredPosition({on_ ? -inset : inset, 0});
  }
}

void ThemedControl::Add(Graphic* g, Color normal) {
  if (!g) return;
  entries_.push_back({g, normal});
  // Painting is put off to the next Apply or LateUpdate, so several graphics can be added in a row
  // and painted once.
  applied_ = false;
}

void ThemedControl::SetColor(Graphic* g, Color normal) {
  for (Entry& e : entries_)
    if (e.graphic == g) {
      e.color = normal;
      applied_ = false;
      Apply();
      return;
    }
  // A graphic that was not registered yet is added, and from then on follows the disabled look
  // too.
  Add(g, normal);
  Apply();
}

bool ThemedControl::Interactable() const {
  // Kept from one frame to the next: the lookup casts the object's components in turn, and runs
  // for every themed control every frame.
  Selectable* sel = selectable_.get();
  if (!sel) {
    sel = GetComponent<Selectable>();
    selectable_ = Ref<Selectable>(sel);
  }
  // A control without a selectable counts as interactable, so its graphics keep their normal
  // colours.
  return !sel || sel->IsInteractable();
}

void ThemedControl::Apply() {
  shown_interactable_ = Interactable();
  for (Entry& e : entries_)
    if (Graphic* g = e.graphic.get()) g->setColor(shown_interactable_ ? e.color : Theme::Disabled(e.color));
  applied_ = true;
}

void ThemedControl::LateUpdate() {
  if (!applied_ || Interactable() != shown_interactable_) Apply();
}

void ThemedControl::OnPointerDown(PointerEventData& e) {
  // Decided when the press begins. If the click's own handler disables the control, the punch
  // still plays, while a press on a control that was already disabled gives none.
  armed_ = e.button == PointerButton::Left && Interactable();
}

void ThemedControl::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !armed_) return;
  armed_ = false;
  if (punch) Punch(transform());
}

}  // namespace orv::ui::kit
