// What the tournament installs into the game's shared layers at start: its HUD entry. It plays on
// the main run's layout, so the HUD has no layout of its own to switch; its button has its own slot in
// the column, and its window is followed by its state events alone.
#include "game/hud/hud_modes.h"

namespace orv::events {
namespace {

const gameui::HudModeRegistration kHud{EventModeId::Tournament, {.button = gameui::IconSlot::Head3}};

}  // namespace
}  // namespace orv::events
