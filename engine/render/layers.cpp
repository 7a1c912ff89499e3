/*
 * Keeps two process-wide name tables, each built on first use and searched linearly by name or id.
 * A render layer is its slot index, so its mask bit holds for as long as the slot keeps its name.
 * A sorting layer has an id that stays put while its position in the order may shift as others are
 * inserted. Draw order is therefore asked for through LayerValue, not read from the id.
 */
#include "engine/render/layers.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {
struct RenderLayerTable {
  std::array<std::string, RenderLayers::kCount> names;
  RenderLayerTable() { Reset(); }
  void Reset() {
    // An empty string marks a free slot, which is why Add and Define refuse empty names.
    names.fill({});
    names[RenderLayers::kDefault] = "Default";
    names[RenderLayers::kUI] = "UI";
  }
};
RenderLayerTable& Table() {
  static RenderLayerTable t;
  return t;
}

struct SortingLayer {
  int id;
  std::string name;
};
struct SortingTable {
  std::vector<SortingLayer> order;  // bottom to top
  // Only rises between resets, so an id is not reused until Reset starts again at 1.
  int next_id = 1;
  SortingTable() { Reset(); }
  void Reset() {
    order = {{SortingLayers::kDefaultId, "Default"}};
    next_id = 1;
  }
  int IndexOfId(int id) const {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i].id == id) return static_cast<int>(i);
    return -1;
  }
  int IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i].name == name) return static_cast<int>(i);
    return -1;
  }
};
SortingTable& Sorting() {
  static SortingTable t;
  return t;
}
}  // namespace

// From a fresh table the first new name gets slot 8, and once 8 to 31 are full the next gets 1.
// Slot 0 is never tried.
int RenderLayers::Add(std::string_view name) {
  if (name.empty()) return -1;
  int known = NameToLayer(name);
  if (known >= 0) return known;
  auto& names = Table().names;
  // User layers fill from 8 upwards first, as the low slots are conventionally the engine's.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = pass == 0 ? 8 : 1; i < (pass == 0 ? kCount : 8); ++i)
      if (names[i].empty()) {
        names[i] = std::string(name);
        return i;
      }
  return -1;
}

// Overwrites the slot's previous name, which then no longer resolves. Giving a slot the name it
// already has succeeds.
bool RenderLayers::Define(int index, std::string_view name) {
  if (index < 0 || index >= kCount || name.empty()) return false;
  int known = NameToLayer(name);
  if (known >= 0 && known != index) return false;
  Table().names[index] = std::string(name);
  return true;
}

int RenderLayers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  auto& names = Table().names;
  for (int i = 0; i < kCount; ++i)
    if (names[i] == name) return i;
  return -1;
}

std::string RenderLayers::LayerToName(int index) {
  if (index < 0 || index >= kCount) return {};
  return Table().names[index];
}

std::uint32_t RenderLayers::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (std::string_view n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

void RenderLayers::Reset() { Table().Reset(); }

int SortingLayers::Add(std::string_view name) {
  if (name.empty()) return -1;
  SortingTable& t = Sorting();
  if (int i = t.IndexOfName(name); i >= 0) return t.order[i].id;
  t.order.push_back({t.next_id++, std::string(name)});
  return t.order.back().id;
}

// A name already known keeps its place and id. When the layer to go below is unknown, the new one
// goes on top through Add.
int SortingLayers::AddBelow(std::string_view name, std::string_view above) {
  if (name.empty()) return -1;
  SortingTable& t = Sorting();
  if (int i = t.IndexOfName(name); i >= 0) return t.order[i].id;
  int at = t.IndexOfName(above);
  if (at < 0) return Add(name);
  t.order.insert(t.order.begin() + at, {t.next_id++, std::string(name)});
  // The insert moved the named layer up by one, so this position now holds the new layer.
  return t.order[at].id;
}

int SortingLayers::NameToId(std::string_view name) {
  SortingTable& t = Sorting();
  int i = t.IndexOfName(name);
  return i >= 0 ? t.order[i].id : -1;
}

std::string SortingLayers::IdToName(int id) {
  SortingTable& t = Sorting();
  int i = t.IndexOfId(id);
  return i >= 0 ? t.order[i].name : std::string();
}

bool SortingLayers::IsValid(int id) { return Sorting().IndexOfId(id) >= 0; }

// Counted from Default, which stays 0: after AddBelow("Back", "Default") on a fresh table, Back is
// at 0 and Default at 1, so Back's value is -1. Adding a layer in between can change the values of
// others.
int SortingLayers::LayerValue(int id) {
  SortingTable& t = Sorting();
  int def = t.IndexOfId(kDefaultId);
  int i = t.IndexOfId(id);
  return (i >= 0 ? i : def) - def;
}

int SortingLayers::LayerValueFromName(std::string_view name) {
  int id = NameToId(name);
  return LayerValue(id >= 0 ? id : kDefaultId);
}

std::vector<std::string> SortingLayers::NamesInOrder() {
  std::vector<std::string> out;
  for (const SortingLayer& l : Sorting().order) out.push_back(l.name);
  return out;
}

void SortingLayers::Reset() { Sorting().Reset(); }

}  // namespace orv
