#pragma once
// Sound sources over SDL2_mixer. Every source keeps its own bookkeeping (what plays, where, at which
// volume) whether or not a device is open, so game logic behaves the same on a machine without
// audio; the mixer only makes it audible.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace orv {

struct AudioSettings {
  int frequency = 44100;
  int channels = 2;
  int chunk_size = 1024;
  int mix_channels = 32;
  int reserved_channels = 8;  // kept for Play() so one-shot storms cannot starve music and loops
  bool open_device = true;    // false: silent mode, as when no device exists
  // Runs Update once per frame from the frame loop's main-thread pump, on unscaled time.
  bool update_each_frame = true;
  // Sound stops while the app is in the background and resumes when it returns.
  bool pause_in_background = true;
};

// Easing of a fade: maps progress 0..1 to 0..1. nullptr is linear.
using FadeEase = float (*)(float);
namespace fade_ease {
float Linear(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
}  // namespace fade_ease

class AudioSource;

// A clip's device form (AudioSystem::DevicePcm) made a piece at a time: a long clip plays from it
// on the mixer's thread rather than keeping its whole device form beside its samples.
class DevicePcmStream {
 public:
  DevicePcmStream(ClipPtr clip, float pitch, int rate, int channels, bool loop);
  // Writes the next `frames` frames, channels interleaved: from the start again past the end when
  // looping, silence otherwise.
  void Fill(std::int16_t* out, std::size_t frames);
  std::size_t Frames() const { return resampler_.count; }
  std::size_t Channels() const { return static_cast<std::size_t>(channels_); }

 private:
  ClipPtr clip_;
  synth::Resampler resampler_;
  int channels_ = 1;
  bool loop_ = false;
  std::size_t at_ = 0;
};

// The process-wide mixer. Main thread only.
class AudioSystem {
 public:
  // Opens the audio device. Returns false and stays in silent mode when there is none (or the
  // settings ask for none); every source still works, silently. Calling it again re-opens.
  static bool Init(const AudioSettings& settings = {});
  static void Shutdown();
  static bool Initialized();
  static bool HasDevice();
  static int OutputRate();
  static int OutputChannels();

  // A clip as the device plays it at `pitch` (16-bit, `channels` interleaved, `rate` samples a
  // second). Touches no mixer state, so a worker may make it for AdoptPcm.
  static std::vector<std::int16_t> DevicePcm(const AudioClip& clip, float pitch, int rate, int channels);
  // Takes a clip's device form made elsewhere into the chunk cache, so its first play converts
  // nothing on the main thread (a long clip's conversion is several milliseconds). Ignored without
  // a device, when the form is empty or was made for another rate or channel count.
  static void AdoptPcm(const ClipPtr& clip, float pitch, int rate, int channels, std::vector<std::int16_t> pcm);

  // Advances every source by unscaled seconds: play positions, finished voices, fades. Init
  // hooks it into the frame loop unless the settings say otherwise.
  static void Update(float unscaled_dt);

  static void SetMasterVolume(float volume);
  static float MasterVolume();
  // Pauses the mixer and all bookkeeping (the app went to the background).
  static void SetPaused(bool paused);
  static bool Paused();

  // Whether a clip plays from a DevicePcmStream at `pitch` on the open device: when its device
  // form would take more than kStreamAboveBytes. Shorter clips play from cached chunks.
  static constexpr std::size_t kStreamAboveBytes = 1u << 20;
  static bool Streams(const AudioClip& clip, float pitch);

  // Converted chunks kept for reuse, one per clip and pitch, and the bytes of their samples.
  static std::size_t CachedChunkCount();
  static std::size_t CachedChunkBytes();
  static void ClearChunkCache();
};

class AudioSource {
 public:
  AudioSource();
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void SetClip(ClipPtr clip) { clip_ = std::move(clip); }
  const ClipPtr& Clip() const { return clip_; }
  void SetVolume(float volume);  // 0..1
  float Volume() const { return volume_; }
  // Applies from the next Play (the clip is resampled for it).
  void SetPitch(float pitch) { pitch_ = pitch; }
  float Pitch() const { return pitch_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  void SetMute(bool mute);
  bool Mute() const { return mute_; }

  // Plays the clip from its start, replacing what Play started before. Nothing without a clip.
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  bool IsPlaying() const { return main_.active; }
  // Seconds into the clip of the Play voice (wraps when looping); 0 when not playing.
  float Time() const { return main_.active ? main_.position : 0.f; }

  // Plays a clip once on top of whatever plays; the effective volume is the source's volume times
  // `volume_scale`, the pitch the source's pitch times `pitch`.
  void PlayOneShot(const ClipPtr& clip, float volume_scale = 1.f, float pitch = 1.f);
  int PlayingOneShots() const { return static_cast<int>(one_shots_.size()); }

  // Moves the volume to `target` over `seconds` of unscaled time, then calls `on_done`. A new fade
  // replaces a running one (whose callback is dropped).
  void FadeVolume(float target, float seconds, FadeEase ease = nullptr, std::function<void()> on_done = {});
  bool IsFading() const { return fade_.active; }
  void CancelFade() { fade_ = {}; }

 private:
  friend class AudioSystem;
  struct Voice {
    bool active = false;
    ClipPtr clip;
    float position = 0.f;  // seconds of clip time
    float pitch = 1.f;
    float volume_scale = 1.f;
    bool loop = false;
    int channel = -1;
    void* chunk = nullptr;
    bool streamed = false;  // its channel loops the silent carrier, filled by a DevicePcmStream
  };
  struct Fade {
    bool active = false;
    float from = 0.f, to = 0.f, duration = 0.f, elapsed = 0.f;
    FadeEase ease = nullptr;
    std::function<void()> on_done;
  };

  void Advance(float dt);
  void ApplyVolumes();
  void Release(Voice& v, bool halt = true);
  bool StartVoice(Voice& v, bool reserved);
  bool StartStream(Voice& v, bool reserved);
  // Takes the streams of its streamed voices off their channels (before the mixer halts them all).
  void DropStreams();

  ClipPtr clip_;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
  Voice main_;
  std::vector<Voice> one_shots_;
  Fade fade_;
};

}  // namespace orv
