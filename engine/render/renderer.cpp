#include "engine/render/renderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/gpu_registry.h"
#include "engine/render/renderer_component.h"
#include "engine/render/shader_program.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace orv {

namespace render_detail {
std::uint64_t& LastRenderedFrameRef();
}

namespace {

constexpr int kMaxSortLevels = 8;

struct SortLevel {
  int layer = 0;
  int order = 0;
  std::uint64_t group = 0;  // 0: the renderer's own level
};

struct SortEntry {
  RendererComponent* renderer;
  int bucket;
  int queue;
  float z;
  std::uint32_t material;
  std::uint32_t texture;
  std::uint64_t creation;
  int level_count;
  std::array<SortLevel, kMaxSortLevels> levels;
};

bool Before(const SortEntry& a, const SortEntry& b) {
  if (a.bucket != b.bucket) return a.bucket < b.bucket;
  int n = std::min(a.level_count, b.level_count);
  for (int i = 0; i < n; ++i) {
    const SortLevel& x = a.levels[i];
    const SortLevel& y = b.levels[i];
    if (x.layer != y.layer) return x.layer < y.layer;
    if (x.order != y.order) return x.order < y.order;
    if (x.group != y.group) return x.group < y.group;
  }
  if (a.level_count != b.level_count) return a.level_count < b.level_count;
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.z != b.z) return a.z > b.z;  // farther first
  if (a.material != b.material) return a.material < b.material;
  if (a.texture != b.texture) return a.texture < b.texture;
  return a.creation < b.creation;
}

// One draw call: a batch range of the streamed buffers, or a mesh.
struct Command {
  const Material* material = nullptr;
  Texture* texture = nullptr;
  const PropertySheet* block = nullptr;  // points into the pass's block arena
  std::uint64_t block_hash = 0;
  Mesh* mesh = nullptr;
  Matrix4x4 object_to_world;
  std::uint32_t index_start = 0;
  std::uint32_t index_count = 0;
};

class PassContext final : public DrawContext {
 public:
  const Camera& GetCamera() const override { return *camera_; }
  Bounds ViewBounds() const override { return view_; }

  void Begin(const Camera& camera, const Bounds& view) {
    camera_ = &camera;
    view_ = view;
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    blocks_.clear();
    fix_start_ = fix_count_ = 0;
  }

  Geometry Triangles(const DrawState& state, int vertex_count, int index_count) override {
    FixUp();
    if (vertex_count <= 0 || index_count <= 0) return {};
    Command& cmd = BatchFor(state);
    std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    std::size_t istart = indices_.size();
    vertices_.resize(vertices_.size() + vertex_count);
    indices_.resize(indices_.size() + index_count);
    cmd.index_count += static_cast<std::uint32_t>(index_count);
    fix_start_ = istart;
    fix_count_ = static_cast<std::size_t>(index_count);
    fix_base_ = base;
    return {std::span<BatchVertex>(vertices_.data() + base, static_cast<std::size_t>(vertex_count)),
            std::span<std::uint32_t>(indices_.data() + istart, static_cast<std::size_t>(index_count))};
  }

  std::span<BatchVertex> Quads(const DrawState& state, int quad_count) override {
    FixUp();
    if (quad_count <= 0) return {};
    Command& cmd = BatchFor(state);
    std::uint32_t base = static_cast<std::uint32_t>(vertices_.size());
    std::size_t istart = indices_.size();
    vertices_.resize(vertices_.size() + 4 * static_cast<std::size_t>(quad_count));
    indices_.resize(istart + 6 * static_cast<std::size_t>(quad_count));
    std::uint32_t* idx = indices_.data() + istart;
    for (int q = 0; q < quad_count; ++q) {
      std::uint32_t v = base + 4 * static_cast<std::uint32_t>(q);
      idx[0] = v;
      idx[1] = v + 1;
      idx[2] = v + 2;
      idx[3] = v + 2;
      idx[4] = v + 3;
      idx[5] = v;
      idx += 6;
    }
    cmd.index_count += 6 * static_cast<std::uint32_t>(quad_count);
    return {vertices_.data() + base, 4 * static_cast<std::size_t>(quad_count)};
  }

