/*
 * Draws one asteroid session and drives it frame by frame. Init builds the backdrop, the star
 * streaks and the fleet view, then creates the session and listens for its fields. Each Step
 * advances the session first and then places the camera, backdrop, streaks and fleet from the
 * result, so the pictures show the state just computed. The session is owned here, and the field
 * and fleet views only borrow from it, which fixes the order of the teardown.
 */
#include "game/events/asteroid/views/asteroid_scene_view.h"

#include <algorithm>
#include <array>

#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/screens/asteroid_analytics.h"
#include "game/weapons/fx/runtime_fx.h"

namespace orv::events {

// The camera may be null: the session then gets an aspect of 9 to 16 and a height of 1280 pixels.
// The event is kept by pointer and must outlive this view.
void AsteroidSceneView::Init(AsteroidEvent& event, Camera* camera, Settings settings) {
  event_ = &event;
  settings_ = std::move(settings);
  camera_ = camera;
  if (camera) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = settings_.backdrop.background;
    camera->transform()->setRotationZ(0);
  }

  // The backdrop: one quad, its UVs in grid cells of the world, so the repeated tile stays put
  // in the world while the quad follows the camera.
  GameObject* grid = GameObject::Create("Grid", transform());
  backdrop_mesh_ = Mesh::Create();
  // The mesh is marked dynamic because its UVs are rewritten whenever the camera is applied.
  backdrop_mesh_->MarkDynamic();
  // A unit quad, scaled to size later. The corners run bottom left, top left, top right, bottom
  // right, and UpdateBackdrop must write its UVs in this same order.
  const std::array<Vec3, 4> corners{Vec3{-0.5f, -0.5f, 0}, Vec3{-0.5f, 0.5f, 0}, Vec3{0.5f, 0.5f, 0}, Vec3{0.5f, -0.5f, 0}};
  backdrop_mesh_->SetVertices(corners);
  backdrop_mesh_->SetUVs(0, std::array<Vec2, 4>{});
  backdrop_mesh_->SetTriangles(std::array<std::int32_t, 6>{0, 1, 2, 0, 2, 3});
  auto material = Material::Create();
  material->SetMainTexture(AsteroidLook::GridTile(settings_.backdrop));
  auto* quad = grid->AddComponent<MeshRenderer>();
  quad->SetMesh(backdrop_mesh_);
  quad->SetSharedMaterial(material);
  quad->SetSortingOrder(kBackdropOrder);
  backdrop_ = grid;

  // The streaks: four vertices and two triangles each, on the shared glow-line material.
  GameObject* stars = GameObject::Create("Starfield", transform());
  streaks_ = Mesh::Create();
  streaks_->MarkDynamic();
  const int n = AsteroidStarfield::kCount;
  // Streak i owns the vertices from 4i to 4i + 3. They start at one point, so a streak has no area
  // until UpdateStreaks fills it.
  streak_pos_.assign(static_cast<std::size_t>(n * 4), Vec3{});
  streak_col_.assign(static_cast<std::size_t>(n * 4), Color32{});
  std::vector<Vec2> uv;
  std::vector<std::int32_t> tris;
  for (int i = 0; i < n; ++i) {
    uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const int v = i * 4;
    // The indices never change after this. The third streak (i = 2) starts at vertex 8 and gets
    // the triangles 8, 10, 9 and 8, 11, 10.
    tris.insert(tris.end(), {v, v + 2, v + 1, v, v + 3, v + 2});
  }
  streaks_->SetVertices(streak_pos_);
  streaks_->SetColors(std::span<const Color32>(streak_col_));
  streaks_->SetUVs(0, uv);
  streaks_->SetTriangles(tris, false);
  auto* sr = stars->AddComponent<MeshRenderer>();
  sr->SetMesh(streaks_);
  sr->SetSharedMaterial(weapons::RuntimeFx::SharedLineMaterial());
  sr->SetSortingOrder(kStarfieldOrder);

  fleet_view_ = GameObject::Create("FleetView", transform())->AddComponent<AsteroidFleetView>();

  const float aspect = camera ? camera->Aspect() : 9.0f / 16;
  const float height_px = camera ? static_cast<float>(std::max(1, camera->PixelHeight())) : 1280;
  session_ = std::make_unique<AsteroidSession>(event, settings_.ship, settings_.camera, aspect, height_px);
  session_->completed_popup = CompletedPopup.function();
  built_ = session_->FieldBuilt.Connect(static_cast<const Object*>(this), [this](AsteroidField& f) { OnFieldBuilt(f); });
  completed_ = session_->FieldCompleted.Connect(static_cast<const Object*>(this), [this](const AsteroidFieldCompletion& c) {
    if (event_) AsteroidAnalytics::FieldCompleted(event_->run(), c);
  });
  fleet_view_->Bind(&session_->Fleet());
  // The session may already have a field from its construction, before the signal was connected,
  // so that one is shown directly.
  if (AsteroidField* f = session_->Field()) OnFieldBuilt(*f);
  ApplyCamera();
}

