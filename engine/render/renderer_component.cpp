/*
 * Keeps a process-wide table of the live renderers and holds what they share: material, sorting
 * and property block state. The constructor takes a slot in two parallel vectors and the
 * destructor gives it back, so a slot names the same renderer in both. OnEnable, OnDisable and
 * NoteSwitchedOff then set that slot's byte, which lets a camera pass pass over switched-off
 * renderers without touching them. The byte may drop to 0 only when a later enable is known to
 * raise it again.
 */
#include "engine/render/renderer_component.h"

#include <algorithm>

#include "engine/platform/log.h"

namespace orv {

namespace {
struct Registry {
  std::vector<RendererComponent*> all;
  std::vector<std::uint8_t> may_draw;
  // Classes (as made, Component::componentClass) whose OnEnable was seen reaching ours.
  std::vector<const void*> enabling_classes;
  // Slots given up by destroyed renderers, reused last in, first out. With five slots and slot 3
  // freed, the next renderer takes slot 3 and the vectors stay at five.
  std::vector<std::size_t> free_slots;
  std::uint64_t next_order = 0;
};
// Never destroyed: renderers owned by the scene may be torn down after this file's statics at exit.
Registry& Reg() {
  static auto* r = new Registry();
  return *r;
}
}  // namespace

namespace render_detail {
std::uint64_t& LastRenderedFrameRef() {
  static std::uint64_t frame = 0;
  return frame;
}
}  // namespace render_detail

RendererComponent::RendererComponent() {
  Registry& r = Reg();
  // Counts up from 1 and is never reused, unlike the slot.
  order_ = ++r.next_order;
  if (!r.free_slots.empty()) {
    slot_ = r.free_slots.back();
    r.free_slots.pop_back();
    r.all[slot_] = this;
    r.may_draw[slot_] = 1;
  } else {
    slot_ = r.all.size();
    r.all.push_back(this);
    r.may_draw.push_back(1);
  }
}

RendererComponent::~RendererComponent() {
  Registry& r = Reg();
  // Leaves a null gap instead of erasing: the other renderers store their own index, which a shift
  // would make wrong.
  r.all[slot_] = nullptr;
  r.may_draw[slot_] = 0;
  r.free_slots.push_back(slot_);
}

const std::vector<RendererComponent*>& RendererComponent::All() { return Reg().all; }
const std::vector<std::uint8_t>& RendererComponent::MayDraw() { return Reg().may_draw; }

void RendererComponent::OnEnable() {
  enable_seen_ = true;
  Registry& r = Reg();
  r.may_draw[slot_] = 1;
  const void* cls = componentClass();
  if (cls && std::find(r.enabling_classes.begin(), r.enabling_classes.end(), cls) == r.enabling_classes.end())
    r.enabling_classes.push_back(cls);
}

void RendererComponent::NoteSwitchedOff() {
  if (enable_seen_) return;  // its OnDisable keeps the byte
  Registry& r = Reg();
  const void* cls = componentClass();
  // While no renderer of this class has been seen in OnEnable, the byte stays 1. An override that
  // never calls the base would leave a 0 there for good.
  if (cls && std::find(r.enabling_classes.begin(), r.enabling_classes.end(), cls) != r.enabling_classes.end())
    r.may_draw[slot_] = 0;
}

void RendererComponent::OnDisable() {
  // Without this class's OnEnable seen, an override that does not call it may hide the next
  // enable: such a renderer is never skipped.
  if (enable_seen_) Reg().may_draw[slot_] = 0;
}

std::uint64_t RendererComponent::LastRenderedFrame() { return render_detail::LastRenderedFrameRef(); }

const MaterialPtr& RendererComponent::GetMaterial() {
  // SetSharedMaterial clears own_material_, so the next call here copies again. With no material
  // set, the default sprite material is copied, which keeps the caller's edits off the one other
  // renderers draw with.
  if (!own_material_) {
    material_ = std::make_shared<Material>(material_ ? *material_ : *Material::DefaultSprite());
    material_->name += " (Instance)";
    own_material_ = true;
  }
  return material_;
}

const Material& RendererComponent::EffectiveMaterial() const {
  return material_ ? *material_ : *Material::DefaultSprite();
}

void RendererComponent::SetSortingLayerId(int id) {
  if (!SortingLayers::IsValid(id)) {
    log::Warn("Render", "Unknown sorting layer id " + std::to_string(id) + "; using Default");
    id = SortingLayers::kDefaultId;
  }
  sorting_layer_id_ = id;
}

std::string RendererComponent::SortingLayerName() const { return SortingLayers::IdToName(sorting_layer_id_); }

void RendererComponent::SetSortingLayerName(std::string_view name) {
  int id = SortingLayers::NameToId(name);
  if (id < 0) {
    log::Warn("Render", "Unknown sorting layer '" + std::string(name) + "'; using Default");
    id = SortingLayers::kDefaultId;
  }
  sorting_layer_id_ = id;
}

void RendererComponent::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

void RendererComponent::GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }

DrawState RendererComponent::BaseDrawState() const {
  DrawState s;
  // Both pointers are borrowed: properties points into this renderer's block_, so the state must
  // not outlive the renderer.
  s.material = &EffectiveMaterial();
  s.properties = PropertyBlockOrNull();
  return s;
}

namespace {
int& GroupCount() {
  static int n = 0;
  return n;
}
}  // namespace

SortingGroup::SortingGroup() { ++GroupCount(); }
SortingGroup::~SortingGroup() { --GroupCount(); }
int SortingGroup::LiveCount() { return GroupCount(); }

void SortingGroup::SetSortingLayerName(std::string_view name) {
  int id = SortingLayers::NameToId(name);
  if (id < 0) {
    log::Warn("Render", "Unknown sorting layer '" + std::string(name) + "'; using Default");
    id = SortingLayers::kDefaultId;
  }
  sorting_layer_id_ = id;
}

}  // namespace orv