  void DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4& object_to_world) override {
    FixUp();
    if (mesh.Indices().empty()) return;
    Command cmd = MakeCommand(state);
    cmd.mesh = &mesh;
    cmd.object_to_world = object_to_world;
    commands_.push_back(cmd);
  }

  void Finish() { FixUp(); }

  std::vector<BatchVertex>& Vertices() { return vertices_; }
  std::vector<std::uint32_t>& Indices() { return indices_; }
  std::vector<Command>& Commands() { return commands_; }

 private:
  void FixUp() {
    if (fix_count_ == 0) return;
    std::uint32_t* p = indices_.data() + fix_start_;
    for (std::size_t i = 0; i < fix_count_; ++i) p[i] += fix_base_;
    fix_count_ = 0;
  }

  Command MakeCommand(const DrawState& state) {
    Command cmd;
    cmd.material = state.material ? state.material : Material::DefaultSprite().get();
    cmd.texture = state.texture;
    if (state.properties && !state.properties->IsEmpty()) {
      cmd.block_hash = state.properties->Sheet().ContentHash();
      if (!blocks_.empty() && last_block_hash_ == cmd.block_hash) {
        cmd.block = &blocks_.back();
      } else {
        blocks_.push_back(state.properties->Sheet());
        cmd.block = &blocks_.back();
        last_block_hash_ = cmd.block_hash;
      }
    }
    return cmd;
  }

  Command& BatchFor(const DrawState& state) {
    const Material* mat = state.material ? state.material : Material::DefaultSprite().get();
    std::uint64_t hash = 0;
    if (state.properties && !state.properties->IsEmpty()) hash = state.properties->Sheet().ContentHash();
    if (!commands_.empty()) {
      Command& last = commands_.back();
      if (!last.mesh && last.material == mat && last.texture == state.texture && last.block_hash == hash)
        return last;
    }
    Command cmd = MakeCommand(state);
    cmd.index_start = static_cast<std::uint32_t>(indices_.size());
    commands_.push_back(cmd);
    return commands_.back();
  }

  const Camera* camera_ = nullptr;
  Bounds view_;
  std::vector<BatchVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<Command> commands_;
  std::deque<PropertySheet> blocks_;
  std::uint64_t last_block_hash_ = 0;
  std::size_t fix_start_ = 0, fix_count_ = 0;
  std::uint32_t fix_base_ = 0;
};

struct State {
  PassContext pass;
  std::vector<SortEntry> entries;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::size_t vbo_bytes = 0, ibo_bytes = 0;
  RenderStats stats;
  std::uint64_t frames = 0;
  std::uint64_t pass_stamp = 0;
  int sorting_groups_hint = -1;
};

State& S() {
  static State s;
  return s;
}

