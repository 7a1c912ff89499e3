#include "engine/audio/audio_source.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/application.h"
#include "engine/core/signal.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace orv {

namespace fade_ease {
float Linear(float t) { return t; }
float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2.f - t); }
float InOutQuad(float t) { return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t; }
}  // namespace fade_ease

namespace {

constexpr std::size_t kMaxCachedChunks = 192;
// One-shots play at jittered pitches, so without a byte bound the cache filled with near-copies of
// the same clips (192 chunks of battle sounds, about 7 MB). Chunks still playing are kept beyond it.
constexpr std::size_t kMaxCachedBytes = 3u << 20;
// Pitches are told apart in steps of 0.005 (under a tenth of a semitone).
constexpr int kPitchStepsPerUnit = 200;

struct CachedChunk {
  ClipPtr clip;  // keeps the clip alive while its converted form is cached
  std::vector<Sint16> pcm;
  Mix_Chunk* chunk = nullptr;
  std::uint64_t last_use = 0;
};

struct Mixer {
  bool initialized = false;
  bool device = false;
  bool opened_subsystem = false;
  bool paused = false;
  int rate = 44100;
  int out_channels = 2;
  int mix_channels = 0;
  int reserved = 0;
  float master = 1.f;
  int poller = -1;
  Connection background;
  std::uint64_t use_clock = 0;
  std::vector<AudioSource*> sources;
  std::map<std::pair<const AudioClip*, int>, CachedChunk> chunks;
  std::size_t chunk_bytes = 0;
  // Silence a streamed voice's channel loops; the voice's stream writes over each buffer of it.
  std::vector<Sint16> carrier_pcm;
  Mix_Chunk* carrier = nullptr;
};

// Frames of the carrier: any length plays the same, a longer one loops less often.
constexpr std::size_t kCarrierFrames = 4096;

Mixer& M() {
  static Mixer m;
  return m;
}

int PitchKey(float pitch) {
  return static_cast<int>(std::lround(std::clamp(pitch, synth::kMinPitch, synth::kMaxPitch) * kPitchStepsPerUnit));
}

bool ChunkInUse(const Mix_Chunk* chunk) {
  for (int ch = 0; ch < M().mix_channels; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
  return false;
}

// Drops the least recently used chunks that are not playing, never `keep` (the one about to play).
void EvictChunks(const Mix_Chunk* keep) {
  Mixer& m = M();
  auto& chunks = m.chunks;
  while (chunks.size() > kMaxCachedChunks || m.chunk_bytes > kMaxCachedBytes) {
    auto victim = chunks.end();
    for (auto it = chunks.begin(); it != chunks.end(); ++it) {
      if (it->second.chunk == keep || ChunkInUse(it->second.chunk)) continue;
      if (victim == chunks.end() || it->second.last_use < victim->second.last_use) victim = it;
    }
    if (victim == chunks.end()) return;  // everything is playing; keep them
    Mix_FreeChunk(victim->second.chunk);
    m.chunk_bytes -= victim->second.pcm.size() * sizeof(Sint16);
    chunks.erase(victim);
  }
}

float QuantisedPitch(float pitch) { return static_cast<float>(PitchKey(pitch)) / kPitchStepsPerUnit; }

// Puts a converted form in the cache and answers its chunk; null when the mixer refuses it.
Mix_Chunk* CacheChunk(const ClipPtr& clip, int pitch_key, std::vector<Sint16> pcm) {
  Mixer& m = M();
  if (pcm.empty()) return nullptr;
  CachedChunk c;
  c.clip = clip;
  c.pcm = std::move(pcm);
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), static_cast<Uint32>(c.pcm.size() * sizeof(Sint16)));
  if (!c.chunk) return nullptr;
  m.chunk_bytes += c.pcm.size() * sizeof(Sint16);
  Mix_Chunk* made = c.chunk;
  m.chunks.emplace(std::make_pair(clip.get(), pitch_key), std::move(c));
  // A full cache used to evict the chunk just made (it had not been used yet), so every new
  // pitch past the limit played nothing.
  EvictChunks(made);
  return made;
}

// The clip converted to the device format at one pitch, made once and reused.
Mix_Chunk* ChunkFor(const ClipPtr& clip, float pitch) {
  Mixer& m = M();
  const auto key = std::make_pair(clip.get(), PitchKey(pitch));
  auto it = m.chunks.find(key);
  if (it == m.chunks.end()) {
    if (!CacheChunk(clip, key.second, AudioSystem::DevicePcm(*clip, pitch, m.rate, m.out_channels))) return nullptr;
    it = m.chunks.find(key);
  }
  it->second.last_use = ++m.use_clock;
  return it->second.chunk;
}

