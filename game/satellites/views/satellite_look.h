#pragma once
// The satellites' generated look, composed of sprite-factory shapes: a glowing hull in the
// rarity's colour between two solar wings, with the weapon's mark (drill: a point toward the
// planet, nova: a star, bomber: a round shell). The same figure for the run and for the screens.
#include "engine/core/game_object.h"
#include "engine/render/render_types.h"
#include "engine/ui/kit/kit.h"
#include "game/satellites/satellite_config.h"

namespace orv::widgets {
class NotificationUI;
}

namespace orv::satellites {

struct SatelliteLook {
  // The colour of a rarity in the game's one look (common grey-blue to ultimate gold).
  static Color RarityColor(ItemRarity rarity);
  // The figure in the world, about one unit wide at scale 1, drawn from `sorting` upward.
  static void BuildWorld(Transform* parent, SatelliteWeaponType weapon, const Color& tint, int sorting);
  // The figure as interface images filling a square of `size` pixels centred in `parent`.
  // `shade` multiplies every part (a locked satellite is drawn dimmed).
  static void BuildUi(GameObject* parent, SatelliteWeaponType weapon, const Color& tint, float size,
                      const Color& shade = Color::white());
  // The warning badge ("!") in a button's top-right corner, off until enabled.
  static widgets::NotificationUI* Badge(ui::kit::Parent parent);
};

}  // namespace orv::satellites
