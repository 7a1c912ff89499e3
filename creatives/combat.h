#pragma once
// The shooter of a creative, its weapons, their projectiles and effects, and the gates that
// multiply projectiles. Plain simulation stepped by the director; the view reads the state.
//
// Weapon kinds are parameters of three shared pieces: a projectile fan (Gun, Spread, FlameMissile,
// and SpinStar and Mortar whose hits start a timed effect), a hitscan line (Beam carves at the first
// solid point, Railgun along the whole ray; Lightning grows a branching bolt from the hit) and a
// pulse (breaks at a target point, draws nothing). They share one firing clock.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "creatives/config.h"
#include "creatives/field.h"

namespace orv::creatives {

// What a projectile does on hitting the field instead of carving.
struct HitAction {
  enum class Kind : std::uint8_t { Carve, SpinStar, Mortar } kind = Kind::Carve;
  const WeaponConfig* config = nullptr;
  std::shared_ptr<const bool> disposed;  // the weapon's flag: once set, the hit breaks nothing
};

struct Projectile {
  Vec2 pos, vel;
  float life = 0, damage = 0, impact_radius = 0, hit_radius = 0;
  Color color;
  float size = 0.2f;
  HitAction on_hit;
  std::uint32_t gates_used = 0;
  bool alive = false;
};

class GateRegistry;
struct CreativeEffects;

// Projectiles in slots reused after they end; live ones are visited in slot order. They are not
// game objects from the engine's ObjectPool: nothing of a shot but its position reaches the screen
// (the glow mesh draws them all), and a busy scene keeps 1,500 in flight (bench_creatives_shot_pool).
class ProjectilePool {
 public:
  // More live projectiles than this are refused (a gate chain could otherwise fan them without end).
  static constexpr int kMaxLive = 4096;

  Projectile* Launch(Vec2 pos, Vec2 vel, float damage, float impact_radius, float hit_radius, float life,
                     Color color, float size, HitAction on_hit);
  void Tick(float dt, IDestructibleField* field, GateRegistry* gates, CreativeEffects* fx);
  void Clear();
  int Live() const { return live_; }
  std::span<const Projectile> Slots() const { return slots_; }
  // Projectiles refused at the cap so far, and of them the gates' copies.
  std::int64_t Refused() const { return refused_; }
  std::int64_t DroppedCopies() const { return dropped_copies_; }

 private:
  Projectile* Take();
  void Recycle(int index);
  void Multiply(int index, int count, float spread_deg, std::uint32_t bit);
  std::vector<Projectile> slots_;
  std::vector<int> free_;
  int live_ = 0;
  std::int64_t refused_ = 0, dropped_copies_ = 0;
  // Copies are being dropped at the cap: told once in the log until the live count has fallen to
  // half the cap, so a scene that keeps touching it does not fill the log.
  bool dropping_ = false;
};

struct IdleMover {
  bool enabled = false;
  DriftAxis axis = DriftAxis::Horizontal;
  Vec2 custom_dir{1, 0};
  float amplitude = 1.5f, speed = 0.5f, phase = 0;
  Vec2 base;
  float t = 0;
  Vec2 Offset() const;
};

struct Gate {
  Vec2 position;       // where it stands now (its base plus the drift)
  float rotation = 0;  // degrees; its up axis is the side a projectile must cross towards
  float scale = 1;
  int multiplier = 3;
  float spread_degrees = 16, half_width = 1.5f;
  bool forward_only = true;
  bool pulse_on_hit = true;
  Color sprite_color, text_color;
  IdleMover mover;
  bool active = false;
  int bit = -1;
  float pulse_cd = 0;
  float punch_t = -1;  // seconds into the last punch, -1 for none
  float punch_amount = 0, punch_time = 0;
  bool Crosses(Vec2 prev, Vec2 next) const;

 private:
  // The turn of the rotation last asked about: every shot in flight asks each gate every frame.
  mutable float turned_rotation_ = 0;
  mutable FixedTurn turn_;
};

// The 32 gate slots of one scene: a gate multiplies only while it holds one.
class GateRegistry {
 public:
  static constexpr int kSlots = 32;
  // Registers the gate when it becomes active; false (with a warning) when all slots are taken.
  bool Activate(Gate* gate);
  void Deactivate(Gate* gate);
  void Clear();
  int Live() const { return live_; }
  Gate* Slot(int i) const { return slots_[i]; }

