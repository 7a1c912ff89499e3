/*
 * Builds a copy of an object tree from a process-wide table that maps a component's type to its
 * cloner. CloneTree hands Instantiate a builder that works in steps: Build creates the objects and
 * components and records each source and copy pair in a CloneMap, then the cloners write the
 * settings, and last the inactive flags are applied. Settings wait for the second step because a
 * reference can point at a part created later in the walk. The entry points that read or change
 * the table run RegisterBuiltins first, so the built-in cloners are there whichever is called
 * first.
 */
#include "engine/ui/kit/clone.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"

namespace orv::ui::kit {
namespace {

// State shared by registration, copying and the field queries. `cloners` is keyed by exact type,
// `warned` holds the types already reported as having no cloner, and `builtins` tells whether
// RegisterBuiltins has started.
struct Registry {
  std::unordered_map<std::type_index, detail::Cloner> cloners;
  std::set<std::type_index> warned;
  bool builtins = false;
};

// A function-local static is constructed on the first call, so a registration made during another
// file's static initialization still finds a constructed table.
Registry& R() {
  static Registry r;
  return r;
}

template <class T>
using Fields = std::vector<ClonedField<T>>;

// Joins two field lists, those of `a` first. The order matters because a cloner applies its fields
// from front to back. `a` is taken by value, so the result grows in a private copy and `b` is left
// alone.
template <class T>
Fields<T> operator+(Fields<T> a, const Fields<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fields shared by the types built on Graphic. T has to be given explicitly: the pointers name
// members of Graphic, so the concrete component type can't be deduced from them, and both lists
// joined by operator+ need the same T.
template <class T>
Fields<T> GraphicFields() {
  return {Property<T>("color", &Graphic::color, &Graphic::setColor), Member<T>("raycastTarget", &Graphic::raycastTarget),
          Property<T>("material", &Graphic::material, &Graphic::setMaterial)};
}

// Fields shared by the selectable controls. The target graphic goes through the CloneMap: a button
// whose target is its own child gets the child's copy, while a target outside the tree is kept as
// it is. The comparison of that field goes by object name, since the two pointers normally differ.
template <class T>
Fields<T> SelectableFields() {
  return {{"interactable", [](const T& a, T& b, const CloneMap&) { b.SetInteractable(a.interactable(), true); },
           [](const T& a, const T& b) { return a.interactable() == b.interactable(); }},
          Member<T>("transition", &Selectable::transition), Member<T>("colors", &Selectable::colors),
          Reference<T>("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)};
}

// These are plain data members, written without a setter, so the layout cloners that use this list
// also pass a settle step that calls SetDirty once the fields are in.
template <class T>
Fields<T> LayoutGroupFields() {
  return {Member<T>("padding", &LayoutGroup::padding), Member<T>("childAlignment", &LayoutGroup::childAlignment)};
}

template <class T>
Fields<T> LinearFields() {
  return LayoutGroupFields<T>() + Fields<T>{Member<T>("spacing", &LinearLayoutGroup::spacing),
                                            Member<T>("childControlWidth", &LinearLayoutGroup::childControlWidth),
                                            Member<T>("childControlHeight", &LinearLayoutGroup::childControlHeight),
                                            Member<T>("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth),
                                            Member<T>("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight),
                                            Member<T>("reverseArrangement", &LinearLayoutGroup::reverseArrangement)};
}

void RegisterBuiltins() {
  // The flag is set before the first registration, not after the last. RegisterCloner ends in
  // RegisterClonerErased, which calls this function again; with the flag still false that would
  // recurse without end.
  Registry& r = R();
  if (r.builtins) return;
  r.builtins = true;
  using RT = RectTransform;
  // Both anchors are one field because setAnchors takes them together. They come first, so the
  // pivot, size and position that follow are set on a rectangle already anchored like the
  // source's.
  RegisterCloner<RT>({{"anchors",
                       [](const RT& a, RT& b, const CloneMap&) { b.setAnchors(a.anchorMin(), a.anchorMax()); },
                       [](const RT& a, const RT& b) { return a.anchorMin() == b.anchorMin() && a.anchorMax() == b.anchorMax(); }},
                      Property<RT>("pivot", &RT::pivot, &RT::setPivot),
                      Property<RT>("sizeDelta", &RT::sizeDelta, &RT::setSizeDelta),
                      Property<RT>("anchoredPosition", &RT::anchoredPosition, &RT::setAnchoredPosition)});
  using Image = ui::Image;
  // The graphic fields come first, then the image's own. The joined list holds 12 names, from
  // "color" to "pixelsPerUnitMultiplier", and ClonedFieldNames reports them in that order.
  RegisterCloner<Image>(GraphicFields<Image>() +
                        Fields<Image>{Property<Image>("sprite", &Image::sprite, &Image::setSprite),
                                      Property<Image>("type", &Image::type, &Image::setType),
                                      Property<Image>("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect),
                                      Property<Image>("fillCenter", &Image::fillCenter, &Image::setFillCenter),
                                      Property<Image>("fillMethod", &Image::fillMethod, &Image::setFillMethod),
                                      Property<Image>("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin),
                                      Property<Image>("fillAmount", &Image::fillAmount, &Image::setFillAmount),
                                      Property<Image>("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise),
                                      Property<Image>("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier,
                                                      &Image::setPixelsPerUnitMultiplier)});
  RegisterCloner<RawImage>(GraphicFields<RawImage>() +
                           Fields<RawImage>{Property<RawImage>("texture", &RawImage::texture, &RawImage::setTexture),
                                            Property<RawImage>("uvRect", &RawImage::uvRect, &RawImage::setUvRect)});
  using Label = ui::Label;
  // Settings that a setter takes in pairs, such as the auto-size range and the alignment, are
  // single fields, so a difference in either half is reported under the one name. The text comes
  // last, when the font, wrapping and rich text settings are already in place.
  RegisterCloner<Label>(
      GraphicFields<Label>() +
      Fields<Label>{
          Property<Label>("font", &Label::font, &Label::setFont),
          Property<Label>("fontSize", &Label::fontSize, &Label::setFontSize),
          {"autoSizeRange", [](const Label& a, Label& b, const CloneMap&) { b.setAutoSizeRange(a.fontSizeMin(), a.fontSizeMax()); },
           [](const Label& a, const Label& b) { return a.fontSizeMin() == b.fontSizeMin() && a.fontSizeMax() == b.fontSizeMax(); }},
          Property<Label>("autoSize", &Label::autoSize, &Label::setAutoSize),
          {"alignment",
           [](const Label& a, Label& b, const CloneMap&) { b.setAlignment(a.horizontalAlignment(), a.verticalAlignment()); },
           [](const Label& a, const Label& b) {
             return a.horizontalAlignment() == b.horizontalAlignment() && a.verticalAlignment() == b.verticalAlignment();
           }},
          Property<Label>("wordWrap", &Label::wordWrap, &Label::setWordWrap),
          Property<Label>("overflow", &Label::overflow, &Label::setOverflow),
          Property<Label>("lineSpacing", &Label::lineSpacing, &Label::setLineSpacing),
          Property<Label>("characterSpacing", &Label::characterSpacing, &Label::setCharacterSpacing),
          Property<Label>("fontStyle", &Label::fontStyle, &Label::setFontStyle),
          Property<Label>("richText", &Label::richText, &Label::setRichText),
          Property<Label>("rightToLeft", &Label::isRightToLeft, &Label::setRightToLeft),
          Property<Label>("spriteSheet", &Label::spriteSheet, &Label::setSpriteSheet),
          // Text shown literally stays literal in the copy.
          {"text",
           [](const Label& a, Label& b, const CloneMap&) {
             // The source's flag picks the setter, as the new label has no text of its own yet.
             // The comparison below checks the flag as well as the characters, so two labels with
             // equal text still differ if just one of them is plain.
             if (a.plainText()) {
               b.SetPlainText(a.text());
             } else {
               b.setText(a.text());
             }
           },
           [](const Label& a, const Label& b) { return a.text() == b.text() && a.plainText() == b.plainText(); }}});
  RegisterCloner<CanvasGroup>({Property<CanvasGroup>("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha),
                               Member<CanvasGroup>("interactable", &CanvasGroup::interactable),
                               Member<CanvasGroup>("blocksRaycasts", &CanvasGroup::blocksRaycasts),
                               Member<CanvasGroup>("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)});
  RegisterCloner<RectMask>({Member<RectMask>("padding", &RectMask::padding)});
  using LE = LayoutElement;
  // The seven members are written directly, and the settle step then calls Changed once for the
  // whole set instead of once per member.
  RegisterCloner<LE>({Member<LE>("ignoreLayout", &LE::ignoreLayout), Member<LE>("minWidth", &LE::minWidth),
                      Member<LE>("minHeight", &LE::minHeight), Member<LE>("preferredWidth", &LE::preferredWidth),
                      Member<LE>("preferredHeight", &LE::preferredHeight), Member<LE>("flexibleWidth", &LE::flexibleWidth),
                      Member<LE>("flexibleHeight", &LE::flexibleHeight)},
                     [](LE& b) { b.Changed(); });
  RegisterCloner<HorizontalLayoutGroup>(LinearFields<HorizontalLayoutGroup>(),
                                        [](HorizontalLayoutGroup& b) { b.SetDirty(); });
  RegisterCloner<VerticalLayoutGroup>(LinearFields<VerticalLayoutGroup>(), [](VerticalLayoutGroup& b) { b.SetDirty(); });
  using Grid = GridLayoutGroup;
  // The grid takes only the common layout group fields and lists its own `spacing`, because the
  // one in LinearFields is a member of LinearLayoutGroup.
  RegisterCloner<Grid>(LayoutGroupFields<Grid>() + Fields<Grid>{Member<Grid>("cellSize", &Grid::cellSize),
                                                                 Member<Grid>("spacing", &Grid::spacing),
                                                                 Member<Grid>("startCorner", &Grid::startCorner),
                                                                 Member<Grid>("startAxis", &Grid::startAxis),
                                                                 Member<Grid>("constraint", &Grid::constraint),
                                                                 Member<Grid>("constraintCount", &Grid::constraintCount)},
                       [](Grid& b) { b.SetDirty(); });
  using Fitter = ContentSizeFitter;
  RegisterCloner<Fitter>({Member<Fitter>("horizontalFit", &Fitter::horizontalFit),
                          Member<Fitter>("verticalFit", &Fitter::verticalFit)},
                         [](Fitter& b) { b.SetDirty(); });
  RegisterCloner<ui::Button>(SelectableFields<ui::Button>());
  using Slider = ui::Slider;
  // The order matters here. The range and wholeNumbers go before the value, so a value of 80 on a
  // slider from 0 to 100 is set when the copy already has that range, not its default one. The
  // fill and handle are also in place by then.
  RegisterCloner<Slider>(
      SelectableFields<Slider>() +
      Fields<Slider>{{"range", [](const Slider& a, Slider& b, const CloneMap&) { b.setRange(a.minValue(), a.maxValue()); },
                      [](const Slider& a, const Slider& b) { return a.minValue() == b.minValue() && a.maxValue() == b.maxValue(); }},
                     Property<Slider>("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers),
                     Property<Slider>("direction", &Slider::direction, &Slider::setDirection),
                     Reference<Slider>("fillRect", &Slider::fillRect, &Slider::setFillRect),
                     Reference<Slider>("handleRect", &Slider::handleRect, &Slider::setHandleRect),
                     Property<Slider>("value", &Slider::value, &Slider::SetValueWithoutNotify)});
  RegisterCloner<ScrollView>({Reference<ScrollView>("content", &ScrollView::content, &ScrollView::setContent),
                              Reference<ScrollView>("viewport", &ScrollView::viewport, &ScrollView::setViewport),
                              Member<ScrollView>("horizontal", &ScrollView::horizontal),
                              Member<ScrollView>("vertical", &ScrollView::vertical),
                              Member<ScrollView>("movementType", &ScrollView::movementType),
                              Member<ScrollView>("elasticity", &ScrollView::elasticity),
                              Member<ScrollView>("inertia", &ScrollView::inertia),
                              Member<ScrollView>("decelerationRate", &ScrollView::decelerationRate),
                              Member<ScrollView>("scrollSensitivity", &ScrollView::scrollSensitivity)});
  // The parts go in before the state, so isOn is set on a switch that already has its track, knob
  // and colors.
  RegisterCloner<ToggleSwitch>(
      SelectableFields<ToggleSwitch>() +
      Fields<ToggleSwitch>{
          {"parts",
           [](const ToggleSwitch& a, ToggleSwitch& b, const CloneMap& m) {
             // setParts takes all four together, so they form one field. Only the track and knob
             // are remapped into the copy; the colors are plain values.
             b.setParts(m.Remap(a.track()), m.Remap(a.knob()), a.onColor(), a.offColor());
           },
           [](const ToggleSwitch& a, const ToggleSwitch& b) {
             return SameReference(a.track(), b.track()) && SameReference(a.knob(), b.knob()) &&
                    a.onColor() == b.onColor() && a.offColor() == b.offColor();
           }},
          Property<ToggleSwitch>("isOn", &ToggleSwitch::isOn, &ToggleSwitch::SetIsOnWithoutNotify)});
  RegisterCloner<ThemedControl>(
      {{"entries",
        [](const ThemedControl& a, ThemedControl& b, const CloneMap& m) {
          for (const ThemedControl::Entry& e : a.entries()) b.Add(m.Remap(e.graphic.get()), e.color);
        },
        [](const ThemedControl& a, const ThemedControl& b) {
          // The form of std::equal that takes both ends also compares lengths, so lists of 2 and 3
          // entries differ instead of being read past the shorter end. Entries are matched by
          // position, so the same ones in another order count as different.
          return std::equal(a.entries().begin(), a.entries().end(), b.entries().begin(), b.entries().end(),
                            [](const ThemedControl::Entry& x, const ThemedControl::Entry& y) {
                              return SameReference(x.graphic.get(), y.graphic.get()) && x.color == y.color;
                            });
        }},
       Member<ThemedControl>("punch", &ThemedControl::punch)});
}

// First pass: objects and components, in the source's order.
struct Pending {
  const Component* from;
  Component* to;
  const detail::Cloner* cloner;
};

// Creates the copy of `src` and, by recursion, of its subtree. Its outputs are `map` with the
// source and copy pairs, `pending` with the components still lacking their settings, and `active`
// with the descendants' flags. Parents come before their children in the two lists.
GameObject* Build(const GameObject* src, Transform* parent, bool is_root, CloneMap& map, std::vector<Pending>& pending,
                  std::vector<std::pair<GameObject*, bool>>& active) {
  Registry& r = R();
  // An object with a RectTransform must be created as an interface object; the others are plain
  // ones.
  const bool ui = src->GetComponent<RectTransform>() != nullptr;
  GameObject* go = ui ? CreateUiObject(src->name(), parent) : GameObject::Create(src->name(), parent);
  // The object and its transform are both entered in the map, so a reference to either of them can
  // be remapped.
  map.Add(src, go);
  map.Add(src->transform(), go->transform());
  go->setTag(src->tag());
  go->setLayer(src->layer());
  const Transform* st = src->transform();
  go->transform()->setLocalScale(st->localScale());
  go->transform()->SetLocalPositionAndRotation(st->localPosition(), st->localRotationZ());
  // The flag is only noted here and applied after the settings. The root is left out, which is why
  // the copy of an inactive prototype has an active root.
  if (!is_root) active.emplace_back(go, src->activeSelf());
  for (int i = 0; i < src->componentCount(); ++i) {
    const Component* c = src->GetComponentAt(i);
    if (!c) continue;
    // typeid on the dereferenced pointer gives the component's dynamic type, and the lookup is
    // exact. A class derived from Image doesn't fall back on Image's cloner; it needs its own
    // registration.
    auto it = r.cloners.find(std::type_index(typeid(*c)));
    if (it == r.cloners.end()) {
      // insert reports true only when the type is new to the set, so a pool making 50 copies logs
      // one warning for it, not 50.
      if (r.warned.insert(std::type_index(typeid(*c))).second)
        log::Warn("Clone", std::string("no cloner for a component of type ") + typeid(*c).name() + "; copies leave it out");
      continue;
    }
    // An empty `create` is what SkipOnClone registers: the component is left out on purpose, so
    // there is no warning.
    if (!it->second.create) continue;
    Component* made = it->second.create(*go);
    if (!made) continue;
    // The enabled flag is carried here for all copied components, not as a declared field, so
    // ClonedFieldNames and ClonedFieldsDiffering don't cover it.
    made->setEnabled(c->enabled());
    map.Add(c, made);
    pending.push_back({c, made, &it->second});
  }
  // Children are visited by index, so the copies are created in the source's sibling order.
  for (int i = 0; i < st->childCount(); ++i)
    Build(st->GetChild(i)->gameObject(), go->transform(), false, map, pending, active);
  return go;
}

}  // namespace

namespace detail {
void RegisterClonerErased(std::type_index type, Cloner cloner) {
  // The built-ins must go in before the caller's cloner. A game can then replace the cloner of a
  // built-in type, as the later assignment wins; in the other order the built-ins would overwrite
  // it.
  RegisterBuiltins();
  R().cloners[type] = std::move(cloner);
}
}  // namespace detail

GameObject* CloneTree(const GameObject* source, Transform* parent) {
  if (!source) return nullptr;
  RegisterBuiltins();
  // The cast is needed only to form the Ref; the builder reads the source through a const pointer.
  Ref<GameObject> src(const_cast<GameObject*>(source));
  return Instantiate(
      [src]() -> GameObject* {
        const GameObject* s = src.get();
        if (!s) return nullptr;
        CloneMap map;
        std::vector<Pending> pending;
        std::vector<std::pair<GameObject*, bool>> active;
        // The root is built without a parent; the requested one is passed to Instantiate instead.
        GameObject* root = Build(s, nullptr, true, map, pending, active);
        // Second pass: settings, now that every part of the copy exists for references to land on.
        for (const Pending& p : pending) p.cloner->copy(*p.from, *p.to, map);
        // Comes after the settings, so the setters above run before any descendant is switched
        // off.
        for (auto& [go, on] : active)
          if (!on) go->SetActive(false);
        return root;
      },
      parent);
}

// An empty result has more than one cause: no cloner for the type, a type registered through
// SkipOnClone, or a cloner declared with no fields.
std::vector<std::string> ClonedFieldNames(std::type_index type) {
  RegisterBuiltins();
  const auto it = R().cloners.find(type);
  return it == R().cloners.end() ? std::vector<std::string>() : it->second.fields;
}

std::vector<std::string> ClonedFieldsDiffering(const Component& a, const Component& b) {
  RegisterBuiltins();
  const auto it = R().cloners.find(std::type_index(typeid(a)));
  // The types must match before `differing` runs, because it casts both arguments to the
  // registered type without a check. An empty result therefore means equal settings only if both
  // components have the same type and that type has a comparing cloner.
  if (it == R().cloners.end() || !it->second.differing || typeid(a) != typeid(b)) return {};
  return it->second.differing(a, b);
}

// The prototype is read anew on each call, so a change made to it shows in later copies and not in
// those already handed out.
Template CloneTemplate(const GameObject* prototype) {
  Ref<GameObject> proto(const_cast<GameObject*>(prototype));
  return [proto]() -> GameObject* {
    const GameObject* p = proto.get();
    return p ? CloneTree(p, nullptr) : nullptr;
  };
}

}  // namespace orv::ui::kit
