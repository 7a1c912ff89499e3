#include "engine/render/cell_grid_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/platform/log.h"
#include "engine/render/gl_util.h"

namespace orv {

// ---- CellDataTexture ------------------------------------------------------------------------

namespace {
// Never destroyed: textures held by statics may go after this file's statics at exit.
std::vector<CellDataTexture*>& Pending() {
  static auto* list = new std::vector<CellDataTexture*>();
  return *list;
}

// Texel and flag buffers of textures gone, kept for the next ones: a planet's grids are made again
// with every planet, the frame after the old ones went, and asking the allocator for their large
// blocks then had it sort everything the old run's destruction freed. Never destroyed either.
std::vector<std::vector<std::uint8_t>>& SpareBuffers() {
  static auto* spare = new std::vector<std::vector<std::uint8_t>>();
  return *spare;
}
// Two planets' worth of layers; buffers below a page are not worth keeping.
constexpr std::size_t kMaxSpareBuffers = 16;
constexpr std::size_t kMinSpareBytes = 4096;

// An empty buffer with room for `bytes`: the closest spare one that does not waste most of
// itself, else a new one.
std::vector<std::uint8_t> TakeBuffer(std::size_t bytes) {
  std::vector<std::vector<std::uint8_t>>& spare = SpareBuffers();
  std::size_t best = spare.size();
  for (std::size_t i = 0; i < spare.size(); ++i) {
    const std::size_t c = spare[i].capacity();
    if (c >= bytes && c / 4 <= bytes && (best == spare.size() || c < spare[best].capacity())) best = i;
  }
  std::vector<std::uint8_t> out;
  if (best < spare.size()) {
    out.swap(spare[best]);
    spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(best));
  }
  out.clear();
  return out;
}

void GiveBuffer(std::vector<std::uint8_t>& buffer) {
  if (buffer.capacity() < kMinSpareBytes) return;
  std::vector<std::vector<std::uint8_t>>& spare = SpareBuffers();
  if (spare.size() >= kMaxSpareBuffers) spare.erase(spare.begin());  // the oldest goes
  spare.emplace_back().swap(buffer);
}
}  // namespace

void CellDataTexture::Enqueue() {
  if (queued_) return;
  queued_ = true;
  Pending().push_back(this);
}

void CellDataTexture::UploadAllPending() {
  if (!gl::HasContext()) return;
  std::vector<CellDataTexture*> list;
  list.swap(Pending());
  for (CellDataTexture* t : list) {
    t->queued_ = false;
    t->GpuHandle();
  }
}

CellDataTexture::CellDataTexture(int width, int height, int channels)
    : Texture(width, height), channels_(channels == 1 ? 1 : 4) {
  filter_ = FilterMode::Point;
  wrap_u_ = wrap_v_ = WrapMode::Clamp;
  std::size_t n = static_cast<std::size_t>(width_) * height_;
  data_ = TakeBuffer(n * channels_);
  data_.assign(n * channels_, 0);
  dirty_flag_ = TakeBuffer(n);
  dirty_flag_.assign(n, 0);
}

CellDataTexture::CellDataTexture(int width, int height, int channels, const std::uint8_t* fill)
    : Texture(width, height), channels_(channels == 1 ? 1 : 4) {
  filter_ = FilterMode::Point;
  wrap_u_ = wrap_v_ = WrapMode::Clamp;
  std::size_t n = static_cast<std::size_t>(width_) * height_;
  // Laid once with the fill instead of zeroed first and filled after.
  data_ = TakeBuffer(n * channels_);
  data_.resize(n * channels_);
  FillTexels(fill);
  dirty_flag_ = TakeBuffer(n);
  dirty_flag_.assign(n, 0);
  Enqueue();
}

CellDataTexture::~CellDataTexture() {
  ReleaseGpu();
  GiveBuffer(data_);
  GiveBuffer(dirty_flag_);
  if (queued_) {
    auto& list = Pending();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

bool CellDataTexture::Write(int x, int y, const std::uint8_t* bytes) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  std::uint32_t i = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width_) + static_cast<std::uint32_t>(x);
  std::uint8_t* p = data_.data() + static_cast<std::size_t>(i) * channels_;
  // A texel is one byte or four: compared and copied by those fixed sizes, inline (most writes
  // of a frame's redrawn cells find the texel unchanged, and a library call each way cost more
  // than the rest of the write).
  if (channels_ == 1) {
    if (*p == *bytes) return false;
    *p = *bytes;
  } else {
    std::uint32_t was, now;
    std::memcpy(&was, p, 4);
    std::memcpy(&now, bytes, 4);
    if (was == now) return false;
    std::memcpy(p, &now, 4);
  }
  Enqueue();
  if (!all_dirty_ && !dirty_flag_[i]) {
    dirty_flag_[i] = 1;
    dirty_.push_back(i);
    // Past a quarter of the image one whole upload is cheaper than the runs.
    if (dirty_.size() * 4 > dirty_flag_.size()) MarkAll();
  }
  return true;
}

