#pragma once
// The exoplanet scene: the bucket's spiral galaxy on the main camera, every member's star system on
// the arm slot of its rank, the player's own system with its orbits and orbiting planets, names,
// floating payouts, and the camera on touches, the mouse and the wheel. All drawing goes through
// six meshes built here at run time on five shaders; each member costs one star quad, one orbit
// quad and a quad per drawn planet. It reads the event through ExoplanetGalaxySource and owns
// nothing of it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/label.h"
#include "game/events/exoplanet/scene/exoplanet_scene_model.h"
#include "game/events/framework/scene_pointers.h"

namespace orv::events {

class ExoplanetSession final : public Component {
 public:
  static constexpr int kMaxPayoutTexts = 24;
  static constexpr float kPayoutPopSeconds = 0.12f, kPayoutFade = 0.4f;

  // Whether a popup or another tab page covers the scene (ranks then jump, input waits).
  std::function<bool()> popup_open;
  std::function<bool()> covered;
  std::function<bool()> paused;
  // Whether a pointer (a finger id, or -1 the mouse) is over a UI element; none: the UI event
  // system's answer.
  std::function<bool(int pointer)> over_ui;
  // Once, when the first entry's flight from the whole galaxy ends (set before Init).
  std::function<void()> first_entry_done;

  // The owner steps the scene itself (StepWith with its own clock); the engine's frame does not.
  bool external_clock = false;

  // Once, right after creation: the camera is made orthographic and cleared to the background.
  void Init(const ExoplanetEventConfig* config, const ExoplanetGalaxySource* source, Camera* camera, Color background,
            bool first_entry);
  void LateUpdate() override;
  void OnApplicationFocus(bool focused) override;
  // One frame with the input given (benchmarks and tests drive it so).
  void StepWith(const ExoplanetInputFrame& input, float dt, float now);
  void OnDestroy() override;

  // A payout of a generator (from its Paid signal).
  void OnPaid(std::int32_t planet, double amount);

  // Read by the HUD and the minimap.
  bool Ready() const { return inited_ && model_ != nullptr; }
  ExoplanetSceneModel& Model() { return *model_; }
  const ExoplanetSceneModel& Model() const { return *model_; }
  bool IsHome() const { return model_ && model_->IsHome(); }
  std::int32_t ShownRank() const { return model_ ? model_->ShownRank() : 0; }
  float Turn() const;  // the world's turn in degrees
  Vec2 ViewSize() const { return model_->view().ViewSize(); }
  Vec2 ViewFocus() const { return model_->view().focus(); }
  float GalaxyRadius() const { return model_->view().GalaxyRadius(); }
  Color Background() const { return background_; }
  int Version() const { return model_ ? model_->version() : 0; }
  void GoHome() { model_->GoHome(); }
  void ShowGalaxy() { model_->ShowGalaxy(); }
  void LookAt(Vec2 galaxy_point) { model_->LookAt(galaxy_point); }
  int PlanetQuads() const { return planet_quads_; }
  int LabelsShown() const;
  int PayoutsLive() const { return static_cast<int>(payouts_.size()); }

 private:
  struct Layer {
    Ref<GameObject> object;
    MeshPtr mesh;
  };
  struct Payout {
    Ref<ui::WorldLabel> label;
    Vec3 anchor;
    float age = 0;
    Color color;
  };
  Layer MakeLayer(const char* name, Transform* parent, int order, const MaterialPtr& material);
  void Apply(Mesh& mesh, float extra_bounds);
  void ClearBuffers();
  void AddStarQuad(Vec2 centre, float radius, int kind, float spikes, Color colour);
  void AddQuad(const Vec2 (&corners)[4], float z, const Vec2 (&uvs)[4], Color colour);
  void SetupSky();
  void BuildFieldStars();
  void BuildGeometry(float now);
  void DrawPlanets(float now);
  void PlaceView();
  void ApplyZoomLook(float now);
  void UpdateLabels();
  void SpawnText(Vec2 galaxy_point, const std::string& text, Color colour, float clearance);
  void UpdatePayouts(float dt);
  ui::WorldLabel* NewText(const char* name, int order);
  Vec2 ToWorld(Vec2 galaxy_point) const;
  bool OnScreen(Vec2 world, float margin) const;

  const ExoplanetEventConfig* config_ = nullptr;
  const ExoplanetGalaxySource* source_ = nullptr;
  std::unique_ptr<ExoplanetSceneModel> model_;
  Ref<Camera> camera_;
  Color background_;
  MaterialPtr grid_material_, sky_material_, star_material_, orbit_material_, planet_material_;
  std::shared_ptr<ui::Font> font_;  // the configured font; none: the labels' default
  Ref<GameObject> galaxy_;
  Layer grid_, body_, field_, orbits_, stars_, planets_;
  std::vector<Vec3> verts_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<std::int32_t> tris_;
  std::vector<Vec4> far_;
  std::array<Vec4, 32> planet_body_{};
  std::vector<Ref<ui::WorldLabel>> labels_;  // by system key order of the model (rebuilt as needed)
  std::map<std::string, Ref<ui::WorldLabel>> label_by_key_;
  std::vector<Payout> payouts_;
  std::vector<Ref<ui::WorldLabel>> pool_;
  int planet_quads_ = -1;
  float now_ = 0, text_unit_ = 1;
  bool inited_ = false, body_on_ = true, field_on_ = true, focus_changed_ = false;
  ScenePointers pointers_;
};

}  // namespace orv::events
