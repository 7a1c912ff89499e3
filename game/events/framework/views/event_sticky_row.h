#pragma once
// Where the board shows the player's own row while its list scrolls: in its place while that
// place is wholly in view, else a copy pinned to the viewport's top or bottom edge (scaled up a
// little, the real row hidden so it is not seen twice). Plain arithmetic and state, no widgets:
// the board feeds it the list's geometry each frame and applies what it says.
namespace orv::events {

enum class StickyEdge { None, Top, Bottom };  // None: the own row shows in its place

class EventStickyRow {
 public:
  static constexpr float kPinnedScale = 1.02f;
  static constexpr float kScaleSeconds = 0.16f;

  // `rank` 1-based; below 1 the player is on the board without a place yet (pinned below).
  void Bind(int rank);
  void Unbind();
  bool bound() const { return bound_; }
  int rank() const { return rank_; }

  // `row_top`: the own row's top below the viewport's top (its offset in the content minus the
  // content's scroll). Returns the edge it pins to this frame; `dt` in unscaled seconds.
  StickyEdge Update(float row_top, float row_height, float viewport_height, float dt);
  // Which edge a row at `row_top` needs, without changing any state.
  static StickyEdge EdgeFor(int rank, float row_top, float row_height, float viewport_height);
  // The scroll that centres a row at `row_top_offset` in the viewport as far as the content allows.
  static float CentredScroll(float row_top_offset, float row_height, float viewport_height, float content_height);

  StickyEdge edge() const { return edge_; }
  bool pinned() const { return edge_ != StickyEdge::None; }
  bool realRowHidden() const { return pinned(); }
  float scale() const;

 private:
  void GoIdle();

  bool bound_ = false;
  int rank_ = 0;
  StickyEdge edge_ = StickyEdge::None;
  float tween_ = 0;  // seconds since pinning began
};

}  // namespace orv::events
