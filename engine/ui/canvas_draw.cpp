#include "engine/ui/canvas_draw.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_shaders.h"

namespace orv::ui::detail {
namespace {

// A group's alpha and raycast flag over those its parents passed down.
void ApplyGroup(const CanvasGroup* g, float& alpha, bool& raycastable) {
  if (!g || !g->isActiveAndEnabled()) return;
  if (g->ignoreParentGroups) {
    alpha = g->alpha();
    raycastable = g->blocksRaycasts;
  } else {
    alpha *= g->alpha();
    raycastable = raycastable && g->blocksRaycasts;
  }
}

bool g_mask_culling = true;

bool CulledByMasks(const MaskCull* cull, const RectTransform& rt, const std::vector<ClipNode>& clips, int clip);

void WalkNode(Transform* t, const RectTransform* rt, const Canvas& root, float alpha, bool raycastable, int clip,
              std::vector<DrawItem>& items, std::vector<ClipNode>& clips) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  // Rectangles cache their parts; a plain object in the tree is looked at the slow way (its
  // scratch node made only then: the walk visits every rectangle each frame).
  std::optional<RectTransform::Node> slow;
  const RectTransform::Node* node = rt ? &rt->node() : nullptr;
  if (!node) {
    RectTransform::Node& scratch = slow.emplace();
    for (Graphic* g : go->GetComponents<Graphic>()) scratch.graphics.push_back(g);
    scratch.group = go->GetComponent<CanvasGroup>();
    scratch.mask = go->GetComponent<RectMask>();
    scratch.cull = go->GetComponent<MaskCull>();
    scratch.canvas = go->GetComponent<Canvas>();
    for (int i = 0; i < t->childCount(); ++i) {
      scratch.child_transforms.push_back(t->GetChild(i));
      scratch.child_rects.push_back(t->GetChild(i)->gameObject()->GetComponent<RectTransform>());
    }
    node = &scratch;
  }
  // A switched-off nested canvas hides its subtree; one that sorts on its own draws it itself.
  if (Canvas* nested = static_cast<Canvas*>(node->canvas); nested && nested != &root && (!nested->enabled() || nested->overrideSorting()))
    return;
  if (rt && CulledByMasks(node->cull, *rt, clips, clip)) return;
  ApplyGroup(node->group, alpha, raycastable);
  for (Graphic* gr : node->graphics) {
    if (gr->enabled()) items.push_back({gr, alpha, clip, raycastable});
  }
  if (RectMask* m = node->mask; m && m->isActiveAndEnabled()) {
    ClipNode n;
    n.to_local = t->worldToLocalMatrix();
    n.rect = m->ClipRect();
    n.parent = clip;
    clips.push_back(n);
    clip = static_cast<int>(clips.size()) - 1;
  }
  const std::size_t n = node->child_transforms.size();
  for (std::size_t i = 0; i < n; ++i) {
    Transform* ct = node->child_transforms[i];
    const RectTransform* crt = node->child_rects[i];
    // The next sibling's objects arrive while this one's subtree is walked (they start cold).
    if (i + 1 < n) {
      __builtin_prefetch(node->child_transforms[i + 1]);
      if (const char* next = reinterpret_cast<const char*>(node->child_rects[i + 1]))
        for (std::size_t at = 0; at < sizeof(RectTransform); at += 64) __builtin_prefetch(next + at);
    }
    WalkNode(ct, crt, root, alpha, raycastable, clip, items, clips);
  }
}

struct CV {
  Vec3 w;
  Color c;
  Vec2 uv;
};

CV Lerp(const CV& a, const CV& b, float t) {
  return {Vec3::LerpUnclamped(a.w, b.w, t), Color::LerpUnclamped(a.c, b.c, t), Vec2::LerpUnclamped(a.uv, b.uv, t)};
}

// Sutherland-Hodgman against the four edges of one mask, in the mask's space.
void ClipAgainst(std::vector<CV>& poly, const ClipNode& n, std::vector<CV>& tmp) {
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto dist = [&](const CV& v) {
      const Vec3 l = n.to_local.MultiplyPoint3x4(v.w);
      switch (edge) {
        case 0: return l.x - n.rect.xMin();
        case 1: return n.rect.xMax() - l.x;
        case 2: return l.y - n.rect.yMin();
        default: return n.rect.yMax() - l.y;
      }
    };
    tmp.clear();
    const std::size_t count = poly.size();
    for (std::size_t i = 0; i < count; ++i) {
      const CV& cur = poly[i];
      const CV& prev = poly[(i + count - 1) % count];
      const float dc = dist(cur), dp = dist(prev);
      if (dc >= 0) {
        if (dp < 0) tmp.push_back(Lerp(prev, cur, dp / (dp - dc)));
        tmp.push_back(cur);
      } else if (dp >= 0) {
        tmp.push_back(Lerp(prev, cur, dp / (dp - dc)));
      }
    }
    poly.swap(tmp);
  }
}

