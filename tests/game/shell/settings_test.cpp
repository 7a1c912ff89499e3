// The settings record (load, clamps, defaults, writes) and the haptics service over the recording
// stand-in.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "game/shell/audio_controller.h"
#include "game/shell/settings_controller.h"
#include "game/shell/vibration_controller.h"
#include "services/haptics/haptics.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

// SetUp adds both components but runs no frame, so a test can still put a record into the store
// before the first frame loads it.
class SettingsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    GameObject* go = GameObject::Create("Services");
    audio = go->AddComponent<AudioController>();
    settings = go->AddComponent<SettingsController>();
  }
  Settings Stored() const { return FromJsonText<Settings>(prefs->GetString(SettingsController::SettingsKey)).value(); }

  AudioController* audio = nullptr;
  SettingsController* settings = nullptr;
};

TEST_F(SettingsTest, LoadsTheStoredRecordClampedOrTheDefaults) {
  // The wanted settings are listed as sound volume, music volume, vibration on, block particles
  // hidden. The defaults are therefore {1, 1, true, false}.
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    Settings want;
    // Also decides whether the raw text is expected under the unreadable key.
    bool warns;
  } cases[] = {
      {"nothing stored", std::nullopt, {1, 1, true, false}, false},
      {"every member", R"({"AudioVolume":0.25,"MusicVolume":0.5,"IsVibrateEnabled":false,"HideBlockParticles":true})",
       {0.25f, 0.5f, false, true}, false},
      {"music above 1", R"({"MusicVolume":3})", {1, 1, true, false}, false},
      {"sound below 0", R"({"AudioVolume":-0.5})", {0, 1, true, false}, false},
      {"missing members keep defaults", R"({"IsVibrateEnabled":false})", {1, 1, false, false}, false},
      {"a member of the wrong type keeps its default, the rest is read", R"({"MusicVolume":"loud","AudioVolume":0.25})",
       {0.25f, 1, true, false}, false},
      {"not JSON", "{oops", {1, 1, true, false}, true},
      {"not an object", "[1,2]", {1, 1, true, false}, true},
  };
  // The captured log lines are not cleared between passes, so the cases that expect a warning must
  // stay at the end of the table; a later case without one would still find the old line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh engine and store per case
    if (c.stored) prefs->SetString(SettingsController::SettingsKey, *c.stored);
    // The first frame loads the record, so the store has to be filled before it.
    driver.RunFrames(1);
    const Settings& s = settings->GetSettings();
    EXPECT_FLOAT_EQ(s.AudioVolume, c.want.AudioVolume);
    EXPECT_FLOAT_EQ(s.MusicVolume, c.want.MusicVolume);
    EXPECT_EQ(s.IsVibrateEnabled, c.want.IsVibrateEnabled);
    EXPECT_EQ(s.HideBlockParticles, c.want.HideBlockParticles);
    EXPECT_EQ(Logged("[SettingsController] The record under settings_v2 cannot be read"), c.warns);
    // An unreadable record is kept word for word under a second key. Dereferencing stored is fine
    // here because both warning cases have a text.
    EXPECT_EQ(prefs->GetString("settings_v2.unreadable", "<none>"), c.warns ? *c.stored : "<none>");
    // Loading applies the volumes and writes nothing back.
    EXPECT_FLOAT_EQ(audio->MusicVolume(), c.want.MusicVolume);
    EXPECT_FLOAT_EQ(audio->AudioVolume(), c.want.AudioVolume);
    // A clamped value is corrected in memory and not in the store: a stored music volume of 3
    // plays as 1 and still reads 3 here.
    EXPECT_EQ(prefs->GetString(SettingsController::SettingsKey, "<none>"), c.stored.value_or("<none>"));
    TearDown();
  }
}

TEST_F(SettingsTest, SettersClampApplyAndWriteTheRecordInOrder) {
  driver.RunFrames(1);
  settings->SetMusicVolume(1.7f);
  settings->SetAudioVolume(-2);
  // NaN compares false with both bounds, so a clamp made of comparisons would let it through. The
  // 0 from the line before must stand.
  settings->SetAudioVolume(std::nanf(""));  // ignored
  settings->ToggleVibrate();
  // Comparing the whole text fixes the member order and the number format as well as the values:
  // 1.7 is stored as 1.0 and -2 as 0.0.
  EXPECT_EQ(prefs->GetString(SettingsController::SettingsKey),
            R"({"AudioVolume":0.0,"MusicVolume":1.0,"IsVibrateEnabled":false,"HideBlockParticles":false})");
  EXPECT_FLOAT_EQ(audio->MusicVolume(), 1.f);
  EXPECT_FLOAT_EQ(audio->AudioVolume(), 0.f);
  EXPECT_TRUE(settings->IsVibrateMuted());
  settings->SetMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(Stored().MusicVolume, 0.3f);
}

