#pragma once
// Internals shared by canvases and the event system: the walk over a canvas tree that yields
// graphics in draw order with their inherited alpha and clip chain, the drawing of those items
// and the overlay camera.
#include <vector>

#include "engine/render/draw.h"
#include "engine/ui/canvas.h"

namespace orv::ui {
class Graphic;
}

namespace orv::ui::detail {

// A rectangle mask: its rectangle in its own space and the world-to-mask transform.
struct ClipNode {
  Matrix4x4 to_local;
  Rect rect;
  int parent = -1;
};

struct DrawItem {
  Graphic* graphic = nullptr;
  float alpha = 1.0f;
  int clip = -1;             // innermost mask, chained through ClipNode::parent
  bool raycastable = true;   // no canvas group above blocks raycasts
};

// Graphics of a draw root (a root canvas, or a nested one that sorts on its own) in draw order.
void Walk(const Canvas& canvas, std::vector<DrawItem>& items, std::vector<ClipNode>& clips);
// The same items and masks from a walk kept in `kept`, walked again only when the tree's shape
// changed; a tree with an element that has no rectangle is walked every time.
void WalkKept(const Canvas& canvas, KeptWalk& kept, std::vector<DrawItem>& items, std::vector<ClipNode>& clips);
// Off: every draw walks the whole tree (for comparisons).
void SetKeptWalks(bool on);
bool KeptWalks();
// Off: subtrees marked with MaskCull are walked and drawn wherever they lie (for comparisons).
void SetMaskCulling(bool on);
// The generation of a draw's masks: the last one while they are bit for bit those of the draw
// before (kept in `kept`), else a new one.
std::uint64_t ClipGeneration(KeptWalk& kept, const std::vector<ClipNode>& clips);
// How many graphics the last DrawItems handed over unread (tests and benchmarks).
int LastDrawKnown();
// Draws the items; returns how many graphics drew something. With kept walks on, a graphic whose
// inputs are unchanged since its last submit hands over what it made then without being read;
// its masks count as unchanged only under the same nonzero `clip_generation`.
int DrawItems(DrawContext& context, const std::vector<DrawItem>& items, const std::vector<ClipNode>& clips,
              std::uint64_t clip_generation = 0);
// Whether a world point lies inside every mask of a chain.
bool InsideClips(const std::vector<ClipNode>& clips, int clip, Vec3 world);

int OverlayLayer();
Camera* OverlayCamera(bool create);
void ConfigureOverlayCamera();

}  // namespace orv::ui::detail
