#pragma once
// What the switch between the main run and the event modes asks of the subsystems around it: the
// event systems (their configuration, economy and session objects), the HUD, the quest tracker,
// the prestige and supernova effects, offline earnings and the popups. Each reads
// neutral until its owner installs it: no configuration (so no entry), and every step a no-op.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "wire/events/event_mode_id.h"

namespace orv::run {
class MiningGrid;
}  // namespace orv::run

namespace orv::events {

// A call slot with one owner per mode: each mode installs its own answer for its own id, so a
// second mode never replaces the first (a second install for the same mode is refused, as with
// Hook). Callers name the mode; a mode without an answer reads as R{} (no, nothing, a no-op).
//
// Assigning a function that takes the mode sets one answer for every mode without its own
// (tests and scenarios set the slot by hand); assigning nullptr clears that and every mode's.
template <class F>
class ModeHook;

template <class R, class... A>
class ModeHook<R(EventModeId, A...)> {
 public:
  using Fn = std::function<R(A...)>;
  using AnyFn = std::function<R(EventModeId, A...)>;

  explicit ModeHook(const char* name) : slots_(Slots(name, std::make_index_sequence<kMaxEventModes>{})) {}
  ModeHook(const ModeHook&) = delete;
  ModeHook& operator=(const ModeHook&) = delete;

  [[nodiscard]] HookHandle Install(EventModeId id, Fn fn) {
    const int i = Index(id);
    return i < 0 ? HookHandle{} : slots_[i].Install(std::move(fn));
  }
  ModeHook& operator=(AnyFn fn) {
    if (!fn)
      for (auto& s : slots_) s = nullptr;
    any_ = std::move(fn);
    return *this;
  }
  ModeHook& operator=(std::nullptr_t) { return *this = AnyFn{}; }
  // Sets one mode's answer by hand, as a Hook's assignment does (tests and scenarios).
  void Assign(EventModeId id, Fn fn) {
    if (const int i = Index(id); i >= 0) slots_[i] = std::move(fn);
  }

  // Whether `id` has an answer (its own or the shared one).
  bool Has(EventModeId id) const {
    const int i = Index(id);
    return i >= 0 && (static_cast<bool>(slots_[i]) || static_cast<bool>(any_));
  }
  bool Installed(EventModeId id) const {
    const int i = Index(id);
    return i >= 0 && slots_[i].Installed();
  }
  R operator()(EventModeId id, A... a) const {
    const int i = Index(id);
    if (i >= 0 && slots_[i]) return slots_[i](std::forward<A>(a)...);
    if (i >= 0 && any_) return any_(id, std::forward<A>(a)...);
    if constexpr (!std::is_void_v<R>) return R{};
  }

 private:
  template <std::size_t... I>
  static std::array<Hook<R(A...)>, kMaxEventModes> Slots(const char* name, std::index_sequence<I...>) {
    return {Hook<R(A...)>((std::string(name) + "[" + std::to_string(I) + "]").c_str())...};
  }
  // An id past the table (a stray number) has no slot and reads as unanswered.
  static int Index(EventModeId id) {
    const int i = static_cast<int>(id);
    return i >= 0 && i < static_cast<int>(kMaxEventModes) ? i : -1;
  }

  std::array<Hook<R(A...)>, kMaxEventModes> slots_;
  AnyFn any_;
};

// The planet a mode played on the main run supplies for its run: per cell (the grid's index
// order) its HP (0: empty), block kind code and base and hit-flash colours, and the radius in
// cells that encloses all of it (the ship spawns just outside), and the ship's pose the mode kept
// for this planet, if any.
struct EventRunPlanet {
  std::vector<double> Hp;
  std::vector<std::uint8_t> Kinds;
  std::vector<Color> Base, Flash;
  std::int32_t OuterRadiusCells = 0;
  std::optional<std::pair<Vec2, Vec2>> ShipPose;  // position, heading
};

struct EventModeHooks {
  using Action = std::function<void()>;

  // Whether the mode's configuration exists (for a mode played on the main run: its event
  // system's); each mode answers its own.
  static inline ModeHook<bool(EventModeId)> HasConfig{"EventModeHooks::HasConfig"};

