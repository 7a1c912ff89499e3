/*
 * Adapts the run scene and the popup controller to the callbacks the event system works with. The
 * level callbacks look the scene up again on each call and do nothing, or answer false or 0, once
 * it is gone. A finished run's rewards pass through show_result into the popup's template, which
 * fills in the amounts when the popup is built.
 */
#include "game/events/gates/scene/gates_session_port.h"

#include <algorithm>
#include <limits>

#include "game/events/framework/idle_mode_rewards.h"
#include "game/events/gates/scene/gates_level_result_popup.h"
#include "game/satellites/satellite_system.h"
#include "game/ui/game_popup_controller.h"

namespace orv::gates {
namespace {

// Limits the 64-bit amount to 0 through the largest int, so the narrowing cast cannot wrap.
int Amount(const std::vector<events::Reward>& rewards, const char* type) {
  const std::int64_t v = events::IdleModeRewards::AmountOf(rewards, type);
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

Template GatesResultPopupFor(const events::GatesRunOutcome& outcome) {
  // The outcome is captured by value because the template may run after the caller's reference has
  // ended.
  return [outcome] {
    GameObject* go = GatesLevelResultPopup::MakeTemplate()();
    if (auto* p = go ? go->GetComponent<GatesLevelResultPopup>() : nullptr) {
      p->Outcome = outcome;
      p->Gems = Amount(outcome.Rewards, "Gem");
      p->Satellite = satellites::SatelliteSystem::IsUnlocked() ? Amount(outcome.Rewards, "SatelliteCurrency") : 0;
    }
    return go;
  };
}

events::GatesSessionPort GatesRunPort(Ref<GatesRunScene> scene, std::function<void()> to_lobby) {
  events::GatesSessionPort port;
  port.prepare = [scene](std::int32_t level, const GatesUpgradeLevels& upgrades) {
    if (GatesRunScene* s = scene.get()) {
      // Upgrades go in first, since Prepare builds the world with them; set later, they would only
      // count for the next level.
      s->Session().Upgrades = upgrades;
      s->Session().Prepare(level);
    }
  };
  port.begin = [scene](std::function<void(const events::GatesRunOutcome&)> ended) {
    if (GatesRunScene* s = scene.get()) s->Session().Begin(std::move(ended));
  };
  port.running = [scene] {
    GatesRunScene* s = scene.get();
    return s && s->Session().IsPlaying();
  };
  port.waiting_level = [scene]() -> std::int32_t {
    GatesRunScene* s = scene.get();
    // 0 means that no level waits; built levels start at 1, so the two cannot be confused.
    return s && s->Session().IsWaiting() ? s->Session().Level() : 0;
  };
  port.show_result = [to_lobby](const events::GatesRunOutcome& outcome) {
    gameui::GamePopupController* popups = gameui::GamePopupController::Instance();
    if (!popups) {
      if (to_lobby) to_lobby();
      return;
    }
    popups->ShowPopup(GatesResultPopupFor(outcome), to_lobby, false);
  };
  port.popup_open = [] {
    gameui::GamePopupController* p = gameui::GamePopupController::Instance();
    return p && p->ActivePopup();
  };
  return port;
}

}  // namespace orv::gates
