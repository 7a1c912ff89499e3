#pragma once
// When the game asks for a store rating. Three good moments can ask (a big prestige, equipping an
// epic or better item, completing planet 7), each at most once per player; the prompt is asked for
// at most once per app session, opens at most three times per install and never again once the
// player submitted a rating. A trigger is used up only when the popup really opens, so a prompt
// the queue never showed may ask again in a later session.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "game/state/records.h"

namespace orv::online {
class UserService;
}
namespace orv::gameui {
class PopupController;
}

namespace orv::progression {

struct RateUsPrompt {
  static constexpr std::int32_t kOnboardingCompletedStage = 6;

  // What the prompt reads; the shell installs them. Without a user service or popup stack nothing
  // asks.
  static inline Hook<online::UserService*()> User{"RateUsPrompt::User"};
  static inline Hook<gameui::PopupController*()> Popups{"RateUsPrompt::Popups"};
  // The ad-return mode holds the prompt back while it runs (neutral until monetisation installs it).
  static inline Hook<bool()> AdRoasActive{"RateUsPrompt::AdRoasActive"};

  // The single entry point (installed as RateUs::OnTryShow).
  static void TryShow(RateUsTrigger trigger);
  // Queues the popup when the user record allows it: marks the session as asked, and once the
  // popup opens counts the show, saves the user record and runs `on_shown`. False when not queued.
  static bool TryShowRateUs(online::UserService& user, gameui::PopupController& popups, std::function<void()> on_shown);

  // Routes RateUs::TryShow here, reads the user service through `user` and the popup factory,
  // and gives the popup stack the rating popup's template.
  static void Install(gameui::PopupController* popups, std::function<online::UserService*()> user = {});
  // The same from the feature entry: the user and popup-stack answers held by the handles, so the
  // next scene installs its own instead of assigning over this one's.
  [[nodiscard]] static HookHandles InstallHeld(gameui::PopupController* popups, std::function<online::UserService*()> user);
};

}  // namespace orv::progression