// Mixer thread: the channel's buffer, copied from the carrier, becomes the stream's next frames.
void SDLCALL FillFromStream(int, void* buffer, int bytes, void* stream) {
  auto* s = static_cast<DevicePcmStream*>(stream);
  s->Fill(static_cast<Sint16*>(buffer), static_cast<std::size_t>(bytes) / (sizeof(Sint16) * s->Channels()));
}

// Called when the channel halts (or the effect is taken off), from either thread.
void SDLCALL DropStream(int, void* stream) { delete static_cast<DevicePcmStream*>(stream); }

// Takes a streamed voice's stream off its channel. A halt alone may leave it on: the mixer drops a
// looping channel's effects only when the halt finds bytes left in its current loop.
void DropStreamOf(int channel) { Mix_UnregisterEffect(channel, FillFromStream); }

// The first channel free for a voice: a reserved one first when asked, as Mix_PlayChannel picks.
int FreeChannel(bool reserved) {
  Mixer& m = M();
  if (reserved)
    for (int ch = 0; ch < m.reserved; ++ch)
      if (!Mix_Playing(ch)) return ch;
  for (int ch = m.reserved; ch < m.mix_channels; ++ch)
    if (!Mix_Playing(ch)) return ch;
  return -1;
}

void FreeAllChunks() {
  for (auto& [key, c] : M().chunks) Mix_FreeChunk(c.chunk);
  M().chunks.clear();
  M().chunk_bytes = 0;
}

int ToMixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

// ---- AudioSystem ----

bool AudioSystem::Init(const AudioSettings& settings) {
  Shutdown();
  Mixer& m = M();
  m.initialized = true;
  m.rate = settings.frequency > 0 ? settings.frequency : 44100;
  m.out_channels = std::max(1, settings.channels);
  m.device = false;
  if (settings.update_each_frame)
    m.poller = AddFramePoller([] { AudioSystem::Update(Time::unscaledDeltaTime()); });
  if (settings.pause_in_background)
    m.background = Application::paused.Connect([](bool in_background) { AudioSystem::SetPaused(in_background); });
  if (!settings.open_device) return false;

  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log::Warn("Audio", std::string("no audio subsystem, running silent: ") + SDL_GetError());
      return false;
    }
    m.opened_subsystem = true;
  }
  if (Mix_OpenAudio(m.rate, AUDIO_S16SYS, m.out_channels, std::max(256, settings.chunk_size)) != 0) {
    log::Warn("Audio", std::string("no audio device, running silent: ") + Mix_GetError());
    if (m.opened_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.opened_subsystem = false;
    return false;
  }
  // The mixer may change rate and channel count (never the sample format we asked for).
  int freq = 0, chans = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &chans);
  if (format != AUDIO_S16SYS) {
    log::Warn("Audio", "device refused 16-bit samples, running silent");
    Mix_CloseAudio();
    if (m.opened_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.opened_subsystem = false;
    return false;
  }
  m.rate = freq;
  m.out_channels = chans;
  m.mix_channels = Mix_AllocateChannels(std::max(2, settings.mix_channels));
  m.reserved = Mix_ReserveChannels(std::clamp(settings.reserved_channels, 0, m.mix_channels - 1));
  m.carrier_pcm.assign(kCarrierFrames * static_cast<std::size_t>(m.out_channels), 0);
  m.carrier = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m.carrier_pcm.data()),
                                static_cast<Uint32>(m.carrier_pcm.size() * sizeof(Sint16)));
  m.device = true;
  return true;
}