enum class Cover { Outside, Inside, Partial };

// A rectangle's corners through a matrix, in the order Classify takes them.
void WorldCorners(const Matrix4x4& m, const Rect& r, Vec3 out[4]) {
  out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

// Where the world box of a mesh lies relative to one mask.
Cover Classify(const ClipNode& n, const Vec3 corners[4]) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const Vec3 l = n.to_local.MultiplyPoint3x4(corners[i]);
    x0 = std::min(x0, l.x);
    y0 = std::min(y0, l.y);
    x1 = std::max(x1, l.x);
    y1 = std::max(y1, l.y);
  }
  if (x1 < n.rect.xMin() || x0 > n.rect.xMax() || y1 < n.rect.yMin() || y0 > n.rect.yMax()) return Cover::Outside;
  if (x0 >= n.rect.xMin() && x1 <= n.rect.xMax() && y0 >= n.rect.yMin() && y1 <= n.rect.yMax()) return Cover::Inside;
  return Cover::Partial;
}

// Whether an element that draws inside its box lies wholly outside one of the masks over it.
bool CulledByMasks(const MaskCull* cull, const RectTransform& rt, const std::vector<ClipNode>& clips, int clip) {
  if (!cull || clip < 0 || !g_mask_culling || !cull->isActiveAndEnabled()) return false;
  const Rect r = rt.rect();
  const float m = cull->margin;
  Vec3 corners[4];
  WorldCorners(rt.transform()->localToWorldMatrix(),
               Rect::MinMaxRect(r.xMin() - m, r.yMin() - m, r.xMax() + m, r.yMax() + m), corners);
  for (int c = clip; c >= 0; c = clips[static_cast<std::size_t>(c)].parent)
    if (Classify(clips[static_cast<std::size_t>(c)], corners) == Cover::Outside) return true;
  return false;
}

}  // namespace

void Walk(const Canvas& canvas, std::vector<DrawItem>& items, std::vector<ClipNode>& clips) {
  Transform* t = canvas.transform();
  // Masks and groups above a nested canvas that sorts on its own still apply to it.
  float alpha = 1.0f;
  bool raycastable = true;
  int clip = -1;
  if (!canvas.isRootCanvas()) {
    std::vector<Transform*> chain;
    for (Transform* p = t->parent(); p; p = p->parent()) chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    for (Transform* p : chain) {
      GameObject* go = p->gameObject();
      // Under a switched-off canvas nothing shows, whatever sorts on its own.
      if (auto* cv = go->GetComponent<Canvas>(); cv && !cv->enabled()) return;
      if (auto* g = go->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
        alpha = g->ignoreParentGroups ? g->alpha() : alpha * g->alpha();
        raycastable = g->ignoreParentGroups ? g->blocksRaycasts : raycastable && g->blocksRaycasts;
      }
      if (auto* m = go->GetComponent<RectMask>(); m && m->isActiveAndEnabled()) {
        clips.push_back({p->worldToLocalMatrix(), m->ClipRect(), clip});
        clip = static_cast<int>(clips.size()) - 1;
      }
    }
  }
  WalkNode(t, canvas.GetComponent<RectTransform>(), canvas, alpha, raycastable, clip, items, clips);
}

