#pragma once
// The dark-matter buy button the supernova screens' rows and cards share: a press buys and shows a
// refusal's own reason, a tap while it is disabled reports the shortfall, and the caption shows the
// price tinted by whether the balance covers it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/supernova/supernova_system.h"

namespace orv::supernova {

class DarkMatterBuyButton {
 public:
  struct Purchase {
    std::function<bool(SupernovaRefusal*)> buy;
    std::function<void()> bought;          // optional, after a purchase went through
    std::string sink;                       // the analytics sink of a shortfall
    std::function<std::int64_t()> price;    // what a disabled tap falls short of
    std::function<bool()> can_fall_short;   // optional: false when there is nothing left to buy
  };
  // Wires the press and the disabled tap of `button` for `owner`'s life (a second call replaces).
  static void Bind(ui::Button* button, const Object* owner, Purchase purchase);
  // The price through `key` on the caption, the button interactable when `buyable` and covered;
  // true when the balance covers the price.
  static bool ShowPrice(ui::Label* caption, ui::Button* button, const char* key, std::int64_t cost, bool buyable = true);
  // Calls `refresh` at every change of the balance and of the weapon ladders, once per owner.
  static void Follow(const Object* owner, bool& following, std::function<void()> refresh);
};

}  // namespace orv::supernova
