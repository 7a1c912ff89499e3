#include "engine/render/renderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/cell_grid_renderer.h"
#include "engine/render/draw_recorder.h"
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

// The sort key of one renderer; its levels (sorting groups from the outermost down, then its own
// layer and order) sit in the pass's level pool.
struct SortEntry {
  RendererComponent* renderer;
  std::uint64_t creation;
  float z;
  int bucket;
  int queue;
  std::uint32_t material;
  std::uint32_t texture;
  std::uint32_t level_start;
  std::uint32_t level_count;
};

struct Before {
  const SortLevel* levels;
  bool operator()(const SortEntry& a, const SortEntry& b) const {
    if (a.bucket != b.bucket) return a.bucket < b.bucket;
    const SortLevel* la = levels + a.level_start;
    const SortLevel* lb = levels + b.level_start;
    std::uint32_t n = std::min(a.level_count, b.level_count);
    for (std::uint32_t i = 0; i < n; ++i) {
      const SortLevel& x = la[i];
      const SortLevel& y = lb[i];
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
};

// A camera's draw order from its last pass. The next pass lays each renderer's fresh key at its
// old place; when nobody came or went and the keys are still in order, there is nothing to sort.
struct CameraOrder {
  std::uint64_t camera = 0;
  std::uint64_t last_frame = 0;
  std::vector<SortEntry> entries;
  std::vector<SortLevel> levels;
};

// Where a camera's pass draws: its framebuffer and pixel rectangle.
struct PassTarget {
  GLuint fbo = 0;
  GLint x = 0, y = 0;
  GLsizei w = 0, h = 0;
};

struct State {
  // One recording per camera of a frame, kept so their buffers are reused.
  std::deque<DrawRecorder> passes;
  // The cameras of the frame being drawn, in order, and where each draws; recorded and not yet
  // played while `recorded`.
  std::vector<Camera*> cams;
  std::vector<std::optional<PassTarget>> targets;
  bool recorded = false;
  std::vector<CameraOrder> orders;
  std::vector<SortEntry> next, extra, merged;
  std::vector<SortLevel> next_levels;
  std::vector<std::uint32_t> visit;  // the slots a pass's walk visits
  bool skip_switched_off = true;
  std::uint64_t order_clock = 0;
  std::uint64_t sorts = 0;
  // Per-pass batch buffers: a ring of fixed buffers that grow only when a pass needs more, so a
  // pass rewrites a buffer the GPU finished with a few passes ago instead of reallocating one.
  struct PassBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::size_t vbo_bytes = 0, ibo_bytes = 0;
    // Squares: their own array (corners shared, squares per instance) and instance buffer.
    GLuint square_vao = 0, square_vbo = 0;
    std::size_t square_vbo_bytes = 0;
  };
  // A square's four corners and its two triangles, shared by every pass.
  GLuint corner_vbo = 0, corner_ibo = 0;
  static constexpr std::size_t kRing = 4;
  std::array<PassBuffers, kRing> ring;
  std::size_t ring_next = 0;
  std::uint64_t buffer_allocations = 0;
  RenderStats stats;
  std::vector<Renderer::CameraCpu> camera_cpu;
  std::size_t camera_cpu_count = 0;
  std::uint64_t frames = 0;
  std::uint64_t pass_stamp = 0;
  int sorting_groups_hint = -1;
};

State& S() {
  static State s;
  return s;
}

// The next buffers of the ring, made on first use.
State::PassBuffers& NextBatchBuffers() {
  State& s = S();
  State::PassBuffers& b = s.ring[s.ring_next];
  s.ring_next = (s.ring_next + 1) % State::kRing;
  if (b.vao) return b;
  glGenVertexArrays(1, &b.vao);
  glGenBuffers(1, &b.vbo);
  glGenBuffers(1, &b.ibo);
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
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
  return b;
}

// The squares' vertex array of a pass's buffers, made on first use: the shared corners per
// vertex; a_color and orv_Square per instance, pointed at each run's first square when drawn.
void BindSquareArray(State::PassBuffers& b) {
  State& s = S();
  if (!s.corner_vbo) {
    // Corners in the order SquareQuad writes them, and its triangles (0, 1, 2) and (2, 3, 0).
    const float corners[8] = {-1, -1, -1, 1, 1, 1, 1, -1};
    const std::uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    glGenBuffers(1, &s.corner_vbo);
    glGenBuffers(1, &s.corner_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, s.corner_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The element buffer binding belongs to whichever vertex array is bound: none here.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.corner_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof triangles, triangles, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
  if (b.square_vao) {
    glBindVertexArray(b.square_vao);
    return;
  }
  glGenVertexArrays(1, &b.square_vao);
  glGenBuffers(1, &b.square_vbo);
  glBindVertexArray(b.square_vao);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.corner_ibo);
  glBindBuffer(GL_ARRAY_BUFFER, s.corner_vbo);
  glEnableVertexAttribArray(kCornerAttribute);
  glVertexAttribPointer(kCornerAttribute, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribDivisor(kCornerAttribute, 0);
  glEnableVertexAttribArray(1);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(kSquareAttribute);
  glVertexAttribDivisor(kSquareAttribute, 1);
  glDisableVertexAttribArray(3);
}

// Room for `bytes` in the bound buffer: grown (to a power of two, at least 64 KB) only when short.
void Fit(GLenum target, std::size_t& capacity, std::size_t bytes) {
  if (bytes <= capacity) return;
  std::size_t grown = std::max<std::size_t>(capacity, 64 * 1024);
  while (grown < bytes) grown *= 2;
  capacity = grown;
  glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  ++S().buffer_allocations;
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

// Sorting groups from the outermost down, appended as levels; returns the count written.
std::uint32_t GroupLevels(const RendererComponent& r, std::vector<SortLevel>& out) {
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
    out.push_back({SortingLayers::LayerValue(g->SortingLayerId()), g->SortingOrder(), g->instanceId()});
  }
  return static_cast<std::uint32_t>(n);
}

bool AnySortingGroups() { return SortingGroup::LiveCount() > 0; }

CameraOrder& OrderFor(const Camera& camera) {
  State& s = S();
  std::uint64_t id = camera.instanceId();
  ++s.order_clock;
  for (CameraOrder& o : s.orders)
    if (o.camera == id) {
      o.last_frame = s.order_clock;
      return o;
    }
  // Orders of cameras that stopped drawing are dropped once a handful piles up.
  if (s.orders.size() >= 8) {
    auto oldest = std::min_element(s.orders.begin(), s.orders.end(),
                                   [](const CameraOrder& a, const CameraOrder& b) { return a.last_frame < b.last_frame; });
    s.orders.erase(oldest);
  }
  s.orders.push_back({});
  s.orders.back().camera = id;
  s.orders.back().last_frame = s.order_clock;
  return s.orders.back();
}

// Every camera pass looks at every renderer (most of them only to cull), and between frames the
// GL work has evicted them all: the renderer and then its game object are asked for a few entries
// ahead instead of missing one after the other. Inlined by force: as a function of its own it
// reads memory and writes nothing, so the compiler takes it for pure and drops the unused call,
// prefetches and all.
[[gnu::always_inline]] inline void PrefetchRenderer(const std::vector<RendererComponent*>& all,
                                                    const std::vector<std::uint32_t>& visit, std::size_t k) {
  constexpr std::size_t kObject = 8, kOwner = 4, kPlace = 2;
  const std::size_t n = visit.size();
  if (k + kObject < n) {
    if (const char* r = reinterpret_cast<const char*>(all[visit[k + kObject]])) {
      __builtin_prefetch(r);
      __builtin_prefetch(r + 64);
    }
  }
  if (k + kOwner < n) {
    if (const RendererComponent* r = all[visit[k + kOwner]]) {
      if (const char* go = reinterpret_cast<const char*>(r->gameObject())) {
        __builtin_prefetch(go);
        __builtin_prefetch(go + 64);
      }
    }
  }
  if (k + kPlace < n) {
    if (const RendererComponent* r = all[visit[k + kPlace]]) {
      if (const GameObject* go = r->gameObject()) __builtin_prefetch(go->transform());
    }
  }
}

// The visible renderers of a camera in draw order (see renderer_component.h).
const std::vector<SortEntry>& Collect(const Camera& camera, const Bounds& view) {
  State& s = S();
  CameraOrder& order = OrderFor(camera);
  const std::vector<SortEntry>& prev = order.entries;
  const std::size_t prev_n = prev.size();
  std::vector<SortEntry>& next = s.next;
  std::vector<SortLevel>& levels = s.next_levels;
  next.assign(prev_n, SortEntry{});
  for (SortEntry& e : next) e.renderer = nullptr;
  levels.clear();
  s.extra.clear();
  std::size_t placed = 0;
  const bool groups = AnySortingGroups();
  int memo_layer_id = SortingLayers::kDefaultId, memo_layer_value = SortingLayers::LayerValue(memo_layer_id);
  const std::vector<RendererComponent*>& all = RendererComponent::All();
  const std::vector<std::uint8_t>& may_draw = RendererComponent::MayDraw();
  const std::size_t count = all.size();
  // Most renderers are switched off (effects' pools, hidden lines): their bytes say so, and the
  // walk visits only the others' slots.
  std::vector<std::uint32_t>& visit = s.visit;
  visit.clear();
  if (s.skip_switched_off) {
    for (std::size_t i = 0; i < count; ++i)
      if (may_draw[i]) visit.push_back(static_cast<std::uint32_t>(i));
  } else {
    for (std::size_t i = 0; i < count; ++i) visit.push_back(static_cast<std::uint32_t>(i));
  }
  const std::size_t visits = visit.size();
  for (std::size_t k = 0; k < visits; ++k) {
    PrefetchRenderer(all, visit, k);
    RendererComponent* r = all[visit[k]];
    if (!r) continue;
    if (!r->isActiveAndEnabled()) {
      r->NoteSwitchedOff();
      continue;
    }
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
    e.level_start = static_cast<std::uint32_t>(levels.size());
    std::uint32_t n = groups ? GroupLevels(*r, levels) : 0;
    if (r->SortingLayerId() != memo_layer_id) {
      memo_layer_id = r->SortingLayerId();
      memo_layer_value = SortingLayers::LayerValue(memo_layer_id);
    }
    levels.push_back({memo_layer_value, r->SortingOrder(), 0});
    e.level_count = n + 1;
    std::uint32_t slot = r->DrawOrderSlot(order.camera);
    if (slot < prev_n && prev[slot].renderer == r && next[slot].renderer == nullptr) {
      next[slot] = e;
      ++placed;
    } else {
      s.extra.push_back(e);
    }
  }
  const Before before{levels.data()};
  bool in_order = placed == prev_n && s.extra.empty();
  for (std::size_t i = 1; in_order && i < next.size(); ++i) in_order = before(next[i - 1], next[i]);
  if (!in_order) {
    next.erase(std::remove_if(next.begin(), next.end(), [](const SortEntry& e) { return e.renderer == nullptr; }),
               next.end());
    // Mostly a few renderers came or went (effects taken from their pools) and those that stayed
    // are still in order: the newcomers are sorted alone and merged in. The order is total (the
    // creation order decides last), so this is the order a full sort gives.
    if (std::is_sorted(next.begin(), next.end(), before)) {
      std::sort(s.extra.begin(), s.extra.end(), before);
      s.merged.resize(next.size() + s.extra.size());
      std::merge(next.begin(), next.end(), s.extra.begin(), s.extra.end(), s.merged.begin(), before);
      next.swap(s.merged);
    } else {
      next.insert(next.end(), s.extra.begin(), s.extra.end());
      std::sort(next.begin(), next.end(), before);
    }
    for (std::size_t i = 0; i < next.size(); ++i)
      next[i].renderer->SetDrawOrderSlot(order.camera, static_cast<std::uint32_t>(i));
    ++s.sorts;
  }
  order.entries.swap(next);
  order.levels.swap(levels);
  return order.entries;
}

void Execute(const DrawRecorder& ctx, const render_detail::PassUniforms& pass) {
  State& s = S();
  std::span<const BatchVertex> verts = ctx.Vertices();
  std::span<const std::uint32_t> idx = ctx.Indices();
  State::PassBuffers& buffers = NextBatchBuffers();
  glBindVertexArray(buffers.vao);
  if (!verts.empty()) {
    std::size_t vb = verts.size() * sizeof(BatchVertex), ib = idx.size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    Fit(GL_ARRAY_BUFFER, buffers.vbo_bytes, vb);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), verts.data());
    Fit(GL_ELEMENT_ARRAY_BUFFER, buffers.ibo_bytes, ib);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), idx.data());
  }
  s.stats.vertices += static_cast<int>(verts.size());
  std::span<const Square> squares = ctx.SquareList();
  if (!squares.empty()) {
    BindSquareArray(buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.square_vbo);
    Fit(GL_ARRAY_BUFFER, buffers.square_vbo_bytes, squares.size_bytes());
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(squares.size_bytes()), squares.data());
    glBindVertexArray(buffers.vao);
    s.stats.vertices += 4 * static_cast<int>(squares.size());
  }

  const Matrix4x4 identity;
  bool batch_vao_bound = true;
  for (const DrawRecorder::Command& cmd : ctx.Commands()) {
    const Material& mat = *cmd.material;
    Shader& shader = *mat.GetShader();
    Shader::Program* prog = shader.Variant(mat.Keywords(), cmd.squares);
    if (!prog || prog->failed) continue;
    const Matrix4x4& model = cmd.mesh ? cmd.object_to_world : identity;
    if (!render_detail::ApplyProgram(*prog, shader, pass, model, cmd.block, &mat.Properties(), cmd.texture)) continue;
    ApplyBlend(mat.ResolvedBlend());
    if (cmd.squares) {
      if (cmd.square_count == 0) continue;
      BindSquareArray(buffers);
      batch_vao_bound = false;
      // No base instance in GLES 3.0: the run's per-instance attributes start at its first square.
      glBindBuffer(GL_ARRAY_BUFFER, buffers.square_vbo);
      const std::uintptr_t at = static_cast<std::uintptr_t>(cmd.square_start) * sizeof(Square);
      glVertexAttribPointer(kSquareAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Square), reinterpret_cast<void*>(at));
      glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Square),
                            reinterpret_cast<void*>(at + offsetof(Square, color)));
      glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(cmd.square_count));
    } else if (cmd.mesh) {
      if (!cmd.mesh->Bind()) {
        batch_vao_bound = false;
        continue;
      }
      batch_vao_bound = false;
      GLenum type = cmd.mesh->GetIndexFormat() == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
      const GLsizei count = static_cast<GLsizei>(cmd.mesh_part.index_count);
      const GLsizei instances = static_cast<GLsizei>(cmd.mesh_part.instances);
      if (instances == 1)
        glDrawElements(GlTopology(cmd.mesh->Topology()), count, type, nullptr);
      else
        glDrawElementsInstanced(GlTopology(cmd.mesh->Topology()), count, type, nullptr, instances);
      s.stats.vertices += static_cast<int>(cmd.MeshVertices());
    } else {
      if (cmd.index_count == 0) continue;
      if (!batch_vao_bound) {
        glBindVertexArray(buffers.vao);
        batch_vao_bound = true;
      }
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.index_count), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.index_start) * 4));
    }
    ++s.stats.draw_calls;
  }
  glBindVertexArray(0);
}

