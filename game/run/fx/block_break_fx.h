#pragma once
// Feedback of every destroyed block: the kind's break sound, a burst of particles at the cell and,
// with collecting on, loot particles that fly into the ship and energy motes that stream to the
// HUD's energy bar. The energy an energy block won is held by the reward router and released one
// unit per mote that arrives, the rest when no mote is left, the particle setting goes off or the
// effects are torn down; the effects never pay it themselves. Bursts come from a few shared emitters moved to each cell, never one object per break.
// Special cells near the view are kept alive between breaks: energy, gold and exotic cells pulse
// with soft particles, each on its own beat, and explosive cells crackle with small lightning arcs.
// The grid's second listener, after the explosion runner and before the skills and the router.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/particles.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"

namespace orv {
class Camera;
class LineRenderer;
class Material;
}

namespace orv::run {

class RewardRouter;

// The run's effects tuning beyond the toolkit's look (fx/effects.json holds those): breaks,
// motes, the trail and the dust. Particle templates are plain settings, copied into the emitters.
struct RunFxConfig {
  std::shared_ptr<const ParticleSimulation> BreakParticlePrefab;
  std::shared_ptr<const ParticleSimulation> ExplosionParticlePrefab;
  bool EnableBreakSparks = true;
  std::int32_t BreakSparkCount = 4;
  // The idle shimmer of special blocks: beats per second of a cell times 8 (10: one every 0.8 s).
  bool EnableSpecialShimmer = true;
  float ShimmerPerSecond = 10;
  // The planet fill layer's own beat that lifts special cells toward white, on top of the pulses
  // and arcs (which carry the look; both together read busy).
  bool ShimmerShaderBeat = false;
  Color ExplosiveIdleColor{1, 0.95f, 0.55f, 1};
  Color GoldIdleColor{1, 1, 0.88f, 1};
  Color EnergyIdleColor{0.65f, 1, 1, 1};
  bool EnableCollectMotes = true;
  float CollectDelay = 0.25f;
  float CollectFlySpeed = 30;
  std::shared_ptr<const ParticleSimulation> AmbientDustPrefab;
  float AmbientDustRange = 10;
  bool EnableTravelTrail = true;
  float TravelTrailWidth = 0.3f;
  float TravelTrailTime = 0.6f;
  Color TravelTrailColor{0.45f, 0.85f, 1, 0.9f};
  std::shared_ptr<const ParticleSimulation> TravelBoostParticles;
  float ExplosionShakeTrauma = 0.35f;
  std::int32_t EnergyExtraParticles = 8;
  float EnergySizeMultiplier = 2.3f;
  float EnergyLifetimeMultiplier = 2.6f;
  float EnergyStreamSpeed = 15;
  float EnergyStreamArc = 0.24f;
  float EnergyArriveRadius = 0.8f;
};

// The run's shipped tuning: the defaults plus break, detonation and dust templates sized for the
// run's fine cells (a tenth of a world unit).
RunFxConfig ShippedRunFxConfig();
// Seconds between a special cell's shimmer beats; 0 with the shimmer off.
float ShimmerPeriodOf(const RunFxConfig& config);
// The fill layer's beat period (the pulses' period) when the shader beat is on, else 0.
float ShaderBeatPeriodOf(const RunFxConfig& config);

// What the idle effects read of the planet renderer, which is drawn in a library above this one:
// the window of cells it draws now (none before its first late frame) and its kind colours.
struct PlanetDrawnView {
  std::function<std::optional<CellRect>()> DrawnWindow;
  std::array<Color, 5> KindColors{Color{1, 0.95f, 0.7f, 1}, Color{1, 0.35f, 0.15f, 1}, Color{0.3f, 0.85f, 1, 1},
                                  Color{1, 0.85f, 0.2f, 1}, Color{0.616f, 1, 0.341f, 1}};
};

// One frame's pull of collected particles toward a target: loot flies into the ship, energy motes
// (Stream) arc to the HUD's energy bar. A particle waits out its delay, then turns toward the
// target and speeds up; within the arrive radius it ends (its lifetime set to 0) and counts as
// arrived. Velocities are damped, so the system's own motion fades under the pull.
struct MoteSteer {
  Vec3 Target{};
  bool Stream = false;
  float Arc = 0;
  float Delay = 0.25f;
  float FlySpeed = 30;
  float StreamSpeed = 15;
  float ArriveRadius = 0.4f;
  float Dt = 0;
};
// Steers the particles in place and answers how many arrived. Loot goes four particles at a time
// where the machine has vector registers, eight where they are 256 bits wide; every particle ends
// on the bits SteerMotesOneByOne gives.
int SteerMotes(std::span<Particle> live, const MoteSteer& s);
int SteerMotesOneByOne(std::span<Particle> live, const MoteSteer& s);

// The burst count a template was authored with: its bursts' constant counts rounded half to
// even (negatives as 0), 12 when that is below 1.
int AuthoredBurstCount(const ParticleSimulation& templ);

class BlockBreakFx final : public Component {
 public:
  static constexpr int kMaxLootParticles = 6000;
  static constexpr int kSharedEmitterCap = 2048;
  static constexpr float kCollectArriveRadius = 0.4f;
  static constexpr int kIdleArcPool = 16;
  static constexpr int kIdleArcPts = 9;
  static constexpr int kIdleBranchPts = 5;
  static constexpr int kIdleBranchMax = 4;
  static constexpr float kIdleRescanInterval = 0.4f;
  static constexpr int kIdleCellCap = 256;
  static constexpr float kIdleViewMargin = 2.5f;

