#pragma once
// Where the asteroid event's bottom bar puts its buttons (x of each centre in the bar's own
// coordinates, 0 in the middle). Out of the ad-ROAS mode the shop and upgrades buttons keep their
// authored places and the boost button is hidden. In the mode the boost button shows, the shop
// mirrors the exit button (x = -exit) and the upgrades button sits midway between the boost
// button's right edge and the shop's left edge. Only x moves.
namespace orv::events {

struct AsteroidTabBarLayout {
  struct Authored {
    float exit_x = 0, shop_x = 0, upgrades_x = 0, boost_x = 0;
    float shop_width = 0, boost_width = 0;
  };
  bool boost_shown = false;
  float shop_x = 0, upgrades_x = 0;

  static AsteroidTabBarLayout For(const Authored& a, bool ad_roas);
};

}  // namespace orv::events