void OnRecord() { Renderer::RecordFrame(); }
void OnRender() { Renderer::PlayFrame(); }

}  // namespace

int Renderer::SubmitCamera(Camera& camera, DrawRecorder& into) {
  Bounds view = camera.ViewBounds();
  const std::vector<SortEntry>& entries = Collect(camera, view);
  into.Begin(camera, view);
  std::uint64_t frame = render_detail::LastRenderedFrameRef();
  const std::size_t n = entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The next renderer's state arrives while this one submits.
    if (i + 1 < n) {
      const char* next = reinterpret_cast<const char*>(entries[i + 1].renderer);
      for (int at = 0; at < 4 * 64; at += 64) __builtin_prefetch(next + at);
    }
    entries[i].renderer->Submit(into);
    entries[i].renderer->MarkVisible(frame);
  }
  into.Finish();
  return static_cast<int>(entries.size());
}

// The engine's render system: it stays installed across Engine::Reset.
void Renderer::Install() {
  if (Installed()) return;
  Engine::InstallSystem(Engine::Phase::Record, &OnRecord);
  Engine::InstallSystem(Engine::Phase::Render, &OnRender);
}

void Renderer::Uninstall() {
  if (!Installed()) return;
  Engine::InstallSystem(Engine::Phase::Record, nullptr);
  Engine::InstallSystem(Engine::Phase::Render, nullptr);
}