const std::uint8_t* CellDataTexture::Read(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return data_.data() + (static_cast<std::size_t>(y) * width_ + x) * channels_;
}

void CellDataTexture::FillTexels(const std::uint8_t* bytes) {
  // By the texel's fixed size, never a library call per texel: a texel of four equal bytes (white,
  // clear) is one memset, any other a run of four-byte stores.
  if (data_.empty()) return;
  if (channels_ == 1 || (bytes[0] == bytes[1] && bytes[0] == bytes[2] && bytes[0] == bytes[3])) {
    std::memset(data_.data(), bytes[0], data_.size());
    return;
  }
  std::uint32_t texel;
  std::memcpy(&texel, bytes, 4);
  std::uint8_t* p = data_.data();
  for (std::size_t i = 0, n = data_.size() / 4; i < n; ++i) std::memcpy(p + i * 4, &texel, 4);
}

void CellDataTexture::Fill(const std::uint8_t* bytes) {
  FillTexels(bytes);
  MarkAll();
  Enqueue();
}

void CellDataTexture::MarkAll() {
  for (std::uint32_t i : dirty_) dirty_flag_[i] = 0;
  dirty_.clear();
  all_dirty_ = true;
}

int CellDataTexture::PendingTexels() const {
  return all_dirty_ ? static_cast<int>(dirty_flag_.size()) : static_cast<int>(dirty_.size());
}

void CellDataTexture::Upload() {
  const GLenum format = channels_ == 1 ? GL_RED : GL_RGBA;
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!allocated_) {
    glTexImage2D(GL_TEXTURE_2D, 0, channels_ == 1 ? GL_R8 : GL_RGBA8, width_, height_, 0, format, GL_UNSIGNED_BYTE,
                 data_.data());
    allocated_ = true;
    uploads_.bytes += data_.size();
    ++uploads_.calls;
  } else if (all_dirty_) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, format, GL_UNSIGNED_BYTE, data_.data());
    uploads_.bytes += data_.size();
    ++uploads_.calls;
  } else if (!dirty_.empty()) {
    // Runs of neighbouring texels in a row go up as one call.
    std::sort(dirty_.begin(), dirty_.end());
    const std::uint32_t w = static_cast<std::uint32_t>(width_);
    std::size_t k = 0;
    while (k < dirty_.size()) {
      std::uint32_t first = dirty_[k], last = first;
      while (k + 1 < dirty_.size() && dirty_[k + 1] == last + 1 && (last + 1) % w != 0) last = dirty_[++k];
      ++k;
      GLsizei len = static_cast<GLsizei>(last - first + 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(first % w), static_cast<GLint>(first / w), len, 1, format,
                      GL_UNSIGNED_BYTE, data_.data() + static_cast<std::size_t>(first) * channels_);
      uploads_.bytes += static_cast<std::uint64_t>(len) * channels_;
      ++uploads_.calls;
    }
  }
  for (std::uint32_t i : dirty_) dirty_flag_[i] = 0;
  dirty_.clear();
  all_dirty_ = false;
  if (sampler_dirty_) ApplySampler();
}

unsigned CellDataTexture::GpuHandle() {
  if (!gl::HasContext()) return 0;
  if (gl_ == 0) {
    glGenTextures(1, &gl_);
    allocated_ = false;
    all_dirty_ = true;
    sampler_dirty_ = true;
  }
  if (!allocated_ || all_dirty_ || !dirty_.empty() || sampler_dirty_) Upload();
  return gl_;
}

void CellDataTexture::ReleaseGpu() {
  if (gl_ != 0 && gl::HasContext()) glDeleteTextures(1, &gl_);
  gl_ = 0;
  allocated_ = false;
  sampler_dirty_ = true;
  MarkAll();
}

// ---- shader, material and shared geometry ----------------------------------------------------

