#pragma once
// Graphics: the drawable elements of a canvas. A graphic fills a mesh in its rectangle's space
// when it is marked dirty; the canvas transforms, tints, fades and clips it every frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/render/draw.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

class Canvas;
class CanvasScaler;

struct UiVertex {
  Vec2 position;  // in the rectangle's space
  Color32 color{255, 255, 255, 255};
  Vec2 uv;
};

// A mesh in parts, one per texture (labels use several atlas pages).
struct UiMesh {
  struct Part {
    Texture* texture = nullptr;          // null: the graphic's main texture
    const Material* material = nullptr;  // null: the graphic's material
    std::uint32_t index_start = 0;
    std::uint32_t index_count = 0;
  };
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Part> parts;
  void Clear() {
    vertices.clear();
    indices.clear();
    parts.clear();
  }
};

// Fills a UiMesh.
class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiMesh& mesh) : mesh_(mesh) {}
  int VertexCount() const { return static_cast<int>(mesh_.vertices.size()); }
  // Later triangles use this texture and material (a new part when either changes).
  void SetTexture(Texture* texture, const Material* material = nullptr);
  int AddVertex(Vec2 position, Color32 color, Vec2 uv = {});
  void AddTriangle(int a, int b, int c);
  // Four vertices around a quad (bottom-left, top-left, top-right, bottom-right).
  void AddQuad(Vec2 min, Vec2 max, Color32 color, Vec2 uv_min = {0, 0}, Vec2 uv_max = {1, 1});
  // The same for any four corners in that order. Inline: text writes one per glyph.
  void AddQuad(const UiVertex& bl, const UiVertex& tl, const UiVertex& tr, const UiVertex& br) {
    if (mesh_.parts.empty()) SetTexture(nullptr);
    const auto v = static_cast<std::uint32_t>(mesh_.vertices.size());
    mesh_.vertices.push_back(bl);
    mesh_.vertices.push_back(tl);
    mesh_.vertices.push_back(tr);
    mesh_.vertices.push_back(br);
    for (std::uint32_t k : {v, v + 1, v + 2, v + 2, v + 3, v}) mesh_.indices.push_back(k);
    mesh_.parts.back().index_count += 6;
  }
  UiMesh& mesh() { return mesh_; }

 private:
  UiMesh& mesh_;
};

class Graphic : public Component {
 public:
  Graphic();
  ~Graphic() override;

  Color color() const { return color_; }
  void setColor(Color c);
  // Whether pointer raycasts can hit it.
  bool raycastTarget = true;
  // Null: the default material of its kind.
  void setMaterial(MaterialPtr m);
  const MaterialPtr& material() const { return material_; }
  // What draws: the custom material or the kind's default.
  virtual const Material* EffectiveMaterial() const;
  virtual Texture* mainTexture() const;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The mesh is rebuilt before the next draw.
  void SetVerticesDirty() {
    vertices_dirty_ = true;
    ++draw_changes_;
  }
  // The layout that holds this element runs again.
  void SetLayoutDirty();
  void SetAllDirty();

  // The multiplier applied on top of the colour by selectable transitions.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  // Fades the tint to `target` over `duration` (0: at once).
  void CrossFadeColor(Color target, float duration, bool ignore_time_scale);

  // Hit test at a point in the rectangle's space (called only inside the rectangle).
  virtual bool HitTestLocal(Vec2 local) const { return true; }
  // Layout input of this element along an axis: min, preferred and flexible size; preferred < 0
  // means it has no preference.
  virtual LayoutSizes LayoutInput(Axis axis) const { return {0, -1, -1}; }

  // The mesh in the rectangle's space, rebuilt when dirty.
  const UiMesh& Mesh();
  // Local bounds of the last mesh built.
  Rect MeshBounds() const { return mesh_bounds_; }
  // Changes whenever the mesh is rebuilt.
  std::uint64_t meshVersion() const { return mesh_version_; }
  // Whether Mesh() would build the mesh again now: its inputs, or its rectangle's size or pivot,
  // changed since the last build.
  bool MeshDue();
  // The mesh as last built, without a rebuild.
  const UiMesh& builtMesh() const { return mesh_; }
  // Counts the changes to what a canvas draws of it other than its placement and tint: the
  // vertices marked dirty, the material set. A graphic with a public input read as it draws
  // (`readsLive`) has no such count and is read in full every frame.
  std::uint64_t drawChanges() const { return draw_changes_; }
  bool readsLive() const { return reads_live_; }

