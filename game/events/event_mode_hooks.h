#pragma once
// What the switch between the main run and the event modes asks of the subsystems around it: the
// event systems (their configuration, economy and session objects), the HUD, the quest tracker,
// the prestige and supernova effects, offline earnings and the popups. Each reads
// neutral until its owner installs it: no configuration (so no entry), and every step a no-op.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv::events {

enum class EventMode : std::int32_t { None = 0, Solar, Gates, Dyson, Exoplanet, Asteroid, Terraform };

struct EventModeHooks {
  using Action = std::function<void()>;

  // Whether the mode's configuration exists (the solar one: the solar event system's).
  static inline Hook<bool(EventMode)> HasConfig{"EventModeHooks::HasConfig"};

  // The solar event plays on the main run inside the event economy.
  static inline Hook<void(double max_energy, double energy_regen)> EnterSolarEconomy{"EventModeHooks::EnterSolarEconomy"};
  static inline Hook<void()> LeaveSolarEconomy{"EventModeHooks::LeaveSolarEconomy"};
  // Saves the solar snapshot and pushes the final score (time up) or the live one.
  static inline Hook<void(bool time_up)> FinishSolarRun{"EventModeHooks::FinishSolarRun"};
  // Writes the solar planet snapshot (the run's saves inside the solar event go there).
  static inline Hook<void()> SaveSolarSnapshot{"EventModeHooks::SaveSolarSnapshot"};
  // A cleared planet inside the solar event is a completed stop: the solar system grants its
  // rewards, advances and answers the solar gems won; the HUD holds them back until their flight;
  // the stop-completed popup opens (false without its template) or, without one, the gems fly.
  static inline Hook<std::int64_t()> CompleteSolarStop{"EventModeHooks::CompleteSolarStop"};
  static inline Hook<void(std::int64_t gems)> HoldSolarGems{"EventModeHooks::HoldSolarGems"};
  static inline Hook<bool(std::int64_t gems, Action closed)> ShowSolarStopPopup{"EventModeHooks::ShowSolarStopPopup"};
  static inline Hook<void(std::int64_t gems)> PlaySolarGemFlight{"EventModeHooks::PlaySolarGemFlight"};
  // The prestige, prestige weapon and supernova effects read neutral while suspended: each of
  // their caches listens (Reset leaves these listeners, which live for the process).
  static inline Signal<bool> SuspendRunEffects;
  static inline Hook<void(bool suspended)> SuspendQuests{"EventModeHooks::SuspendQuests"};
  static inline Hook<void()> ClearSkillBuffs{"EventModeHooks::ClearSkillBuffs"};
  static inline Hook<void(bool away)> MarkAwayForOfflineEarnings{"EventModeHooks::MarkAwayForOfflineEarnings"};
  static inline Hook<void(EventMode)> SetHudMode{"EventModeHooks::SetHudMode"};

  // The other five replace the run with a session object of their own.
  static inline Hook<void(EventMode)> CreateSession{"EventModeHooks::CreateSession"};
  // The mode's closing step (snapshot, screen closing) while the session still exists.
  static inline Hook<void(EventMode, bool time_up)> CloseSession{"EventModeHooks::CloseSession"};
  static inline Hook<void(EventMode)> DestroySession{"EventModeHooks::DestroySession"};

  // Popups: whether one is open, and closing them all before `then`.
  static inline Hook<bool()> PopupActive{"EventModeHooks::PopupActive"};
  static inline Hook<void(Action then)> CloseAllPopups{"EventModeHooks::CloseAllPopups"};

  static void Reset() {
    HasConfig = {};
    EnterSolarEconomy = {};
    LeaveSolarEconomy = {};
    FinishSolarRun = {};
    SaveSolarSnapshot = {};
    CompleteSolarStop = {};
    HoldSolarGems = {};
    ShowSolarStopPopup = {};
    PlaySolarGemFlight = {};
    SuspendQuests = {};
    ClearSkillBuffs = {};
    MarkAwayForOfflineEarnings = {};
    SetHudMode = {};
    CreateSession = {};
    CloseSession = {};
    DestroySession = {};
    PopupActive = {};
    CloseAllPopups = {};
  }
};

}  // namespace orv::events
