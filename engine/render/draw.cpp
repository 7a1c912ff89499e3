/*
 * Copies ready-made geometry into the room the virtual Triangles hands out; indices stay relative
 * to the first vertex, and an empty list submits nothing.
 */
#include "engine/render/draw.h"

#include <algorithm>

namespace orv {

void DrawContext::Triangles(const DrawState& state, std::span<const BatchVertex> vertices,
                            std::span<const std::uint32_t> indices) {
  if (vertices.empty() || indices.empty()) return;
  Geometry g = Triangles(state, static_cast<int>(vertices.size()), static_cast<int>(indices.size()));
  std::copy(vertices.begin(), vertices.end(), g.vertices.begin());
  std::copy(indices.begin(), indices.end(), g.indices.begin());
}

}  // namespace orv