  // What the canvas last submitted for this graphic's unclipped parts, in world space: kept while
  // the mesh, the placement, the tint and the batching state stay the same (canvas internal).
  struct SubmitCache {
    std::uint64_t mesh_version = 0;
    Matrix4x4 to_world;
    Color multiply;
    struct Part {
      bool valid = false;
      bool remap = false;
      int mode = 0;
      std::vector<BatchVertex> vertices;
      std::vector<std::uint32_t> indices;
      // The part cut by masks, kept while the cutting masks' placement and rectangles (their
      // bits, `clip_key`) stay the same too.
      bool clipped_valid = false;
      bool clipped_remap = false;
      int clipped_mode = 0;
      std::vector<std::uint32_t> clip_key;
      std::vector<BatchVertex> clipped_vertices;
      std::vector<std::uint32_t> clipped_indices;
    };
    std::vector<Part> parts;
    // Whether each sprite part's uvs fit the batching remap, for the first 64 parts of the mesh
    // version `fit_version` (reading every vertex each frame costs more than the part's draw).
    std::uint64_t fit_version = 0;
    std::uint64_t fit_known = 0, fit = 0;
    // What the last submit read of the graphic and what it made of that: while every count and
    // input in the stamp is the same, the next submit takes `draws` and `cutting` instead of
    // reading the graphic, its mesh, its rectangle and its materials again.
    struct Stamp {
      bool valid = false;
      bool drew = false;  // false: nothing to draw (an empty mesh, or outside its masks)
      int clip = -1;
      std::uint32_t world_changes = 0;
      std::uint64_t draw_changes = 0, mesh_version = 0, generation = 0, clip_generation = 0;
      Color multiply;
    };
    Stamp stamp;
    struct PartDraw {
      std::uint32_t part;  // index in the mesh's parts
      bool batched;
      int mode;
      const Material* material;
      Texture* texture;
    };
    std::vector<PartDraw> draws;
    std::vector<int> cutting;  // the masks that cut it, by index in the draw's mask list
  };
  SubmitCache& submitCache() { return submit_cache_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Fills the mesh; the default is one quad over the rectangle in the colour.
  virtual void OnPopulateMesh(UiMeshBuilder& builder);
  // Gives subclasses a chance to refresh inputs (atlas uploads) before drawing.
  virtual void PrepareDraw() {}
  // Rebuild when the rectangle's size changed since the last mesh.
  bool SizeChanged() const;

  Color color_ = Color::white();
  Color tint_ = Color::white();
  MaterialPtr material_;
  bool vertices_dirty_ = true;
  bool reads_live_ = false;

 private:
  UiMesh mesh_;
  std::uint64_t mesh_version_ = 0;
  std::uint64_t draw_changes_ = 0;
  std::uint64_t size_epoch_ = 0;  // the rectangle epoch at which the size was last found unchanged
  SubmitCache submit_cache_;
  Rect mesh_bounds_{};
  Vec2 built_size_{-1, -1};
  Vec2 built_pivot_{-1, -1};
  anim::Tween fade_;
  mutable RectTransform* rect_ = nullptr;  // valid while the object's components stay
  mutable std::uint32_t rect_epoch_ = 0;      // the object's components version it was found at
};

// How an image fills its rectangle.
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial90: BottomLeft 0, TopLeft 1,
// TopRight 2, BottomRight 3. Radial180 and Radial360: Bottom 0, Left 1, Top 2, Right 3 (the side
// the fill starts from).
struct FillOrigin {
  static constexpr int Left = 0, Right = 1;
  static constexpr int Bottom = 0, Top = 1;
  static constexpr int BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3;
  static constexpr int RadialBottom = 0, RadialLeft = 1, RadialTop = 2, RadialRight = 3;
};

class Image final : public Graphic {
 public:
  const SpritePtr& sprite() const { return sprite_; }
  void setSprite(SpritePtr s);
  ImageType type() const { return type_; }
  void setType(ImageType t);
  bool preserveAspect() const { return preserve_aspect_; }
  void setPreserveAspect(bool v);
  bool fillCenter() const { return fill_center_; }
  void setFillCenter(bool v);
  FillMethod fillMethod() const { return fill_method_; }
  void setFillMethod(FillMethod m);
  int fillOrigin() const { return fill_origin_; }
  void setFillOrigin(int o);
  float fillAmount() const { return fill_amount_; }
  void setFillAmount(float a);  // clamped to 0..1
  bool fillClockwise() const { return fill_clockwise_; }
  void setFillClockwise(bool v);
  float pixelsPerUnitMultiplier() const { return ppu_multiplier_; }
  void setPixelsPerUnitMultiplier(float m);
  // Canvas units per sprite pixel divisor (sprite pixels per unit over the canvas's reference).
  float pixelsPerUnit() const;
  // The sprite's own size in canvas units.
  Vec2 NativeSize() const;
  void SetNativeSize();