// Gives each new field its own view object. The explosion radius comes from the event's config, or
// is 2 cells when there is no event.
void AsteroidSceneView::OnFieldBuilt(AsteroidField& field) {
  // The old field's grid is already gone with its field: its view is detached before anything draws.
  if (AsteroidFieldView* old = field_view_.get()) {
    old->Unbind();
    Destroy(old->gameObject());
  }
  auto* view = GameObject::Create("Field", transform())->AddComponent<AsteroidFieldView>();
  const std::int32_t radius = event_ ? event_->config()->ExplosiveRadiusCells : 2;
  view->Bind(field, settings_.planet, &settings_.fx, radius);
  field_view_ = view;
}

// The aspect goes in before the update so the session's camera is worked out for the current
// screen shape. A negative time step counts as zero.
void AsteroidSceneView::Step(float dt, bool paused) {
  if (!session_) return;
  if (Camera* cam = camera_.get()) session_->SetAspect(cam->Aspect());
  session_->Update(std::max(dt, 0.0f), paused);
  ApplyCamera();
  if (AsteroidFleetView* fv = fleet_view_.get()) fv->Sync();
}

// Unscaled time does not stop with the time scale, so the pause is passed as a separate flag.
// Running late in the frame lets the other components' updates go first.
void AsteroidSceneView::LateUpdate() { Step(Time::unscaledDeltaTime(), Time::timeScale() <= 0); }

void AsteroidSceneView::ApplyCamera() {
  if (!session_) return;
  const AsteroidSession::Camera& c = session_->CurrentCamera();
  if (Camera* cam = camera_.get()) {
    cam->orthographicSize = c.half_height;
    cam->transform()->setPosition({c.position.x, c.position.y, -10});
  }
  UpdateBackdrop();
  UpdateStreaks();
}

void AsteroidSceneView::UpdateBackdrop() {
  GameObject* grid = backdrop_.get();
  if (!grid || !backdrop_mesh_) return;
  const AsteroidSession::Camera& c = session_->CurrentCamera();
  const float aspect = camera_ ? camera_->Aspect() : 9.0f / 16;
  // The quad is a tenth larger than the view, so its edges stay off screen. With a half height of
  // 5 and an aspect of 0.5 the view is 5 by 10 and the quad 5.5 by 11.
  const float w = aspect * c.half_height * 2.2f, h = c.half_height * 2.2f;
  grid->transform()->setPosition({c.position.x, c.position.y, 0});
  grid->transform()->setLocalScale({w, h, 1});
  // The floor keeps the divisions below away from zero.
  const float d = std::max(0.01f, settings_.backdrop.line_distance);
  // World edges divided by the line distance give tile counts. With the camera at x = 4, a width
  // of 5.5 and a distance of 2, u runs from 0.625 to 3.375; moving the camera shifts both ends
  // alike, which holds the pattern still in the world.
  const float u0 = (c.position.x - w / 2) / d, u1 = (c.position.x + w / 2) / d;
  const float v0 = (c.position.y - h / 2) / d, v1 = (c.position.y + h / 2) / d;
  backdrop_mesh_->SetUVs(0, std::array<Vec2, 4>{Vec2{u0, v0}, Vec2{u0, v1}, Vec2{u1, v1}, Vec2{u1, v0}});
}

void AsteroidSceneView::UpdateStreaks() {
  if (!streaks_) return;
  const auto& quads = session_->Starfield().Quads();
  // The arrays were sized once in Init, so quads beyond that room are not copied.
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
  const AsteroidSession::Camera& c = session_->CurrentCamera();
  const float aspect = camera_ ? camera_->Aspect() : 9.0f / 16;
  const float H = c.half_height * 2, W = H * aspect;
  // The bounds are set around the camera by hand because the streaks move with the view, and
  // culling has to test where they are now.
  streaks_->SetBounds(Bounds{{c.position.x, c.position.y, 0}, {0.6f * W, 0.6f * H, 5}});
}

// The snapshot needs a living session, so it comes before the reset. FieldBuilt is disconnected
// first so that no new field view is made during the teardown.
void AsteroidSceneView::OnDestroy() {
  built_.Disconnect();
  if (AsteroidSession* s = session_.get()) s->Snapshot();
  // The pictures let go of the field and fleet before the session takes them away.
  if (AsteroidFieldView* fv = field_view_.get()) fv->Unbind();
  if (AsteroidFleetView* fl = fleet_view_.get()) {
    fl->Clear();
    fl->Bind(nullptr);
  }
  session_.reset();
}

}  // namespace orv::events
