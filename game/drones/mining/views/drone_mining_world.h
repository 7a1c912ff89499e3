#pragma once
// The drone-mining world in the scene: an object far from the run (at kAnchor) holding the
// controller, its own orthographic camera drawing into a square render texture on the
// "DroneMining" render layer, and the renderers that show the controller's grid, ship and beams.
// The main camera is kept off that layer while the world exists.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/drones/mining/drone_mining_controller.h"

namespace orv::drones {

class DroneMiningWorld final : public Component {
 public:
  static constexpr Vec3 kAnchor{1000, 1000, 0};
  static constexpr const char* kLayerName = "DroneMining";

  // Builds the world and initialises its controller over the drone-mining record. `output` is the
  // view's render texture (kept across visits).
  static DroneMiningWorld* Spawn(const DroneMiningConfig& config, DroneMiningServices services,
                                 std::shared_ptr<RenderTexture> output);

  DroneMiningController& Controller() { return controller_; }
  Camera* MiningCamera() const { return camera_.get(); }
  // The world cell under a point of the picture, u and v in 0..1 from its lower-left corner.
  MiningCell CellAtViewport(Vec2 uv) const;
  // Where a world point lies in the picture, 0..1 from its lower-left corner.
  Vec2 ViewportOf(Vec3 world) const;
  // Cleans the controller up (saving the world), hands it to `after_cleanup` and destroys the
  // object.
  void Close(const std::function<void(const DroneMiningController&)>& after_cleanup = {});
  // The press highlight over the block at a cell (nothing where there is no block).
  void ShowPress(MiningCell cell);
  void HidePress();
  bool PressShown() const;
  // The hull tint: the equipped hull's rarity colour, white without one.
  static Color HullTint();
  SpriteRenderer* Hull() const { return hull_.get(); }

  void Update() override;
  void OnDestroy() override;

 private:
  struct BlockSprites {
    Ref<GameObject> root;
    Ref<SpriteRenderer> tile, inlay;
  };
  void Build(const DroneMiningConfig& config, DroneMiningServices services, std::shared_ptr<RenderTexture> output);
  void Sync();
  void SyncBlocks();
  void Flash(Vec3 at, Color color);
  void BuildPlanes(Transform* root);
  void SyncPlanes(Vec3 cam, float half_height);
  static float EngineRandomPhase();

  DroneMiningController controller_;
  Ref<Camera> camera_;
  Ref<Transform> ship_, backdrop_;
  Ref<SpriteRenderer> hull_;
  std::vector<BlockSprites> blocks_;
  std::vector<Ref<LineRenderer>> beams_;
  struct FlashFx { Ref<SpriteRenderer> sprite; float left = 0; };
  std::vector<FlashFx> flashes_;
  // The backdrop's planes: stars far behind and soft nebulae nearer, each scrolling at its own
  // share of the camera's travel and wrapping around the view.
  struct PlaneSprite {
    Ref<Transform> t;
    Vec2 base{};      // in view units (0..1 across, 0..1 up the wrap span)
    float depth = 0;  // share of the camera's travel that moves it
    float size = 0;   // in cells
  };
  std::vector<PlaneSprite> planes_;
  Ref<SpriteRenderer> press_;
  MiningCell press_cell_{};
  std::uint64_t synced_version_ = ~0ull;
  int layer_ = -1;
  std::uint32_t main_mask_bit_ = 0;
  bool closed_ = false;
};

}  // namespace orv::drones