void AudioSystem::Shutdown() {
  Mixer& m = M();
  if (m.poller >= 0) RemoveFramePoller(m.poller);
  m.poller = -1;
  m.background.Disconnect();
  if (m.device) {
    for (AudioSource* s : m.sources) s->DropStreams();
    Mix_HaltChannel(-1);
    for (AudioSource* s : m.sources) {
      s->main_.channel = -1;
      s->main_.chunk = nullptr;
      for (auto& v : s->one_shots_) {
        v.channel = -1;
        v.chunk = nullptr;
      }
    }
    FreeAllChunks();
    if (m.carrier) Mix_FreeChunk(m.carrier);
    m.carrier = nullptr;
    m.carrier_pcm = {};
    Mix_CloseAudio();
    if (m.opened_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  m.opened_subsystem = false;
  m.device = false;
  m.initialized = false;
  m.paused = false;
  m.mix_channels = 0;
  m.reserved = 0;
}

bool AudioSystem::Initialized() { return M().initialized; }
bool AudioSystem::HasDevice() { return M().device; }
int AudioSystem::OutputRate() { return M().rate; }
int AudioSystem::OutputChannels() { return M().out_channels; }

std::vector<std::int16_t> AudioSystem::DevicePcm(const AudioClip& clip, float pitch, int rate, int channels) {
  channels = std::max(1, channels);
  const std::vector<float> mono = synth::Resample(clip, QuantisedPitch(pitch), rate);
  std::vector<std::int16_t> pcm(mono.size() * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    const Sint16 s = AudioClip::Quantise(mono[i]);
    for (int k = 0; k < channels; ++k) pcm[i * channels + k] = s;
  }
  return pcm;
}

bool AudioSystem::Streams(const AudioClip& clip, float pitch) {
  const Mixer& m = M();
  if (!m.device) return false;
  const std::size_t frames = synth::Resampler::For(clip, QuantisedPitch(pitch), m.rate).count;
  return frames * static_cast<std::size_t>(m.out_channels) * sizeof(Sint16) > kStreamAboveBytes;
}

void AudioSystem::AdoptPcm(const ClipPtr& clip, float pitch, int rate, int channels, std::vector<std::int16_t> pcm) {
  Mixer& m = M();
  if (!m.device || !clip || pcm.empty() || rate != m.rate || channels != m.out_channels) return;
  if (Streams(*clip, pitch)) return;  // played from its stream; a cached form would be kept for nothing
  const int key = PitchKey(pitch);
  if (m.chunks.contains(std::make_pair(clip.get(), key))) return;
  CacheChunk(clip, key, std::move(pcm));
}

void AudioSystem::Update(float unscaled_dt) {
  Mixer& m = M();
  if (m.paused || !(unscaled_dt > 0.f)) return;
  // A fade callback may create or destroy sources: walk a copy and re-check membership.
  const std::vector<AudioSource*> sources = m.sources;
  for (AudioSource* s : sources)
    if (std::find(m.sources.begin(), m.sources.end(), s) != m.sources.end()) s->Advance(unscaled_dt);
}

void AudioSystem::SetMasterVolume(float volume) {
  M().master = std::clamp(volume, 0.f, 1.f);
  for (AudioSource* s : M().sources) s->ApplyVolumes();
}
float AudioSystem::MasterVolume() { return M().master; }

void AudioSystem::SetPaused(bool paused) {
  Mixer& m = M();
  if (m.paused == paused) return;
  m.paused = paused;
  if (!m.device) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}
bool AudioSystem::Paused() { return M().paused; }

std::size_t AudioSystem::CachedChunkCount() { return M().chunks.size(); }
std::size_t AudioSystem::CachedChunkBytes() { return M().chunk_bytes; }

void AudioSystem::ClearChunkCache() {
  if (!M().device) return;
  for (AudioSource* s : M().sources) s->DropStreams();
  Mix_HaltChannel(-1);
  for (AudioSource* s : M().sources) {
    s->main_.channel = -1;
    for (auto& v : s->one_shots_) v.channel = -1;
  }
  FreeAllChunks();
}

// ---- DevicePcmStream ----

DevicePcmStream::DevicePcmStream(ClipPtr clip, float pitch, int rate, int channels, bool loop)
    : clip_(std::move(clip)), channels_(std::max(1, channels)), loop_(loop) {
  if (clip_) resampler_ = synth::Resampler::For(*clip_, QuantisedPitch(pitch), rate);
}

void DevicePcmStream::Fill(std::int16_t* out, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    if (at_ >= resampler_.count && loop_) at_ = 0;
    // The sample DevicePcm makes at this frame.
    const std::int16_t s = at_ < resampler_.count ? AudioClip::Quantise(resampler_.At(*clip_, at_++)) : 0;
    for (int k = 0; k < channels_; ++k) *out++ = s;
  }
}

// ---- AudioSource ----

void AudioSource::DropStreams() {
  auto drop = [](Voice& v) {
    if (v.streamed && v.channel >= 0) DropStreamOf(v.channel);
  };
  drop(main_);
  for (auto& v : one_shots_) drop(v);
}

AudioSource::AudioSource() { M().sources.push_back(this); }

AudioSource::~AudioSource() {
  Stop();
  auto& v = M().sources;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f);
  ApplyVolumes();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  ApplyVolumes();
}

bool AudioSource::StartVoice(Voice& v, bool reserved) {
  Mixer& m = M();
  if (!m.device) return true;  // silent mode: bookkeeping only
  if (AudioSystem::Streams(*v.clip, v.pitch)) return StartStream(v, reserved);
  Mix_Chunk* chunk = ChunkFor(v.clip, v.pitch);
  if (!chunk) return false;
  int channel = -1;
  if (reserved) {
    for (int ch = 0; ch < m.reserved && channel < 0; ++ch)
      if (!Mix_Playing(ch)) channel = ch;
  }
  channel = Mix_PlayChannel(channel, chunk, v.loop ? -1 : 0);
  if (channel < 0) return true;  // every channel busy: it stays inaudible but is still tracked
  if (m.paused) Mix_Pause(channel);
  v.channel = channel;
  v.chunk = chunk;
  return true;
}

