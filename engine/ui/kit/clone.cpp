#include "engine/ui/kit/clone.h"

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

struct Registry {
  std::unordered_map<std::type_index, detail::Cloner> cloners;
  std::set<std::type_index> warned;
  bool builtins = false;
};

Registry& R() {
  static Registry r;
  return r;
}

void CopyGraphic(const Graphic& a, Graphic& b) {
  b.setColor(a.color());
  b.raycastTarget = a.raycastTarget;
  b.setMaterial(a.material());
}

void CopySelectable(const Selectable& a, Selectable& b, const CloneMap& m) {
  b.SetInteractable(a.interactable(), true);
  b.transition = a.transition;
  b.colors = a.colors;
  b.setTargetGraphic(m.Remap(a.targetGraphic()));
}

void CopyLayoutGroup(const LayoutGroup& a, LayoutGroup& b) {
  b.padding = a.padding;
  b.childAlignment = a.childAlignment;
}

void CopyLinear(const LinearLayoutGroup& a, LinearLayoutGroup& b) {
  CopyLayoutGroup(a, b);
  b.spacing = a.spacing;
  b.childControlWidth = a.childControlWidth;
  b.childControlHeight = a.childControlHeight;
  b.childForceExpandWidth = a.childForceExpandWidth;
  b.childForceExpandHeight = a.childForceExpandHeight;
  b.reverseArrangement = a.reverseArrangement;
  b.SetDirty();
}

void RegisterBuiltins() {
  Registry& r = R();
  if (r.builtins) return;
  r.builtins = true;
  RegisterCloner<RectTransform>([](const RectTransform& a, RectTransform& b, const CloneMap&) {
    b.setAnchors(a.anchorMin(), a.anchorMax());
    b.setPivot(a.pivot());
    b.setSizeDelta(a.sizeDelta());
    b.setAnchoredPosition(a.anchoredPosition());
  });
  RegisterCloner<ui::Image>([](const ui::Image& a, ui::Image& b, const CloneMap&) {
    CopyGraphic(a, b);
    b.setSprite(a.sprite());
    b.setType(a.type());
    b.setPreserveAspect(a.preserveAspect());
    b.setFillCenter(a.fillCenter());
    b.setFillMethod(a.fillMethod());
    b.setFillOrigin(a.fillOrigin());
    b.setFillAmount(a.fillAmount());
    b.setFillClockwise(a.fillClockwise());
    b.setPixelsPerUnitMultiplier(a.pixelsPerUnitMultiplier());
  });
  RegisterCloner<RawImage>([](const RawImage& a, RawImage& b, const CloneMap&) {
    CopyGraphic(a, b);
    b.setTexture(a.texture());
    b.setUvRect(a.uvRect());
  });
  RegisterCloner<ui::Label>([](const ui::Label& a, ui::Label& b, const CloneMap&) {
    CopyGraphic(a, b);
    b.setFont(a.font());
    b.setFontSize(a.fontSize());
    b.setAutoSizeRange(a.fontSizeMin(), a.fontSizeMax());
    b.setAutoSize(a.autoSize());
    b.setAlignment(a.horizontalAlignment(), a.verticalAlignment());
    b.setWordWrap(a.wordWrap());
    b.setOverflow(a.overflow());
    b.setLineSpacing(a.lineSpacing());
    b.setCharacterSpacing(a.characterSpacing());
    b.setFontStyle(a.fontStyle());
    b.setRichText(a.richText());
    b.setRightToLeft(a.isRightToLeft());
    b.setSpriteSheet(a.spriteSheet());
    // Text shown literally stays literal in the copy.
    if (a.plainText()) {
      b.SetPlainText(a.text());
    } else {
      b.setText(a.text());
    }
  });
  RegisterCloner<CanvasGroup>([](const CanvasGroup& a, CanvasGroup& b, const CloneMap&) {
    b.setAlpha(a.alpha());
    b.interactable = a.interactable;
    b.blocksRaycasts = a.blocksRaycasts;
    b.ignoreParentGroups = a.ignoreParentGroups;
  });
  RegisterCloner<RectMask>([](const RectMask& a, RectMask& b, const CloneMap&) { b.padding = a.padding; });
  RegisterCloner<LayoutElement>([](const LayoutElement& a, LayoutElement& b, const CloneMap&) {
    b.ignoreLayout = a.ignoreLayout;
    b.minWidth = a.minWidth;
    b.minHeight = a.minHeight;
    b.preferredWidth = a.preferredWidth;
    b.preferredHeight = a.preferredHeight;
    b.flexibleWidth = a.flexibleWidth;
    b.flexibleHeight = a.flexibleHeight;
    b.Changed();
  });
  RegisterCloner<HorizontalLayoutGroup>(
      [](const HorizontalLayoutGroup& a, HorizontalLayoutGroup& b, const CloneMap&) { CopyLinear(a, b); });
  RegisterCloner<VerticalLayoutGroup>(
      [](const VerticalLayoutGroup& a, VerticalLayoutGroup& b, const CloneMap&) { CopyLinear(a, b); });
  RegisterCloner<GridLayoutGroup>([](const GridLayoutGroup& a, GridLayoutGroup& b, const CloneMap&) {
    CopyLayoutGroup(a, b);
    b.cellSize = a.cellSize;
    b.spacing = a.spacing;
    b.startCorner = a.startCorner;
    b.startAxis = a.startAxis;
    b.constraint = a.constraint;
    b.constraintCount = a.constraintCount;
    b.SetDirty();
  });
  RegisterCloner<ContentSizeFitter>([](const ContentSizeFitter& a, ContentSizeFitter& b, const CloneMap&) {
    b.horizontalFit = a.horizontalFit;
    b.verticalFit = a.verticalFit;
    b.SetDirty();
  });
  RegisterCloner<ui::Button>([](const ui::Button& a, ui::Button& b, const CloneMap& m) { CopySelectable(a, b, m); });
  RegisterCloner<ui::Slider>([](const ui::Slider& a, ui::Slider& b, const CloneMap& m) {
    CopySelectable(a, b, m);
    b.setRange(a.minValue(), a.maxValue());
    b.setWholeNumbers(a.wholeNumbers());
    b.setDirection(a.direction());
    b.setFillRect(m.Remap(a.fillRect()));
    b.setHandleRect(m.Remap(a.handleRect()));
    b.SetValueWithoutNotify(a.value());
  });
  RegisterCloner<ScrollView>([](const ScrollView& a, ScrollView& b, const CloneMap& m) {
    b.setContent(m.Remap(a.content()));
    b.setViewport(m.Remap(a.viewport()));
    b.horizontal = a.horizontal;
    b.vertical = a.vertical;
    b.movementType = a.movementType;
    b.elasticity = a.elasticity;
    b.inertia = a.inertia;
    b.decelerationRate = a.decelerationRate;
    b.scrollSensitivity = a.scrollSensitivity;
  });
  RegisterCloner<ToggleSwitch>([](const ToggleSwitch& a, ToggleSwitch& b, const CloneMap& m) {
    CopySelectable(a, b, m);
    b.setParts(m.Remap(a.track()), m.Remap(a.knob()), a.onColor(), a.offColor());
    b.SetIsOnWithoutNotify(a.isOn());
  });
  RegisterCloner<ThemedControl>([](const ThemedControl& a, ThemedControl& b, const CloneMap& m) {
    for (const ThemedControl::Entry& e : a.entries()) b.Add(m.Remap(e.graphic.get()), e.color);
    b.punch = a.punch;
  });
}

