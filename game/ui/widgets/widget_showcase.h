#pragma once
// Screens that show the widgets at work on a phone-shaped canvas, for the review scenarios and
// the screenshot checks: a claimed reward flying gems into a gem readout, and pop-up texts and a
// message toast over a recycled leaderboard list. Development aids, not game screens.
#include "engine/ui/canvas.h"
#include "game/ui/widgets/virtual_scroll_list.h"

namespace orv::widgets {

struct Showcase {
  ui::Canvas* canvas = nullptr;
  Ref<RectTransform> gem_readout;  // the top bar's gem counter
  Ref<RectTransform> reward;       // the claimed reward's panel
  Ref<VirtualScrollList> list;     // the leaderboard (toast screen only)
};

// A top bar with the wallets and a reward panel whose gems fly to the bar every `every` seconds
// (the first fly starts at once).
Showcase BuildRewardFlyShowcase(float every = 2.6f);
// The top bar, a leaderboard of 40 rows in a recycled list, credit pop-ups rising over it and a
// message toast, replayed every `every` seconds.
Showcase BuildToastShowcase(float every = 1.6f);

}  // namespace orv::widgets
