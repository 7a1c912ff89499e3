/*
 * Draws an event scene's sky with two dynamic meshes that are built once and then rewritten around
 * the camera. Build makes the grid quad, its tile and the streak buffers at their full size; Place
 * then moves the quad, recomputes its UVs and copies the starfield's current quads into those
 * buffers. The look kept by Build supplies the grid spacing on each placement, so tile and UVs
 * agree. Before Build, Place finds no meshes and does nothing.
 */
#include "game/events/framework/views/event_scene_sky.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::events {

Texture2DPtr SceneGridTile(const SceneBackdropLook& look) {
  constexpr int kPx = 64;
  auto tex = Texture2D::Create(kPx, kPx);
  // The line's width in texels of one cell. The default look gives 0.15 / 3 * 64 = 3.2, so columns
  // 0 to 2 are fully covered, column 3 gets 0.2 and the rest none.
  const float line_px = std::clamp(look.line_width / std::max(0.01f, look.line_distance), 0.0f, 1.0f) * kPx;
  std::vector<Color32> px(static_cast<std::size_t>(kPx * kPx));
  for (int y = 0; y < kPx; ++y) {
    for (int x = 0; x < kPx; ++x) {
      // Coverage of the line across the pixel, so the grid stays even at any zoom.
      const float cx = std::clamp(line_px - static_cast<float>(x), 0.0f, 1.0f);
      const float cy = std::clamp(line_px - static_cast<float>(y), 0.0f, 1.0f);
      // The larger coverage, not the sum, so a crossing is no stronger than the lines that meet
      // there.
      const float t = std::max(cx, cy);
      const Color c{look.background.r + (look.line.r - look.background.r) * t,
                    look.background.g + (look.line.g - look.background.g) * t,
                    look.background.b + (look.line.b - look.background.b) * t, 1};
      px[static_cast<std::size_t>(y * kPx + x)] = Color32::FromColor(c);
    }
  }
  tex->SetPixels32(px);
  // The quad's UVs run far outside 0 to 1, one unit per grid cell, so the tile has to repeat.
  tex->SetWrapMode(WrapMode::Repeat);
  tex->Apply();
  return tex;
}

void EventSceneSky::Build(Transform* parent, const SceneBackdropLook& look, int backdrop_order, int star_order) {
  look_ = look;
  GameObject* grid = GameObject::Create("Grid", parent);
  backdrop_mesh_ = Mesh::Create();
  backdrop_mesh_->MarkDynamic();
  // A quad of side 1 centred on its origin, so the scale set in PlaceBackdrop is its size in world
  // units.
  const std::array<Vec3, 4> corners{Vec3{-0.5f, -0.5f, 0}, Vec3{-0.5f, 0.5f, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{0.5f, -0.5f, 0}};
  backdrop_mesh_->SetVertices(corners);
  // Placeholder UVs; the real ones depend on the camera and come with PlaceBackdrop.
  backdrop_mesh_->SetUVs(0, std::array<Vec2, 4>{});
  backdrop_mesh_->SetTriangles(std::array<std::int32_t, 6>{0, 1, 2, 0, 2, 3});
  auto material = Material::Create();
  material->SetMainTexture(SceneGridTile(look_));
  auto* quad = grid->AddComponent<MeshRenderer>();
  quad->SetMesh(backdrop_mesh_);
  quad->SetSharedMaterial(material);
  quad->SetSortingOrder(backdrop_order);
  backdrop_ = grid;

  // The streaks: four vertices and two triangles each, on the shared glow-line material.
  GameObject* stars = GameObject::Create("Starfield", parent);
  streaks_ = Mesh::Create();
  streaks_->MarkDynamic();
  const int n = SceneStarfield::kCount;
  streak_pos_.assign(static_cast<std::size_t>(n * 4), Vec3{});
  streak_col_.assign(static_cast<std::size_t>(n * 4), Color32{});
  std::vector<Vec2> uv;
  std::vector<std::int32_t> tris;
  for (int i = 0; i < n; ++i) {
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int v = i * 4;
    tris.insert(tris.end(), {v, v + 2, v + 1, v, v + 3, v + 2});
  }
  streaks_->SetVertices(streak_pos_);
  streaks_->SetColors(std::span<const Color32>(streak_col_));
  streaks_->SetUVs(0, uv);
  streaks_->SetTriangles(tris, false);
  auto* sr = stars->AddComponent<MeshRenderer>();
  sr->SetMesh(streaks_);
  sr->SetSharedMaterial(weapons::RuntimeFx::SharedLineMaterial());
  sr->SetSortingOrder(star_order);
}

void EventSceneSky::Place(const SceneStarfield& stars, Vec2 camera, float half_height, float aspect) {
  PlaceBackdrop(camera, half_height, aspect);
  PlaceStreaks(stars, camera, half_height, aspect);
}

void EventSceneSky::PlaceBackdrop(Vec2 camera, float half_height, float aspect) {
  GameObject* grid = backdrop_.get();
  if (!grid || !backdrop_mesh_) return;
  // Ten percent wider and taller than the view: a half height of 5 at aspect 2 shows 20 x 10 and
  // gets a quad of 22 x 11.
  const float w = aspect * half_height * 2.2f, h = half_height * 2.2f;
  grid->transform()->setPosition({camera.x, camera.y, 0});
  grid->transform()->setLocalScale({w, h, 1});
  const float d = std::max(0.01f, look_.line_distance);
  // World position divided by the spacing: with 3 units a cell, moving the camera by 3 shifts the
  // UVs by exactly one tile, which cancels the quad's own movement.
  const float u0 = (camera.x - w / 2) / d, u1 = (camera.x + w / 2) / d;
  const float v0 = (camera.y - h / 2) / d, v1 = (camera.y + h / 2) / d;
  backdrop_mesh_->SetUVs(0, std::array<Vec2, 4>{Vec2{u0, v0}, Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u1, v0}});
}

void EventSceneSky::PlaceStreaks(const SceneStarfield& stars, Vec2 camera, float half_height, float aspect) {
  if (!streaks_) return;
  const auto& quads = stars.Quads();
  // Limited by both the starfield and the buffers, so extra quads can't write past the arrays
  // sized in Build.
  const std::size_t n = std::min(quads.size() * 4, streak_pos_.size());
  for (std::size_t q = 0; q * 4 < n; ++q) {
    const Color32 col = Color32::FromColor(quads[q].color);
    for (std::size_t k = 0; k < 4; ++k) {
      const Vec2 p = quads[q].corners[k];
      streak_pos_[q * 4 + k] = {p.x, p.y, 0};
      streak_col_[q * 4 + k] = col;
    }
  }
  streaks_->SetVertices(streak_pos_);
  streaks_->SetColors(std::span<const Color32>(streak_col_));
  const float H = half_height * 2, W = H * aspect;
  // The bounds are set from the view and centred on the camera, since the streaks move with each
  // placement.
  streaks_->SetBounds(Bounds{{camera.x, camera.y, 0}, {0.6f * W, 0.6f * H, 5}});
}

}  // namespace orv::events
