#pragma once
// Named registries shared by every camera and renderer: render layers (what a camera's culling
// mask selects, 32 slots) and sorting layers (the draw order of 2D renderers). Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class RenderLayers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kUI = 5;

  // "Default" (0) and "UI" (5) always exist.
  // Names a free layer and returns its index (the existing index when the name is known); -1 when
  // all 32 are taken or the name is empty.
  static int Add(std::string_view name);
  // Names a given slot; false when the index is out of range or the name is used elsewhere.
  static bool Define(int index, std::string_view name);
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int index);      // "" when unnamed
  // Bits of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
  static constexpr std::uint32_t Bit(int index) { return index >= 0 && index < kCount ? 1u << index : 0u; }
  // Back to "Default" and "UI" only (tests).
  static void Reset();
};

// Sorting layers have a stable id and an ordering value; a renderer on a layer of higher value
// draws above one of lower value whatever their orders. "Default" has id 0.
class SortingLayers {
 public:
  static constexpr int kDefaultId = 0;

  // Adds a layer drawn above all existing ones and returns its id (the existing id when the name
  // is known); -1 for an empty name.
  static int Add(std::string_view name);
  // Adds a layer drawn just below the named existing one ("Default" included).
  static int AddBelow(std::string_view name, std::string_view above);
  static int NameToId(std::string_view name);     // -1 when unknown
  static std::string IdToName(int id);            // "" when unknown
  static bool IsValid(int id);
  static int LayerValue(int id);                  // position in the order; unknown ids count as Default
  static int LayerValueFromName(std::string_view name);
  static std::vector<std::string> NamesInOrder();
  static void Reset();                            // "Default" only (tests)
};

}  // namespace orv
