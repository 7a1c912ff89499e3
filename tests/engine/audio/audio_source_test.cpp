#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace orv {
namespace {

ClipPtr MakeClip(float seconds, int rate = 8000) {
  return std::make_shared<const AudioClip>(
      synth::Tone("clip", synth::Wave::Sine, 440.f, seconds, 0.5f, {}, rate));
}

void Advance(float seconds, float dt = 0.05f) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) AudioSystem::Update(dt);
}

// The same bookkeeping must hold whether the mixer has a device (SDL's dummy driver) or not.
class AudioSourceTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // SDL's dummy driver: a real mixer and device that plays into nothing, on any machine.
    if (GetParam()) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioSettings settings;
    settings.open_device = GetParam();
    settings.frequency = 22050;
    has_device_ = AudioSystem::Init(settings);
    if (GetParam() && !has_device_) GTEST_SKIP() << "no audio driver on this machine";
  }
  void TearDown() override {
    AudioSystem::SetMasterVolume(1.f);
    AudioSystem::Shutdown();
  }
  bool has_device_ = false;
};

TEST_P(AudioSourceTest, PlayRunsForTheClipLengthAndLoopsWrap) {
  EXPECT_EQ(AudioSystem::HasDevice(), GetParam());
  AudioSource src;
  src.Play();  // no clip: nothing
  EXPECT_FALSE(src.IsPlaying());

  src.SetClip(MakeClip(0.5f));
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  Advance(0.3f);
  EXPECT_TRUE(src.IsPlaying());
  EXPECT_NEAR(src.Time(), 0.3f, 1e-3);
  Advance(0.3f);
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_EQ(src.Time(), 0.f);

  src.SetLoop(true);
  src.SetPitch(2.f);  // twice as fast through the clip
  src.Play();
  Advance(0.4f);
  EXPECT_TRUE(src.IsPlaying());
  EXPECT_NEAR(src.Time(), 0.3f, 1e-3);  // 0.8 s of clip time wrapped at 0.5
  src.Stop();
  EXPECT_FALSE(src.IsPlaying());
}

TEST_P(AudioSourceTest, OneShotsOverlapAndEndByPitch) {
  AudioSource src;
  ClipPtr clip = MakeClip(0.4f);
  src.PlayOneShot(clip);                // 0.4 s
  src.PlayOneShot(clip, 0.5f, 2.f);     // 0.2 s
  src.PlayOneShot(clip, 1.f, 0.5f);     // 0.8 s
  src.PlayOneShot(nullptr);             // ignored
  EXPECT_EQ(src.PlayingOneShots(), 3);
  EXPECT_FALSE(src.IsPlaying());        // one-shots are not the Play voice
  Advance(0.25f);
  EXPECT_EQ(src.PlayingOneShots(), 2);
  Advance(0.2f);
  EXPECT_EQ(src.PlayingOneShots(), 1);
  Advance(0.4f);
  EXPECT_EQ(src.PlayingOneShots(), 0);

  src.PlayOneShot(clip);
  src.SetClip(clip);
  src.Play();
  src.Stop();  // stops both
  EXPECT_EQ(src.PlayingOneShots(), 0);
  EXPECT_FALSE(src.IsPlaying());
}