void EnsureBatchBuffers() {
  State& s = S();
  if (s.vao) return;
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenBuffers(1, &s.ibo);
  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  constexpr GLsizei stride = sizeof(BatchVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
  glDisableVertexAttribArray(3);
  glVertexAttrib2f(3, 0, 0);
  glBindVertexArray(0);
}

void ApplyBlend(const BlendState& b) {
  if (!b.enabled) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Alpha accumulates as coverage so that a render texture composites correctly later.
  glBlendFuncSeparate(gl::BlendFactorToGl(static_cast<int>(b.src)), gl::BlendFactorToGl(static_cast<int>(b.dst)),
                      GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

GLenum GlTopology(MeshTopology t) {
  switch (t) {
    case MeshTopology::Triangles: return GL_TRIANGLES;
    case MeshTopology::Lines: return GL_LINES;
    case MeshTopology::LineStrip: return GL_LINE_STRIP;
    case MeshTopology::Points: return GL_POINTS;
  }
  return GL_TRIANGLES;
}

// Sorting groups from the outermost down, as levels; returns the count written.
int GroupLevels(const RendererComponent& r, SortEntry& e) {
  SortingGroup* chain[kMaxSortLevels - 1];
  int n = 0;
  for (Transform* t = r.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject()->GetComponent<SortingGroup>(); g && g->isActiveAndEnabled()) {
      if (n < kMaxSortLevels - 1) chain[n++] = g;
      else
        chain[n - 1] = g;  // deeper nesting than supported: keep the outermost
    }
  }
  for (int i = 0; i < n; ++i) {
    SortingGroup* g = chain[n - 1 - i];
    e.levels[i] = {SortingLayers::LayerValue(g->SortingLayerId()), g->SortingOrder(), g->instanceId()};
  }
  return n;
}

bool AnySortingGroups() { return SortingGroup::LiveCount() > 0; }

void Collect(const Camera& camera, const Bounds& view) {
  State& s = S();
  s.entries.clear();
  bool groups = AnySortingGroups();
  for (RendererComponent* r : RendererComponent::All()) {
    if (!r || !r->isActiveAndEnabled()) continue;
    int layer = r->gameObject()->layer();
    if ((camera.cullingMask & RenderLayers::Bit(layer)) == 0) continue;
    Bounds b = r->WorldBounds();
    if (!b.Intersects2D(view)) continue;
    if (b.Max().z < view.Min().z || b.Min().z > view.Max().z) continue;
    SortEntry e;
    e.renderer = r;
    const Material& m = r->EffectiveMaterial();
    e.queue = m.RenderQueue();
    e.bucket = e.queue <= kOpaqueQueueMax ? e.queue : kOpaqueQueueMax + 1;
    e.z = r->transform()->position().z;
    e.material = m.Id();
    const Texture* tex = r->MainTextureHint();
    e.texture = tex ? tex->Id() : 0;
    e.creation = r->CreationOrder();
    int n = groups ? GroupLevels(*r, e) : 0;
    e.levels[n] = {SortingLayers::LayerValue(r->SortingLayerId()), r->SortingOrder(), 0};
    e.level_count = n + 1;
    s.entries.push_back(e);
  }
  std::sort(s.entries.begin(), s.entries.end(), Before);
}

void Execute(PassContext& ctx, const render_detail::PassUniforms& pass) {
  State& s = S();
  auto& verts = ctx.Vertices();
  auto& idx = ctx.Indices();
  EnsureBatchBuffers();
  glBindVertexArray(s.vao);
  if (!verts.empty()) {
    std::size_t vb = verts.size() * sizeof(BatchVertex), ib = idx.size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // Orphan and refill: the driver need not wait for the previous pass's draws.
    s.vbo_bytes = std::max(s.vbo_bytes, vb);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vbo_bytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), verts.data());
    s.ibo_bytes = std::max(s.ibo_bytes, ib);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.ibo_bytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), idx.data());
  }
  s.stats.vertices += static_cast<int>(verts.size());

  const Matrix4x4 identity;
  bool batch_vao_bound = true;
  for (const Command& cmd : ctx.Commands()) {
    const Material& mat = *cmd.material;
    Shader& shader = *mat.GetShader();
    Shader::Program* prog = shader.Variant(mat.Keywords());
    if (!prog || prog->failed) continue;
    const Matrix4x4& model = cmd.mesh ? cmd.object_to_world : identity;
    if (!render_detail::ApplyProgram(*prog, shader, pass, model, cmd.block, &mat.Properties(), cmd.texture)) continue;
    ApplyBlend(mat.ResolvedBlend());
    if (cmd.mesh) {
      if (!cmd.mesh->Bind()) {
        batch_vao_bound = false;
        continue;
      }
      batch_vao_bound = false;
      GLenum type = cmd.mesh->GetIndexFormat() == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
      glDrawElements(GlTopology(cmd.mesh->Topology()), cmd.mesh->DrawIndexCount(), type, nullptr);
      s.stats.vertices += cmd.mesh->VertexCount();
    } else {
      if (cmd.index_count == 0) continue;
      if (!batch_vao_bound) {
        glBindVertexArray(s.vao);
        batch_vao_bound = true;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.index_count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.index_start) * 4));
    }
    ++s.stats.draw_calls;
  }
  glBindVertexArray(0);
}

void OnRender() { Renderer::RenderFrame(); }

}  // namespace

// The engine's render system: it stays installed across Engine::Reset.
void Renderer::Install() {
  if (!Installed()) Engine::InstallSystem(Engine::Phase::Render, &OnRender);
}

void Renderer::Uninstall() {
  if (Installed()) Engine::InstallSystem(Engine::Phase::Render, nullptr);
}

bool Renderer::Installed() {
  const std::function<void()>& system = Engine::System(Engine::Phase::Render);
  auto* fn = system.target<void (*)()>();
  return fn && *fn == &OnRender;
}

