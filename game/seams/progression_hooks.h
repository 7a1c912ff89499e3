#pragma once
// What the player state, the economy and the run driver call of the progression subsystem: the
// prestige effects, the run's prestige tuning and quests, the quest record merge of a cloud restore
// and the store-rating prompt. The progression subsystem installs its implementations; until then
// the effects read neutral and the calls do nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

namespace run {
class MiningGrid;
}

struct PrestigeEffects {
  struct Handlers {
    Hook<double()> credit_flat;        // sum of the flat credit bonuses
    Hook<double()> credit_mult;        // product of the credit multipliers
    Hook<std::int32_t()> weapon_slot_bonus;
    // Added to the energy cap and its regeneration when the run is built (0 until installed).
    Hook<std::int64_t()> energy_max_bonus;
    Hook<float()> energy_regen_bonus;
    Hook<void()> invalidate;
    // The run's block, speed and damage factors (1, or 0 for the flat damage, until installed).
    Hook<float()> special_block_freq_mult;
    Hook<float()> gold_block_value_mult;
    Hook<float()> energy_block_value_mult;
    Hook<float()> attack_speed_mult;
    Hook<float()> move_speed_mult;
    Hook<float()> damage_mult;
    Hook<double()> damage_flat;
  };
  static inline Handlers Installed;
  // Raised by the progression subsystem when any effect changed.
  static inline Signal<> Changed;
  // Raised once a prestige has been performed.
  static inline Signal<> Performed;

  static double CreditFlat() { return Installed.credit_flat ? Installed.credit_flat() : 0.0; }
  static double CreditMult() { return Installed.credit_mult ? Installed.credit_mult() : 1.0; }
  static std::int32_t WeaponSlotBonus() { return Installed.weapon_slot_bonus ? Installed.weapon_slot_bonus() : 0; }
  static std::int64_t EnergyMaxBonus() { return Installed.energy_max_bonus ? Installed.energy_max_bonus() : 0; }
  static float EnergyRegenBonus() { return Installed.energy_regen_bonus ? Installed.energy_regen_bonus() : 0.0f; }
  static void Invalidate() {
    if (Installed.invalidate) Installed.invalidate();
  }
  static float SpecialBlockFreqMult() { return Read(Installed.special_block_freq_mult); }
  static float GoldBlockValueMult() { return Read(Installed.gold_block_value_mult); }
  static float EnergyBlockValueMult() { return Read(Installed.energy_block_value_mult); }
  static float AttackSpeedMult() { return Read(Installed.attack_speed_mult); }
  static float MoveSpeedMult() { return Read(Installed.move_speed_mult); }
  static float DamageMult() { return Read(Installed.damage_mult); }
  static double DamageFlat() { return Installed.damage_flat ? Installed.damage_flat() : 0.0; }

 private:
  static float Read(const std::function<float()>& f) { return f ? f() : 1.0f; }
};

// The weapon parameters a weapon meta-upgrade sets. The numbers are stored in the authored
// upgrade sets, so they never change; every override array has kWeaponParamCount entries.
enum class WeaponParamId : std::int32_t {
  Damage = 0,            // damage factor, neutral 1
  AttackSpeed = 1,       // firing-rate factor, neutral 1
  PelletCount = 2,
  PiercePerPellet = 3,
  PierceCount = 4,
  Radius = 5,            // cells
  ArmCount = 6,
  ArmLength = 7,         // cells
  BladeCount = 8,
  BounceCount = 9,
  BranchDepth = 10,
  ShurikenCount = 11,
  ShurikenDistance = 12, // cells
  PulseCount = 13,
  CometCount = 14,
  SeekerCount = 15,
  SpinSpeed = 16,        // whole degrees per second
  NebulaReach = 17,      // cells
  RayCount = 18,
};
inline constexpr std::int32_t kWeaponParamCount = 19;