namespace {

// Records the tree under `rt` in draw order as far as a walk reaches now: a hidden element is
// kept without its subtree. False when an element without a rectangle was met: changes of its
// children are not reported.
bool KeepNode(const RectTransform& rt, const Canvas& root, int parent, KeptWalk& kept) {
  const RectTransform::Node& node = rt.node();
  const int at = static_cast<int>(kept.nodes.size());
  KeptWalk::Node& n = kept.nodes.emplace_back();
  n.object = rt.gameObject();
  n.nested = node.canvas && node.canvas != &root ? static_cast<const Canvas*>(node.canvas) : nullptr;
  n.group = node.group;
  n.mask = node.mask;
  n.cull = node.cull;
  n.rect = &rt;
  n.parent = parent;
  n.end = at + 1;
  n.unexplored = !n.object->activeInHierarchy() ||
                 (n.nested && (!n.nested->enabled() || n.nested->overrideSorting()));
  n.graphics_begin = n.graphics_end = static_cast<int>(kept.graphics.size());
  if (n.unexplored) return true;
  kept.graphics.insert(kept.graphics.end(), node.graphics.begin(), node.graphics.end());
  n.graphics_end = static_cast<int>(kept.graphics.size());
  for (const RectTransform* child : node.child_rects)
    if (!child || !KeepNode(*child, root, at, kept)) return false;
  kept.nodes[static_cast<std::size_t>(at)].end = static_cast<int>(kept.nodes.size());
  return true;
}

bool g_kept_walks = true;
int g_last_known = 0;

}  // namespace

int LastDrawKnown() { return g_last_known; }

void SetKeptWalks(bool on) { g_kept_walks = on; }
void SetMaskCulling(bool on) { g_mask_culling = on; }
bool KeptWalks() { return g_kept_walks; }

namespace {

bool KeepTree(const Canvas& canvas, const RectTransform& rt, KeptWalk& kept) {
  kept.nodes.clear();
  kept.graphics.clear();
  kept.component_epoch = ComponentEpoch();
  kept.tree_epoch = TreeEpoch();
  ++kept.walks;
  kept.keepable = KeepNode(rt, canvas, -1, kept);
  kept.kept = kept.keepable;
  return kept.keepable;
}

// As WalkNode, over the kept list: an inactive element or a nested canvas that is off or sorts
// on its own skips its subtree; a group fades its own graphics and its subtree, a mask clips its
// subtree only. False when a part hidden at the last walk shows: it is not in the list.
bool FromKept(KeptWalk& kept, std::vector<DrawItem>& items, std::vector<ClipNode>& clips) {
  const std::size_t n = kept.nodes.size();
  kept.alpha.resize(n);
  kept.raycast.resize(n);
  kept.clip.resize(n);
  const KeptWalk::Node* nodes = kept.nodes.data();
  for (std::size_t i = 0; i < n;) {
    // The elements' objects lie all over the heap and start cold; the list is read in order.
    if (i + 8 < n) {
      const char* go = reinterpret_cast<const char*>(nodes[i + 8].object);
      __builtin_prefetch(go);
      __builtin_prefetch(go + 64);
    }
    const KeptWalk::Node& node = nodes[i];
    if (!node.object->activeInHierarchy() ||
        (node.nested && (!node.nested->enabled() || node.nested->overrideSorting()))) {
      i = static_cast<std::size_t>(node.end);
      continue;
    }
    float alpha = 1.0f;
    bool raycastable = true;
    int clip = -1;
    if (node.parent >= 0) {
      const std::size_t p = static_cast<std::size_t>(node.parent);
      alpha = kept.alpha[p];
      raycastable = kept.raycast[p] != 0;
      clip = kept.clip[p];
    }
    // Culled before its subtree is needed: a part hidden at the last walk may stay unexplored.
    if (CulledByMasks(node.cull, *node.rect, clips, clip)) {
      i = static_cast<std::size_t>(node.end);
      continue;
    }
    if (node.unexplored) return false;
    ApplyGroup(node.group, alpha, raycastable);
    for (int k = node.graphics_begin; k < node.graphics_end; ++k) {
      Graphic* gr = kept.graphics[static_cast<std::size_t>(k)];
      if (gr->enabled()) items.push_back({gr, alpha, clip, raycastable});
    }
    if (const RectMask* m = node.mask; m && m->isActiveAndEnabled()) {
      clips.push_back({node.object->transform()->worldToLocalMatrix(), m->ClipRect(), clip});
      clip = static_cast<int>(clips.size()) - 1;
    }
    kept.alpha[i] = alpha;
    kept.raycast[i] = raycastable;
    kept.clip[i] = clip;
    ++i;
  }
  return true;
}

}  // namespace