namespace {

constexpr const char* kShaderName = "Orvantis/CellGrid";

// a_position.xy is the quad corner (0 or 1), a_uv.x the cell's column within the window and the
// instance its row. Cells outside the window or without a tile collapse to a point outside the
// clip volume. The two markers take a variant's declarations and colour step.
const char* kCellVertex = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
uniform sampler2D _CellTiles;
uniform sampler2D _CellColors;
uniform vec4 _CellWindow;
uniform vec4 _CellPitch;
uniform vec4 _TileUv[32];
uniform vec4 _TileRect[32];
uniform vec4 _Color;
uniform vec4 _CellTint;
out vec4 v_color;
out vec2 v_uv;
@DECLARATIONS@
void main() {
  ivec2 local = ivec2(int(a_uv.x + 0.5), gl_InstanceID);
  int tile = 0;
  ivec2 cell = ivec2(_CellWindow.xy + 0.5) + local;
  if (local.x < int(_CellWindow.z + 0.5) && local.y < int(_CellWindow.w + 0.5))
    tile = int(texelFetch(_CellTiles, cell, 0).r * 255.0 + 0.5);
  if (tile <= 0 || tile >= 32) {
    gl_Position = vec4(4.0, 4.0, 4.0, 1.0);
    v_color = vec4(0.0);
    v_uv = vec2(0.0);
    return;
  }
  vec4 r = _TileRect[tile];
  vec4 uv = _TileUv[tile];
  vec2 centre = vec2(cell) * _CellPitch.xy + 0.5 * _CellPitch.zw;
  vec2 p = centre + mix(r.xy, r.zw, a_position.xy);
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(p, 0.0, 1.0));
  vec4 c = texelFetch(_CellColors, cell, 0) * _Color * _CellTint;
@COLOUR@
  v_color = c;
  v_uv = mix(uv.xy, uv.zw, a_position.xy);
}
)";

// A tile without a sprite carries uvs below zero: it draws its colour untextured.
const char* kCellFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  vec4 t = v_uv.x < -0.5 ? vec4(1.0) : texture(_MainTex, v_uv);
  o_color = t * v_color;
}
)";

std::string WithMarker(std::string text, std::string_view marker, std::string_view insert) {
  const std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), insert);
  return text;
}

}  // namespace

ShaderDesc CellGridRenderer::CellShaderDesc(std::string name, std::string_view declarations, std::string_view colour,
                                            std::vector<ShaderProperty> extra) {
  ShaderDesc d;
  d.name = std::move(name);
  d.vertex = WithMarker(WithMarker(kCellVertex, "@DECLARATIONS@", declarations), "@COLOUR@", colour);
  d.fragment = kCellFragment;
  d.properties = {{"_MainTex", PropertyType::Texture, {}, "white"},
                  {"_Color", PropertyType::Color, {1, 1, 1, 1}, "white"},
                  {"_CellTiles", PropertyType::Texture, {}, "black"},
                  {"_CellColors", PropertyType::Texture, {}, "white"},
                  {"_CellTint", PropertyType::Color, {1, 1, 1, 1}, "white"}};
  for (ShaderProperty& p : extra) d.properties.push_back(std::move(p));
  d.blend = BlendMode::Alpha;
  d.render_queue = kTransparentQueue;
  d.tags = {{"RenderType", "Transparent"}};
  return d;
}