// A change is written at once and reaches disk no later than the app leaving the foreground.
TEST_F(SettingsTest, ChangesAreFlushedWhenTheAppGoesToTheBackgroundOrQuits) {
  driver.RunFrames(1);
  // No setter has run yet, so this pause must not cause a flush.
  Application::paused.Emit(true);
  EXPECT_EQ(prefs->saves, 0) << "nothing changed, nothing to flush";
  settings->SetAudioVolume(0.4f);
  settings->SetAudioVolume(0.5f);
  EXPECT_EQ(prefs->saves, 0) << "no disk write per slider step";
  Application::paused.Emit(true);
  // Two changes before the pause cost one flush.
  EXPECT_EQ(prefs->saves, 1);
  settings->ToggleVibrate();
  Application::quitting.Emit();
  // The toggle made the record dirty again after the first flush, so quitting adds a second one.
  EXPECT_EQ(prefs->saves, 2);
}

TEST_F(SettingsTest, BlockParticlesRaiseTheirEventOnlyOnAChange) {
  EXPECT_TRUE(settings->AreBlockParticlesEnabled()) << "shown before anything is loaded";
  std::vector<bool> events;
  settings->BlockParticlesChanged.Connect([&](bool shown) { events.push_back(shown); });
  driver.RunFrames(1);
  // Particles are already shown by default, so this is no change: it writes no record and raises
  // no event.
  settings->SetBlockParticlesEnabled(true);
  EXPECT_FALSE(prefs->HasKey(SettingsController::SettingsKey));
  settings->SetBlockParticlesEnabled(false);
  settings->SetBlockParticlesEnabled(false);
  EXPECT_FALSE(settings->AreBlockParticlesEnabled());
  // The record holds the opposite sense of the setter: enabled false is stored as hidden true.
  EXPECT_TRUE(Stored().HideBlockParticles);
  EXPECT_EQ(events, std::vector<bool>{false});
}

// Puts a recording device behind the haptics service. The device is installed before the component
// is created, and the settings are wired in before the first frame runs.
class HapticsTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    auto rec = std::make_unique<haptics::RecordingHaptics>();
    // The pointer is taken before the move, after which rec is empty. The service owns the device,
    // so the pointer holds until TearDown replaces the service.
    device = rec.get();
    haptics::SetService(std::move(rec));
    vibration = GameObject::Create("Vibration")->AddComponent<VibrationController>();
    vibration->settings = settings;
    driver.RunFrames(1);
  }
  void TearDown() override {
    // The engine goes first, so a component that shuts its haptics down while being torn down
    // still finds the device in place.
    SettingsTest::TearDown();
    haptics::SetService(nullptr);
  }
  haptics::RecordingHaptics* device = nullptr;
  VibrationController* vibration = nullptr;
};

TEST_F(HapticsTest, TheSwitchGatesOnlyTheGatedOperations) {
  EXPECT_TRUE(device->initialized());
  using K = haptics::HapticKind;
  // Makes nine calls on a cleared record, so the two runs can be compared without the events of
  // the first leaking into the second.
  auto all = [&] {
    device->ClearEvents();
    vibration->TriggerDefault();
    vibration->TriggerSuccess();
    vibration->TriggerWarning();
    vibration->TriggerFailure();
    vibration->TriggerLightImpact();
    vibration->TriggerSelection();
    vibration->TriggerMediumImpact();
    vibration->TriggerHeavyImpact();
    vibration->TriggerHaptic(K::Selection);
  };
  all();
  EXPECT_EQ(device->events().size(), 8u) << "selection feedback itself plays nothing";
  // Vibration is on by default, so one toggle turns it off.
  settings->ToggleVibrate();
  all();
  using E = haptics::HapticEvent;
  // With the switch off, these five remain. The medium and heavy impacts and both selection calls
  // are the gated ones.
  const std::vector<E> ungated = {{E::Type::Default}, {E::Type::Haptic, K::Success}, {E::Type::Haptic, K::Warning},
                                  {E::Type::Haptic, K::Failure}, {E::Type::Haptic, K::LightImpact}};
  EXPECT_EQ(device->events(), ungated);
  vibration->setEnabled(false);
  EXPECT_FALSE(device->initialized());
}

TEST_F(HapticsTest, ThePlainHapticIsRateLimitedAlsoWhilePaused) {
  // The same gaps are tried at normal speed and with game time stopped; equal results show that
  // the limit counts real time.
  for (float scale : {1.f, 0.f}) {
    struct Case {
      double gap;
      int vibrations;
    } cases[] = {{0.1, 1}, {0.3, 2}};
    // The limit lies between the two gaps: 0.1 seconds suppresses the second call and 0.3 seconds
    // lets it through.
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " gap " << c.gap);
      Time::setTimeScale(scale);
      // Half a second lets the limit from the previous case run out, so the first call below is
      // sure to vibrate.
      driver.RunSeconds(0.5);
      device->ClearEvents();
      vibration->TriggerHaptic();
      driver.RunSeconds(c.gap);
      vibration->TriggerHaptic();
      EXPECT_EQ(device->Count(haptics::HapticEvent::Type::Timed), c.vibrations);
      ASSERT_FALSE(device->events().empty());
      EXPECT_EQ(device->events()[0].milliseconds, 20);
      EXPECT_EQ(device->events()[0].amplitude, 120);
    }
  }
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace orv::testing
