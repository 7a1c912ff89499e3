#pragma once
// What the switch between the main run and the event modes asks of the subsystems around it: the
// event systems (their configuration, economy and session objects), the HUD, the quest tracker,
// the prestige and supernova effects, offline earnings and the popups. Each reads
// neutral until its owner installs it: no configuration (so no entry), and every step a no-op.
#include <cstdint>
#include <functional>

namespace orv::events {

enum class EventMode : std::int32_t { None = 0, Solar, Gates, Dyson, Exoplanet, Asteroid, Terraform };

struct EventModeHooks {
  using Action = std::function<void()>;

  // Whether the mode's configuration exists (the solar one: the solar event system's).
  static inline std::function<bool(EventMode)> HasConfig;

  // The solar event plays on the main run inside the event economy.
  static inline std::function<void(double max_energy, double energy_regen)> EnterSolarEconomy;
  static inline Action LeaveSolarEconomy;
  // Saves the solar snapshot and pushes the final score (time up) or the live one.
  static inline std::function<void(bool time_up)> FinishSolarRun;
  // Writes the solar planet snapshot (the run's saves inside the solar event go there).
  static inline Action SaveSolarSnapshot;
  // A cleared planet inside the solar event is a completed stop: the solar system grants its
  // rewards, advances and answers the solar gems won; the HUD holds them back until their flight;
  // the stop-completed popup opens (false without its template) or, without one, the gems fly.
  static inline std::function<std::int64_t()> CompleteSolarStop;
  static inline std::function<void(std::int64_t gems)> HoldSolarGems;
  static inline std::function<bool(std::int64_t gems, Action closed)> ShowSolarStopPopup;
  static inline std::function<void(std::int64_t gems)> PlaySolarGemFlight;
  // The prestige, prestige weapon and supernova effects read neutral while suspended.
  static inline std::function<void(bool suspended)> SuspendRunEffects;
  static inline std::function<void(bool suspended)> SuspendQuests;
  static inline Action ClearSkillBuffs;
  static inline std::function<void(bool away)> MarkAwayForOfflineEarnings;
  static inline std::function<void(EventMode)> SetHudMode;

  // The other five replace the run with a session object of their own.
  static inline std::function<void(EventMode)> CreateSession;
  // The mode's closing step (snapshot, screen closing) while the session still exists.
  static inline std::function<void(EventMode, bool time_up)> CloseSession;
  static inline std::function<void(EventMode)> DestroySession;

  // Popups: whether one is open, and closing them all before `then`.
  static inline std::function<bool()> PopupActive;
  static inline std::function<void(Action then)> CloseAllPopups;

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
    SuspendRunEffects = {};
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
