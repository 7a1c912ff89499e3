#pragma once
// The gameplay HUD built with the screen kit: the wallet bar at the top, the run strip under it
// (planet, galaxy, cells broken, multiplier), the bottom tab bar with badges and pointers, and
// the fade overlay, all wired into a GameplayUI.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/ui/kit/kit.h"
#include "game/hud/gameplay_ui.h"

namespace orv::gameui {

struct HudViewOptions {
  std::vector<TabData> tabs;  // empty: the six tabs of the game, all but the main one coming soon
  Ref<GameObject> main_page;  // the run's main page; a transparent one when absent
};

// The six tabs in bar order; page templates come from the owning subsystems, and a tab without one
// is shown locked as coming soon (never as an empty page).
std::vector<TabData> DefaultTabs();

// Gives a tab its page (an empty template locks it as coming soon again).
void SetTabPage(std::vector<TabData>& tabs, TabIds id, PageTemplate page, PageWarmSteps warm = {});

// A feature button in the icon column's look: the glyph on a square raised button, with an
// optional short caption (a countdown, a count) on a tag along its foot. Hand it to
// `GameplayUI::Icons->SetButton(slot, ...)`; the feature keeps its own badges and texts on it.
inline constexpr float kIconButtonSize = 88;
GameObject* BuildIconButton(int glyph, std::string_view caption = {}, std::function<void()> on_click = {});

// Keeps the icon column's rows to the buttons that fit above `BottomInset` (canvas units from the
// canvas's foot); further buttons start another column, and where the columns would reach
// `RightEdge` (canvas x from the left, the minimap and side widget; 0: no limit) the column scales
// down so every shown button stays clear. The main page's layout moves both with the list.
class IconColumnFit final : public Component {
 public:
  float BottomInset = 160;
  float RightEdge = 0;
  void LateUpdate() override;
};

// Builds the HUD on its own canvas; Init is left to the caller (the game controller).
GameplayUI* BuildHud(HudViewOptions options = {});

}  // namespace orv::gameui