TEST_P(AudioSourceTest, FadesRunOnUnscaledTimeAndCanStopTheSource) {
  struct Case {
    FadeEase ease;
    float halfway;
  };
  const Case cases[] = {{nullptr, 0.5f}, {fade_ease::OutQuad, 0.75f}, {fade_ease::InQuad, 0.25f},
                        {fade_ease::InOutQuad, 0.5f}};
  for (const Case& c : cases) {
    AudioSource music;
    music.SetClip(MakeClip(5.f));
    music.SetLoop(true);
    music.SetVolume(1.f);
    music.Play();
    int done = 0;
    music.FadeVolume(0.f, 1.f, c.ease, [&] {
      ++done;
      music.Stop();
    });
    EXPECT_TRUE(music.IsFading());
    Advance(0.5f);
    EXPECT_NEAR(music.Volume(), 1.f - c.halfway, 1e-3);
    Advance(0.6f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(music.IsFading());
    EXPECT_EQ(music.Volume(), 0.f);
    EXPECT_FALSE(music.IsPlaying());
  }
  // A zero-length fade lands at once; a new fade replaces the running one and drops its callback.
  AudioSource src;
  int calls = 0;
  src.FadeVolume(0.25f, 0.f, nullptr, [&] { ++calls; });
  EXPECT_EQ(src.Volume(), 0.25f);
  EXPECT_EQ(calls, 1);
  src.FadeVolume(1.f, 1.f, nullptr, [&] { calls += 10; });
  src.FadeVolume(0.5f, 0.2f, nullptr, [&] { ++calls; });
  Advance(1.2f);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(src.Volume(), 0.5f);
}

TEST_P(AudioSourceTest, PauseFreezesBookkeeping) {
  AudioSource src;
  src.SetClip(MakeClip(0.3f));
  src.Play();
  AudioSystem::SetPaused(true);
  Advance(1.f);
  EXPECT_TRUE(src.IsPlaying());
  AudioSystem::SetPaused(false);
  Advance(0.35f);
  EXPECT_FALSE(src.IsPlaying());
}

TEST_P(AudioSourceTest, TheBackgroundPausesAndTheForegroundResumes) {
  AudioSource src;
  src.SetClip(MakeClip(0.3f));
  src.Play();
  Engine::NotifyPause(true);
  EXPECT_TRUE(AudioSystem::Paused());
  Advance(1.f);
  EXPECT_TRUE(src.IsPlaying());
  Engine::NotifyPause(false);
  EXPECT_FALSE(AudioSystem::Paused());
  Advance(0.35f);
  EXPECT_FALSE(src.IsPlaying());
  AudioSystem::Shutdown();
  Engine::NotifyPause(true);  // no longer listening
  EXPECT_FALSE(AudioSystem::Paused());
  Engine::NotifyPause(false);
}

TEST_P(AudioSourceTest, VolumesAreClampedAndShutdownKeepsState) {
  AudioSource src;
  src.SetVolume(3.f);
  EXPECT_EQ(src.Volume(), 1.f);
  src.SetVolume(-1.f);
  EXPECT_EQ(src.Volume(), 0.f);
  src.SetVolume(std::nanf(""));
  EXPECT_EQ(src.Volume(), 0.f);
  AudioSystem::SetMasterVolume(2.f);
  EXPECT_EQ(AudioSystem::MasterVolume(), 1.f);

  src.SetClip(MakeClip(1.f));
  src.SetLoop(true);
  src.Play();
  src.PlayOneShot(MakeClip(1.f));
  AudioSystem::Shutdown();  // the device goes away under playing sources
  EXPECT_FALSE(AudioSystem::HasDevice());
  EXPECT_TRUE(src.IsPlaying());
  Advance(0.5f);
  EXPECT_EQ(src.PlayingOneShots(), 1);
  src.Stop();
  EXPECT_FALSE(src.IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Device, AudioSourceTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dummy" : "Silent"; });

TEST(AudioDevice, ConvertedChunksAreCachedPerPitch) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSettings settings;
  settings.frequency = 22050;
  if (!AudioSystem::Init(settings)) GTEST_SKIP() << "no audio driver on this machine";
  {
    AudioSource src;
    ClipPtr clip = MakeClip(0.2f);
    src.PlayOneShot(clip);
    src.PlayOneShot(clip);
    EXPECT_EQ(AudioSystem::CachedChunkCount(), 1u);
    src.PlayOneShot(clip, 1.f, 1.5f);
    EXPECT_EQ(AudioSystem::CachedChunkCount(), 2u);
    // Many distinct pitches never grow the cache without bound.
    for (int i = 0; i < 400; ++i) src.PlayOneShot(clip, 1.f, 0.5f + i * 0.005f);
    EXPECT_LE(AudioSystem::CachedChunkCount(), 200u);
    src.Stop();
    AudioSystem::ClearChunkCache();
    EXPECT_EQ(AudioSystem::CachedChunkCount(), 0u);
  }
  AudioSystem::Shutdown();
}

// A device form made off the mixer is taken only when it was made for the device's own format;
// a taken one is what the first play uses, so that play converts nothing.
TEST(AudioDevice, APcmMadeElsewhereIsTakenOnlyInTheDevicesFormat) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSettings settings;
  settings.frequency = 22050;
  if (!AudioSystem::Init(settings)) GTEST_SKIP() << "no audio driver on this machine";
  const int rate = AudioSystem::OutputRate();
  const int channels = AudioSystem::OutputChannels();
  ClipPtr clip = MakeClip(0.5f);
  {
    AudioSource src;
    src.PlayOneShot(clip);
    const std::size_t made_here = AudioSystem::CachedChunkBytes();
    src.Stop();
    AudioSystem::ClearChunkCache();
    EXPECT_EQ(AudioSystem::DevicePcm(*clip, 1.f, rate, channels).size() * sizeof(std::int16_t), made_here);
  }
  struct Case {
    const char* what;
    int rate, channels;
    bool taken;
  };
  const Case cases[] = {
      {"the device's format", rate, channels, true},
      {"another rate", rate * 2, channels, false},
      {"another channel count", rate, channels + 1, false},
  };
  for (const Case& c : cases) {
    AudioSystem::AdoptPcm(clip, 1.f, c.rate, c.channels, AudioSystem::DevicePcm(*clip, 1.f, c.rate, c.channels));
    EXPECT_EQ(AudioSystem::CachedChunkCount(), c.taken ? 1u : 0u) << c.what;
    AudioSource src;
    src.PlayOneShot(clip);
    EXPECT_EQ(src.PlayingOneShots(), 1) << c.what;
    EXPECT_EQ(AudioSystem::CachedChunkCount(), 1u) << c.what;
    src.Stop();
    AudioSystem::ClearChunkCache();
  }
  AudioSystem::AdoptPcm(clip, 1.f, rate, channels, {});
  EXPECT_EQ(AudioSystem::CachedChunkCount(), 0u);
  AudioSystem::Shutdown();
}

// Jittered one-shots each ask for a pitch of their own: the cache stays within its bytes, and a
// pitch first asked for once the cache is full still plays.
TEST(AudioDevice, ChunksPastTheCacheLimitsPlayAndTheCacheKeepsItsBytes) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSettings settings;
  settings.frequency = 22050;
  if (!AudioSystem::Init(settings)) GTEST_SKIP() << "no audio driver on this machine";
  struct Case {
    const char* what;
    float seconds;
    int pitches;
  };
  const Case cases[] = {
      {"long clips fill the bytes first", 2.f, 40},
      {"short clips fill the count first", 0.02f, 260},
  };
  for (const Case& c : cases) {
    AudioSource src;
    ClipPtr clip = MakeClip(c.seconds);
    int started = 0;
    for (int i = 0; i < c.pitches; ++i) {
      src.PlayOneShot(clip, 1.f, 0.5f + i * 0.01f);
      started += src.PlayingOneShots();
      src.Stop();
    }
    EXPECT_EQ(started, c.pitches) << c.what;
    EXPECT_LE(AudioSystem::CachedChunkBytes(), std::size_t{3} << 20) << c.what;
    EXPECT_LE(AudioSystem::CachedChunkCount(), 192u) << c.what;
    AudioSystem::ClearChunkCache();
    EXPECT_EQ(AudioSystem::CachedChunkBytes(), 0u) << c.what;
  }
  AudioSystem::Shutdown();
}

