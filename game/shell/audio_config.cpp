/*
 * Answers sound lookups by weapon or block kind with a linear scan over the entry lists, and
 * builds the game's stock configuration from clips held in a registry. The weapon lookups share
 * Weapon(), so they settle on the same entry and differ only in what they return when there is
 * none. The list pointers handed out point into the configuration's own vectors, so they stay
 * valid only while it lives and its lists are unchanged. Shipped() has to register the sound set
 * before it fetches clips by name.
 */
#include "game/shell/audio_config.h"

#include <initializer_list>
#include <string_view>

#include "game/shell/sound_clips.h"

namespace orv {

const AudioConfig::WeaponSfxEntry* AudioConfig::Weapon(AttackKind kind) const {
  for (const WeaponSfxEntry& e : WeaponSfx)
    if (e.Kind == kind) return &e;
  return nullptr;
}

// Null means the kind has no entry; a kind that only loops has one with an empty list here, so
// callers have to test for both.
const std::vector<ClipPtr>* AudioConfig::WeaponFireClips(AttackKind kind) const {
  const WeaponSfxEntry* e = Weapon(kind);
  return e ? &e->FireClips : nullptr;
}

const std::vector<ClipPtr>* AudioConfig::WeaponImpactClips(AttackKind kind) const {
  const WeaponSfxEntry* e = Weapon(kind);
  return e ? &e->ImpactClips : nullptr;
}

const std::vector<ClipPtr>* AudioConfig::WeaponLoopClips(AttackKind kind) const {
  const WeaponSfxEntry* e = Weapon(kind);
  return e ? &e->LoopClips : nullptr;
}

float AudioConfig::WeaponVolume(AttackKind kind) const {
  const WeaponSfxEntry* e = Weapon(kind);
  return e && e->Volume > 0.f ? e->Volume : 1.f;
}

float AudioConfig::WeaponLoopPulseInterval(AttackKind kind) const {
  const WeaponSfxEntry* e = Weapon(kind);
  return e ? e->LoopPulseInterval : 0.f;
}

// One pass serves both cases: an exact match returns at once, while a Normal entry met on the way
// is kept as the fallback. With entries for Normal and Gold only, Exotic gets Normal's clips. A
// matching entry with an empty list is still returned, so that kind stays silent instead of
// falling back.
const std::vector<ClipPtr>* AudioConfig::BlockBreakClips(BlockKind kind) const {
  const std::vector<ClipPtr>* normal = nullptr;
  for (const BlockBreakEntry& e : BlockBreakSounds) {
    if (e.Kind == kind) return &e.Clips;
    if (e.Kind == BlockKind::Normal) normal = &e.Clips;
  }
  return normal;
}

AudioConfig AudioConfig::Shipped(AudioClipRegistry& registry) {
  sound_clips::Register(registry);
  auto clip = [&](std::string_view name) { return registry.Get(name); };
  auto clips = [&](std::initializer_list<std::string_view> names) {
    std::vector<ClipPtr> v;
    // Names that yield no clip are dropped, so a list never holds a null but may end up shorter or
    // empty.
    for (std::string_view n : names)
      if (ClipPtr c = registry.Get(n)) v.push_back(std::move(c));
    return v;
  };
  namespace sc = sound_clips;
  AudioConfig c;
  c.ButtonClickSound = clip(sc::kClick);
  c.ButtonClickVolume = 0.6f;
  c.PopupOpenSound = clip(sc::kPopupOpen);
  c.UpgradeFailSound = clip(sc::kUpgradeFail);
  c.GemPickupSound = clip(sc::kGemPickup);
  c.ChestEarnedSound = clip(sc::kChestEarned);
  c.ChestOpenSound = clip(sc::kChestOpen);
  c.ItemRevealSound = clip(sc::kItemReveal);
  c.PurchaseSuccessSound = clip(sc::kPurchaseSuccess);
  c.WeaponUnlockSound = clip(sc::kWeaponUnlock);
  c.WeaponUpgradeSound = clip(sc::kWeaponUpgrade);
  c.SkillActivateSound = clip(sc::kSkillActivate);
  c.PlanetCompleteSound = clip(sc::kPlanetComplete);
  c.PrestigeSound = clip(sc::kPrestige);
  c.Music = clip(sc::kMusic);
  c.MusicVolume = 0.45f;

  c.BlockBreakSounds = {
      {BlockKind::Normal, clips({"sfx.break.normal.1", "sfx.break.normal.2", "sfx.break.normal.3"})},
      {BlockKind::Explosive, clips({"sfx.break.explosive"})},
      {BlockKind::Energy, clips({"sfx.break.energy"})},
      {BlockKind::Gold, clips({"sfx.break.gold"})},
      {BlockKind::Exotic, clips({"sfx.break.exotic"})},
  };

  // Weapons by family: sustained ones (areas that spin, beams) loop, heavy fields pulse; the rest
  // fire one-shots. Busy rapid-fire weapons sit lower in the mix.
  using K = AttackKind;
  // The values are positional and must follow the member order of WeaponSfxEntry.
  auto fire = [&](K kind, float volume, std::initializer_list<std::string_view> f, std::string_view impact) {
    c.WeaponSfx.push_back({kind, volume, clips(f), clips({impact}), {}, 0.f});
  };
  // With pulse left at 0 the clip loops without a break; above 0 it is replayed at that spacing,
  // so BlackHole sounds every 0.9 seconds.
  auto loop = [&](K kind, float volume, std::string_view l, float pulse = 0.f) {
    c.WeaponSfx.push_back({kind, volume, {}, clips({"sfx.impact.tick"}), clips({l}), pulse});
  };
  fire(K::Basic, 0.6f, {"sfx.fire.blip"}, "sfx.impact.tick");
  loop(K::RotatingStar, 0.5f, "sfx.loop.whirl");
  loop(K::DrillLance, 0.5f, "sfx.loop.beam");
  fire(K::Mortar, 0.8f, {"sfx.fire.thump"}, "sfx.impact.tock");
  loop(K::OrbitingSaw, 0.5f, "sfx.loop.whirl");
  fire(K::ChainArc, 0.6f, {"sfx.fire.zap"}, "sfx.impact.tick");
  fire(K::ScatterBurst, 0.6f, {"sfx.fire.pew", "sfx.fire.blip"}, "sfx.impact.tick");
  fire(K::ShockwaveNova, 0.8f, {"sfx.fire.whoomp"}, "sfx.impact.tock");
  fire(K::TreeLightning, 0.6f, {"sfx.fire.zap"}, "sfx.impact.tick");
  fire(K::Shuriken, 0.6f, {"sfx.fire.swish"}, "sfx.impact.tick");
  loop(K::BlackHole, 0.7f, "sfx.pulse.gravity", 0.9f);
  fire(K::Starfall, 0.6f, {"sfx.fire.chime"}, "sfx.impact.tock");
  fire(K::VoidSeekers, 0.5f, {"sfx.fire.pew"}, "sfx.impact.tick");
  loop(K::Quasar, 0.5f, "sfx.loop.beam");
  loop(K::Nebula, 0.7f, "sfx.pulse.nebula", 1.2f);
  fire(K::PhotonCascade, 0.5f, {"sfx.fire.blip", "sfx.fire.pew"}, "sfx.impact.tick");
  fire(K::SolarScythe, 0.6f, {"sfx.fire.swish"}, "sfx.impact.tock");
  fire(K::GravityClaw, 0.7f, {"sfx.fire.thump"}, "sfx.impact.tock");
  fire(K::IonCage, 0.6f, {"sfx.fire.zap"}, "sfx.impact.tick");
  fire(K::PrismLattice, 0.6f, {"sfx.fire.chime"}, "sfx.impact.tick");
  return c;
}

}  // namespace orv
