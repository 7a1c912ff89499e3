#pragma once
// A creative on screen: the scene component that runs a CreativeDirector from the engine's frame
// and draws it. The field is two meshes (fill, outline) re-uploaded only when it changed; falling
// pieces, projectiles, sparks, beams, bolts, stars, blasts, gates, the ship and its charge bar are
// one glow mesh rebuilt each frame from the simulation's state; the cards, the finger and the gate
// labels are an overlay canvas. Restart and teardown destroy every object the build made.
#include <memory>
#include <vector>

#include "creatives/director.h"
#include "creatives/images.h"
#include "creatives/view/bloom.h"
#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/input/input.h"

namespace orv {
class Camera;
namespace ui {
class Label;
class Image;
}
}  // namespace orv

namespace orv::creatives {

class CreativeRunner : public Component {
 public:
  // Builds the scene of this creative (a camera is created when the scene has none). The pictures
  // it names are drawn in place of the ship's layers, its body and its gates' bars.
  void Run(CreativeConfig config, CreativeRuntimeAssets assets = {}, const CreativeImages& images = {});
  void Restart();
  void Teardown();

  KeyCode restart_key = KeyCode::R;

  CreativeDirector* Director() const { return director_.get(); }
  Camera* SceneCamera() const;
  // The objects a build made (the field, the effects, the interface); empty after Teardown.
  int BuiltObjects() const;
  bool Bloomed() const { return bloom_.Applied(); }
  // The sprite drawn for the ship's outer layer, inner layer, skin and each gate (null: drawn).
  struct Pictures {
    SpritePtr outside, inside, skin;
    std::vector<SpritePtr> gates;
  };
  const Pictures& Pictured() const { return pictures_; }
  // Live spark particles drawn.
  int Sparks() const { return sparks_ ? sparks_->ParticleCount() : 0; }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Card {
    Ref<GameObject> root;
    ui::Image* glow = nullptr;
    const WeaponConfig* weapon = nullptr;
    std::shared_ptr<int> index;  // its place on the open panel, -1 while hidden
  };
  Card& MakeCard(const WeaponConfig* weapon);
  void BuildView();
  // The impact embers: the spark template's look on the engine's particle system.
  ParticleSystem* MakeSparks(MaterialPtr glow);
  // The blasts' flash and shock ring.
  void MakeBlasts(MaterialPtr glow);
  // A still system on the effects object that only throws what it is asked to, in world space.
  ParticleSystem* MakeEmitter(const char* name, MaterialPtr material, int order, int max);
  void DestroyView();
  void SyncField();
  void DrawEffects(float dt);
  void SyncInterface();
  void Quad(Vec2 c, Vec2 half, float rot_deg, Color col, bool glow);
  // The same with the quad's x axis given as a unit vector.
  void AlignedQuad(Vec2 c, Vec2 half, Vec2 axis, Color col, bool glow);
  void Segment(Vec2 a, Vec2 b, float width, Color col, bool glow);
  // The built-in hull; a layer with a picture of its own is left out.
  void DrawHull(const Shooter& ship, float scale, Color outside, Color accent, bool draw_outside, bool draw_inside);
  // Places the pictures' objects on the ship and the gates.
  void SyncPictures();

  std::unique_ptr<CreativeDirector> director_;
  Ref<GameObject> camera_;
  BloomPass bloom_;
  Ref<GameObject> field_, fragments_, fx_, ui_;
  MeshPtr fill_mesh_, edge_mesh_, fragment_mesh_, fx_mesh_;
  MaterialPtr fill_material_, edge_material_;
  std::uint64_t field_version_ = ~0ull;
  // A grid field's chunks: their meshes and the chunk versions last uploaded.
  struct ChunkMeshes {
    MeshPtr fill, edge;
    std::uint64_t version = ~0ull;
  };
  std::vector<ChunkMeshes> chunks_;
  ParticleSystem* sparks_ = nullptr;  // these three under fx_, gone with it
  ParticleSystem* blasts_ = nullptr;
  ParticleSystem* shocks_ = nullptr;
  std::vector<Card> cards_;
  int cards_shown_ = -1;
  Ref<GameObject> overlay_, finger_;
  // The charge bar on the interface canvas, which draws after the bloom: its fill keeps the
  // configured colour instead of glowing white with the scene.
  Ref<GameObject> bar_;
  Ref<ui::Image> bar_fill_;
  std::vector<ui::Label*> gate_labels_;
  Pictures pictures_;
  // Their objects under fx_ (null where drawn): the ship's outer layer, inner layer, skin, gates.
  Ref<SpriteRenderer> outside_sprite_, inside_sprite_, skin_sprite_;
  std::vector<Ref<SpriteRenderer>> gate_sprites_;
  // The glow mesh's lists, reused frame to frame.
  std::vector<Vec3> v_;
  std::vector<Color32> c_;
  std::vector<Vec2> uv_;
  std::vector<std::uint32_t> i_;
  // Beams, bolts and the other straight strokes are ribbons of the engine's line builder: u along
  // the stroke and v across it map the soft dot onto the segment.
  LineStyle line_style_;
  LineGeometry line_;
  std::vector<Vec3> fv_;
  std::vector<Color> fc_;
  std::vector<std::uint32_t> fi_;
};

// The card icon of a weapon: its authored icon, or the shape of its kind.
SpritePtr WeaponIcon(const WeaponConfig* weapon);

// The RGB of an authored HDR colour brought into range: brighter than white keeps its hue.
Color DisplayColor(Color c);

}  // namespace orv::creatives