void WalkKept(const Canvas& canvas, KeptWalk& kept, std::vector<DrawItem>& items, std::vector<ClipNode>& clips) {
  if (!g_kept_walks) {  // the kept list stays as it was
    Walk(canvas, items, clips);
    return;
  }
  const RectTransform* rt = canvas.GetComponent<RectTransform>();
  // A nested canvas inherits from the chain above it, which is not watched: walked every time.
  if (!rt || !canvas.isRootCanvas()) {
    kept.kept = false;
    Walk(canvas, items, clips);
    return;
  }
  const std::size_t items_at = items.size(), clips_at = clips.size();
  for (int pass = 0;; ++pass) {
    if (pass > 0 || !kept.kept || kept.component_epoch != ComponentEpoch() || kept.tree_epoch != TreeEpoch()) {
      items.resize(items_at);
      clips.resize(clips_at);
      if (!KeepTree(canvas, *rt, kept)) {
        Walk(canvas, items, clips);
        return;
      }
    }
    // The walk just made holds everything that shows now, so a second pass always completes.
    if (FromKept(kept, items, clips) || pass > 0) return;
  }
}

std::uint64_t ClipGeneration(KeptWalk& kept, const std::vector<ClipNode>& clips) {
  // Generations are shared by every canvas, so a graphic moved to another tree never matches.
  static std::uint64_t next = 0;
  constexpr std::size_t kWords = 16 + 4 + 1;
  thread_local std::vector<std::uint32_t> bits;
  bits.resize(clips.size() * kWords);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    std::uint32_t* at = bits.data() + i * kWords;
    const float rect[4] = {clips[i].rect.x, clips[i].rect.y, clips[i].rect.width, clips[i].rect.height};
    std::memcpy(at, clips[i].to_local.m, 16 * sizeof(float));
    std::memcpy(at + 16, rect, sizeof rect);
    at[20] = static_cast<std::uint32_t>(clips[i].parent);
  }
  if (kept.clip_generation == 0 || bits != kept.clip_bits) {
    kept.clip_bits = bits;
    kept.clip_generation = ++next;
  }
  return kept.clip_generation;
}

bool InsideClips(const std::vector<ClipNode>& clips, int clip, Vec3 world) {
  for (int c = clip; c >= 0; c = clips[c].parent) {
    const Vec3 l = clips[c].to_local.MultiplyPoint3x4(world);
    const Rect& r = clips[c].rect;
    if (l.x < r.xMin() || l.x > r.xMax() || l.y < r.yMin() || l.y > r.yMax()) return false;
  }
  return true;
}

