/*
 * Ties one headless session to engine objects: Init makes the session and the pictures, then every
 * late phase steps the session, copies its camera to the engine camera and syncs the fleet
 * picture. The fleet picture is made once because the session keeps one fleet, while the field
 * picture is replaced at each field the session announces. Teardown takes a last snapshot and
 * unbinds the pictures before it frees the session.
 */
#include "game/events/asteroid/scene/asteroid_scene_view.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/screens/asteroid_analytics.h"

namespace orv::events {

void AsteroidSceneView::Init(AsteroidEvent& event, Camera* camera, Settings settings) {
  event_ = &event;
  settings_ = std::move(settings);
  camera_ = camera;
  if (camera) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = settings_.backdrop.background;
    camera->transform()->setRotationZ(0);
  }

  sky_.Build(transform(), settings_.backdrop, kBackdropOrder, kStarfieldOrder);

  fleet_view_ = GameObject::Create("FleetView", transform())->AddComponent<AsteroidFleetView>();

  // Without a camera the session still runs, framed for a 9:16 screen 1280 pixels high.
  const float aspect = camera ? camera->Aspect() : 9.0f / 16;
  const float height_px = camera ? static_cast<float>(std::max(1, camera->PixelHeight())) : 1280;
  session_ = std::make_unique<AsteroidSession>(event, settings_.ship, settings_.camera, aspect, height_px);
  session_->completed_popup = CompletedPopup.function();
  built_ = session_->FieldBuilt.Connect(static_cast<const Object*>(this), [this](AsteroidField& f) { OnFieldBuilt(f); });
  completed_ = session_->FieldCompleted.Connect(static_cast<const Object*>(this), [this](const AsteroidFieldCompletion& c) {
    if (event_) AsteroidAnalytics::FieldCompleted(event_->run(), c);
  });
  fleet_view_->Bind(&session_->Fleet());
  // The session's constructor has already built the first field, before the connection above
  // existed, so its picture is made by hand here.
  if (AsteroidField* f = session_->Field()) OnFieldBuilt(*f);
  ApplyCamera();
}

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

void AsteroidSceneView::Step(float dt, bool paused) {
  if (!session_) return;
  // The aspect goes in before the update so that a resized window is reframed in the same frame;
  // camera and fleet are read after it, or they would trail one step behind.
  if (Camera* cam = camera_.get()) session_->SetAspect(cam->Aspect());
  session_->Update(std::max(dt, 0.0f), paused);
  ApplyCamera();
  if (AsteroidFleetView* fv = fleet_view_.get()) fv->Sync();
}

// Unscaled time keeps the camera moving at time scale 0; the pause reaches the session as a flag
// instead.
void AsteroidSceneView::LateUpdate() { Step(Time::unscaledDeltaTime(), Time::timeScale() <= 0); }

void AsteroidSceneView::ApplyCamera() {
  if (!session_) return;
  const AsteroidSession::Camera& c = session_->CurrentCamera();
  if (Camera* cam = camera_.get()) {
    cam->orthographicSize = c.half_height;
    cam->transform()->setPosition({c.position.x, c.position.y, -10});
  }
  const float aspect = camera_ ? camera_->Aspect() : 9.0f / 16;
  sky_.Place(session_->Starfield(), c.position, c.half_height, aspect);
}

void AsteroidSceneView::OnDestroy() {
  built_.Disconnect();
  // Keeps the damage done since the last periodic snapshot, so it must run while the session still
  // holds its field.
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