  // A mode played on the main run plays it inside the event economy.
  static inline Hook<void(double max_energy, double energy_regen)> EnterRunEconomy{"EventModeHooks::EnterRunEconomy"};
  static inline Hook<void()> LeaveRunEconomy{"EventModeHooks::LeaveRunEconomy"};
  // Saves the mode's snapshot and pushes the final score (time up) or the live one.
  static inline Hook<void(bool time_up)> FinishEventRun{"EventModeHooks::FinishEventRun"};
  // Writes the mode's planet snapshot (the run's saves inside the mode go there).
  static inline Hook<void()> SaveEventSnapshot{"EventModeHooks::SaveEventSnapshot"};
  // The mode's planet for a grid of that size (none: the run builds the main planet), generated
  // once per build, and the mode's snapshot laid over the fresh grid (damaged cells).
  static inline Hook<std::optional<EventRunPlanet>(std::int32_t grid_size)> RunPlanet{"EventModeHooks::RunPlanet"};
  static inline Hook<void(run::MiningGrid& grid)> LayRunSnapshot{"EventModeHooks::LayRunSnapshot"};
  // The radius in cells that encloses the mode's next planet, without building it (none: the main
  // planet's): the ship's seamless arrival after a completed stop starts outside it.
  static inline Hook<std::optional<std::int32_t>(std::int32_t grid_size)> RunPlanetRadius{
      "EventModeHooks::RunPlanetRadius"};
  // A cleared planet inside the mode is a completed stop: the mode's system grants its rewards,
  // advances and answers the event gems won; the HUD holds them back until their flight; the
  // stop-completed popup opens (false without its template) or, without one, the gems fly.
  static inline Hook<std::int64_t()> CompleteStop{"EventModeHooks::CompleteStop"};
  static inline Hook<void(std::int64_t gems)> HoldEventGems{"EventModeHooks::HoldEventGems"};
  static inline Hook<bool(std::int64_t gems, Action closed)> ShowStopPopup{"EventModeHooks::ShowStopPopup"};
  static inline Hook<void(std::int64_t gems)> PlayEventGemFlight{"EventModeHooks::PlayEventGemFlight"};
  // The prestige, prestige weapon and supernova effects read neutral while suspended: each of
  // their caches listens (Reset leaves these listeners, which live for the process).
  static inline Signal<bool> SuspendRunEffects;
  static inline Hook<void(bool suspended)> SuspendQuests{"EventModeHooks::SuspendQuests"};
  static inline Hook<void()> ClearSkillBuffs{"EventModeHooks::ClearSkillBuffs"};
  static inline Hook<void(bool away)> MarkAwayForOfflineEarnings{"EventModeHooks::MarkAwayForOfflineEarnings"};
  // The HUD's layout: a mode's, or none for the main run's.
  static inline Hook<void(std::optional<EventModeId>)> SetHudMode{"EventModeHooks::SetHudMode"};

  // The other five replace the run with a session object of their own, each mode its own slots.
  static inline ModeHook<void(EventModeId)> CreateSession{"EventModeHooks::CreateSession"};
  // The mode's closing step (snapshot, screen closing) while the session still exists.
  static inline ModeHook<void(EventModeId, bool time_up)> CloseSession{"EventModeHooks::CloseSession"};
  static inline ModeHook<void(EventModeId)> DestroySession{"EventModeHooks::DestroySession"};
  // What the run's log lines call the mode while its session replaces the run ("the Gates event").
  static inline ModeHook<std::string(EventModeId)> SessionName{"EventModeHooks::SessionName"};

  // Popups: whether one is open, and closing them all before `then`.
  static inline Hook<bool()> PopupActive{"EventModeHooks::PopupActive"};
  static inline Hook<void(Action then)> CloseAllPopups{"EventModeHooks::CloseAllPopups"};

  static void Reset() {
    HasConfig = nullptr;
    EnterRunEconomy = {};
    LeaveRunEconomy = {};
    FinishEventRun = {};
    SaveEventSnapshot = {};
    RunPlanet = {};
    LayRunSnapshot = {};
    RunPlanetRadius = {};
    CompleteStop = {};
    HoldEventGems = {};
    ShowStopPopup = {};
    PlayEventGemFlight = {};
    SuspendQuests = {};
    ClearSkillBuffs = {};
    MarkAwayForOfflineEarnings = {};
    SetHudMode = {};
    CreateSession = nullptr;
    CloseSession = nullptr;
    DestroySession = nullptr;
    SessionName = nullptr;
    PopupActive = {};
    CloseAllPopups = {};
  }
};

}  // namespace orv::events
