/*
 * Runs one creative from its config: Build assembles camera, field, ship, bar, panel and gates,
 * Tick and LateTick advance them, and Teardown releases them. While running, field hits or time
 * charge the bar; a full bar opens the pick panel and sets the time scale to 0, and a pick arms
 * the ship, reveals a gate, empties the bar and sets the scale back to 1. Weapon pointers lead
 * into config_ or the overridden copies in clones_, so both must outlast whatever was built from
 * them. The tick methods do nothing until Build has run.
 */
#include "creatives/director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/math.h"
#include "engine/platform/random.h"

namespace orv::creatives {

// A sine wobble whose swing shrinks linearly to nothing, so the factor ends at exactly 1. A
// negative t means idle. With amount 0.25 and vibrato 8, u = 0.125 gives 1 + 0.25 * sin(pi / 2) *
// 0.875, about 1.22.
float ScalePunch::Factor() const {
  if (t < 0 || duration <= 0) return 1;
  const float u = math::Clamp01(t / duration);
  return 1 + amount * static_cast<float>(std::sin(u * vibrato * kPi / 2)) * (1 - u);
}

CreativeDirector::CreativeDirector(CreativeConfig config, CreativeRuntimeAssets assets)
    : config_(std::move(config)), assets_(std::move(assets)) {
  with_ui = assets_.UI.Panel;
  with_finger = assets_.UI.Finger;
}

// The time scale is global and is 0 while a panel is open, so it has to be put back here or it
// would outlive the director. The signal handlers capture this and are cut for the same reason.
CreativeDirector::~CreativeDirector() {
  Time::setTimeScale(1);
  if (bar_) bar_->full.Disconnect(this);
  if (panel_) panel_->picked.Disconnect(this);
  clones_.clear();
}

// Multiplies the authored scale by two independent wobbles: the reveal punch kept in gate_punch_
// at the same index, and the gate's own punch, which makes two full sine swings while fading out.
// An index out of range gives 1.
float CreativeDirector::GateScale(int i) const {
  if (i < 0 || i >= static_cast<int>(gates_.size())) return 1;
  const Gate& g = gates_[i];
  const float hit = g.punch_t >= 0 && g.punch_time > 0
                        ? 1 + g.punch_amount * static_cast<float>(std::sin(g.punch_t / g.punch_time * 4 * kPi)) *
                                  (1 - g.punch_t / g.punch_time)
                        : 1.0f;
  return g.scale * gate_punch_[i].Factor() * hit;
}

// Returns the config's own entry unless overrides are switched on and at least one is flagged;
// then a private copy is changed, so other users of the weapon keep its authored values. Null for
// an empty or unknown name. The copies sit behind unique_ptr, so earlier pointers stay valid as
// clones_ grows.
const WeaponConfig* CreativeDirector::Resolve(const std::string& name, const WeaponOverrides& ov) {
  const WeaponConfig* src = config_.FindWeapon(name);
  if (!src) return nullptr;
  if (!ov.Enabled || !ov.HasAny()) return src;  // shared, not copied
  auto copy = std::make_unique<WeaponConfig>(*src);
  ov.ApplyTo(copy.get());
  clones_.push_back(std::move(copy));
  return clones_.back().get();
}

// Lists the weapons that cards may show, in first-seen order, each repeated as often as it is
// referenced but at most once per card of a panel. A weapon referenced three times with two
// choices per panel appears twice. Identity is the pointer, so an overridden copy counts apart
// from its source.
std::vector<const WeaponConfig*> CreativeDirector::CardWeapons() const {
  std::vector<std::pair<const WeaponConfig*, int>> seen;
  auto add = [&](const WeaponConfig* w) {
    if (!w) return;
    for (auto& [k, n] : seen)
      if (k == w) {
        ++n;
        return;
      }
    seen.emplace_back(w, 1);
  };
  if (!panel_) return {};
  for (const std::string& name : config_.WeaponPool) add(config_.FindWeapon(name));
  for (const std::string& name : config_.PlaceholderWeapons) add(config_.FindWeapon(name));
  for (const WeaponConfig* w : resolved_progression_) add(w);
  std::vector<const WeaponConfig*> out;
  const int per_panel = std::max(1, config_.Picks.ChoicesPerPanel);
  for (const auto& [w, n] : seen) out.insert(out.end(), static_cast<std::size_t>(std::min(n, per_panel)), w);
  return out;
}

void CreativeDirector::Build() {
  built_ = true;
  time = 0;
  // Camera.
  if (!cam_home_cached_) {
    // Cached only once, so a later Build cannot mistake an already moved camera for the home
    // position that Teardown restores.
    cam_home_ = camera_.position;
    cam_home_cached_ = true;
  }
  camera_.ortho_size = config_.CameraOrthoSize;
  camera_.background = config_.Theme.Background;
  camera_.position = {config_.CameraPosition.x, config_.CameraPosition.y, camera_.position.z};
  camera_.shake_t = -1;

  // Sparks: the template's look, changed by the creative's overrides.
  spark_ = assets_.SparkFor(config_);
  spark_look_ = SparkLook{};
  spark_look_.burst = spark_.Burst;
  const SparkOverrides& so = config_.Spark;
  if (so.Enabled && so.HasAny()) {
    if (so.OvColor) spark_look_.color = so.Color;
    if (so.OvSize) spark_look_.size *= std::max(0.01f, so.SizeMultiplier);
    if (so.OvSpeed) spark_look_.speed *= std::max(0.0f, so.SpeedMultiplier);
    // At least one ember always remains: a burst of 10 with a multiplier of 0.04 gives 0.4, which
    // is raised to 1.
    if (so.OvAmount) spark_look_.burst = std::max(1, RoundHalfEven(spark_look_.burst * so.AmountMultiplier));
  }

  BuiltField built = CreativeFieldBuilder::Build(config_, &spark_look_, &fx_.sparks, &fx_.fragments);
  field_ = std::move(built.field);
  // Plain pointers taken from the built field; Teardown nulls them right after it resets field_.
  grid_ = built.grid;
  bricks_ = built.bricks;
  // Held back here because the grid must not scroll before the start; ApplyRunningState hands it
  // over.
  pending_scroll_ = config_.Field.ScrollSpeed;
  prev_destroyed_ = 0;

  if (with_ui) {
    panel_ = std::make_unique<WeaponPickPanel>();
    if (with_finger) finger_ = std::make_unique<PickHintFinger>();
  } else {
    log::Error("CreativeDirector", "RuntimeAssets.UIPrefab is empty.");
  }

  const ShooterTemplate ship = assets_.ShooterFor(config_);
  shooter_ = std::make_unique<Shooter>();
  shooter_->SetTemplate(ship);
  if (ship.Bar) bar_ = std::make_unique<ChargeBar>();
  shooter_->position = config_.Player.StartPos;
  shooter_->ApplySettings(config_.Player);
  base_scale_ = config_.Player.Scale > 0 ? config_.Player.Scale : 1.0f;
  shooter_->scale = base_scale_;
  shooter_->Init(field_.get(), &config_.Theme, &fx_, config_.Player.InitialHeading);
  // A start weapon that resolves wins over the pool. Otherwise the pool index is clamped, so index
  // 5 in a pool of three takes the last entry; if that name is unknown too, no weapon is set here.
  resolved_start_ = Resolve(config_.StartWeapon, config_.StartWeaponOverrides);
  if (resolved_start_) {
    shooter_->SetWeaponInSlot(0, CreativeWeapon::Build(resolved_start_));
  } else if (!config_.WeaponPool.empty()) {
    const int i = std::clamp(config_.StartingWeaponIndex, 0, static_cast<int>(config_.WeaponPool.size()) - 1);
    if (const WeaponConfig* w = config_.FindWeapon(config_.WeaponPool[i])) shooter_->SetWeaponInSlot(0, CreativeWeapon::Build(w));
  }

  resolved_progression_.clear();
  // Steps that do not resolve are stored as null, which keeps this list index for index with
  // config_.Progression, as BuildOptions expects.
  for (const ProgressionPick& step : config_.Progression) resolved_progression_.push_back(Resolve(step.Weapon, step.Overrides));

  if (bar_) {
    bar_->Configure(config_.Theme.BarColor);
    // Disconnecting first keeps a single handler per signal, so one full bar cannot open two
    // panels.
    bar_->full.Disconnect(this);
    bar_->full.Connect(static_cast<const void*>(this), [this] { OnBarFull(); });
  }
  if (panel_) {
    panel_->picked.Disconnect(this);
    panel_->picked.Connect(static_cast<const void*>(this), [this](const PickOption& o) { OnWeaponPicked(o); });
    panel_->Hide();
  }

  const GateTemplate gate_look = assets_.GateFor(config_);
  gate_index_ = 0;
  gates_.clear();
  gates_.reserve(config_.Gates.size());
  for (std::size_t i = 0; i < config_.Gates.size(); ++i) {
    const GateSpawn& s = config_.Gates[i];
    Gate g;
    // The drift offset is added to this base each tick, so it must stay the authored position
    // while g.position moves.
    g.mover.base = s.Position;
    g.position = s.Position;
    g.rotation = s.RotationDeg;
    g.scale = std::max(0.01f, s.Scale);
    g.multiplier = s.Multiplier;
    g.spread_degrees = s.SpreadDegrees;
    g.half_width = s.HalfWidth;
    g.forward_only = gate_look.ForwardOnly;
    g.pulse_on_hit = gate_look.PulseOnHit;
    g.sprite_color = s.SpriteColor;
    g.text_color = s.TextColor;
    g.mover.enabled = s.Drift;
    g.mover.axis = s.DriftAxis;
    g.mover.custom_dir = s.DriftCustomDir;
    g.mover.amplitude = s.DriftAmplitude;
    g.mover.speed = s.DriftSpeed;
    g.mover.phase = s.DriftPhase;
    gates_.push_back(g);
  }
  // Runs parallel to gates_: GateScale, Tick and RevealNextGate use one index for both.
  gate_punch_.assign(gates_.size(), ScalePunch{});
  // Activation after the list is final, so the registry's pointers stay valid.
  for (std::size_t i = 0; i < gates_.size(); ++i)
    if (config_.GateMode == GateRevealMode::AllOpen || i == 0) ActivateGate(gates_[i]);

  started_ = true;
  // With StartOnKey the scene is built but held until Tick sees input.start.
  if (config_.StartOnKey) started_ = false;
  ApplyRunningState();
}

// Does nothing for a gate already active, so it is registered once and its drift is not restarted.
// The registry receives the element's address, so gates_ must not grow or reallocate while gates
// are registered.
void CreativeDirector::ActivateGate(Gate& g) {
  if (g.active) return;
  g.active = true;
  g.mover.t = 0;
  registry_.Activate(&g);
}

// Brings ship, grid and field in line with started_: before the start there is no firing, no
// scrolling and no field advance. Call it after any change of started_ that should show in the
// scene.
void CreativeDirector::ApplyRunningState() {
  if (shooter_) shooter_->fire_enabled = started_;
  if (grid_) grid_->scroll_velocity = started_ ? pending_scroll_ : Vec2{};
  if (field_) field_->SetHoldAdvance(!started_);
}

// Order matters: the finger is killed before the panel its callback points to, the ship's weapons
// go before the clones_ they may be built from, and the registry is cleared before the gates it
// points into.
void CreativeDirector::Teardown() {
  Time::setTimeScale(1);
  camera_.shake_t = -1;
  if (bar_) bar_->full.Disconnect(this);
  if (panel_) {
    panel_->picked.Disconnect(this);
    panel_->Hide();
  }
  if (finger_) finger_->Kill();
  if (shooter_) shooter_->ClearWeapons();
  shooter_.reset();
  bar_.reset();
  field_.reset();
  grid_ = nullptr;
  bricks_ = nullptr;
  fx_.Clear();
  panel_.reset();
  finger_.reset();
  registry_.Clear();
  gates_.clear();
  gate_punch_.clear();
  clones_.clear();
  resolved_progression_.clear();
  resolved_start_ = nullptr;
  current_slot_ = prev_destroyed_ = pick_step_ = gate_index_ = legacy_seq_ = 0;
  started_ = true;
  punch_ = {};
  if (cam_home_cached_) camera_.position = cam_home_;
  built_ = false;
}

// Scene motion uses dt, while the panel, finger, automatic pick and reveal punch use unscaled_dt,
// so they keep running while an open panel holds the time scale at 0. A restart ends the frame at
// once. Before the start the scene still ticks, but neither charge nor automatic pick advances.
void CreativeDirector::Tick(float dt, float unscaled_dt, FrameInput input) {
  if (!built_) return;
  if (input.restart) {
    Restart();
    return;
  }
  if (!field_) return;
  if (started_) {
    DriveCharge(dt);
    DriveAutoPick(unscaled_dt);
  } else if (input.start) {
    started_ = true;
    ApplyRunningState();
  }
  // The scene's own motion: the field, the ship and what it fired.
  time += dt;
  field_->Tick(dt);
  if (shooter_) shooter_->Tick(dt, time);
  fx_.projectiles.Tick(dt, field_.get(), &registry_, &fx_);
  fx_.Tick(dt, field_.get());
  for (std::size_t i = 0; i < gates_.size(); ++i) {
    Gate& g = gates_[i];
    if (g.active && g.mover.enabled) {
      g.mover.t += dt;
      // Computed afresh from the base, so rounding errors do not build up over time.
      g.position = g.mover.base + g.mover.Offset();
    }
    g.pulse_cd -= dt;
    if (g.punch_t >= 0 && (g.punch_t += dt) >= g.punch_time) g.punch_t = -1;
    gate_punch_[i].Tick(unscaled_dt);
  }
  punch_.Tick(dt);
  if (panel_) panel_->Tick(unscaled_dt);
  if (finger_) finger_->Tick(unscaled_dt);
}

// Applies the shake and the vertical follow after the frame's movement. The shake runs on unscaled
// time because it starts as the panel stops the scene; halfway through its 0.45 seconds the offset
// radius has dropped from 0.5 to 0.25.
void CreativeDirector::LateTick(float, float unscaled_dt) {
  if (!built_) return;
  if (field_) field_->LateTick();
  if (camera_.shake_t >= 0) {
    camera_.shake_t += unscaled_dt;
    if (camera_.shake_t >= 0.45f) {
      camera_.shake_t = -1;
      camera_.shake_offset = {};
    } else {
      const float fade = 1 - camera_.shake_t / 0.45f;
      camera_.shake_offset = EngineRandom::InsideUnitCircle() * (0.5f * fade);
    }
  }
  if (shooter_ && config_.CameraFollowsShooter) {
    // Clamped so that a long frame lands on the target instead of overshooting: a lerp of 6 covers
    // 60% of the gap in 0.1 s and all of it in 0.2 s.
    const float t = math::Clamp01(config_.CameraFollowLerp * unscaled_dt);
    camera_.position.y += (shooter_->position.y + config_.CameraFollowYOffset - camera_.position.y) * t;
  }
}

// Adds nothing while the bar is full. In Hits mode prev_destroyed_ also stands still then, so
// cells broken meanwhile count towards the next charge. Five new cells with HitsToFull at 50 add
// 0.1.
void CreativeDirector::DriveCharge(float dt) {
  if (!shooter_ || !bar_ || bar_->IsFull()) return;
  if (config_.Charge.Mode == ChargeMode::Hits) {
    const int n = field_->TotalDestroyed();
    if (n > prev_destroyed_) {
      const int delta = n - prev_destroyed_;
      prev_destroyed_ = n;
      bar_->Bump(static_cast<float>(delta) / static_cast<float>(std::max(config_.Charge.HitsToFull, 1)));
    }
  } else if (config_.Charge.SecondsToFull > 0) {
    bar_->Bump(dt / config_.Charge.SecondsToFull);
  }
}

// Only for panels without a finger, since the finger makes the pick itself. OnBarFull sets the
// timer.
void CreativeDirector::DriveAutoPick(float unscaled_dt) {
  if (finger_ || !panel_ || !panel_->IsOpen() || !config_.Demo.AutoPlay) return;
  auto_pick_timer_ -= unscaled_dt;
  if (auto_pick_timer_ <= 0) panel_->PickIndex(correct_);
}

// A result of -1 asks for a new slot. Replacing the current weapon clamps to the slots in use, so
// slot 3 with two weapons becomes 1, and with no weapons it becomes -1.
int CreativeDirector::SlotFor(const ProgressionPick& step) const {
  const int w = shooter_ ? shooter_->WeaponCount() : 0;
  switch (step.SlotMode) {
    case SlotMode::AddNew: return -1;
    case SlotMode::Specific: return step.Slot;
    default: return w == 0 ? -1 : std::clamp(current_slot_, 0, w - 1);
  }
}

// Offers the next progression step that has a weapon, mixed with decoys; once the steps run out it
// draws from the pool. Sets correct_ to the card the demo should play. The shown step is not
// consumed here, because OnWeaponPicked advances pick_step_.
std::vector<PickOption> CreativeDirector::BuildOptions() {
  const int count = config_.Picks.ChoicesPerPanel;
  correct_ = 0;
  panel_is_progression_ = false;
  std::vector<PickOption> out;
  while (pick_step_ < static_cast<int>(config_.Progression.size())) {
    const ProgressionPick& step = config_.Progression[pick_step_];
    const WeaponConfig* weapon =
        pick_step_ < static_cast<int>(resolved_progression_.size()) ? resolved_progression_[pick_step_] : nullptr;
    if (!weapon) {
      ++pick_step_;  // a step without a weapon is skipped without a panel
      continue;
    }
    panel_is_progression_ = true;
    out.push_back({weapon, SlotFor(step)});
    std::vector<std::string> decoys = config_.PlaceholderWeapons;
    // Decoys are drawn without replacement, and an unknown name uses up its draw, so a panel may
    // show fewer cards than asked for.
    for (int k = 0; count > 1 && k < count - 1 && !decoys.empty(); ++k) {
      const int j = EngineRandom::Range(0, static_cast<int>(decoys.size()));
      const std::string name = decoys[j];
      decoys.erase(decoys.begin() + j);
      if (const WeaponConfig* d = config_.FindWeapon(name)) out.push_back({d, -1});
    }
    const PickOption correct = out[0];
    // A shuffle from the back: each position swaps with a random one at or before it. The right
    // card is then found again by weapon and slot.
    for (int k = static_cast<int>(out.size()); k >= 2; --k) std::swap(out[k - 1], out[EngineRandom::Range(0, k)]);
    for (std::size_t k = 0; k < out.size(); ++k)
      if (out[k].weapon == correct.weapon && out[k].slot == correct.slot) {
        correct_ = static_cast<int>(k);
        break;
      }
    return out;
  }
  const auto& pool = config_.WeaponPool;
  if (pool.empty()) return out;
  const int size = static_cast<int>(pool.size());
  // The early return above guarantees size is at least 1, which std::clamp needs for its bounds to
  // be in order.
  const int n = std::clamp(count, 1, size);
  const int slot = config_.Picks.Result == PickResult::Replace ? 0 : -1;
  if (config_.Picks.RandomChoices) {
    std::vector<std::string> left = pool;
    for (int k = 0; k < n && !left.empty(); ++k) {
      const int j = EngineRandom::Range(0, static_cast<int>(left.size()));
      const std::string name = left[j];
      left.erase(left.begin() + j);
      if (const WeaponConfig* w = config_.FindWeapon(name)) out.push_back({w, slot});
    }
  } else {
    for (int i = 0; i < n; ++i)
      if (const WeaponConfig* w = config_.FindWeapon(pool[(legacy_seq_ + i) % size])) out.push_back({w, slot});
    // Moves the window on for the next panel and wraps: a pool of five with three cards shows
    // entries 0 1 2, then 3 4 0.
    legacy_seq_ = (legacy_seq_ + n) % size;
  }
  correct_ = config_.Demo.RandomAutoPick && !out.empty() ? EngineRandom::Range(0, static_cast<int>(out.size())) : 0;
  return out;
}

// Opens a panel and stops the scene, or just empties the bar when there is no panel or nothing to
// offer, so charging can begin again.
void CreativeDirector::OnBarFull() {
  if (panel_) {
    std::vector<PickOption> options = BuildOptions();
    if (!options.empty()) {
      panel_->Show(options);
      Time::setTimeScale(0);
      // pick_step_ still names the step on show, as it moves on only once a card is picked.
      if (panel_is_progression_ && pick_step_ < static_cast<int>(config_.Progression.size()) &&
          config_.Progression[pick_step_].Special) {
        panel_->PulseCard(correct_);
        camera_.shake_t = 0;
      }
      if (config_.Demo.AutoPlay) {
        if (finger_) {
          WeaponPickPanel* panel = panel_.get();
          const int correct = correct_;
          finger_->Play(panel, correct, [panel, correct] { panel->PickIndex(correct); });
        } else {
          auto_pick_timer_ = config_.Demo.AutoPickDelay;
        }
      }
      return;
    }
  }
  bar_->ResetBar();
}

void CreativeDirector::OnWeaponPicked(const PickOption& option) {
  if (option.weapon && shooter_) {
    // Counted before the weapon is set, since setting may add one. A slot outside the old range is
    // recorded as the old count: with two weapons and slot -1, current_slot_ becomes 2.
    const int c = shooter_->WeaponCount();
    shooter_->SetWeaponInSlot(option.slot, CreativeWeapon::Build(option.weapon));
    current_slot_ = option.slot >= 0 && option.slot < c ? option.slot : c;
  }
  // Picks from the pool leave the progression where it is.
  if (panel_is_progression_) ++pick_step_;
  RevealNextGate();
  if (bar_) bar_->ResetBar();
  Time::setTimeScale(1);
  if (shooter_) punch_.Start(0.25f, 0.3f, 7);
}

// Opens one more gate per pick, in authored order. Build has already opened the first, so with
// three gates the first two picks open the rest and later picks change nothing.
void CreativeDirector::RevealNextGate() {
  if (config_.GateMode == GateRevealMode::AllOpen) return;
  const int next = gate_index_ + 1;
  if (next >= static_cast<int>(gates_.size())) return;
  gate_index_ = next;
  ActivateGate(gates_[next]);
  gate_punch_[next].Start(0.25f, 0.45f, 8);
}

}  // namespace orv::creatives
