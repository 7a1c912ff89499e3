#pragma once
// Puts the features' own buttons into the HUD's icon column and tells the column when to show
// them. The HUD and the features do not know each other; the gameplay scene joins them here.
namespace orv::gameui {
class GameplayUI;
}

namespace orv {

void PlaceHudFeatureButtons(gameui::GameplayUI* hud);

}  // namespace orv