namespace {

const MaterialPtr& CellMaterial() {
  static MaterialPtr material;
  ShaderPtr shader = Shader::Find(kShaderName);
  if (!shader) {
    shader = Shader::Register(CellGridRenderer::CellShaderDesc(kShaderName, {}, {}));
  }
  // A registry reset replaces the shader: the material follows it.
  if (!material || material->GetShader() != shader) {
    material = Material::Create(shader);
    material->name = "CellGrid";
  }
  return material;
}

// One row of `w` quads; the grid draws a prefix of it once per row of its window.
MeshPtr RowMesh(int w) {
  const std::size_t quads = static_cast<std::size_t>(w);
  std::vector<Vec3> pos(quads * 4);
  std::vector<Vec2> uv(quads * 4);
  std::vector<std::uint32_t> idx(quads * 6);
  const Vec3 corners[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
  for (std::size_t q = 0; q < quads; ++q) {
    for (std::size_t c = 0; c < 4; ++c) {
      pos[q * 4 + c] = corners[c];
      uv[q * 4 + c] = {static_cast<float>(q), 0};
    }
    const std::uint32_t v = static_cast<std::uint32_t>(q * 4);
    std::uint32_t* p = idx.data() + q * 6;
    p[0] = v, p[1] = v + 1, p[2] = v + 2, p[3] = v + 2, p[4] = v + 3, p[5] = v;
  }
  MeshPtr m = Mesh::Create();
  m->name = "CellGridRow";
  m->SetVertices(pos);
  m->SetUVs(0, uv);
  if (pos.size() > 65536) m->SetIndexFormat(IndexFormat::UInt32);
  m->SetIndices(std::span<const std::uint32_t>(idx), MeshTopology::Triangles, false);
  m->SetBounds(Bounds::FromMinMax({0, 0, 0}, {static_cast<float>(w), 1, 0}));
  return m;
}

// The row mesh of width `w`, shared: a mesh is never changed once made, and every grid of a width
// draws the same one (a planet's layers, and every planet after it). The last few widths stay
// made while no grid uses them; never destroyed, like the mesh list.
const MeshPtr& SharedRowMesh(int w) {
  static auto* recent = new std::vector<MeshPtr>();
  for (const MeshPtr& m : *recent)
    if (m->VertexCount() == 4 * w) return m;
  if (recent->size() >= 4) recent->erase(recent->begin());
  recent->push_back(RowMesh(w));
  return recent->back();
}

Vec3 Pitch(const Vec3& size, const Vec3& gap) { return {size.x + gap.x, size.y + gap.y, size.z + gap.z}; }

}  // namespace

// ---- CellGridRenderer -----------------------------------------------------------------------

CellGridRenderer::CellGridRenderer() {
  SetSharedMaterial(CellMaterial());
  Resize(1, 1);
  window_ = {};
}

CellGridRenderer::~CellGridRenderer() = default;

void CellGridRenderer::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  if (!row_ || row_->VertexCount() != 4 * width_) row_ = SharedRowMesh(width_);
  tiles_ = std::make_shared<CellDataTexture>(width_, height_, 1);
  tiles_->name = "CellTiles";
  const std::uint8_t white[4] = {255, 255, 255, 255};
  colors_ = std::make_shared<CellDataTexture>(width_, height_, 4, white);
  colors_->name = "CellColors";
  SetWindow({{0, 0, 0}, {width_, height_, 1}});
  block_dirty_ = true;
}

bool CellGridRenderer::DefineTile(int number, SpritePtr sprite) {
  if (number <= 0 || number >= kMaxTiles) return false;
  if (sprite) {
    const TexturePtr& tex = sprite->GetTexture();
    for (int i = 1; i < kMaxTiles; ++i)
      if (i != number && sprites_[i] && sprites_[i]->GetTexture() != tex) {
        log::Warn("Render", "Cell grid tiles must share one texture; tile " + std::to_string(number) + " refused");
        return false;
      }
  }
  sprites_[number] = std::move(sprite);
  defined_[number] = true;
  texture_ = nullptr;
  for (int i = 1; i < kMaxTiles; ++i)
    if (sprites_[i]) texture_ = sprites_[i]->GetTexture();
  block_dirty_ = true;
  return true;
}

void CellGridRenderer::UndefineTile(int number) {
  if (number <= 0 || number >= kMaxTiles) return;
  sprites_[number] = nullptr;
  defined_[number] = false;
  texture_ = nullptr;
  for (int i = 1; i < kMaxTiles; ++i)
    if (sprites_[i]) texture_ = sprites_[i]->GetTexture();
  block_dirty_ = true;
}

void CellGridRenderer::SetCell(int x, int y, int tile, Color32 c) {
  SetTile(x, y, tile);
  SetColor(x, y, c);
}

void CellGridRenderer::SetTile(int x, int y, int tile) {
  // The tile texture reads byte 0; the texel is passed whole so that no path reads past it.
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(tile > 0 && tile < kMaxTiles ? tile : 0), 0, 0, 0};
  tiles_->Write(x, y, b);
}

void CellGridRenderer::SetColor(int x, int y, Color32 c) {
  const std::uint8_t b[4] = {c.r, c.g, c.b, c.a};
  colors_->Write(x, y, b);
}

void CellGridRenderer::Fill(int tile, Color32 c) {
  const std::uint8_t t[4] = {static_cast<std::uint8_t>(tile > 0 && tile < kMaxTiles ? tile : 0), 0, 0, 0};
  tiles_->Fill(t);
  const std::uint8_t b[4] = {c.r, c.g, c.b, c.a};
  colors_->Fill(b);
}

int CellGridRenderer::GetTile(int x, int y) const {
  const std::uint8_t* p = tiles_->Read(x, y);
  return p ? *p : 0;
}

Color32 CellGridRenderer::GetColor32(int x, int y) const {
  const std::uint8_t* p = colors_->Read(x, y);
  return p ? Color32{p[0], p[1], p[2], p[3]} : Color32{255, 255, 255, 255};
}