 private:
  std::array<Gate*, kSlots> slots_{};
  int live_ = 0;
};

struct SpinStar {
  Vec2 pos;
  int arms = 3;
  float arm_offset = 0, radius_cells = 6, spin = 240, duration = 1.1f, max_scale = 1, grow_time = 0.18f;
  float t = 0, angle = 0, scale = 0;
  Color color;
};

struct MortarBlast {
  Vec2 pos;
  float radius = 0, delay = 0, life = 0, age = 0;
  bool pending = true;  // the blast has not broken the field yet
  bool thrown = false;  // the view has thrown its flash
  Color color;
};

// A flash line of a hitscan weapon or a bolt: drawn while its alpha is above 0.
struct FlashLine {
  std::vector<Vec3> points;
  float width = 0.1f;
  Color color;
  float alpha = 0;
  int order = 60;
  bool enabled = false;
};

// Everything the weapons leave in the scene; the director clears it all on teardown.
struct CreativeEffects {
  ProjectilePool projectiles;
  std::vector<SpinStar> stars;
  std::vector<MortarBlast> blasts;
  std::vector<SparkBurst> sparks;  // this frame's bursts (the view takes them)
  std::vector<FallingFragment> fragments;
  void Tick(float dt, IDestructibleField* field);
  void Clear();
  bool Empty() const;
};

struct MuzzlePoint {
  Vec3 position;
  Vec2 direction;
};

struct WeaponContext {
  std::span<const MuzzlePoint> muzzles;
  IDestructibleField* field = nullptr;
  const CreativeTheme* theme = nullptr;
  CreativeEffects* fx = nullptr;
  float time = 0;  // scaled time since start (the bolts' jitter moves with it)
};

class CreativeWeapon {
 public:
  // Each call makes a new weapon of the configuration's kind; weapons never share state.
  static std::unique_ptr<CreativeWeapon> Build(const WeaponConfig* config);
  virtual ~CreativeWeapon() = default;

  // Fires at most 4 shots per call; the ones that did not fit are dropped.
  void Tick(float dt, const WeaponContext& ctx);
  virtual void Fire(const WeaponContext& ctx) = 0;
  virtual void TickVisuals(float dt);
  virtual void Dispose();
  const WeaponConfig* Config() const { return config_; }
  std::span<const FlashLine> Lines() const { return lines_; }

  // Carve radius in world units of a radius in cells: one cell less, times the field's unit.
  static float ImpactRadiusWorld(const IDestructibleField& field, float cells);
  // n projectiles fanned evenly over spread degrees about dir (one straight for n < 2).
  static void FireFan(const WeaponContext& ctx, Vec2 pos, Vec2 dir, int n, float spread, const WeaponConfig& c,
                      const HitAction& on_hit);
  static void SpawnProjectile(const WeaponContext& ctx, Vec2 pos, Vec2 dir, const WeaponConfig& c,
                              const HitAction& on_hit);

 protected:
  explicit CreativeWeapon(const WeaponConfig* config) : config_(config) {}
  void SetAlpha(float a);
  FlashLine& Line(std::size_t i);
  const WeaponConfig* config_;
  float cd_ = 0;
  float flash_ = 0;
  std::vector<FlashLine> lines_;
  std::shared_ptr<bool> disposed_ = std::make_shared<bool>(false);
};

class Shooter {
 public:
  // Muzzles of the built-in ship.
  static constexpr int kTemplateMuzzles = 6;

  // What the ship is made of (its muzzles, probe, aim); before ApplySettings. Without a call the
  // built-in ship.
  void SetTemplate(const ShooterTemplate& t) { template_ = t; }
  const ShooterTemplate& Template() const { return template_; }
  void ApplySettings(const PlayerSettings& ps);
  void Init(IDestructibleField* field, const CreativeTheme* theme, CreativeEffects* fx, Vec2 initial_heading);
  void Tick(float dt, float time);

  void SetWeaponInSlot(int slot, std::unique_ptr<CreativeWeapon> w);
  void ClearWeapons();
  int WeaponCount() const { return static_cast<int>(weapons_.size()); }
  const std::vector<std::unique_ptr<CreativeWeapon>>& Weapons() const { return weapons_; }

  bool fire_enabled = true;
  Vec2 position;
  float rotation = 0;  // body rotation in degrees
  float scale = 1;
  Vec2 intent;         // Free360: wanted direction
  Vec2 Heading() const { return heading_; }
  int MuzzleCount() const { return static_cast<int>(muzzles_.size()); }
  // A muzzle's world point, and whether it shows; without muzzles the body's centre and FallbackDir.
  MuzzlePoint MuzzleWorld(int i) const;
  // Where a weapon without a muzzle fires: by the template's aim mode, the heading when the aim
  // has no point (or stands on it).
  Vec2 FallbackDir() const;
  bool MuzzleVisible(int i) const { return muzzles_[i].visible; }
  Color inside_color = Color::white(), outside_color = Color::white();

 private:
  struct Muzzle {
    Vec2 local;
    float angle = 90;  // its firing direction in the body's frame, degrees
    float radius = 0, base_angle = 0, phase = 0;
    bool visible = true;
  };
  void TickMove(float dt);
  void ApplyRotation(float dt);
  void OrbitMuzzles(float time);
  Vec2 AutoSteer() const;

  ShooterTemplate template_;
  PlayerSettings ps_;
  IDestructibleField* field_ = nullptr;
  const CreativeTheme* theme_ = nullptr;
  CreativeEffects* fx_ = nullptr;
  std::vector<std::unique_ptr<CreativeWeapon>> weapons_;
  std::vector<Muzzle> muzzles_;
  Vec2 heading_{0, 1}, vel_, vel_smooth_, orbit_center_;
  float orbit_angle_ = 0;
};

}  // namespace orv::creatives
