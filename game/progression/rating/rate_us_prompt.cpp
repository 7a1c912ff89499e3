/*
 * Decides whether a trigger may ask for a rating and hands the popup to the queue. TryShow checks
 * the conditions, TryShowRateUs queues, and the bookkeeping of a show waits in a callback until
 * the popup opens. The two install functions fill the hooks that TryShow reads.
 */
#include "game/progression/rating/rate_us_prompt.h"

#include <utility>

#include "game/online/user_service.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/rating/rate_us_popup.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv::progression {

void RateUsPrompt::TryShow(RateUsTrigger trigger) {
  // The controller's stage: a skipped onboarding (a later galaxy, show-everything) reads completed.
  if (static_cast<std::int32_t>(OnboardingController::CurrentStage()) < kOnboardingCompletedStage) return;
  if (AdRoasActive && AdRoasActive()) return;
  online::UserService* user = User ? User() : nullptr;
  gameui::PopupController* popups = Popups ? Popups() : nullptr;
  if (!user || !popups) return;
  if (PlayerData::IsRateUsTriggerUsed(trigger) || !user->CanShowRateUs()) return;
  // The trigger is captured by value because the callback runs after this call has returned.
  TryShowRateUs(*user, *popups, [trigger] { PlayerData::MarkRateUsTriggerUsed(trigger); });
}

bool RateUsPrompt::TryShowRateUs(online::UserService& user, gameui::PopupController& popups,
                                 std::function<void()> on_shown) {
  if (!user.CanShowRateUs()) return false;
  // Marked when queued, not when shown, so the session counts as asked even if the popup never
  // opens.
  user.IsRateUsRequestedCurrentSession = true;
  Ref<online::UserService> u(&user);
  popups.ShowRateUsPopup({}, [u, on_shown = std::move(on_shown)] {
    // The callback runs later, so the user reference is tested again.
    if (u) u->IncrementRateUsShowCount();
    if (on_shown) on_shown();
  });
  return true;
}

HookHandles RateUsPrompt::InstallHeld(gameui::PopupController* popups, std::function<online::UserService*()> user) {
  HookHandles held;
  // Both hooks are filled before Install runs, which then finds Popups set and leaves it alone; no
  // user is passed on, so User is kept too.
  held += User.Install(std::move(user));
  held += Popups.Install([]() -> gameui::PopupController* { return gameui::GamePopupController::Instance(); });
  Install(popups);
  return held;
}

void RateUsPrompt::Install(gameui::PopupController* popups, std::function<online::UserService*()> user) {
  if (user) User = std::move(user);
  if (!Popups) Popups = []() -> gameui::PopupController* { return gameui::GamePopupController::Instance(); };
  // Static, so the entry point stays installed after this call and repeated calls do not install
  // it twice.
  static HookHandle try_show;
  if (!try_show.connected())
    try_show = RateUs::OnTryShow.Install([](std::int32_t trigger) { TryShow(static_cast<RateUsTrigger>(trigger)); });
  if (popups && !popups->rateUsPopup) popups->rateUsPopup = RateUsPopup::MakeTemplate();
}

}  // namespace orv::progression