TEST(AudioDevice, TheFrameLoopDrivesSourcesOnUnscaledTime) {
  AudioSettings settings;
  settings.open_device = false;
  AudioSystem::Init(settings);
  Engine::Reset();
  Time::setTimeScale(0.f);  // paused game time must not hold sounds or fades
  AudioSource src;
  src.SetClip(MakeClip(0.3f));
  src.Play();
  src.FadeVolume(0.f, 0.2f);
  FixedStepDriver driver(0.1);
  driver.RunFrames(4);
  EXPECT_FALSE(src.IsPlaying());
  EXPECT_EQ(src.Volume(), 0.f);
  AudioSystem::Shutdown();
  src.SetVolume(1.f);
  src.Play();
  driver.RunFrames(5);  // no longer hooked
  EXPECT_TRUE(src.IsPlaying());
  Time::setTimeScale(1.f);
  Engine::Reset();
}

// Clips keep 16-bit samples: a value rounds to the sample the device takes, and the device form
// at the clip's own rate and pitch is the clip's samples on every channel, rounded once.
TEST(AudioClipSamples, TheDeviceFormAtTheClipsRateIsTheClipsOwnSamples) {
  const struct {
    float value;
    std::int16_t sample;
  } rounding[] = {{0.f, 0}, {1.f, 32767}, {-1.f, -32767}, {0.5f, 16384}, {3.f, 32767}, {-3.f, -32767},
                  {std::nanf(""), 0}};
  for (const auto& r : rounding) EXPECT_EQ(AudioClip::Quantise(r.value), r.sample) << r.value;

  const AudioClip clip = synth::Tone("tone", synth::Wave::Saw, 441.f, 0.05f, 0.9f, {}, 22050);
  ASSERT_FALSE(clip.samples.empty());
  const std::vector<std::int16_t> pcm = AudioSystem::DevicePcm(clip, 1.f, 22050, 2);
  ASSERT_EQ(pcm.size(), clip.samples.size() * 2);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < clip.samples.size(); ++i)
    differing += (pcm[2 * i] != clip.samples[i]) + (pcm[2 * i + 1] != clip.samples[i]);
  EXPECT_EQ(differing, 0u);
}