bool Renderer::Installed() {
  const std::function<void()>& system = Engine::System(Engine::Phase::Render);
  auto* fn = system.target<void (*)()>();
  return fn && *fn == &OnRender;
}

namespace {

// Null when the camera cannot draw now (its texture refused, or an empty rectangle).
std::optional<PassTarget> TargetOf(Camera& camera) {
  PassTarget t;
  if (const RenderTexturePtr& rt = camera.TargetTexture()) {
    // A refused target is not asked for again every frame (each try would log).
    if (!rt->IsCreated() && (rt->CreateFailed() || !rt->Create())) return std::nullopt;
    t.fbo = rt->Framebuffer();
  }
  Rect pr = camera.PixelRect();
  t.x = static_cast<GLint>(std::lround(pr.x));
  t.y = static_cast<GLint>(std::lround(pr.y));
  t.w = static_cast<GLsizei>(std::lround(pr.xMax())) - t.x;
  t.h = static_cast<GLsizei>(std::lround(pr.yMax())) - t.y;
  if (t.w <= 0 || t.h <= 0) return std::nullopt;
  return t;
}

// The CPU half, timed per camera when frame figures are asked for.
void RecordPass(Camera& camera, DrawRecorder& into) {
  State& s = S();
  if (!FrameCpu::measure) {
    s.stats.renderers += Renderer::SubmitCamera(camera, into);
    return;
  }
  const double cpu = clock::ThreadCpuSeconds();
  s.stats.renderers += Renderer::SubmitCamera(camera, into);
  if (s.camera_cpu.size() <= s.camera_cpu_count) s.camera_cpu.emplace_back();
  Renderer::CameraCpu& entry = s.camera_cpu[s.camera_cpu_count++];
  if (const GameObject* go = camera.gameObject()) {
    if (entry.camera != go->name()) entry.camera = go->name();
  }
  entry.submit_seconds = clock::ThreadCpuSeconds() - cpu;
}

// The GL half: clears the target as the camera asks and plays its recording.
void PlayPass(Camera& camera, const PassTarget& t, const DrawRecorder& ctx) {
  State& s = S();
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glViewport(t.x, t.y, t.w, t.h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(t.x, t.y, t.w, t.h);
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

  render_detail::PassUniforms pass;
  pass.view_projection = camera.ViewProjectionMatrix();
  float time = Time::time();
  pass.time = {time / 20.0f, time, time * 2.0f, time * 3.0f};
  float tw = static_cast<float>(camera.TargetWidth()), th = static_cast<float>(camera.TargetHeight());
  pass.screen = {tw, th, 1.0f + 1.0f / tw, 1.0f + 1.0f / th};
  pass.stamp = ++s.pass_stamp;
  Execute(ctx, pass);

  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++s.stats.cameras;
  gl::CheckErrors("camera pass");
}

}  // namespace

bool Renderer::RenderCamera(Camera& camera) {
  if (!gl::HasContext()) return false;
  const std::optional<PassTarget> target = TargetOf(camera);
  if (!target) return false;
  State& s = S();
  if (s.passes.empty()) s.passes.emplace_back();
  RecordPass(camera, s.passes.front());
  PlayPass(camera, *target, s.passes.front());
  return true;
}

void Renderer::RecordFrame() {
  if (!gl::HasContext()) return;
  State& s = S();
  s.stats = {};
  s.camera_cpu_count = 0;
  ++s.frames;
  render_detail::LastRenderedFrameRef() = s.frames;
  s.cams = Camera::AllCameras();
  const std::size_t n = s.cams.size();
  // A recording past the cameras there are would keep its textures: dropped.
  while (s.passes.size() > std::max<std::size_t>(n, 1)) s.passes.pop_back();
  while (s.passes.size() < n) s.passes.emplace_back();
  s.targets.assign(n, std::nullopt);
  for (std::size_t i = 0; i < n; ++i) {
    s.targets[i] = TargetOf(*s.cams[i]);
    if (s.targets[i]) RecordPass(*s.cams[i], s.passes[i]);
  }
  s.recorded = true;
}

void Renderer::PlayFrame() {
  if (!gl::HasContext()) return;
  State& s = S();
  if (!s.recorded) RecordFrame();
  s.recorded = false;
  // Cell data changed since the last frame goes up before any pass draws with it.
  CellDataTexture::UploadAllPending();
  // The screen keeps last frame's pixels wherever this frame's first screen pass does not clear
  // (a camera with a rect, or one that only clears depth): what a closed popup drew would stay in
  // the gaps between the views. Such a frame starts with a clear of the whole screen.
  bool screen_cleared = false;
  for (std::size_t i = 0; i < s.cams.size(); ++i) {
    const Camera& c = *s.cams[i];
    if (c.TargetTexture() || !s.targets[i]) continue;
    const PassTarget& t = *s.targets[i];
    screen_cleared = c.clearFlags == CameraClearFlags::SolidColor && t.x <= 0 && t.y <= 0 &&
                     t.x + t.w >= c.TargetWidth() && t.y + t.h >= c.TargetHeight();
    break;
  }
  if (!screen_cleared) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (std::size_t i = 0; i < s.cams.size(); ++i)
    if (s.targets[i]) PlayPass(*s.cams[i], *s.targets[i], s.passes[i]);
  s.cams.clear();
}

void Renderer::RenderFrame() {
  RecordFrame();
  PlayFrame();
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

std::span<const Renderer::CameraCpu> Renderer::LastCameraCpu() {
  return {S().camera_cpu.data(), S().camera_cpu_count};
}

std::uint64_t Renderer::FrameCount() { return S().frames; }

void Renderer::SetSkipSwitchedOff(bool skip) { S().skip_switched_off = skip; }

std::uint64_t Renderer::OrderSorts() { return S().sorts; }

std::uint64_t Renderer::BufferAllocations() { return S().buffer_allocations; }

void Renderer::ReleaseGpu() {
  State& s = S();
  for (State::PassBuffers& b : s.ring) {
    if (gl::HasContext() && b.vao) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ibo);
    }
    if (gl::HasContext() && b.square_vao) {
      glDeleteVertexArrays(1, &b.square_vao);
      glDeleteBuffers(1, &b.square_vbo);
    }
    b = {};
  }
  if (gl::HasContext() && s.corner_vbo) {
    glDeleteBuffers(1, &s.corner_vbo);
    glDeleteBuffers(1, &s.corner_ibo);
  }
  s.corner_vbo = s.corner_ibo = 0;
  s.ring_next = 0;
  Shader::ReleaseAllGpu();
  render_detail::ForEachLiveTexture([](Texture& t) { t.ReleaseGpu(); });
  render_detail::ForEachLiveMesh([](Mesh& m) { m.ReleaseGpu(); });
}

}  // namespace orv