  struct IdleCell {
    std::uint16_t X = 0, Y = 0;
    BlockKind Kind = BlockKind::Normal;
    float NextPulseAt = 0;
  };
  struct IdleArc {
    LineRenderer* Line = nullptr;
    std::array<LineRenderer*, kIdleBranchMax> Branches{};
    std::array<std::array<Vec3, kIdleBranchPts>, kIdleBranchMax> BranchPts{};
    int BranchCount = 2;
    // Bit j: Branches[j] was switched on and not off since; the frame skips the hidden lines.
    std::uint8_t BranchesShown = 0;
    LineRenderer* Ghost = nullptr;
    // Line and Ghost switched on and not off since: a frame does not read them to switch them on.
    bool LineShown = false, GhostShown = false;
    std::array<Vec3, kIdleArcPts> Pts{};
    std::array<Vec3, kIdleArcPts> GhostPts{};
    std::uint16_t X = 0, Y = 0;
    bool Active = false, Claimed = false, HasGhost = false;
    float BaseAngle = 0, StrikeAt = 0, NextStrikeAt = 0;
  };

  // The HUD's energy bar as a world point (absent: motes fly to the ship); installed by the HUD.
  static inline Hook<std::optional<Vec3>()> EnergyUiTarget{"BlockBreakFx::EnergyUiTarget"};
  // Raised once per energy mote that reaches its target.
  static inline Signal<> EnergyParticleArrived;
  // The sound of a break; the audio service installs it.
  static inline Hook<void(BlockKind)> PlayBlockBreak{"BlockBreakFx::PlayBlockBreak"};
  // The player's block-particle setting at Init (on when absent).
  static inline Hook<bool()> BlockParticlesSetting{"BlockBreakFx::BlockParticlesSetting"};
  // The exotic configuration's idle colour of exotic blocks (absent: the exotic kind colour).
  static inline Hook<Color()> ExoticBlockIdleColor{"BlockBreakFx::ExoticBlockIdleColor"};

  // Demo stages set these before Init.
  Transform* EnergyWorldTargetOverride = nullptr;
  std::function<void()> EnergyArrivedOverride;
  bool MuteAudio = false;
  // The camera whose view bounds the idle effects (null: the main camera).
  Camera* ViewCameraOverride = nullptr;

  // The renderer's drawn window and kind colours; set before Init (without one: no idle effects,
  // the data model's colours).
  void SetDrawnView(PlanetDrawnView view) { view_ = std::move(view); }

  // The planet frame (its grid is listened to), the tuning (null: defaults) and the ship (null:
  // nothing is collected, so energy is never held).
  void Init(const PlanetFrame* frame, const RunFxConfig* config, Transform* ship);
  // The router that holds the energy the motes carry and credits it as they arrive (null: no
  // energy is carried). Forgotten when the router detaches.
  void SetRewardRouter(RewardRouter* router);
  // The router's hook for an energy block: true when motes will carry the energy to its target.
  bool TryDeferEnergy(int x, int y, std::int64_t amount);
  void EmitDetonation(int x, int y);
  // The player's setting changed: off clears the live bursts and credits the held energy now.
  void SetParticlesEnabled(bool enabled);
  bool ParticlesAllowed() const { return particles_enabled_ || ViewCameraOverride != nullptr; }

  // Stops listening and has the router credit every held unit at once, into its economy. The run
  // driver calls it before it replaces the economy; a destroy at the end of the frame would be
  // too late. Safe to call twice.
  void Teardown();
  // Hides the idle arcs and parks their lines, switched off, for the next effects' Init to take
  // instead of making its own: the run driver rebuilds the effects with every planet, and making
  // the pool's lines (an object and a line renderer each) was a tenth of the build's frame. The
  // idle effects stay off after it.
  void HandOverArcLines();