// A long clip's device form is made a piece at a time as the mixer asks for it: whatever the
// pieces, the frames are DevicePcm's, then silence or, looping, DevicePcm's again.
TEST(AudioClipSamples, AStreamMakesTheDeviceFormPieceByPiece) {
  const auto clip = std::make_shared<const AudioClip>(
      synth::Sweep("sweep", synth::Wave::Saw, 300.f, 900.f, 0.07f, 0.9f, {}, 22050));
  struct Case {
    const char* what;
    float pitch;
    int rate, channels;
    bool loop;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"the clip's own rate, stereo", 1.f, 22050, 2, false, {1024, 1024, 1024, 1024}},
      {"another rate, odd pieces", 1.f, 44100, 2, true, {1, 777, 4096, 13, 4096}},
      {"a pitch, mono", 1.37f, 48000, 1, true, {4096, 4096, 333}},
  };
  for (const Case& c : cases) {
    const std::vector<std::int16_t> want = AudioSystem::DevicePcm(*clip, c.pitch, c.rate, c.channels);
    const std::size_t frames = want.size() / static_cast<std::size_t>(c.channels);
    DevicePcmStream stream(clip, c.pitch, c.rate, c.channels, c.loop);
    ASSERT_EQ(stream.Frames(), frames) << c.what;
    std::vector<std::int16_t> got;
    for (std::size_t piece : c.pieces) {
      std::vector<std::int16_t> buf(piece * static_cast<std::size_t>(c.channels), 12345);
      stream.Fill(buf.data(), piece);
      got.insert(got.end(), buf.begin(), buf.end());
    }
    ASSERT_GT(got.size(), want.size()) << c.what << ": the pieces run past the end";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::int16_t expected = i < want.size() ? want[i] : c.loop ? want[(i - want.size()) % want.size()] : 0;
      differing += got[i] != expected;
    }
    EXPECT_EQ(differing, 0u) << c.what;
  }
}