namespace {

// One part of one graphic's mesh, ready to submit.
struct PartRef {
  const DrawItem* item;
  Graphic* graphic;
  const UiMesh* mesh;
  const UiMesh::Part* part;
  const Matrix4x4* to_world;
  Color multiply;
  int partial_start, partial_count;  // into the cutting masks list
  const Material* material;
  Texture* texture;
  bool batched;  // drawn with the batching material in `mode`
  UiMode mode;
  bool known;  // the graphic is as at its last submit: its kept parts are current
};

bool SpriteUvsFit(const UiMesh& mesh, const UiMesh::Part& part) {
  for (std::uint32_t k = 0; k < part.index_count; ++k)
    if (!SpriteUvFits(mesh.vertices[mesh.indices[part.index_start + k]].uv.x)) return false;
  return true;
}

// The same, answered from the graphic's cache while its mesh is unchanged.
bool SpriteUvsFitCached(Graphic& g, const UiMesh& mesh, const UiMesh::Part& part) {
  Graphic::SubmitCache& cache = g.submitCache();
  const std::size_t index = static_cast<std::size_t>(&part - mesh.parts.data());
  if (index >= 64) return SpriteUvsFit(mesh, part);
  if (cache.fit_version != g.meshVersion()) {
    cache.fit_version = g.meshVersion();
    cache.fit_known = cache.fit = 0;
  }
  const std::uint64_t bit = std::uint64_t{1} << index;
  if (!(cache.fit_known & bit)) {
    cache.fit_known |= bit;
    if (SpriteUvsFit(mesh, part)) cache.fit |= bit;
  }
  return (cache.fit & bit) != 0;
}

// The submission walks items whose graphics, game objects and transforms lie all over the heap
// and start cold each frame (the GL work in between used the caches): their lines are asked for
// a few items ahead, each step of the pointer chain once the step before it has arrived.
// Inlined by force: as a function of its own it reads memory and writes nothing, so the compiler
// takes it for pure and drops the unused call, prefetches and all.
[[gnu::always_inline]] inline void PrefetchItem(const std::vector<DrawItem>& items, std::size_t i) {
  constexpr std::size_t kObject = 6, kChain = 3;
  if (i + kObject < items.size()) {
    const char* g = reinterpret_cast<const char*>(items[i + kObject].graphic);
    for (std::size_t at = 0; at < sizeof(Graphic); at += 64) __builtin_prefetch(g + at);
  }
  if (i + kChain < items.size()) {
    Graphic* g = items[i + kChain].graphic;
    // What an unchanged graphic hands over lies in its cache's own blocks: the parts it drew
    // and the first part's kept submission (their vertices are asked for as they are emitted).
    Graphic::SubmitCache& cache = g->submitCache();
    __builtin_prefetch(cache.draws.data());
    if (!cache.cutting.empty()) __builtin_prefetch(cache.cutting.data());
    if (const char* part = reinterpret_cast<const char*>(cache.parts.data()))
      for (std::size_t at = 0; at < sizeof(Graphic::SubmitCache::Part); at += 64) __builtin_prefetch(part + at);
    if (const GameObject* go = g->gameObject()) {
      __builtin_prefetch(go);
      if (const Transform* t = go->transform()) {
        const char* tp = reinterpret_cast<const char*>(t);
        for (std::size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(tp + at);
      }
    }
  }
}

// The graphic's kept submission of a part, emptied when its mesh, placement or tint changed.
Graphic::SubmitCache::Part& CachedPart(const PartRef& r) {
  const UiMesh& mesh = *r.mesh;
  const Matrix4x4& m = *r.to_world;
  Graphic::SubmitCache& cache = r.graphic->submitCache();
  if (cache.mesh_version != r.graphic->meshVersion() || !(cache.to_world == m) || !(cache.multiply == r.multiply) ||
      cache.parts.size() != mesh.parts.size()) {
    cache.mesh_version = r.graphic->meshVersion();
    cache.to_world = m;
    cache.multiply = r.multiply;
    cache.parts.resize(mesh.parts.size());
    for (auto& p : cache.parts) p.valid = p.clipped_valid = false;
  }
  return cache.parts[static_cast<std::size_t>(r.part - mesh.parts.data())];
}

// The kept submission of a part of a graphic whose stamp held: the last submit checked it.
Graphic::SubmitCache::Part& KnownPart(const PartRef& r) {
  return r.graphic->submitCache().parts[static_cast<std::size_t>(r.part - r.mesh->parts.data())];
}

// What a graphic's kept submission was made under besides its own inputs: the batching state
// and the stock materials it compares against. A new generation whenever any differs.
std::uint64_t SubmitGeneration(const Material* text, const Material* sprite, const Texture* white, bool batching) {
  struct Seen {
    const Material* text = nullptr;
    const Material* sprite = nullptr;
    const Texture* white = nullptr;
    bool batching = false;
    std::uint64_t batch_generation = 0;
    std::uint64_t generation = 0;
  };
  static Seen seen;
  const std::uint64_t batch = BatchGeneration();
  if (seen.generation == 0 || seen.text != text || seen.sprite != sprite || seen.white != white ||
      seen.batching != batching || seen.batch_generation != batch) {
    const std::uint64_t next = seen.generation + 1;
    seen = {text, sprite, white, batching, batch, next};
  }
  return seen.generation;
}

// The kept vertices and indices an unchanged part hands over, asked for a few parts before it is
// emitted (its cache entry came in with its graphic). Their first lines: the copy streams on.
constexpr std::size_t kEmitAhead = 2;
[[gnu::always_inline]] inline void PrefetchKept(const PartRef& r) {
  if (!r.known) return;
  const Graphic::SubmitCache::Part& cp = KnownPart(r);
  const bool clipped = r.partial_count > 0;
  const char* v = reinterpret_cast<const char*>(clipped ? cp.clipped_vertices.data() : cp.vertices.data());
  const char* i = reinterpret_cast<const char*>(clipped ? cp.clipped_indices.data() : cp.indices.data());
  __builtin_prefetch(v);
  __builtin_prefetch(v + 64);
  __builtin_prefetch(i);
}

void EmitPart(DrawContext& context, const DrawState& st, const PartRef& r, bool remap) {
  const UiMesh& mesh = *r.mesh;
  const UiMesh::Part& part = *r.part;
  const Matrix4x4& m = *r.to_world;
  // An unchanged graphic hands over what it submitted last frame.
  Graphic::SubmitCache::Part& cp = r.known ? KnownPart(r) : CachedPart(r);
  if (!cp.valid || cp.remap != remap || cp.mode != static_cast<int>(r.mode)) {
    std::uint32_t lo = UINT32_MAX, hi = 0;
    for (std::uint32_t k = 0; k < part.index_count; ++k) {
      const std::uint32_t i = mesh.indices[part.index_start + k];
      lo = std::min(lo, i);
      hi = std::max(hi, i);
    }
    const int nv = static_cast<int>(hi - lo + 1);
    const bool tint = !(r.multiply == Color::white());
    cp.vertices.resize(static_cast<std::size_t>(nv));
    for (int i = 0; i < nv; ++i) {
      const UiVertex& v = mesh.vertices[lo + i];
      Color32 c = v.color;
      if (tint) c = Color32::FromColor(c.ToColor() * r.multiply);
      const Vec2 uv = remap ? UiBatchUv(r.mode, v.uv) : v.uv;
      cp.vertices[static_cast<std::size_t>(i)] = BatchVertex(m.MultiplyPoint3x4({v.position.x, v.position.y, 0}), c, uv);
    }
    cp.indices.resize(part.index_count);
    for (std::uint32_t k = 0; k < part.index_count; ++k) cp.indices[k] = mesh.indices[part.index_start + k] - lo;
    cp.valid = true;
    cp.remap = remap;
    cp.mode = static_cast<int>(r.mode);
  }
  context.Triangles(st, cp.vertices, cp.indices);
}

}  // namespace

int DrawItems(DrawContext& context, const std::vector<DrawItem>& items, const std::vector<ClipNode>& clips,
              std::uint64_t clip_generation) {
  int drawn = 0;
  // Kept from one submit to the next so a steady frame allocates nothing; a submit never runs
  // inside another on the same thread.
  struct Scratch {
    std::vector<int> partial;
    std::vector<CV> poly, tmp;
    std::vector<BatchVertex> out_v;
    std::vector<std::uint32_t> out_i;
    std::vector<PartRef> refs;
    std::vector<std::uint32_t> key;
  };
  thread_local Scratch scratch;
  std::vector<int>& partial = scratch.partial;
  std::vector<CV>& poly = scratch.poly;
  std::vector<CV>& tmp = scratch.tmp;
  std::vector<BatchVertex>& out_v = scratch.out_v;
  std::vector<std::uint32_t>& out_i = scratch.out_i;
  std::vector<PartRef>& refs = scratch.refs;
  std::vector<std::uint32_t>& key = scratch.key;
  partial.clear();
  refs.clear();
  const Material* text_material = TextMaterial();
  const Material* sprite_material = Material::DefaultSprite().get();
  const Texture* white = Texture2D::White().get();
  const bool batching = UiBatching();
  const std::uint64_t generation = SubmitGeneration(text_material, sprite_material, white, batching);
  const bool keep = KeptWalks();
  int known = 0;
  for (std::size_t n = 0; n < items.size(); ++n) {
    PrefetchItem(items, n);
    const DrawItem& item = items[n];
    Graphic* g = item.graphic;
    const Color tint = g->tint();
    const Color multiply{tint.r, tint.g, tint.b, tint.a * item.alpha};
    if (multiply.a <= 0.0f) continue;
    const Transform* t = g->transform();
    Graphic::SubmitCache& cache = g->submitCache();
    Graphic::SubmitCache::Stamp& stamp = cache.stamp;
    // Unchanged since its last submit (placement, tint and fade, masks, mesh and its inputs,
    // materials): what it made then is handed over without reading its mesh, rectangle or
    // materials. The mesh check comes last: a label's compares its outside inputs.
    if (keep && stamp.valid && stamp.world_changes == t->worldChanges() && stamp.draw_changes == g->drawChanges() &&
        stamp.multiply == multiply && stamp.clip == item.clip && stamp.generation == generation &&
        (item.clip < 0 || (clip_generation != 0 && stamp.clip_generation == clip_generation)) && !g->readsLive() &&
        stamp.mesh_version == g->meshVersion() && !g->MeshDue()) {
      if (!stamp.drew) continue;
      ++drawn;
      ++known;
      const int partial_start = static_cast<int>(partial.size());
      partial.insert(partial.end(), cache.cutting.begin(), cache.cutting.end());
      const UiMesh& mesh = g->builtMesh();
      const Matrix4x4& m = t->localToWorldMatrix();
      for (const Graphic::SubmitCache::PartDraw& d : cache.draws)
        refs.push_back({&item, g, &mesh, &mesh.parts[d.part], &m, multiply, partial_start,
                        static_cast<int>(cache.cutting.size()), d.material, d.texture, d.batched,
                        static_cast<UiMode>(d.mode), true});
      continue;
    }
    const UiMesh& mesh = g->Mesh();
    const Matrix4x4& m = t->localToWorldMatrix();
    stamp = {true, false, item.clip, t->worldChanges(), g->drawChanges(), g->meshVersion(), generation,
             clip_generation, multiply};
    cache.draws.clear();
    cache.cutting.clear();
    if (mesh.indices.empty()) continue;
    const int partial_start = static_cast<int>(partial.size());
    if (item.clip >= 0) {
      // Cull against the masks by the mesh's box; note the masks that cut it.
      Vec3 corners[4];
      WorldCorners(m, g->MeshBounds(), corners);
      bool outside = false;
      for (int c = item.clip; c >= 0 && !outside; c = clips[c].parent) {
        const Cover cover = Classify(clips[c], corners);
        if (cover == Cover::Outside) outside = true;
        if (cover == Cover::Partial) partial.push_back(c);
      }
      if (outside) {
        partial.resize(static_cast<std::size_t>(partial_start));
        continue;
      }
    }
    ++drawn;
    stamp.drew = true;
    cache.cutting.assign(partial.begin() + partial_start, partial.end());
    for (const UiMesh::Part& part : mesh.parts) {
      if (part.index_count == 0) continue;
      PartRef r{&item, g, &mesh, &part, &m, multiply, partial_start, static_cast<int>(partial.size()) - partial_start,
                nullptr, nullptr, false, UiMode::Sprite, false};
      r.material = part.material ? part.material : g->EffectiveMaterial();
      if (g->material() && part.material == text_material) r.material = g->material().get();
      r.texture = part.texture ? part.texture : g->mainTexture();
      // Stock sprites, solid quads and stock text share the batching material.
      if (!batching) {
      } else if (r.material == text_material) {
        r.batched = UiBatchMaterial(r.texture) != nullptr;
        r.mode = UiMode::Text;
      } else if (r.material == sprite_material) {
        r.mode = r.texture == white ? UiMode::Solid : UiMode::Sprite;
        r.batched = r.mode == UiMode::Solid || SpriteUvsFitCached(*g, mesh, part);
      }
      refs.push_back(r);
      cache.draws.push_back({static_cast<std::uint32_t>(&part - mesh.parts.data()), r.batched, static_cast<int>(r.mode),
                             r.material, r.texture});
    }
  }

  // Runs of batched parts that agree on one sprite page and one font page draw as one state. A
  // run whose parts all had one state anyway keeps it (and its shader).
  std::size_t i = 0;
  while (i < refs.size()) {
    DrawState st;
    st.material = refs[i].material;
    st.texture = refs[i].texture;
    std::size_t end = i + 1;
    bool remap = false;
    if (refs[i].batched) {
      Texture* sprite_page = nullptr;
      Texture* font_page = nullptr;
      for (end = i; end < refs.size() && refs[end].batched; ++end) {
        const PartRef& r = refs[end];
        if (r.mode == UiMode::Sprite) {
          if (sprite_page && sprite_page != r.texture) break;
          sprite_page = r.texture;
        } else if (r.mode == UiMode::Text) {
          if (font_page && font_page != r.texture) break;
          font_page = r.texture;
        }
      }
      for (std::size_t k = i; k < end && !remap; ++k)
        remap = refs[k].material != st.material || refs[k].texture != st.texture;
      if (remap) {
        st.material = UiBatchMaterial(font_page);
        st.texture = sprite_page ? sprite_page : Texture2D::White().get();
      }
    }
    for (std::size_t k = i; k < end; ++k) {
      const PartRef& r = refs[k];
      if (k + kEmitAhead < refs.size()) PrefetchKept(refs[k + kEmitAhead]);
      if (r.partial_count == 0) {
        EmitPart(context, st, r, remap);
        continue;
      }
      // Clipped: each triangle against each cutting mask, re-triangulated as a fan; kept while
      // the part, its placement and tint and the cutting masks are the same bits as last time.
      Graphic::SubmitCache::Part& cp = r.known ? KnownPart(r) : CachedPart(r);
      if (r.known && cp.clipped_valid && cp.clipped_remap == remap && cp.clipped_mode == static_cast<int>(r.mode)) {
        if (!cp.clipped_indices.empty()) context.Triangles(st, cp.clipped_vertices, cp.clipped_indices);
        continue;
      }
      key.clear();
      for (int c = 0; c < r.partial_count; ++c) {
        const ClipNode& cn = clips[static_cast<std::size_t>(partial[static_cast<std::size_t>(r.partial_start + c)])];
        const float rect[4] = {cn.rect.x, cn.rect.y, cn.rect.width, cn.rect.height};
        const std::size_t at = key.size();
        key.resize(at + 20);
        std::memcpy(key.data() + at, cn.to_local.m, 16 * sizeof(float));
        std::memcpy(key.data() + at + 16, rect, sizeof rect);
      }
      if (cp.clipped_valid && cp.clipped_remap == remap && cp.clipped_mode == static_cast<int>(r.mode) &&
          cp.clip_key == key) {
        if (!cp.clipped_indices.empty()) context.Triangles(st, cp.clipped_vertices, cp.clipped_indices);
        continue;
      }
      const UiMesh& mesh = *r.mesh;
      const UiMesh::Part& part = *r.part;
      const Matrix4x4& m = *r.to_world;
      const bool tinted = !(r.multiply == Color::white());
      out_v.clear();
      out_i.clear();
      for (std::uint32_t t = 0; t + 2 < part.index_count + 0u; t += 3) {
        poly.clear();
        for (int j = 0; j < 3; ++j) {
          const UiVertex& v = mesh.vertices[mesh.indices[part.index_start + t + j]];
          Color c = v.color.ToColor();
          if (tinted) c = c * r.multiply;
          poly.push_back({m.MultiplyPoint3x4({v.position.x, v.position.y, 0}), c, v.uv});
        }
        for (int c = 0; c < r.partial_count; ++c) ClipAgainst(poly, clips[partial[r.partial_start + c]], tmp);
        if (poly.size() < 3) continue;
        const std::uint32_t base = static_cast<std::uint32_t>(out_v.size());
        for (const CV& v : poly)
          out_v.emplace_back(v.w, Color32::FromColor(v.c), remap ? UiBatchUv(r.mode, v.uv) : v.uv);
        for (std::uint32_t j = 1; j + 1 < poly.size(); ++j) {
          out_i.push_back(base);
          out_i.push_back(base + j);
          out_i.push_back(base + j + 1);
        }
      }
      cp.clipped_vertices.assign(out_v.begin(), out_v.end());
      cp.clipped_indices.assign(out_i.begin(), out_i.end());
      cp.clip_key.swap(key);
      cp.clipped_valid = true;
      cp.clipped_remap = remap;
      cp.clipped_mode = static_cast<int>(r.mode);
      if (!out_i.empty()) context.Triangles(st, out_v, out_i);
    }
    i = end;
  }
  g_last_known = known;
  return drawn;
}

}  // namespace orv::ui::detail