  // The energy the router holds for the motes.
  std::int64_t PendingEnergy() const;
  bool Collecting() const { return collect_; }
  int BreakBurstCount() const { return break_burst_count_; }
  ParticleSystem* LootEmitter() const { return shared_ship_; }
  ParticleSystem* EnergyEmitter() const { return shared_energy_ ? shared_energy_ : kind_sparks_[2]; }
  int LiveParticles() const;

  // The cell hash that sets a special cell's pulse phase and an arc's slant: 10 bits.
  static std::uint32_t CellHash(int x, int y);
  // The first beat of a cell at phase hash / 1024 x period at or after `now`.
  static float NextPulseTime(int x, int y, float period, float now);
  // Seconds between a listed cell's pulses under the shimmer amplification `amp` (>= 1).
  float PulsePeriodOf(BlockKind kind, float amp) const;
  float PulsePeriod() const { return pulse_period_; }
  const std::vector<IdleCell>& IdleCells() const { return idle_cells_; }
  const IdleArc& Arc(int i) const { return idle_arcs_[static_cast<std::size_t>(i)]; }
  int ActiveArcs() const;
  ParticleSystem* IdlePulses() const { return idle_ps_; }

  void Step(float dt);
  void Update() override;
  void OnDestroy() override { Teardown(); }

 private:
  void OnCellDestroyed(int x, int y, BlockKind kind);
  void ReleaseEnergy(std::int64_t units);
  void ClearBursts();
  Vec3 EnergyTarget(const Vec3& ship) const;
  int Steer(ParticleSystem* ps, const Vec3& target, bool stream, float arc, bool notice, float dt);
  ParticleSystem* SharedEmitter(const ParticleSimulation& templ, const char* name, int cap);
  void StepCollect(float dt);
  void BuildIdle();
  // The lines a handover parked, set up as new ones; false (nothing taken) when none are whole.
  bool TakeParkedArcLines();
  void RescanIdle(float now, const CellRect& window);
  void ClaimArc(int x, int y);
  void HideArc(IdleArc& arc);
  void PulseDue(float now);
  void Pulse(const IdleCell& cell, float amp);
  void StepArcs(float now);
  void Strike(IdleArc& arc, const Vec3& p, float now, float amp);
  void EmitIdle(const Vec3& at, const Vec3& velocity, float size, float lifetime, const Color& colour);

  const PlanetFrame* frame_ = nullptr;
  MiningGrid* grid_ = nullptr;
  Connection subscription_;
  Transform* ship_ = nullptr;
  ParticleSystem* shared_ship_ = nullptr;
  ParticleSystem* shared_energy_ = nullptr;
  ParticleSystem* shared_detonation_ = nullptr;
  ParticleSystem* kind_sparks_[5] = {};
  ParticleSystem* pop_sparks_ = nullptr;
  ParticleSystem* detonation_sparks_ = nullptr;
  int break_burst_count_ = 12, detonation_burst_count_ = 12;
  int ship_burst_color_kind_ = -1;
  Color break_base_color_ = Color::white();
  bool enable_break_sparks_ = true;
  int break_spark_count_ = 4;
  Color kind_colors_[5] = {{1, 0.95f, 0.7f, 1}, {1, 0.35f, 0.15f, 1}, {0.3f, 0.85f, 1, 1}, {1, 0.85f, 0.2f, 1},
                           {0.616f, 1, 0.341f, 1}};
  int energy_extra_ = 8;
  float energy_size_mul_ = 2.3f, energy_life_mul_ = 2.6f, energy_stream_speed_ = 15, energy_stream_arc_ = 0.24f,
        energy_arrive_radius_ = 0.8f;
  bool collect_ = false;
  float collect_delay_ = 0.25f, collect_speed_ = 30;
  bool particles_enabled_ = true;
  RewardRouter* router_ = nullptr;
  Connection router_link_;

  PlanetDrawnView view_;
  bool enable_shimmer_ = true;
  float pulse_period_ = 0.8f;
  float idle_rescan_at_ = 0;
  std::vector<IdleCell> idle_cells_;
  std::array<IdleArc, kIdleArcPool> idle_arcs_{};
  // The arcs' lines' object, and the glow width and material their lines were made with.
  Ref<GameObject> arc_group_;
  float arc_glow_width_ = 0;
  const Material* arc_material_ = nullptr;
  std::vector<Vec3> idle_arc_buf_, idle_base_buf_;
  ParticleSystem* idle_ps_ = nullptr;
  Color explosive_idle_{1, 0.95f, 0.55f, 1}, gold_idle_{1, 1, 0.88f, 1}, energy_idle_{0.65f, 1, 1, 1},
      exotic_idle_{0.616f, 1, 0.341f, 1};
};

}  // namespace orv::run