// The music's device form is kept by nothing: a clip whose form passes the bound plays through
// the mixer from its stream, and what the device receives is that form, from its first frame.
TEST(AudioDevice, ALongClipPlaysItsDeviceFormFromAStream) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSettings settings;
  settings.frequency = 22050;
  if (!AudioSystem::Init(settings)) GTEST_SKIP() << "no audio driver on this machine";
  const int rate = AudioSystem::OutputRate();
  const int channels = AudioSystem::OutputChannels();
  // A ramp that never starts at zero, just long enough to stream.
  AudioClip long_clip;
  long_clip.name = "long";
  long_clip.sample_rate = rate;
  const std::size_t n = AudioSystem::kStreamAboveBytes / (sizeof(std::int16_t) * channels) + 1000;
  long_clip.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i) long_clip.samples[i] = static_cast<std::int16_t>(1000 + (i * 37) % 20000);
  const auto clip = std::make_shared<const AudioClip>(std::move(long_clip));
  ASSERT_TRUE(AudioSystem::Streams(*clip, 1.f));
  EXPECT_FALSE(AudioSystem::Streams(*MakeClip(2.f), 1.f)) << "short clips keep their cached chunks";

  // What the device receives, buffer by buffer.
  struct Heard {
    std::mutex lock;
    std::vector<std::vector<std::int16_t>> buffers;
  } heard;
  Mix_SetPostMix(
      [](void* arg, Uint8* stream, int len) {
        auto* h = static_cast<Heard*>(arg);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard<std::mutex> g(h->lock);
        h->buffers.emplace_back(s, s + len / static_cast<int>(sizeof(std::int16_t)));
      },
      &heard);
  // The samples heard from the buffer a sound starts in (the first not silent), once there are
  // `count` of them; fewer when the device stays silent.
  auto heard_from_start = [&heard](std::size_t count) {
    std::vector<std::int16_t> got;
    for (int waited = 0; waited < 400 && got.size() < count; ++waited) {
      SDL_Delay(5);
      std::lock_guard<std::mutex> g(heard.lock);
      got.clear();
      bool started = false;
      for (const auto& b : heard.buffers) {
        started = started || (!b.empty() && b[0] != 0);
        if (started) got.insert(got.end(), b.begin(), b.end());
      }
    }
    return got;
  };
  auto differing = [](const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
    std::size_t d = 0;
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) d += got[i] != want[i];
    return d;
  };
  {
    AudioSource music;
    music.SetClip(clip);
    music.SetLoop(true);
    music.Play();
    ASSERT_TRUE(music.IsPlaying());
    EXPECT_EQ(AudioSystem::CachedChunkCount(), 0u) << "no device form kept";
    const std::vector<std::int16_t> got = heard_from_start(8192);
    ASSERT_GE(got.size(), 8192u) << "the device heard no music";
    EXPECT_EQ(differing(got, AudioSystem::DevicePcm(*clip, 1.f, rate, channels)), 0u);
    music.Stop();
  }
  {
    // The stream left its channel with the music: a short clip played there next is itself.
    SDL_Delay(50);
    {
      std::lock_guard<std::mutex> g(heard.lock);
      heard.buffers.clear();
    }
    AudioClip short_clip = *clip;
    short_clip.samples.resize(6000);
    for (auto& v : short_clip.samples) v = static_cast<std::int16_t>(-v);
    const auto shorter = std::make_shared<const AudioClip>(std::move(short_clip));
    AudioSource next;
    next.SetClip(shorter);
    next.Play();
    const std::vector<std::int16_t> got = heard_from_start(4096);
    ASSERT_GE(got.size(), 4096u);
    EXPECT_EQ(differing(got, AudioSystem::DevicePcm(*shorter, 1.f, rate, channels)), 0u);
  }
  {
    // A streamed clip that does not loop frees its channel when it ends, as a chunk's would.
    AudioSource once;
    once.SetClip(clip);
    once.Play();
    EXPECT_EQ(Mix_Playing(-1), 1);
    Advance(clip->Length() + 0.2f);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0) << "the channel still loops the stream's carrier";
  }
  Mix_SetPostMix(nullptr, nullptr);
  AudioSystem::Shutdown();
}

TEST(AudioDevice, MissingDriverFallsBackToSilence) {
  // A driver name that does not exist makes the device fail to open: the system must go silent,
  // not fail, and sources must keep working.
  const char* old = SDL_getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(AudioSystem::Init({}));
  EXPECT_TRUE(AudioSystem::Initialized());
  EXPECT_FALSE(AudioSystem::HasDevice());
  AudioSource src;
  src.SetClip(MakeClip(0.2f));
  src.Play();
  EXPECT_TRUE(src.IsPlaying());
  Advance(0.25f);
  EXPECT_FALSE(src.IsPlaying());
  AudioSystem::Shutdown();
  if (old)
    SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    SDL_setenv("SDL_AUDIODRIVER", "", 1);
}

}  // namespace
}  // namespace orv
