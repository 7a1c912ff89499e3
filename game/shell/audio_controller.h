#pragma once
// AudioController: the game's one sound service, a component of the persistent root. Music, the
// interface and play one-shots, weapon fire / impact / block-break sounds under per-kind rate
// limits, sustained or pulsed weapon loops, and a click for every press on an interactable button.
//
// Time: the per-kind rate limits and the loop pulses run on game time (they stand still with the
// game). The per-clip replay block and the loop keep-alive run on unscaled time, so a paused game
// (time scale 0) neither blocks a clip for good nor leaves a loop humming under the pause screen.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "game/shell/audio_config.h"

namespace orv {

class AudioController final : public Component {
 public:
  static inline AudioController* Instance = nullptr;
  // How long after a loop's last request it is stopped (unscaled seconds).
  static constexpr float kLoopKeepAlive = 0.25f;

  // Seconds a clip stays blocked after it played.
  float AudioReplayInterval = 0.05f;
  // The configuration; none silences every configured sound.
  std::shared_ptr<const AudioConfig> Config;
  // Synthesises the game's sound set on a worker thread and installs the shipped configuration
  // when it is ready (some tens of milliseconds), so start-up does not wait for it. Music that
  // should be playing by then starts.
  void LoadShippedConfig();

  // The sources (made by the component when it wakes).
  AudioSource* GameplayAudioSource() const { return gameplay_.get(); }
  AudioSource* MusicAudioSource() const { return music_.get(); }

  // Every one-shot that started: (clip, volume, pitch). For tests and tools.
  Signal<const ClipPtr&, float, float> OneShotPlayed;

  // --- Music and volumes ---
  void PlayMusic(bool force_restart = false);
  // Fades the music out over one second, then stops it.
  void StopMusic();
  // The player's music volume in 0..1; 0 silences the music and blocks later starts.
  void SetMusicVolume(float v);
  // The player's sound-effect volume in 0..1 (one-shots are relative to it).
  void SetAudioVolume(float v);
  float MusicVolume() const { return music_volume_; }
  float AudioVolume() const { return gameplay_volume_; }
  bool IsMusicEnabled() const { return music_enabled_; }
  // Silences the sounds of play (fire, impact, break, loops, skill activation), not the interface.
  void SetGameplayMuted(bool muted);
  bool IsGameplayMuted() const { return gameplay_muted_; }

  // --- One-shots ---
  // pitch above 0 is used as given; 0 or less gives 1 plus the configured jitter.
  void PlayOneShot(const ClipPtr& clip, float volume = 1.f, float pitch = 0.f);
  void PlayRandomAudio(const std::vector<ClipPtr>* clips, float volume = 1.f, float pitch = 0.f);
  void PlayBattleOneShot(const ClipPtr& clip, float volume = 1.f);
  void PlayBattleRandomAudio(const std::vector<ClipPtr>* clips, float volume = 1.f);

  void PlayWeaponUnlock();
  void PlayWeaponUpgrade();
  void PlayPrestige();
  void PlayPurchaseSuccess();
  void PlaySkillActivate();
  void PlayGemPickup();
  void PlayChestEarned();
  void PlayChestOpen();
  void PlayItemReveal();
  void PlayPopupOpen();
  void PlayUpgradeFail();
  void PlayPlanetComplete();
  void PlayButtonClick();

  // --- Sounds of play ---
  void PlayWeaponFire(AttackKind kind);
  void PlayWeaponImpact(AttackKind kind);
  void PlayBlockBreak(BlockKind kind);
  // The same for other game modes, with their own limits and not subject to the gameplay mute.
  void PlayBorrowedWeaponFire(AttackKind kind, float volume_scale = 1.f, float pitch = 0.f);
  void PlayBorrowedBlockBreak(BlockKind kind, float volume_scale = 1.f);
  // Called every frame by a weapon with a sustained sound while it draws.
  void SetWeaponLoop(AttackKind kind, bool active);
  // The loop source of a kind, null before its first continuous loop.
  AudioSource* WeaponLoopSource(AttackKind kind) const;

  // Whether a clip is inside its replay block.
  bool IsBlocked(const ClipPtr& clip) const;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  using Throttle = std::unordered_map<std::int32_t, float>;
  struct WeaponLoop {
    std::unique_ptr<AudioSource> source;
    float last_seen = 0;  // unscaled
  };

  static bool ThrottleReady(Throttle& map, std::int32_t key, float min_interval, float now);
  float JitteredPitch() const;
  float LoopVolume(AttackKind kind) const;
  void PlayNamed(const ClipPtr AudioConfig::*clip, float AudioConfig::*volume, bool battle = false);
  void DetectButtonPress();
  void OnSceneLoaded(Scene* scene);

  std::unique_ptr<AudioSource> gameplay_, music_;
  std::unordered_map<const AudioClip*, float> last_played_;  // clip -> unscaled time it played
  std::vector<const AudioClip*> expired_;
  Throttle fire_throttle_, impact_throttle_, break_throttle_, borrowed_fire_throttle_, borrowed_break_throttle_;
  std::unordered_map<std::int32_t, float> weapon_pulse_next_;
  std::unordered_map<std::int32_t, WeaponLoop> weapon_loops_;
  float gameplay_volume_ = 1.f;
  float music_volume_ = 1.f;
  bool music_enabled_ = true;
  bool gameplay_muted_ = false;
};

}  // namespace orv
