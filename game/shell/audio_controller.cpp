/*
 * Turns game events and direct calls into sound through three kinds of source: one for one-shots,
 * one for music and one per continuously looping weapon. A play sound passes its per-kind rate
 * limit, then the mute check, then the per-clip replay block in PlayOneShot(). Update() has to run
 * each frame, since it alone lifts those blocks and stops loops that are no longer requested.
 * Until a configuration is installed, configured sounds are skipped, and music that should already
 * be playing is started when it arrives.
 */
#include "game/shell/audio_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/task.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/shell/sound_clips.h"
#include "game/state/player_data.h"

namespace orv {

namespace {
// NaN and both infinities become 0; std::clamp alone would let NaN through into the volumes.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
float GameNow() { return Time::time(); }
float RealNow() { return Time::unscaledTime(); }
}  // namespace

void AudioController::Awake() {
  Instance = this;
  if (!gameplay_) gameplay_ = std::make_unique<AudioSource>();
  if (!music_) {
    music_ = std::make_unique<AudioSource>();
    music_->SetLoop(true);
  }
}

void AudioController::LoadShippedConfig() {
  AudioClipRegistry& registry = AudioClipRegistry::Shared();
  // The registered names are copied into the job, so the worker skips those clips without reading
  // the registry itself.
  std::vector<std::string> have;
  for (std::string_view n : sound_clips::Names())
    if (registry.Has(n)) have.emplace_back(n);
  Ref<AudioController> self(this);
  // The music plays from a stream of its device form, made as the mixer plays it, so nothing
  // of it is converted ahead.
  RunWorker<std::vector<ClipPtr>>(
      [have] { return sound_clips::Synthesize(have); },
      [self](std::optional<std::vector<ClipPtr>> made, std::string error) {
        // The clips go into the shared registry even when the controller is gone by now; only the
        // steps after the self check need it.
        AudioClipRegistry& r = AudioClipRegistry::Shared();
        if (made) {
          for (ClipPtr& c : *made)
            if (!r.Has(c->name)) r.Add(std::move(c));
        } else {
          log::Warn("AudioController", "Sound synthesis failed, synthesising on the main thread: " + error);
        }
        if (!self) return;
        self->Config = std::make_shared<const AudioConfig>(AudioConfig::Shipped(r));
        Scene* active = SceneManager::GetActiveScene();
        // The gameplay scene may have loaded before there was a configuration, and its PlayMusic()
        // call then did nothing, so the start is made up for here.
        if (active && active->name() == "GameplayScene") self->PlayMusic(false);
      });
}

void AudioController::OnEnable() {
  Listen(PlayerData::AttackUnlocked, [this](AttackKind) { PlayWeaponUnlock(); });
  Listen(PlayerData::AttackLeveledUp, [this](AttackKind) { PlayWeaponUpgrade(); });
  Listen(PrestigeEffects::Performed, [this] { PlayPrestige(); });
  Listen(StoreEvents::PurchaseCompleted, [this](const std::string&) { PlayPurchaseSuccess(); });
  Listen(SceneManager::sceneLoaded, [this](Scene* scene, LoadSceneMode) { OnSceneLoaded(scene); });
}

void AudioController::OnDestroy() {
  // A later controller may have taken over Instance in its Awake(), and that one must stay
  // registered.
  if (Instance == this) Instance = nullptr;
}

void AudioController::OnSceneLoaded(Scene* scene) {
  if (scene && scene->name() == "GameplayScene") PlayMusic(true);
}

// ---- Music and volumes ----

void AudioController::PlayMusic(bool force_restart) {
  if (!music_enabled_ || !Config || !Config->Music || !music_) return;
  if (!force_restart && music_->Clip() == Config->Music && music_->IsPlaying()) return;
  music_->CancelFade();  // a stop still fading out must not silence the new start
  music_->SetClip(Config->Music);
  music_->SetLoop(true);
  // Always at the player's volume: a start after a scene load or a volume change is no louder
  // than the player chose.
  music_->SetVolume(Config->MusicVolume * music_volume_);
  music_->Play();
}

void AudioController::StopMusic() {
  if (!music_) return;
  // The fade moves only the source's volume; music_volume_ keeps the player's choice, from which
  // PlayMusic() sets the level again.
  AudioSource* source = music_.get();
  source->FadeVolume(0.f, 1.f, fade_ease::OutQuad, [source] { source->Stop(); });
}

void AudioController::SetMusicVolume(float v) {
  v = Clamp01(v);
  music_volume_ = v;
  // This has to be set before the PlayMusic() call below, which refuses to start while music is
  // disabled. At 0 the source is only turned down, not stopped, so raising the volume lets the
  // track carry on. With a configured 0.45 and a player volume of 0.5 the source gets 0.225.
  music_enabled_ = v > 0.f;
  if (!music_) return;
  music_->SetVolume((Config ? Config->MusicVolume : 1.f) * v);
  if (music_enabled_ && !music_->IsPlaying()) PlayMusic(false);
}

void AudioController::SetAudioVolume(float v) {
  gameplay_volume_ = Clamp01(v);
  if (gameplay_) gameplay_->SetVolume(gameplay_volume_);
  // Loops play on sources of their own, so the volume set on gameplay_ does not reach them.
  for (auto& [kind, loop] : weapon_loops_) loop.source->SetVolume(LoopVolume(static_cast<AttackKind>(kind)));
}

void AudioController::SetGameplayMuted(bool muted) {
  gameplay_muted_ = muted;
  // Loops are turned to 0 instead of stopped, so one still requested is heard again as soon as the
  // mute ends.
  for (auto& [kind, loop] : weapon_loops_) loop.source->SetVolume(LoopVolume(static_cast<AttackKind>(kind)));
}

// ---- One-shots ----

float AudioController::JitteredPitch() const {
  const float j = Config ? Config->SfxPitchJitter : 0.f;
  // A jitter of 0.03 gives pitches between 0.97 and 1.03.
  return j > 0.f ? 1.f + EngineRandom::Range(-j, j) : 1.f;
}

bool AudioController::IsBlocked(const ClipPtr& clip) const { return clip && last_played_.contains(clip.get()); }

void AudioController::PlayOneShot(const ClipPtr& clip, float volume, float pitch) {
  if (!clip || !gameplay_) return;
  // The block is the clip's mere presence in the map, whoever played it: weapons sharing a clip
  // also hold each other back. It ends in the first Update() at least AudioReplayInterval later.
  // With 0.05, a clip played at 10.00 is still blocked after an update at 10.04 and free after one
  // at 10.06.
  if (last_played_.contains(clip.get())) return;
  const float p = pitch > 0.f ? pitch : JitteredPitch();
  gameplay_->PlayOneShot(clip, volume, p);
  // Recorded before the signal goes out, so a listener that plays the same clip is blocked instead
  // of recursing.
  last_played_[clip.get()] = RealNow();
  OneShotPlayed.Emit(clip, volume, p);
}

void AudioController::PlayRandomAudio(const std::vector<ClipPtr>* clips, float volume, float pitch) {
  if (!clips || clips->empty()) return;
  // The index relies on Range() excluding its upper bound. If the chosen clip is blocked, no other
  // one is tried and the call stays silent.
  const int i = clips->size() == 1 ? 0 : EngineRandom::Range(0, static_cast<int>(clips->size()));
  PlayOneShot((*clips)[static_cast<std::size_t>(i)], volume, pitch);
}

void AudioController::PlayBattleOneShot(const ClipPtr& clip, float volume) {
  if (!gameplay_muted_) PlayOneShot(clip, volume);
}

void AudioController::PlayBattleRandomAudio(const std::vector<ClipPtr>* clips, float volume) {
  if (!gameplay_muted_) PlayRandomAudio(clips, volume);
}

// Member pointers let clip and volume be read from whichever configuration is installed at the
// time of the call.
void AudioController::PlayNamed(const ClipPtr AudioConfig::*clip, float AudioConfig::*volume, bool battle) {
  if (!Config || (battle && gameplay_muted_)) return;
  PlayOneShot((*Config).*clip, (*Config).*volume);
}

void AudioController::PlayWeaponUnlock() { PlayNamed(&AudioConfig::WeaponUnlockSound, &AudioConfig::WeaponUnlockVolume); }
void AudioController::PlayWeaponUpgrade() { PlayNamed(&AudioConfig::WeaponUpgradeSound, &AudioConfig::WeaponUpgradeVolume); }
void AudioController::PlayPrestige() { PlayNamed(&AudioConfig::PrestigeSound, &AudioConfig::PrestigeVolume); }
void AudioController::PlayPurchaseSuccess() {
  PlayNamed(&AudioConfig::PurchaseSuccessSound, &AudioConfig::PurchaseSuccessVolume);
}
// The only named sound that passes battle as true, so the gameplay mute applies to it.
void AudioController::PlaySkillActivate() {
  PlayNamed(&AudioConfig::SkillActivateSound, &AudioConfig::SkillActivateVolume, true);
}
void AudioController::PlayGemPickup() { PlayNamed(&AudioConfig::GemPickupSound, &AudioConfig::GemPickupVolume); }
void AudioController::PlayChestEarned() { PlayNamed(&AudioConfig::ChestEarnedSound, &AudioConfig::ChestEarnedVolume); }
void AudioController::PlayChestOpen() { PlayNamed(&AudioConfig::ChestOpenSound, &AudioConfig::ChestOpenVolume); }
void AudioController::PlayItemReveal() { PlayNamed(&AudioConfig::ItemRevealSound, &AudioConfig::ItemRevealVolume); }
void AudioController::PlayPopupOpen() { PlayNamed(&AudioConfig::PopupOpenSound, &AudioConfig::PopupOpenVolume); }
void AudioController::PlayUpgradeFail() { PlayNamed(&AudioConfig::UpgradeFailSound, &AudioConfig::UpgradeFailVolume); }
void AudioController::PlayPlanetComplete() {
  PlayNamed(&AudioConfig::PlanetCompleteSound, &AudioConfig::PlanetCompleteVolume);
}
void AudioController::PlayButtonClick() { PlayNamed(&AudioConfig::ButtonClickSound, &AudioConfig::ButtonClickVolume); }

// ---- Sounds of play ----

bool AudioController::ThrottleReady(Throttle& map, std::int32_t key, float min_interval, float now) {
  // No limit, and nothing is recorded. Otherwise a refused call leaves the stored time alone, so a
  // steady stream still sounds at the allowed rate: with 0.08, a call at 2.00 passes, 2.05 is
  // refused and 2.09 passes.
  if (min_interval <= 0.f) return true;
  auto it = map.find(key);
  if (it != map.end() && now - it->second < min_interval) return false;
  map[key] = now;
  return true;
}

void AudioController::PlayWeaponFire(AttackKind kind) {
  if (!Config) return;
  const auto* clips = Config->WeaponFireClips(kind);
  if (!clips || clips->empty()) return;
  // The slot is used up even while muted, so the rate limit runs on the same way with or without
  // sound.
  if (!ThrottleReady(fire_throttle_, static_cast<std::int32_t>(kind), Config->WeaponFireMinInterval, GameNow())) return;
  if (!gameplay_muted_) PlayRandomAudio(clips, Config->WeaponVolume(kind));
}

void AudioController::PlayWeaponImpact(AttackKind kind) {
  if (!Config) return;
  const auto* clips = Config->WeaponImpactClips(kind);
  if (!clips || clips->empty()) return;
  // Impacts share the fire interval but have their own map, so a shot does not use up the impact's
  // slot.
  if (!ThrottleReady(impact_throttle_, static_cast<std::int32_t>(kind), Config->WeaponFireMinInterval, GameNow())) return;
  if (!gameplay_muted_) PlayRandomAudio(clips, Config->WeaponVolume(kind));
}

void AudioController::PlayBlockBreak(BlockKind kind) {
  if (!Config) return;
  const auto* clips = Config->BlockBreakClips(kind);
  if (!clips || clips->empty()) return;
  // The limit goes by the block's own kind even when the clips are the Normal fallback; the replay
  // block still covers clips shared between kinds.
  if (!ThrottleReady(break_throttle_, static_cast<std::int32_t>(kind), Config->BlockBreakMinInterval, GameNow())) return;
  if (!gameplay_muted_) PlayRandomAudio(clips, Config->BlockBreakVolume);
}

void AudioController::PlayBorrowedWeaponFire(AttackKind kind, float volume_scale, float pitch) {
  if (!Config) return;
  const auto* clips = Config->WeaponFireClips(kind);
  if (!clips || clips->empty()) return;
  if (!ThrottleReady(borrowed_fire_throttle_, static_cast<std::int32_t>(kind), Config->WeaponFireMinInterval,
                     GameNow()))
    return;
  // A negative scale counts as 0. Mortar at 0.8 with a scale of 0.5 plays at 0.4.
  PlayRandomAudio(clips, std::max(0.f, volume_scale) * Config->WeaponVolume(kind), pitch);
}

void AudioController::PlayBorrowedBlockBreak(BlockKind kind, float volume_scale) {
  if (!Config) return;
  const auto* clips = Config->BlockBreakClips(kind);
  if (!clips || clips->empty()) return;
  if (!ThrottleReady(borrowed_break_throttle_, static_cast<std::int32_t>(kind), Config->BlockBreakMinInterval,
                     GameNow()))
    return;
  PlayRandomAudio(clips, std::max(0.f, volume_scale) * Config->BlockBreakVolume);
}

float AudioController::LoopVolume(AttackKind kind) const {
  if (gameplay_muted_ || !Config) return 0.f;
  // The player's volume is multiplied in only for loops; one-shots already get it from the
  // gameplay_ source.
  return Config->WeaponVolume(kind) * gameplay_volume_;
}

void AudioController::SetWeaponLoop(AttackKind kind, bool active) {
  if (!Config) return;
  const auto key = static_cast<std::int32_t>(kind);
  const float pulse = Config->WeaponLoopPulseInterval(kind);
  const auto* clips = Config->WeaponLoopClips(kind);
  if (pulse > 0.f) {
    if (!active) {
      // Forgetting the due time makes the next activation sound at once instead of waiting out the
      // old pulse.
      weapon_pulse_next_.erase(key);
      return;
    }
    const float now = GameNow();
    auto it = weapon_pulse_next_.find(key);
    if (it != weapon_pulse_next_.end() && now < it->second) return;
    if (!clips || clips->empty()) return;
    if (!gameplay_muted_) PlayRandomAudio(clips, Config->WeaponVolume(kind));
    // Counted from now, not from the missed due time, so a late frame shifts the beat and never
    // causes a burst. With 0.9, a pulse at 3.0 makes the next one due at 3.9, muted or not.
    weapon_pulse_next_[key] = now + pulse;
    return;
  }
  if (active) {
    if (!clips || clips->empty() || !clips->front()) return;
    // This creates the entry, so the source must follow at once: other methods use loop.source
    // without a null check. Only the first clip of the list is looped.
    WeaponLoop& loop = weapon_loops_[key];
    if (!loop.source) {
      loop.source = std::make_unique<AudioSource>();
      loop.source->SetLoop(true);
    }
    if (loop.source->Clip() != clips->front()) loop.source->SetClip(clips->front());
    loop.source->SetVolume(LoopVolume(kind));
    // The call comes every frame, so Play() is issued only when the source is idle.
    if (!loop.source->IsPlaying()) loop.source->Play();
    loop.last_seen = RealNow();
  } else if (auto it = weapon_loops_.find(key); it != weapon_loops_.end() && it->second.source->IsPlaying()) {
    // The stopped source stays in the map and is reused by the next request.
    it->second.source->Stop();
  }
}

AudioSource* AudioController::WeaponLoopSource(AttackKind kind) const {
  auto it = weapon_loops_.find(static_cast<std::int32_t>(kind));
  return it == weapon_loops_.end() ? nullptr : it->second.source.get();
}

// ---- Once per frame ----

void AudioController::DetectButtonPress() {
  if (!Config || !Config->ButtonClickSound) return;
  Vec2 at;
  if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) {
    at = Input::GetTouch(0).position;
  } else if (Input::GetMouseButtonDown(0)) {
    at = Input::MousePosition();
  } else {
    return;
  }
  const ui::RaycastResult hit = ui::EventSystem::Raycast(at);
  if (!hit.valid()) return;
  // The hit may be a label or icon inside the button, so its parents are searched too. The click
  // sounds on the press, not on release.
  auto* button = hit.gameObject->GetComponentInParent<ui::Button>();
  if (button && button->IsInteractable()) PlayButtonClick();
}

void AudioController::Update() {
  DetectButtonPress();
  const float real = RealNow();
  // Catches weapons that stopped calling without ever passing active as false.
  for (auto& [kind, loop] : weapon_loops_)
    if (loop.source->IsPlaying() && real - loop.last_seen > kLoopKeepAlive) loop.source->Stop();
  // Keys are collected first and erased afterwards, because erasing inside the range loop would
  // invalidate its iterator.
  expired_.clear();
  for (const auto& [clip, t] : last_played_)
    if (real - t >= AudioReplayInterval) expired_.push_back(clip);
  for (const AudioClip* clip : expired_) last_played_.erase(clip);
}

}  // namespace orv