// What the weapons read of the weapon meta-upgrades; the progression subsystem installs the
// override cache here, and until then every weapon reads 1, 1 and its own counts.
struct PrestigeWeaponEffects {
  static inline Hook<void()> OnInvalidate{"PrestigeWeaponEffects::OnInvalidate"};
  static void Invalidate() {
    if (OnInvalidate) OnInvalidate();
  }
  // Per weapon kind: the damage and attack-speed factors and the upgraded counts.
  static inline Hook<float(std::int32_t kind)> DamageMultHandler{"PrestigeWeaponEffects::DamageMultHandler"};
  static inline Hook<float(std::int32_t kind)> AttackSpeedHandler{"PrestigeWeaponEffects::AttackSpeedHandler"};
  static inline Hook<std::int32_t(std::int32_t kind, WeaponParamId param, std::int32_t base)> CountHandler{"PrestigeWeaponEffects::CountHandler"};
  static float DamageMult(std::int32_t kind) { return DamageMultHandler ? DamageMultHandler(kind) : 1.0f; }
  static float AttackSpeed(std::int32_t kind) { return AttackSpeedHandler ? AttackSpeedHandler(kind) : 1.0f; }
  static std::int32_t Count(std::int32_t kind, WeaponParamId param, std::int32_t base) {
    return CountHandler ? CountHandler(kind, param, base) : base;
  }
};

// The progression's tuning a run carries (the prestige tuning and the quests), opaque to the run.
struct RunProgressionConfig {
  virtual ~RunProgressionConfig() = default;
};

// What the run driver asks of the progression subsystem over a run: its tuning loaded with the
// run's content and set at every build, the quests told of the run's planets and frames, and the
// rebuild a prestige or a travel ends with. Installed at start by the progression's registration;
// unset, a run goes without prestige tuning and quests.
struct RunProgression {
  struct Handlers {
    Hook<std::shared_ptr<const RunProgressionConfig>(const std::string& assets_dir)> load;
    // The driver's start: the prestige totals installed and `rebuild` answering the resets; the
    // handle ends with the driver.
    Hook<HookHandle(std::function<void()> rebuild)> attach;
    // Every build, before the effects are read again (null: the built-in constants, no quests).
    Hook<void(const RunProgressionConfig*)> configure;
    Hook<void(const RunProgressionConfig*, run::MiningGrid* grid)> planet_built;
    Hook<void()> planet_completed;
    Hook<void(float dt)> tick;
    // The driver's start and end lift a suspension of the quests (an event mode's).
    Hook<void()> resume_quests;
  };
  static inline Handlers Installed;

  static std::shared_ptr<const RunProgressionConfig> Load(const std::string& assets_dir) {
    return Installed.load ? Installed.load(assets_dir) : nullptr;
  }
  [[nodiscard]] static HookHandle Attach(std::function<void()> rebuild) {
    return Installed.attach ? Installed.attach(std::move(rebuild)) : HookHandle();
  }
  static void Configure(const RunProgressionConfig* config) { Call(Installed.configure, config); }
  static void PlanetBuilt(const RunProgressionConfig* config, run::MiningGrid* grid) {
    Call(Installed.planet_built, config, grid);
  }
  static void PlanetCompleted() { Call(Installed.planet_completed); }
  static void Tick(float dt) { Call(Installed.tick, dt); }
  static void ResumeQuests() { Call(Installed.resume_quests); }

 private:
  template <class H, class... A>
  static void Call(const H& hook, A... a) {
    if (hook) hook(a...);
  }
};

struct QuestMergeHooks {
  // (incoming quest text, local quest text, today "yyyy-MM-dd") -> the text to store.
  using Merge = std::string(const std::string&, const std::string&, const std::string&);
  static inline Hook<Merge> MergeHandler{"QuestMergeHooks::MergeHandler"};

  // Without a quest system the incoming record is stored as it came.
  static std::string MergeTodayClaims(const std::string& incoming, const std::string& local, const std::string& today) {
    return MergeHandler ? MergeHandler(incoming, local, today) : incoming;
  }
};

// Every skill the ship activated; the quests and onboarding both hear it.
struct SkillActivations {
  static inline Signal<> Activated;
};

struct RateUs {
  static inline Hook<void(std::int32_t trigger)> OnTryShow{"RateUs::OnTryShow"};
  static void TryShow(std::int32_t trigger) {
    if (OnTryShow) OnTryShow(trigger);
  }
};

}  // namespace orv
