#pragma once
// What the features register on the tab bar and the HUD: each tab's badges, pointers and reveal,
// and the HUD objects a feature places that wait for a reveal. The HUD names no feature: it lights
// a tab's badge while any of its badges holds, points at it while any of its pointers holds, and
// shows a tab's button (or a placed object) while its reveal holds. Every entry is held by its
// handle, so it ends with the feature entry that made it.
#include <functional>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/seams/tab_ids.h"

namespace orv::gameui {

struct HudTabBadge {
  // Whether the badge shows now. The HUD asks on its changes (a tab opened, a page closed, a
  // planet built, `HudTabs::Changed`) and once a minute, for answers that move with time alone.
  std::function<bool()> shown;
  // Told when the badge's tab opens (a badge that is dismissed by a visit).
  std::function<void()> opened{};
};

class HudTabs {
 public:
  // Several badges and pointers may share a tab; an entry without a rule is refused (an
  // unconnected handle).
  [[nodiscard]] static HookHandle Badge(TabIds tab, HudTabBadge badge);
  [[nodiscard]] static HookHandle Pointer(TabIds tab, std::function<bool()> wanted);
  // One reveal per tab: its button shows only while it holds. A second is refused (logged).
  [[nodiscard]] static HookHandle Reveal(TabIds tab, std::function<bool()> revealed);
  // A HUD object a feature placed, shown only while `revealed` holds (asked with the tabs').
  [[nodiscard]] static HookHandle RevealObject(const Ref<GameObject>& object, std::function<bool()> revealed);

  // False for a tab without badges or whose reveal does not hold.
  static bool BadgeShown(TabIds tab);
  // Whether any badge was ever registered on the tab this run: its badge is the registry's.
  static bool HasBadges(TabIds tab);
  static bool PointerWanted(TabIds tab);
  static bool HasReveal(TabIds tab);
  // True for a tab without a reveal.
  static bool Revealed(TabIds tab);
  // Applies every object reveal.
  static void ApplyObjectReveals();
  // Runs the `opened` of the tab's badges.
  static void Opened(TabIds tab);

  // An owner's state changed: the HUD asks the badges, pointers and reveals again.
  static void Changed() { ChangedSignal().Emit(); }
  static Signal<>& ChangedSignal();

  // Drops every entry (tests).
  static void Reset();
};

}  // namespace orv::gameui
