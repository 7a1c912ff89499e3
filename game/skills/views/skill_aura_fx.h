#pragma once
// The auras around the ship while skills are active: one `SkillAura` per skill on the ship, built
// hidden from its look's style, shown exactly while the skill runs, with a burst of sparks when it
// switches on and an inward one when it switches off; an override skill fired flares the others.
// Every part is a glow line, a trail or a hull sprite from the effects toolkit, built once and
// reused; sparks go to the skill marks' one spark system. The timing lives in skill_aura_model.h.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/skills/skill_aura_model.h"
#include "game/skills/skill_look.h"

namespace orv {
class ShipSkill;
namespace run {
class PlayerShip;
}
}  // namespace orv

namespace orv::skills {

class SkillAuraFx;

class SkillAura {
 public:
  SkillAura(SkillAuraFx& owner, std::weak_ptr<ShipSkill> skill, int lane, const SkillFxEntry& look);
  ~SkillAura();
  SkillAura(const SkillAura&) = delete;
  SkillAura& operator=(const SkillAura&) = delete;

  void Tick(float dt, const Vec3& ship_pos);
  void Flash() { clock_.Flash(); }
  bool IsSystemic() const;
  float Radius() const { return SkillAuraClock::Radius(look_.Radius, lane_); }
  const SkillAuraClock& Clock() const { return clock_; }
  const ShipSkill* Skill() const { return skill_.lock().get(); }
  bool Expired() const { return skill_.expired(); }
  SkillAuraStyle Style() const { return look_.Style; }
  int Lane() const { return lane_; }
  // The parts drawn this frame (lines, trails, hull sprites).
  int VisibleParts() const;
  // What the styles show, for the tests and scenarios.
  int MoteCount() const { return mote_count_; }
  float SpinDeg() const { return spin_deg_; }
  const AuraScanWaves& Scan() const { return scan_; }
  float RingRadius() const;

 private:
  void Build();
  void SetVisible(bool on);
  LineRenderer* MakeRing(float radius, float width);
  Vec3 AuraCenterLocal() const;
  Vec2 HullExtents() const;
  float HullRadius() const;
  SpriteRenderer* Hull() const;
  Color Rgb(float alpha) const;

  void DriveRing(float width_mul);
  void DriveSheath(float intensity, float width_mul);
  void DriveOrbit(float dt, float intensity, float width_mul);
  void DriveTrail(float dt, const Vec3& ship_pos, float intensity);
  void DriveScan(float dt, float intensity);
  void DriveHullGlow(float dt, float intensity);
  void DriveMagic(float dt, const Vec3& ship_pos, float intensity);
  void LayOutMotes(int n);
  void EnsureOutline(SpriteRenderer* hull);

  SkillAuraFx& owner_;
  std::weak_ptr<ShipSkill> skill_;
  SkillFxEntry look_;
  int lane_ = 0;
  SkillAuraClock clock_;
  Ref<GameObject> container_;

  std::array<Ref<LineRenderer>, 2> rings_;
  std::array<float, 2> ring_width_{};
  std::array<Ref<LineRenderer>, kAuraOrbitMax> motes_;
  int mote_count_ = -1;
  float laid_radius_ = 0;
  float spin_deg_ = 0;
  std::array<Ref<TrailRenderer>, kAuraTrails> trails_;
  Vec2 trail_back_{0, -1};
  std::array<Ref<LineRenderer>, kAuraScanPulses> scan_rings_;
  AuraScanWaves scan_;
  std::array<Ref<SpriteRenderer>, 2> hull_sprites_;  // rim, halo
  std::array<Ref<LineRenderer>, kAuraHullBolts> bolts_;
  AuraHullBolts bolt_state_;
  AuraOutline outline_;
  const Sprite* outline_sprite_ = nullptr;
  AuraSparkBudget sparks_;
};

class SkillAuraFx final : public Component {
 public:
  // The ship view's auras over the ship's skills, added on first use.
  static SkillAuraFx* On(GameObject* ship, const run::PlayerShip* logic);

  void LateUpdate() override;
  void OnDestroy() override;
  // One late frame of `dt` seconds: new skills get their aura, gone ones lose it.
  void Step(float dt);

  const run::PlayerShip* Ship() const { return ship_; }
  const std::vector<std::unique_ptr<SkillAura>>& Auras() const { return auras_; }
  const SkillAura* AuraOf(const ShipSkill* skill) const;
  int VisibleParts() const;

  // Sparks through the skill marks' one system.
  void EmitSpark(const Vec3& pos, const Vec3& velocity, const Color& colour, float size, float life);
  void EmitBurst(const Vec3& centre, float radius, const Color& colour, int count, bool inward);

 private:
  const run::PlayerShip* ship_ = nullptr;
  std::vector<std::unique_ptr<SkillAura>> auras_;
  std::vector<char> seen_;  // per aura, this frame; kept to spare a frame's allocation
};

}  // namespace orv::skills