// First pass: objects and components, in the source's order.
struct Pending {
  const Component* from;
  Component* to;
  const detail::Cloner* cloner;
};

GameObject* Build(const GameObject* src, Transform* parent, bool is_root, CloneMap& map, std::vector<Pending>& pending,
                  std::vector<std::pair<GameObject*, bool>>& active) {
  Registry& r = R();
  const bool ui = src->GetComponent<RectTransform>() != nullptr;
  GameObject* go = ui ? CreateUiObject(src->name(), parent) : GameObject::Create(src->name(), parent);
  map.Add(src, go);
  map.Add(src->transform(), go->transform());
  go->setTag(src->tag());
  go->setLayer(src->layer());
  const Transform* st = src->transform();
  go->transform()->setLocalScale(st->localScale());
  go->transform()->SetLocalPositionAndRotation(st->localPosition(), st->localRotationZ());
  if (!is_root) active.emplace_back(go, src->activeSelf());
  for (int i = 0; i < src->componentCount(); ++i) {
    const Component* c = src->GetComponentAt(i);
    if (!c) continue;
    auto it = r.cloners.find(std::type_index(typeid(*c)));
    if (it == r.cloners.end()) {
      if (r.warned.insert(std::type_index(typeid(*c))).second)
        log::Warn("Clone", std::string("no cloner for a component of type ") + typeid(*c).name() + "; copies leave it out");
      continue;
    }
    if (!it->second.create) continue;
    Component* made = it->second.create(*go);
    if (!made) continue;
    made->setEnabled(c->enabled());
    map.Add(c, made);
    pending.push_back({c, made, &it->second});
  }
  for (int i = 0; i < st->childCount(); ++i)
    Build(st->GetChild(i)->gameObject(), go->transform(), false, map, pending, active);
  return go;
}

}  // namespace

namespace detail {
void RegisterClonerErased(std::type_index type, Cloner cloner) {
  RegisterBuiltins();
  R().cloners[type] = std::move(cloner);
}
}  // namespace detail

GameObject* CloneTree(const GameObject* source, Transform* parent) {
  if (!source) return nullptr;
  RegisterBuiltins();
  Ref<GameObject> src(const_cast<GameObject*>(source));
  return Instantiate(
      [src]() -> GameObject* {
        const GameObject* s = src.get();
        if (!s) return nullptr;
        CloneMap map;
        std::vector<Pending> pending;
        std::vector<std::pair<GameObject*, bool>> active;
        GameObject* root = Build(s, nullptr, true, map, pending, active);
        // Second pass: settings, now that every part of the copy exists for references to land on.
        for (const Pending& p : pending) p.cloner->copy(*p.from, *p.to, map);
        for (auto& [go, on] : active)
          if (!on) go->SetActive(false);
        return root;
      },
      parent);
}

Template CloneTemplate(const GameObject* prototype) {
  Ref<GameObject> proto(const_cast<GameObject*>(prototype));
  return [proto]() -> GameObject* {
    const GameObject* p = proto.get();
    return p ? CloneTree(p, nullptr) : nullptr;
  };
}

}  // namespace orv::ui::kit
