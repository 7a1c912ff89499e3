#pragma once
// The interface's batching shader: one material that draws solid quads, sprite images and
// distance-field text in one draw call. The mode travels in the vertex uv (see UiBatchUv), so
// neighbouring panels, icons and labels of one canvas merge as long as they share a sprite page
// and a font page.
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace orv::ui::detail {

enum class UiMode { Solid, Sprite, Text };

// The uv a vertex carries in the batching shader: sprites as given, text shifted by +4 in u,
// solid quads at u = -8 (they sample nothing).
inline Vec2 UiBatchUv(UiMode mode, Vec2 uv) {
  switch (mode) {
    case UiMode::Solid: return {-8.0f, 0.0f};
    case UiMode::Text: return {uv.x + 4.0f, uv.y};
    case UiMode::Sprite: break;
  }
  return uv;
}
// Sprite uvs must stay clear of the ranges that select the other modes.
inline bool SpriteUvFits(float u) { return u > -2.5f && u < 2.5f; }

// Batching across kinds is on by default; tests and benchmarks compare against drawing each
// part with its own material.
void SetUiBatching(bool on);
bool UiBatching();

// Font pages the batching material may sample (the atlas registers each page it creates).
void RegisterFontPage(const TexturePtr& page);
void UnregisterFontPage(const Texture* page);
// Changes whenever what UiBatching and UiBatchMaterial answer may have changed.
std::uint64_t BatchGeneration();
// The batching material with `font_page` bound as its text page (null: none); null when the page
// was never registered.
const Material* UiBatchMaterial(const Texture* font_page);

}  // namespace orv::ui::detail
