/*
 * Builds the triangle meshes of UI elements lazily and keeps them until an input changes. Setters
 * mark vertices, and where size is affected layout, as dirty; Mesh() asks MeshDue(), and if a
 * build is due clears the stored mesh, has the subclass refill it through a UiMeshBuilder, and
 * records the size, pivot and epoch it was built for. Image, RawImage and UiMeshGraphic differ
 * mainly in OnPopulateMesh and mainTexture. Cached lookups of the rectangle and the canvas scaler
 * are checked against version counters, so they hold only while those stand still. Radial fills
 * and triangle hit tests are free functions.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"

namespace orv::ui {

// ---- builder ------------------------------------------------------------------------------------

void UiMeshBuilder::SetTexture(Texture* texture, const Material* material) {
  auto& parts = mesh_.parts;
  if (!parts.empty() && parts.back().texture == texture && parts.back().material == material) return;
  // A last part without indices is retargeted, so switching texture twice before drawing leaves no
  // empty part in between.
  if (!parts.empty() && parts.back().index_count == 0) {
    parts.back().texture = texture;
    parts.back().material = material;
    return;
  }
  UiMesh::Part p;
  p.texture = texture;
  p.material = material;
  // Parts cover consecutive index ranges, which holds because triangles are only ever counted into
  // the last part.
  p.index_start = static_cast<std::uint32_t>(mesh_.indices.size());
  parts.push_back(p);
}

int UiMeshBuilder::AddVertex(Vec2 position, Color32 color, Vec2 uv) {
  mesh_.vertices.push_back({position, color, uv});
  return static_cast<int>(mesh_.vertices.size()) - 1;
}

void UiMeshBuilder::AddTriangle(int a, int b, int c) {
  // The null texture stands for the graphic's main texture; without this part the back() below
  // would read an empty vector.
  if (mesh_.parts.empty()) SetTexture(nullptr);
  mesh_.indices.push_back(static_cast<std::uint32_t>(a));
  mesh_.indices.push_back(static_cast<std::uint32_t>(b));
  mesh_.indices.push_back(static_cast<std::uint32_t>(c));
  mesh_.parts.back().index_count += 3;
}

void UiMeshBuilder::AddQuad(Vec2 min, Vec2 max, Color32 color, Vec2 uv_min, Vec2 uv_max) {
  AddQuad({{min.x, min.y}, color, {uv_min.x, uv_min.y}}, {{min.x, max.y}, color, {uv_min.x, uv_max.y}},
          {{max.x, max.y}, color, {uv_max.x, uv_max.y}}, {{max.x, min.y}, color, {uv_max.x, uv_min.y}});
}

// ---- graphic ------------------------------------------------------------------------------------

Graphic::Graphic() { detail::BumpComponentEpoch(); }
Graphic::~Graphic() { detail::BumpComponentEpoch(); }

void Graphic::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  vertices_dirty_ = true;
}

void Graphic::setMaterial(MaterialPtr m) {
  material_ = std::move(m);
  // The mesh does not depend on the material, so only the count moves and nothing is rebuilt.
  ++draw_changes_;
}

const Material* Graphic::EffectiveMaterial() const {
  return material_ ? material_.get() : Material::DefaultSprite().get();
}

Texture* Graphic::mainTexture() const { return Texture2D::White().get(); }

RectTransform* Graphic::rectTransform() const {
  // The object's version is at least 1 once the graphic is on it, so the first call looks.
  if (rect_epoch_ != gameObject()->componentsVersion()) {
    // A null result is kept as well, so an object without a rectangle is searched once per
    // components version.
    rect_ = GetComponent<RectTransform>();
    rect_epoch_ = gameObject()->componentsVersion();
  }
  return rect_;
}
Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

void Graphic::SetLayoutDirty() {
  if (auto* rt = rectTransform()) LayoutRebuilder::MarkForRebuild(rt);
}

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetLayoutDirty();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignore_time_scale) {
  // Ends the running fade first, so two tweens never write the tint in turn; the new one starts
  // from whatever tint was reached.
  fade_.Kill();
  // An inactive object takes the target at once, as does a zero or negative duration.
  if (duration <= 0.0f || !gameObject()->activeInHierarchy()) {
    tint_ = target;
    return;
  }
  // The callback holds a bare `this`, which is why OnDisable and OnDestroy both kill the fade.
  fade_ = anim::Value(tint_, target, duration, [this](Color c) { tint_ = c; })
              .SetEase(anim::Ease::Linear)
              .SetUpdate(ignore_time_scale)
              .SetTarget(this);
}

bool Graphic::SizeChanged() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return false;
  return rt->rect().size() != built_size_ || rt->pivot() != built_pivot_;
}

bool Graphic::MeshDue() {
  // Has to come before the flag is read, since a subclass may mark its vertices dirty while
  // refreshing its inputs.
  PrepareDraw();
  if (vertices_dirty_) return true;
  // Sizes and pivots change only with the rectangle epoch.
  if (size_epoch_ == detail::RectEpoch()) return false;
  // The epoch is left alone here, so the answer stays true until Mesh() has rebuilt; storing it
  // would hide the size change from the next call.
  if (SizeChanged()) return true;
  size_epoch_ = detail::RectEpoch();
  return false;
}

const UiMesh& Graphic::Mesh() {
  if (MeshDue()) {
    mesh_.Clear();
    UiMeshBuilder builder(mesh_);
    OnPopulateMesh(builder);
    // Cleared after the fill, so marking the vertices dirty from inside OnPopulateMesh does not
    // ask for another build.
    vertices_dirty_ = false;
    ++mesh_version_;
    if (const RectTransform* rt = rectTransform()) {
      built_size_ = rt->rect().size();
      built_pivot_ = rt->pivot();
    }
    size_epoch_ = detail::RectEpoch();
    if (mesh_.vertices.empty()) {
      mesh_bounds_ = {};
    } else {
      // Starts from the first vertex rather than from zero, so a mesh lying away from the origin
      // does not get bounds stretched to it.
      Vec2 mn = mesh_.vertices[0].position, mx = mn;
      for (const auto& v : mesh_.vertices) {
        mn = {std::min(mn.x, v.position.x), std::min(mn.y, v.position.y)};
        mx = {std::max(mx.x, v.position.x), std::max(mx.y, v.position.y)};
      }
      mesh_bounds_ = Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y);
    }
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(UiMeshBuilder& builder) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  builder.AddQuad(r.min(), r.max(), Color32::FromColor(color_));
}

void Graphic::Awake() { RectTransform::On(gameObject()); }
void Graphic::OnEnable() {
  // A new structure epoch also makes an Image look up its canvas scaler again in pixelsPerUnit().
  detail::BumpStructureEpoch();
  SetAllDirty();
}
void Graphic::OnDisable() {
  fade_.Kill();
  SetLayoutDirty();
}
void Graphic::OnDestroy() { fade_.Kill(); }

// ---- image --------------------------------------------------------------------------------------

namespace {

// Maps a point of r linearly onto the uv range; a side of zero length yields uv0. With x = 0,
// width 200 and u from 0.2 to 0.6, the point x = 50 gets u = 0.3.
Vec2 LerpUv(Vec2 uv0, Vec2 uv1, const Rect& r, Vec2 p) {
  const float tx = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
  const float ty = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
  return {uv0.x + (uv1.x - uv0.x) * tx, uv0.y + (uv1.y - uv0.y) * ty};
}

// The largest rectangle of the sprite's aspect inside r, placed by the pivot.
Rect FitAspect(const Rect& r, float aspect, Vec2 pivot) {
  if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
  Rect out = r;
  // Too wide: the height stays and the spare width is split by the pivot. A 200 x 100 rectangle
  // with aspect 1 and pivot 0.5 becomes 100 wide and moves right by 50; with pivot 0 it stays at
  // the left.
  if (r.width / r.height > aspect) {
    out.width = r.height * aspect;
    out.x = r.x + (r.width - out.width) * pivot.x;
  } else {
    out.height = r.width / aspect;
    out.y = r.y + (r.height - out.height) * pivot.y;
  }
  return out;
}

double Wrap360(double a) {
  // fmod keeps the sign of its argument, so -90 needs the added turn to become 270.
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

}  // namespace

// Returns a fan around the pivot: the pivot, the edge point at the start angle, the corners swept
// over, and the edge point at the end angle. Angles are degrees, counterclockwise from +x. A
// square filled by half with Radial360 from the top, clockwise, starts at 90 and gives centre, top
// middle, top right, bottom right, bottom middle. Empty rectangles and amounts give no points.
std::vector<Vec2> RadialFillPolygon(const Rect& r, FillMethod method, int origin, float amount, bool clockwise) {
  std::vector<Vec2> poly;
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0.0f || r.width <= 0 || r.height <= 0) return poly;
  Vec2 pivot;
  double start = 0, span = 0;
  const double sign = clockwise ? -1.0 : 1.0;  // clockwise turns towards smaller angles
  switch (method) {
    case FillMethod::Radial90: {
      // Direction from each corner into the rectangle; the sweep starts 45 degrees to one side of
      // it. BottomLeft clockwise starts at 45 + 45 = 90, along the left edge, and at amount 0.5
      // ends at 45.
      static constexpr double kCenter[4] = {45, -45, -135, 135};
      const int o = std::clamp(origin, 0, 3);
      const Vec2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
      pivot = corners[o];
      start = kCenter[o] - sign * 45.0;
      span = 90.0 * amount;
      break;
    }
    case FillMethod::Radial180: {
      // Direction from each side's middle straight inwards. Bottom clockwise starts at 90 + 90 =
      // 180, along the bottom edge to the left, and turns over the top towards 0.
      static constexpr double kOpen[4] = {90, 0, -90, 180};
      const int o = std::clamp(origin, 0, 3);
      const Vec2 mids[4] = {{r.x + r.width / 2, r.yMin()}, {r.xMin(), r.y + r.height / 2},
                            {r.x + r.width / 2, r.yMax()}, {r.xMax(), r.y + r.height / 2}};
      pivot = mids[o];
      start = kOpen[o] - sign * 90.0;
      span = 180.0 * amount;
      break;
    }
    default: {
      static constexpr double kStart[4] = {-90, 180, 90, 0};
      pivot = r.center();
      start = kStart[std::clamp(origin, 0, 3)];
      span = 360.0 * amount;
      break;
    }
  }
  // Follows the ray from the pivot to the nearest rectangle edge it points at, so s is the
  // smallest of the edge distances.
  auto hit = [&](double deg) {
    const double rad = deg * (3.14159265358979323846 / 180.0);
    const double dx = std::cos(rad), dy = std::sin(rad);
    double s = 1e30;
    // The threshold treats near-zero components as zero. TopRight clockwise starts at -90, where
    // the cosine comes out around 6e-17; dividing the zero distance to the right edge by it would
    // give s = 0 and drop the point onto the pivot.
    if (dx > 1e-9) s = std::min(s, (r.xMax() - pivot.x) / dx);
    if (dx < -1e-9) s = std::min(s, (r.xMin() - pivot.x) / dx);
    if (dy > 1e-9) s = std::min(s, (r.yMax() - pivot.y) / dy);
    if (dy < -1e-9) s = std::min(s, (r.yMin() - pivot.y) / dy);
    if (s > 1e29) s = 0;
    return Vec2{static_cast<float>(pivot.x + dx * s), static_cast<float>(pivot.y + dy * s)};
  };
  poly.push_back(pivot);
  poly.push_back(hit(start));
  struct Corner {
    double a;
    Vec2 p;
  };
  std::vector<Corner> inside;
  const Vec2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  for (const Vec2& k : corners) {
    const Vec2 d = k - pivot;
    // With Radial90 the pivot is itself a corner and has no direction.
    if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) continue;
    const double phi = std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * (180.0 / 3.14159265358979323846);
    // Measured from the start in the direction of turning, so ascending order is the sweep order
    // for both directions.
    const double a = Wrap360(clockwise ? start - phi : phi - start);
    // Strictly between the ends: a corner lying at either end angle is already produced by hit().
    if (a > 1e-6 && a < span - 1e-6) inside.push_back({a, k});
  }
  std::sort(inside.begin(), inside.end(), [](const Corner& x, const Corner& y) { return x.a < y.a; });
  for (const auto& c : inside) poly.push_back(c.p);
  poly.push_back(hit(start + sign * span));
  return poly;
}

void Image::setSprite(SpritePtr s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  SetAllDirty();
}
void Image::setType(ImageType t) {
  type_ = t;
  SetAllDirty();
}
void Image::setPreserveAspect(bool v) {
  preserve_aspect_ = v;
  SetVerticesDirty();
}
void Image::setFillCenter(bool v) {
  fill_center_ = v;
  SetVerticesDirty();
}
void Image::setFillMethod(FillMethod m) {
  fill_method_ = m;
  SetVerticesDirty();
}
void Image::setFillOrigin(int o) {
  fill_origin_ = o;
  SetVerticesDirty();
}
void Image::setFillAmount(float a) {
  // Clamped before the comparison, so repeated values above 1 do not rebuild a full image each
  // time.
  a = std::clamp(a, 0.0f, 1.0f);
  if (a == fill_amount_) return;
  fill_amount_ = a;
  SetVerticesDirty();
}
void Image::setFillClockwise(bool v) {
  fill_clockwise_ = v;
  SetVerticesDirty();
}
void Image::setPixelsPerUnitMultiplier(float m) {
  // The lower bound keeps the multiplier from being zero or negative, as border widths are divided
  // by it; those widths also set the minimum layout size, hence the layout pass.
  ppu_multiplier_ = std::max(0.01f, m);
  SetAllDirty();
}

float Image::pixelsPerUnit() const {
  const float sprite_ppu = sprite_ ? sprite_->PixelsPerUnit() : 100.0f;
  // Only the lookup is cached, including a null result when there is no canvas or scaler. A sprite
  // with 200 pixels per unit over a reference of 100 gives 2, so 64 pixels span 32 canvas units.
  if (ppu_epoch_ != detail::StructureEpoch()) {
    const Canvas* c = canvas();
    ppu_scaler_ = c ? c->rootCanvas()->GetComponent<CanvasScaler>() : nullptr;
    ppu_epoch_ = detail::StructureEpoch();
  }
  // As Canvas::referencePixelsPerUnit, with the scaler's settings and switch read live.
  float ref = 100.0f;
  if (ppu_scaler_ && ppu_scaler_->enabled()) ref = ppu_scaler_->settings.reference_pixels_per_unit;
  return sprite_ppu / (ref > 0 ? ref : 100.0f);
}

Vec2 Image::NativeSize() const {
  if (!sprite_) return {0, 0};
  const float ppu = pixelsPerUnit();
  return sprite_->GetRect().size() / (ppu > 0 ? ppu : 1.0f);
}

void Image::SetNativeSize() {
  if (!sprite_) return;
  RectTransform* rt = rectTransform();
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta(NativeSize());
}

Texture* Image::mainTexture() const {
  if (sprite_ && sprite_->GetTexture()) return sprite_->GetTexture().get();
  return Texture2D::White().get();
}

LayoutSizes Image::LayoutInput(Axis axis) const {
  // The preferred size is 0 here, not negative: an image without a sprite asks for no room rather
  // than having no preference.
  if (!sprite_) return {0, 0, -1};
  LayoutSizes s{0, AxisValue(NativeSize(), axis), -1};
  if (type_ == ImageType::Sliced && sprite_->HasBorder()) {
    const Vec4 b = sprite_->Border();
    const float ppu = pixelsPerUnit() * ppu_multiplier_;
    // The minimum is what the two opposite borders need: 10 + 10 pixels at a divisor of 2 make 10
    // units.
    s.min = (axis == Axis::Horizontal ? b.x + b.z : b.y + b.w) / (ppu > 0 ? ppu : 1.0f);
  }
  return s;
}

void Image::OnPopulateMesh(UiMeshBuilder& builder) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  const Color32 col = Color32::FromColor(color_);
  const Vec2 uv0 = sprite_ ? sprite_->UvMin() : Vec2{0, 0};
  const Vec2 uv1 = sprite_ ? sprite_->UvMax() : Vec2{1, 1};
  const float aspect = sprite_ && sprite_->GetRect().height > 0 ? sprite_->GetRect().width / sprite_->GetRect().height : 0;

  // A sliced image whose sprite has no border falls through to the plain quad below. One with
  // borders returns early, so preserve aspect has no effect on it.
  if (type_ == ImageType::Sliced && sprite_ && sprite_->HasBorder()) {
    const Vec4 b = sprite_->Border();  // left, bottom, right, top in pixels
    const float ppu = pixelsPerUnit() * ppu_multiplier_;
    float l = b.x / ppu, bo = b.y / ppu, ri = b.z / ppu, t = b.w / ppu;
    // Borders larger than the rectangle shrink together.
    if (l + ri > r.width && l + ri > 0) {
      // Borders of 30 and 10 in a width of 20 get k = 0.5 and become 15 and 5, meeting without
      // overlap.
      const float k = r.width / (l + ri);
      l *= k;
      ri *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
      const float k = r.height / (bo + t);
      bo *= k;
      t *= k;
    }
    const Texture* tex = sprite_->GetTexture().get();
    const float tw = tex ? static_cast<float>(tex->Width()) : 1.0f, th = tex ? static_cast<float>(tex->Height()) : 1.0f;
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - ri, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
    // Uses the sprite's unshrunk pixel borders, so a squeezed border still shows its whole strip
    // of the texture.
    const float us[4] = {uv0.x, uv0.x + b.x / tw, uv1.x - b.z / tw, uv1.x};
    const float vs[4] = {uv0.y, uv0.y + b.y / th, uv1.y - b.w / th, uv1.y};
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) {
        if (x == 1 && y == 1 && !fill_center_) continue;
        // Skips cells without area, such as the middle column once shrunken borders meet, or the
        // side of a border that is zero.
        if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
        builder.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, col, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
      }
    }
    return;
  }

  if (preserve_aspect_ && aspect > 0) r = FitAspect(r, aspect, rt->pivot());

  if (type_ != ImageType::Filled) {
    builder.AddQuad(r.min(), r.max(), col, uv0, uv1);
    return;
  }
  if (fill_amount_ <= 0.0f) return;
  switch (fill_method_) {
    case FillMethod::Horizontal: {
      const float w = r.width * fill_amount_;
      Rect part = r;
      part.width = w;
      // The uvs are taken from the part's place in the full rectangle, so the sprite is cropped,
      // not squeezed: a quarter of width 200 from the right covers x 150 to 200 and the last
      // quarter of the u range.
      if (fill_origin_ == FillOrigin::Right) part.x = r.xMax() - w;
      builder.AddQuad(part.min(), part.max(), col, LerpUv(uv0, uv1, r, part.min()), LerpUv(uv0, uv1, r, part.max()));
      return;
    }
    case FillMethod::Vertical: {
      const float h = r.height * fill_amount_;
      Rect part = r;
      part.height = h;
      if (fill_origin_ == FillOrigin::Top) part.y = r.yMax() - h;
      builder.AddQuad(part.min(), part.max(), col, LerpUv(uv0, uv1, r, part.min()), LerpUv(uv0, uv1, r, part.max()));
      return;
    }
    default: {
      const auto poly = RadialFillPolygon(r, fill_method_, fill_origin_, fill_amount_, fill_clockwise_);
      if (poly.size() < 3) return;
      // Indices count from the vertices already in the mesh; n polygon points make n - 2 triangles
      // that share the pivot.
      const int base = builder.VertexCount();
      for (const Vec2& p : poly) builder.AddVertex(p, col, LerpUv(uv0, uv1, r, p));
      for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) builder.AddTriangle(base, base + i, base + i + 1);
      return;
    }
  }
}

// ---- raw image ----------------------------------------------------------------------------------

void RawImage::setTexture(TexturePtr t) {
  texture_ = std::move(t);
  SetAllDirty();
}
void RawImage::setUvRect(Rect r) {
  uv_rect_ = r;
  SetVerticesDirty();
}
void RawImage::SetNativeSize() {
  if (!texture_) return;
  RectTransform* rt = rectTransform();
  rt->setAnchorMax(rt->anchorMin());
  // A negative uv width or height flips the picture, so only its magnitude counts for the size; a
  // uv width of 2 doubles the width.
  rt->setSizeDelta({texture_->Width() * std::abs(uv_rect_.width), texture_->Height() * std::abs(uv_rect_.height)});
}
Texture* RawImage::mainTexture() const { return texture_ ? texture_.get() : Texture2D::White().get(); }

void RawImage::OnPopulateMesh(UiMeshBuilder& builder) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  builder.AddQuad(r.min(), r.max(), Color32::FromColor(color_), {uv_rect_.x, uv_rect_.y},
                  {uv_rect_.x + uv_rect_.width, uv_rect_.y + uv_rect_.height});
}

// ---- code-filled mesh ---------------------------------------------------------------------------

Texture* UiMeshGraphic::mainTexture() const { return texture ? texture.get() : Texture2D::White().get(); }

void UiMeshGraphic::OnPopulateMesh(UiMeshBuilder& builder) {
  const RectTransform* rt = rectTransform();
  // Without `populate` the mesh stays empty, as Mesh() cleared it beforehand.
  if (!rt || !populate) return;
  populate(builder, rt->rect());
}

bool MeshContains(const UiMesh& mesh, Vec2 p) {
  auto cross = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vec2 a = mesh.vertices[mesh.indices[i]].position;
    const Vec2 b = mesh.vertices[mesh.indices[i + 1]].position;
    const Vec2 c = mesh.vertices[mesh.indices[i + 2]].position;
    // A collapsed triangle covers nothing (every point would lie "on" all its edges).
    if (cross(a, b, c) == 0.0f) continue;
    // Each value tells on which side of an edge p lies. Mixed signs mean outside; comparing signs
    // this way works for either winding, and a zero, on an edge, counts as inside. For (0,0),
    // (0,2), (2,0) the point (1,1) gives -2, 0, -2 and is a hit.
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

bool UiMeshGraphic::HitTestLocal(Vec2 local) const {
  if (hitTest == HitTest::Rect) return true;
  // Mesh() is not const because it may rebuild, so a hit test can run `populate`; in return it
  // tests the current shape, not the one last drawn.
  return MeshContains(const_cast<UiMeshGraphic*>(this)->Mesh(), local);
}

}  // namespace orv::ui