  Texture* mainTexture() const override;
  LayoutSizes LayoutInput(Axis axis) const override;

 protected:
  void OnPopulateMesh(UiMeshBuilder& builder) override;

 private:
  SpritePtr sprite_;
  ImageType type_ = ImageType::Simple;
  bool preserve_aspect_ = false;
  bool fill_center_ = true;
  FillMethod fill_method_ = FillMethod::Radial360;
  int fill_origin_ = 0;
  float fill_amount_ = 1.0f;
  bool fill_clockwise_ = true;
  float ppu_multiplier_ = 1.0f;
  // The scaler whose reference pixels per unit apply (looked up again when the tree changes).
  mutable std::uint64_t ppu_epoch_ = 0;
  mutable const CanvasScaler* ppu_scaler_ = nullptr;
};

// A texture (or render texture) shown with a uv rectangle.
class RawImage final : public Graphic {
 public:
  const TexturePtr& texture() const { return texture_; }
  void setTexture(TexturePtr t);
  Rect uvRect() const { return uv_rect_; }
  void setUvRect(Rect r);
  void SetNativeSize();
  Texture* mainTexture() const override;

 protected:
  void OnPopulateMesh(UiMeshBuilder& builder) override;

 private:
  TexturePtr texture_;
  Rect uv_rect_{0, 0, 1, 1};
};

// A graphic whose mesh is written by code. `populate` is called with a builder and the rectangle
// whenever the mesh is dirty (MarkDirty, a colour change, a size change).
class UiMeshGraphic final : public Graphic {
 public:
  enum class HitTest { Rect, Triangles };
  UiMeshGraphic() { reads_live_ = true; }  // `texture` is set without a call
  std::function<void(UiMeshBuilder&, const Rect&)> populate;
  HitTest hitTest = HitTest::Rect;
  TexturePtr texture;
  void MarkDirty() { SetVerticesDirty(); }
  Texture* mainTexture() const override;
  bool HitTestLocal(Vec2 local) const override;

 protected:
  void OnPopulateMesh(UiMeshBuilder& builder) override;
};

// Submits one part of a mesh: its vertices go through `to_world` (Vec3(Vec2), called once per
// vertex), colours are multiplied by `multiply`. Indices are remapped to the part's own vertex range.
template <class ToWorld>
void SubmitMeshPart(DrawContext& context, const DrawState& state, const UiMesh& mesh, const UiMesh::Part& part,
                    const ToWorld& to_world, Color multiply) {
  if (part.index_count == 0) return;
  std::uint32_t lo = UINT32_MAX, hi = 0;
  for (std::uint32_t k = 0; k < part.index_count; ++k) {
    const std::uint32_t i = mesh.indices[part.index_start + k];
    lo = i < lo ? i : lo;
    hi = i > hi ? i : hi;
  }
  const int nv = static_cast<int>(hi - lo + 1);
  auto g = context.Triangles(state, nv, static_cast<int>(part.index_count));
  if (g.vertices.empty()) return;
  const bool tint = !(multiply == Color::white());
  for (int i = 0; i < nv; ++i) {
    const UiVertex& v = mesh.vertices[lo + i];
    Color32 c = v.color;
    if (tint) c = Color32::FromColor(c.ToColor() * multiply);
    g.vertices[i] = BatchVertex(to_world(v.position), c, v.uv);
  }
  for (std::uint32_t k = 0; k < part.index_count; ++k) g.indices[k] = mesh.indices[part.index_start + k] - lo;
}

// Whether a point lies in the triangles of a mesh (edges included).
bool MeshContains(const UiMesh& mesh, Vec2 p);

// Geometry of an image fill as plain functions (tested on their own): the polygon covered by a
// radial fill of `amount` over `rect`, pivoting per method and origin.
std::vector<Vec2> RadialFillPolygon(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise);

}  // namespace orv::ui