bool AudioSource::StartStream(Voice& v, bool reserved) {
  Mixer& m = M();
  if (!m.carrier) return false;
  const int channel = FreeChannel(reserved);
  if (channel < 0) return true;  // every channel busy: it stays inaudible but is still tracked
  // Taken on before the channel plays, so its first mixed buffer is already the clip's start.
  auto* stream = new DevicePcmStream(v.clip, v.pitch, m.rate, m.out_channels, v.loop);
  if (Mix_RegisterEffect(channel, FillFromStream, DropStream, stream) == 0) {
    delete stream;
    return false;
  }
  if (Mix_PlayChannel(channel, m.carrier, -1) < 0) {
    Mix_UnregisterEffect(channel, FillFromStream);  // drops the stream
    return false;
  }
  if (m.paused) Mix_Pause(channel);
  v.channel = channel;
  v.chunk = m.carrier;
  v.streamed = true;
  return true;
}

void AudioSource::Release(Voice& v, bool halt) {
  // A voice that ran to its end is left to the mixer: its channel may already serve a newer voice.
  // A streamed voice's channel loops until halted, so it serves no other.
  if (v.streamed) {
    halt = true;
    if (v.channel >= 0 && M().device) DropStreamOf(v.channel);
  }
  if (halt && v.channel >= 0 && M().device && Mix_GetChunk(v.channel) == v.chunk)
    Mix_HaltChannel(v.channel);
  v = Voice{};
}

void AudioSource::Play() {
  Release(main_);
  if (!clip_ || clip_->samples.empty()) return;
  main_.clip = clip_;
  main_.pitch = std::clamp(std::isfinite(pitch_) ? pitch_ : 1.f, synth::kMinPitch, synth::kMaxPitch);
  main_.loop = loop_;
  main_.active = true;
  if (!StartVoice(main_, true)) {
    main_ = Voice{};
    return;
  }
  ApplyVolumes();
}

void AudioSource::Stop() {
  Release(main_);
  for (auto& v : one_shots_) Release(v);
  one_shots_.clear();
}

void AudioSource::PlayOneShot(const ClipPtr& clip, float volume_scale, float pitch) {
  if (!clip || clip->samples.empty()) return;
  Voice v;
  v.clip = clip;
  const float p = (std::isfinite(pitch_) ? pitch_ : 1.f) * (std::isfinite(pitch) ? pitch : 1.f);
  v.pitch = std::clamp(p, synth::kMinPitch, synth::kMaxPitch);
  v.volume_scale = std::max(0.f, std::isfinite(volume_scale) ? volume_scale : 0.f);
  v.active = true;
  if (!StartVoice(v, false)) return;
  one_shots_.push_back(std::move(v));
  ApplyVolumes();
}

void AudioSource::FadeVolume(float target, float seconds, FadeEase ease, std::function<void()> on_done) {
  target = std::clamp(std::isfinite(target) ? target : 0.f, 0.f, 1.f);
  if (!(seconds > 0.f)) {
    fade_ = {};
    SetVolume(target);
    if (on_done) on_done();
    return;
  }
  fade_ = Fade{true, volume_, target, seconds, 0.f, ease, std::move(on_done)};
}

void AudioSource::ApplyVolumes() {
  if (!M().device) return;
  const float base = mute_ ? 0.f : M().master * volume_;
  auto apply = [&](const Voice& v) {
    if (v.channel >= 0 && Mix_GetChunk(v.channel) == v.chunk)
      Mix_Volume(v.channel, ToMixVolume(base * v.volume_scale));
  };
  apply(main_);
  for (const auto& v : one_shots_) apply(v);
}

void AudioSource::Advance(float dt) {
  auto step = [&](Voice& v) {  // true while the voice still plays
    const float length = v.clip->Length();
    v.position += dt * v.pitch;
    if (v.position < length) return true;
    if (v.loop && length > 0.f) {
      v.position = std::fmod(v.position, length);
      return true;
    }
    return false;
  };
  if (main_.active && !step(main_)) Release(main_, false);
  for (auto it = one_shots_.begin(); it != one_shots_.end();) {
    if (step(*it)) {
      ++it;
    } else {
      Release(*it, false);
      it = one_shots_.erase(it);
    }
  }
  if (fade_.active) {
    fade_.elapsed += dt;
    float t = std::min(1.f, fade_.elapsed / fade_.duration);
    const float eased = fade_.ease ? fade_.ease(t) : t;
    volume_ = std::clamp(fade_.from + (fade_.to - fade_.from) * eased, 0.f, 1.f);
    ApplyVolumes();
    if (t >= 1.f) {
      volume_ = fade_.to;
      auto done = std::move(fade_.on_done);
      fade_ = {};
      ApplyVolumes();
      if (done) done();
    }
  }
}

}  // namespace orv