bool Renderer::RenderCamera(Camera& camera) {
  if (!gl::HasContext()) return false;
  State& s = S();
  GLuint fbo = 0;
  if (const RenderTexturePtr& rt = camera.TargetTexture()) {
    // A refused target is not asked for again every frame (each try would log).
    if (!rt->IsCreated() && (rt->CreateFailed() || !rt->Create())) return false;
    fbo = rt->Framebuffer();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  Rect pr = camera.PixelRect();
  GLint x = static_cast<GLint>(std::lround(pr.x)), y = static_cast<GLint>(std::lround(pr.y));
  GLsizei w = static_cast<GLsizei>(std::lround(pr.xMax())) - x, h = static_cast<GLsizei>(std::lround(pr.yMax())) - y;
  if (w <= 0 || h <= 0) return false;
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  switch (camera.clearFlags) {
    case CameraClearFlags::SolidColor: {
      const Color& c = camera.backgroundColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }

  Bounds view = camera.ViewBounds();
  Collect(camera, view);
  PassContext& ctx = s.pass;
  ctx.Begin(camera, view);
  std::uint64_t frame = render_detail::LastRenderedFrameRef();
  for (const SortEntry& e : s.entries) {
    e.renderer->Submit(ctx);
    e.renderer->MarkVisible(frame);
  }
  ctx.Finish();
  s.stats.renderers += static_cast<int>(s.entries.size());

  render_detail::PassUniforms pass;
  pass.view_projection = camera.ViewProjectionMatrix();
  float t = Time::time();
  pass.time = {t / 20.0f, t, t * 2.0f, t * 3.0f};
  float tw = static_cast<float>(camera.TargetWidth()), th = static_cast<float>(camera.TargetHeight());
  pass.screen = {tw, th, 1.0f + 1.0f / tw, 1.0f + 1.0f / th};
  pass.stamp = ++s.pass_stamp;
  Execute(ctx, pass);

  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++s.stats.cameras;
  gl::CheckErrors("camera pass");
  return true;
}

void Renderer::RenderFrame() {
  if (!gl::HasContext()) return;
  State& s = S();
  s.stats = {};
  ++s.frames;
  render_detail::LastRenderedFrameRef() = s.frames;
  std::vector<Camera*> cams = Camera::AllCameras();
  bool screen_drawn = false;
  for (Camera* c : cams)
    if (!c->TargetTexture()) screen_drawn = true;
  if (!screen_drawn) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cams) RenderCamera(*c);
}

std::vector<Color32> Renderer::ReadScreenPixels(int* width, int* height) {
  std::vector<Color32> out;
  int w = 0, h = 0;
  if (gl::HasContext()) {
    if (SDL_Window* win = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(win, &w, &h);
  }
  if (width) *width = w;
  if (height) *height = h;
  if (w <= 0 || h <= 0) return out;
  out.resize(static_cast<std::size_t>(w) * h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

bool Renderer::WritePng(const std::string& path, int width, int height, std::span<const Color32> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
    log::Error("Render", "Screenshot: no pixels to write");
    return false;
  }
  // Image files run top row first; our pixels run bottom row first.
  const auto* base = reinterpret_cast<const unsigned char*>(pixels.data());
  const int stride = width * 4;
  std::vector<unsigned char> flipped(static_cast<std::size_t>(stride) * height);
  for (int row = 0; row < height; ++row)
    std::copy_n(base + static_cast<std::size_t>(height - 1 - row) * stride, stride,
                flipped.data() + static_cast<std::size_t>(row) * stride);
  if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), stride)) {
    log::Error("Render", "Screenshot: cannot write " + path);
    return false;
  }
  return true;
}

bool Renderer::CaptureScreenshot(const std::string& path) {
  if (!gl::HasContext()) {
    log::Error("Render", "Screenshot: no graphics context");
    return false;
  }
  int w = 0, h = 0;
  std::vector<Color32> px = ReadScreenPixels(&w, &h);
  // The window's alpha is not part of what the player sees.
  for (Color32& c : px) c.a = 255;
  return WritePng(path, w, h, px);
}

const RenderStats& Renderer::LastFrameStats() { return S().stats; }

std::uint64_t Renderer::FrameCount() { return S().frames; }

void Renderer::ReleaseGpu() {
  State& s = S();
  if (gl::HasContext() && s.vao) {
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
  }
  s.vao = s.vbo = s.ibo = 0;
  s.vbo_bytes = s.ibo_bytes = 0;
  Shader::ReleaseAllGpu();
  render_detail::ForEachLiveTexture([](Texture& t) { t.ReleaseGpu(); });
  render_detail::ForEachLiveMesh([](Mesh& m) { m.ReleaseGpu(); });
}

}  // namespace orv