void CellGridRenderer::SetWindow(const BoundsInt& w) {
  int x0 = std::max(0, std::min(w.xMin(), w.xMax())), y0 = std::max(0, std::min(w.yMin(), w.yMax()));
  int x1 = std::min(width_, std::max(w.xMin(), w.xMax())), y1 = std::min(height_, std::max(w.yMin(), w.yMax()));
  BoundsInt clipped = x1 > x0 && y1 > y0 ? BoundsInt{{x0, y0, 0}, {x1 - x0, y1 - y0, 1}} : BoundsInt{};
  if (clipped == window_) return;
  window_ = clipped;
  block_dirty_ = true;
}

Grid* CellGridRenderer::LayoutGrid() const {
  return gameObject() ? gameObject()->GetComponentInParent<Grid>(true) : nullptr;
}

void CellGridRenderer::Upload() {
  if (!gl::HasContext()) return;
  tiles_->GpuHandle();
  colors_->GpuHandle();
}

CellDataTexture::UploadStats CellGridRenderer::Uploads() const {
  CellDataTexture::UploadStats s = tiles_->Uploads();
  s.bytes += colors_->Uploads().bytes;
  s.calls += colors_->Uploads().calls;
  return s;
}

int CellGridRenderer::PendingCells() const { return tiles_->PendingTexels() + colors_->PendingTexels(); }

Bounds CellGridRenderer::WorldBounds() const {
  if (window_.size.x <= 0) return {};
  Vec3 size{1, 1, 0}, gap{};
  if (Grid* g = LayoutGrid()) size = g->cellSize, gap = g->cellGap;
  Vec3 p = Pitch(size, gap);
  // Sprites may overhang their cells: widen by one cell on every side.
  Vec3 mn{(window_.xMin() - 1) * p.x, (window_.yMin() - 1) * p.y, 0};
  Vec3 mx{(window_.xMax() + 1) * p.x, (window_.yMax() + 1) * p.y, 0};
  return Bounds::FromMinMax(mn, mx).Transformed(transform()->localToWorldMatrix());
}

const Texture* CellGridRenderer::MainTextureHint() const {
  return texture_ ? texture_.get() : Texture2D::White().get();
}

void CellGridRenderer::RefreshBlock(const Vec3& size, const Vec3& gap) {
  block_size_ = size;
  block_gap_ = gap;
  block_tint_ = color;
  block_.Clear();
  block_.SetTexture("_CellTiles", tiles_);
  block_.SetTexture("_CellColors", colors_);
  block_.SetVector("_CellWindow", {static_cast<float>(window_.xMin()), static_cast<float>(window_.yMin()),
                                   static_cast<float>(window_.size.x), static_cast<float>(window_.size.y)});
  Vec3 p = Pitch(size, gap);
  block_.SetVector("_CellPitch", {p.x, p.y, size.x, size.y});
  Vec4 uvs[kMaxTiles], rects[kMaxTiles];
  for (int i = 1; i < kMaxTiles; ++i) {
    if (!defined_[i]) continue;
    if (const SpritePtr& sp = sprites_[i]) {
      Bounds lb = sp->LocalBounds();
      rects[i] = {lb.Min().x, lb.Min().y, lb.Max().x, lb.Max().y};
      uvs[i] = {sp->UvMin().x, sp->UvMin().y, sp->UvMax().x, sp->UvMax().y};
    } else {
      rects[i] = {-size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f};
      uvs[i] = {-1, -1, -1, -1};
    }
  }
  block_.SetVectorArray("_TileUv", uvs);
  block_.SetVectorArray("_TileRect", rects);
  block_.SetColor("_CellTint", color);
  block_dirty_ = false;
}

void CellGridRenderer::Submit(DrawContext& context) {
  if (window_.size.x <= 0 || window_.size.y <= 0) return;
  Vec3 size{1, 1, 0}, gap{};
  if (Grid* g = LayoutGrid()) size = g->cellSize, gap = g->cellGap;
  if (block_dirty_ || !(size == block_size_) || !(gap == block_gap_) || !(color == block_tint_))
    RefreshBlock(size, gap);
  DrawState state = BaseDrawState();
  state.texture = texture_ ? texture_.get() : Texture2D::White().get();
  state.properties = &block_;
  context.DrawMesh(state, *row_, transform()->localToWorldMatrix(),
                   {static_cast<std::uint32_t>(window_.size.x) * 6, static_cast<std::uint32_t>(window_.size.y)});
}

}  // namespace orv
