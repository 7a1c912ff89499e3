#include "game/events/asteroid/scene/asteroid_tab_bar_layout.h"

namespace orv::events {

AsteroidTabBarLayout AsteroidTabBarLayout::For(const Authored& a, bool ad_roas) {
  AsteroidTabBarLayout l;
  l.boost_shown = ad_roas;
  if (!ad_roas) {
    l.shop_x = a.shop_x;
    l.upgrades_x = a.upgrades_x;
    return l;
  }
  l.shop_x = -a.exit_x;
  // The boost button's right edge is measured from where it is authored (a centred boost button
  // gives the edge boost_width / 2).
  const float boost_right = a.boost_x + a.boost_width / 2;
  l.upgrades_x = ((l.shop_x - a.shop_width / 2) + boost_right) / 2;
  return l;
}

}  // namespace orv::events
