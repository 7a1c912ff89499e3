/*
 * Turns changes in the weapons' shot lists into beams on screen. Each entry pairs a live weapon's
 * list with a copy of what was last seen, and Sync compares the two slot by slot, shows a beam
 * where Shot differs and stores the new state. Weapons are held weakly, so expired entries must go
 * before a list is read.
 */
#include "game/weapons/fx/line_weapon_fx.h"

#include <algorithm>
#include <string>

namespace orv::weapons {

namespace {

struct LineLook {
  const std::vector<BeamShot>* shots = nullptr;
  const char* name = "";
  Color colour;
  float width = 0, duration = 0;
};

LineLook LookOf(const Attack* weapon) {
  if (auto* b = dynamic_cast<const BasicLineAttack*>(weapon))
    return {&b->Beams(), "BasicAttackBeam", b->Tuning.Beam.Tint, b->Tuning.Beam.Width, b->Tuning.Beam.Duration};
  if (auto* d = dynamic_cast<const DrillLanceAttack*>(weapon))
    return {&d->Beams(), "DrillLanceBeam", d->Tuning.Beam.Tint, d->Tuning.Beam.Width, d->Tuning.Beam.Duration};
  return {};
}

bool IsNewShot(const BeamShot& now, const BeamShot& before) { return now.Shot != before.Shot; }

const std::vector<std::unique_ptr<BeamFx>> kNoBeams;

}  // namespace

bool LineWeaponFx::Add(const std::shared_ptr<Attack>& weapon) {
  const std::vector<BeamShot>* shots = weapon ? LookOf(weapon.get()).shots : nullptr;
  if (!shots) return false;
  // An expired entry with the same address does not count: a new weapon can be allocated where a
  // freed one was.
  for (const Entry& e : entries_)
    if (e.key == weapon.get() && !e.weapon.expired()) return false;
  Entry e;
  e.weapon = weapon;
  e.key = weapon.get();
  e.shots = shots;
  // Shots timed before the view existed are not shown late.
  e.seen = *shots;
  entries_.push_back(std::move(e));
  return true;
}

void LineWeaponFx::Remove(const Attack* weapon) {
  std::erase_if(entries_, [weapon](const Entry& e) { return e.key == weapon; });
}

// The reference points into the entry, so a later Add, Remove or Sync can invalidate it.
const std::vector<std::unique_ptr<BeamFx>>& LineWeaponFx::BeamsOf(const Attack* weapon) const {
  for (const Entry& e : entries_)
    if (e.key == weapon) return e.beams;
  return kNoBeams;
}

BeamFx& LineWeaponFx::BeamAt(Entry& e, int index) {
  const LineLook look = LookOf(e.weapon.lock().get());
  // Fills the gaps too: index 2 on an empty list makes beams 0, 1 and 2, so position and name
  // number stay equal.
  while (e.beams.size() <= static_cast<std::size_t>(index)) {
    const std::string name = look.name + std::to_string(e.beams.size());
    e.beams.push_back(std::make_unique<BeamFx>(transform(), name, look.colour, look.width, look.duration));
  }
  return *e.beams[static_cast<std::size_t>(index)];
}

void LineWeaponFx::Sync() {
  // A weapon gone with its run takes its beams along.
  std::erase_if(entries_, [](const Entry& e) { return e.weapon.expired(); });
  for (Entry& e : entries_) {
    const std::vector<BeamShot>& shots = *e.shots;
    // The copy only grows, so a list that shrinks and grows back is still compared with the last
    // shot seen in that slot.
    if (e.seen.size() < shots.size()) e.seen.resize(shots.size());
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const BeamShot& s = shots[i];
      if (IsNewShot(s, e.seen[i]))
        BeamAt(e, static_cast<int>(i)).Show({s.From.x, s.From.y, 0.f}, {s.To.x, s.To.y, 0.f});
      e.seen[i] = s;
    }
    for (auto& beam : e.beams) beam->Tick(0.f);
  }
}

}  // namespace orv::weapons
