#pragma once
// The audio configuration: which clip plays for what and how loud, with the per-kind rate limits.
// The field defaults are the configuration's own; Shipped() fills the clips from the game's
// synthesised set.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_registry.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"
#include "game/state/records.h"

namespace orv {

struct AudioConfig {
  struct WeaponSfxEntry {
    AttackKind Kind = AttackKind::Basic;
    float Volume = 1.f;
    std::vector<ClipPtr> FireClips, ImpactClips, LoopClips;
    float LoopPulseInterval = 0.f;  // above 0: the loop plays as pulses this many seconds apart
  };
  struct BlockBreakEntry {
    BlockKind Kind = BlockKind::Normal;
    std::vector<ClipPtr> Clips;
  };

  float SfxPitchJitter = 0.03f;
  ClipPtr ButtonClickSound;
  float ButtonClickVolume = 1.0f;
  ClipPtr PopupOpenSound;
  float PopupOpenVolume = 0.8f;
  ClipPtr UpgradeFailSound;
  float UpgradeFailVolume = 0.8f;
  std::vector<WeaponSfxEntry> WeaponSfx;
  float WeaponFireMinInterval = 0.08f;
  std::vector<BlockBreakEntry> BlockBreakSounds;
  float BlockBreakVolume = 0.7f;
  float BlockBreakMinInterval = 0.04f;
  ClipPtr GemPickupSound;
  float GemPickupVolume = 0.8f;
  ClipPtr ChestEarnedSound;
  float ChestEarnedVolume = 1.0f;
  ClipPtr ChestOpenSound;
  float ChestOpenVolume = 1.0f;
  ClipPtr ItemRevealSound;
  float ItemRevealVolume = 1.0f;
  ClipPtr PurchaseSuccessSound;
  float PurchaseSuccessVolume = 1.0f;
  ClipPtr WeaponUnlockSound;
  float WeaponUnlockVolume = 1.0f;
  ClipPtr WeaponUpgradeSound;
  float WeaponUpgradeVolume = 0.9f;
  ClipPtr SkillActivateSound;
  float SkillActivateVolume = 0.9f;
  ClipPtr PlanetCompleteSound;
  float PlanetCompleteVolume = 1.0f;
  ClipPtr PrestigeSound;
  float PrestigeVolume = 1.0f;
  ClipPtr Music;
  float MusicVolume = 0.5f;

  // Lookups by kind: the first entry of the kind wins.
  const std::vector<ClipPtr>* WeaponFireClips(AttackKind kind) const;
  const std::vector<ClipPtr>* WeaponImpactClips(AttackKind kind) const;
  const std::vector<ClipPtr>* WeaponLoopClips(AttackKind kind) const;
  // 1 for no entry or an entry of 0 or less.
  float WeaponVolume(AttackKind kind) const;
  // 0 for no entry.
  float WeaponLoopPulseInterval(AttackKind kind) const;
  // The kind's clips, else those of the (last) Normal entry, else none.
  const std::vector<ClipPtr>* BlockBreakClips(BlockKind kind) const;

  // The shipped configuration over the game's sound set in `registry` (synthesised into it first
  // where missing).
  static AudioConfig Shipped(AudioClipRegistry& registry = AudioClipRegistry::Shared());

 private:
  const WeaponSfxEntry* Weapon(AttackKind kind) const;
};

}  // namespace orv
