// The sound service on silent audio: rate limits, replay blocks, loops, clicks and music volume,
// driven frame by frame. Without a device every source keeps its bookkeeping, so what would be
// heard is read from the sources and the service's one-shot signal.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/shell/audio_controller.h"
#include "game/state/player_data.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

// Builds a clip of constant level at 1000 samples a second, so 0.2 seconds gives 200 samples.
ClipPtr MakeClip(const std::string& name, float seconds = 0.2f) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->sample_rate = 1000;
  c->samples.assign(static_cast<std::size_t>(seconds * 1000), AudioClip::Quantise(0.1f));
  return c;
}

// Runs the service on a small configuration made by hand. A one-shot adds one entry to played and
// one to volumes, so equal indexes belong together; continuous loops are checked through their
// sources instead.
class SoundTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AudioSettings silent;
    silent.open_device = false;  // CI has no sound card; sources advance all the same
    AudioSystem::Init(silent);
    config = std::make_shared<AudioConfig>();
    config->SfxPitchJitter = 0;
    config->ButtonClickSound = MakeClip("click");
    config->Music = MakeClip("music", 4.f);
    // An entry lists the kind, its volume, the fire, impact and loop clips, and the pulse interval
    // in seconds. An interval of 0 makes the loop continuous, while 0.5 replays its clip twice a
    // second.
    config->WeaponSfx = {
        {AttackKind::Basic, 0.5f, {laser}, {impact}, {}, 0},
        {AttackKind::Mortar, 0.f, {thump}, {}, {}, 0},  // volume 0 plays at 1
        {AttackKind::ChainArc, 0.7f, {laser}, {}, {}, 0},  // shares the laser clip
        {AttackKind::OrbitingSaw, 0.6f, {}, {}, {hum}, 0},
        {AttackKind::BlackHole, 0.8f, {}, {}, {pulse}, 0.5f},
    };
    config->BlockBreakSounds = {{BlockKind::Normal, {rock}}, {BlockKind::Gold, {gold}}};
    GameObject* go = GameObject::Create("Audio");
    audio = go->AddComponent<AudioController>();
    audio->Config = config;
    // Connected before the first frame, so sounds played from the start on are recorded.
    audio->OneShotPlayed.Connect([this](const ClipPtr& c, float volume, float) {
      played.push_back(c->name);
      volumes.push_back(volume);
    });
    driver.RunFrames(1);
  }
  void TearDown() override {
    // The engine goes first, so the components holding audio sources are gone before the audio
    // system shuts down.
    ShellTest::TearDown();
    AudioSystem::Shutdown();
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(played.begin(), played.end(), name));
  }

  ClipPtr laser = MakeClip("laser"), impact = MakeClip("impact"), thump = MakeClip("thump"),
          hum = MakeClip("hum", 1.f), pulse = MakeClip("pulse"), rock = MakeClip("rock"), gold = MakeClip("gold");
  std::shared_ptr<AudioConfig> config;
  AudioController* audio = nullptr;
  std::vector<std::string> played;
  std::vector<float> volumes;
};

TEST_F(SoundTest, FireOfOneKindIsLimitedPerKindOnGameTime) {
  // The limit lies between the gaps: a second shot after 0.05 seconds is dropped, and one after
  // 0.1 seconds sounds.
  struct Case {
    double gap;
    int sounds;
  } cases[] = {{0.05, 1}, {0.1, 2}};
  for (const Case& c : cases) {
    played.clear();
    driver.RunSeconds(1.0);  // clear earlier limits
    audio->PlayWeaponFire(AttackKind::Basic);
    // Stepping by a third of the gap makes it exactly three frames long, where the usual 1/60
    // second steps could round it.
    driver.RunSeconds(c.gap, c.gap / 3);
    audio->PlayWeaponFire(AttackKind::Basic);
    EXPECT_EQ(Count("laser"), c.sounds) << "gap " << c.gap;
  }
}

TEST_F(SoundTest, OneClipSoundsOnceInAFrameWhateverKindAsksForIt) {
  audio->PlayWeaponFire(AttackKind::Basic);
  audio->PlayWeaponFire(AttackKind::ChainArc);
  // The two kinds have separate limits, so it is the block on the shared clip that stops the
  // second request.
  EXPECT_EQ(Count("laser"), 1);
  EXPECT_TRUE(audio->IsBlocked(laser));
  driver.RunSeconds(0.1);
  EXPECT_FALSE(audio->IsBlocked(laser));
  audio->PlayWeaponFire(AttackKind::ChainArc);
  // The record was not cleared, so this is the first shot plus the one after the block ended.
  EXPECT_EQ(Count("laser"), 2);
}

// With the game paused (time scale 0) a clip played once must play again on the next press: the
// replay block counts real time, not the stopped game time.
TEST_F(SoundTest, ReplayBlockEndsWhileTheGameIsPaused) {
  Time::setTimeScale(0);
  audio->PlayButtonClick();
  driver.RunSeconds(0.1);
  audio->PlayButtonClick();
  EXPECT_EQ(Count("click"), 2);
  Time::setTimeScale(1);
}

TEST_F(SoundTest, VolumesAndClipsFollowTheConfiguredEntries) {
  audio->PlayWeaponFire(AttackKind::Mortar);
  audio->PlayWeaponImpact(AttackKind::Basic);
  audio->PlayBlockBreak(BlockKind::Explosive);  // no entry: the Normal clips
  audio->PlayBlockBreak(BlockKind::Gold);
  audio->PlayWeaponFire(AttackKind::Shuriken);  // no entry: nothing
  // The four sounds fall in one frame and are all heard, because they use four different clips.
  EXPECT_EQ(played, (std::vector<std::string>{"thump", "impact", "rock", "gold"}));
  // Mortar's configured 0 is heard as 1 and Basic's impact at its 0.5, while both block breaks use
  // the common block volume.
  EXPECT_EQ(volumes, (std::vector<float>{1.f, 0.5f, config->BlockBreakVolume, config->BlockBreakVolume}));

  config->BlockBreakSounds = {{BlockKind::Gold, {gold}}};
  // The wait lets earlier limits run out, so the silence below comes from the missing entries and
  // not from a limit.
  driver.RunSeconds(0.2);
  played.clear();
  audio->PlayBlockBreak(BlockKind::Explosive);  // neither its own nor a Normal entry
  EXPECT_TRUE(played.empty());
}

TEST_F(SoundTest, GameplayMuteSilencesPlayButNotTheInterface) {
  audio->SetGameplayMuted(true);
  audio->PlayWeaponFire(AttackKind::Basic);
  audio->PlayButtonClick();
  audio->SetWeaponLoop(AttackKind::OrbitingSaw, true);
  EXPECT_EQ(played, (std::vector<std::string>{"click"}));
  // The muted loop still has a source, held at volume 0.
  EXPECT_FLOAT_EQ(audio->WeaponLoopSource(AttackKind::OrbitingSaw)->Volume(), 0.f);
  // The muted request still took the kind's turn.
  audio->SetGameplayMuted(false);
  audio->PlayWeaponFire(AttackKind::Basic);
  EXPECT_EQ(Count("laser"), 0);
  // The muted request made no sound and left no block on the laser clip, so the borrowed shot can
  // use it in the same frame.
  audio->PlayBorrowedWeaponFire(AttackKind::Basic, 2.f);  // its own limit
  EXPECT_EQ(Count("laser"), 1);
  EXPECT_FLOAT_EQ(volumes.back(), 1.f);  // 2 x 0.5
}

TEST_F(SoundTest, PulsedLoopPlaysOnItsIntervalAndAtOnceAfterASwitch) {
  std::vector<float> at;
  audio->OneShotPlayed.Connect([&](const ClipPtr&, float, float) { at.push_back(Time::time()); });
  const float start = Time::time();
  for (int i = 0; i < 96; ++i) {  // 1.6 s at 60 frames a second
    // The request is repeated before each frame, as a weapon that stays active would do.
    audio->SetWeaponLoop(AttackKind::BlackHole, true);
    driver.RunFrames(1);
  }
  // Pulses at 0, 0.5, 1.0 and 1.5 seconds fit into the 1.6 seconds.
  ASSERT_EQ(at.size(), 4u);
  // A pulse can only fall on a frame, so one and a half frames of drift are allowed.
  for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i] - start, 0.5f * static_cast<float>(i), 1.5f / 60);
  // Switching off forgets the interval. The fourth pulse was about 0.1 seconds ago, yet the fifth
  // sounds at once.
  audio->SetWeaponLoop(AttackKind::BlackHole, false);
  audio->SetWeaponLoop(AttackKind::BlackHole, true);
  EXPECT_EQ(at.size(), 5u);
}

// A continuous loop lives on repeated requests: no call switches it off here, and it ends by
// itself once they stop coming.
TEST_F(SoundTest, ContinuousLoopStopsSoonAfterItsWeaponStopsAskingEvenWhenPaused) {
  for (float scale : {1.f, 0.f}) {
    Time::setTimeScale(scale);
    for (int i = 0; i < 10; ++i) {
      audio->SetWeaponLoop(AttackKind::OrbitingSaw, true);
      driver.RunFrames(1);
    }
    AudioSource* loop = audio->WeaponLoopSource(AttackKind::OrbitingSaw);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->Loop());
    EXPECT_FLOAT_EQ(loop->Volume(), 0.6f);
    // The loop outlives its last request by more than 0.2 and less than about 0.3 seconds, at
    // normal speed and with game time stopped, so the timeout counts real time.
    driver.RunSeconds(0.2);
    EXPECT_TRUE(loop->IsPlaying()) << "scale " << scale;
    driver.RunSeconds(0.1);
    EXPECT_FALSE(loop->IsPlaying()) << "scale " << scale;
  }
  Time::setTimeScale(1);
  audio->SetAudioVolume(0.5f);
  audio->SetWeaponLoop(AttackKind::OrbitingSaw, true);
  // The entry's 0.6 times the player's 0.5 gives 0.3.
  EXPECT_FLOAT_EQ(audio->WeaponLoopSource(AttackKind::OrbitingSaw)->Volume(), 0.3f);
}

// The player's music volume holds for every start of the music, also the restart after a scene
// load: a player who chose 0.3 never hears the track at its full configured level.
TEST_F(SoundTest, MusicPlaysAtThePlayersVolumeIncludingAfterASceneLoad) {
  AudioSource* music = audio->MusicAudioSource();
  const float base = config->MusicVolume;
  // A volume of 0 counts as music switched off and stops the source; raising it again starts the
  // track without a call to PlayMusic.
  audio->SetMusicVolume(0);
  EXPECT_FALSE(audio->IsMusicEnabled());
  EXPECT_FALSE(music->IsPlaying());
  audio->SetMusicVolume(0.3f);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume(), base * 0.3f);
  audio->SetMusicVolume(0.4f);
  // A change while the track plays reaches the source at once.
  EXPECT_FLOAT_EQ(music->Volume(), base * 0.4f);

  GameObject::Create("Keep")->AddComponent<AudioController>();  // a second service replaces Instance
  EXPECT_NE(AudioController::Instance, audio);
  // The load below replaces the current scene, so the service has to outlive it for the music
  // pointer to stay valid.
  DontDestroyOnLoad(audio->gameObject());
  // The scene builds nothing, so what happens to the music comes from the load alone.
  SceneManager::Register("GameplayScene", [](Scene&) {});
  SceneManager::LoadScene("GameplayScene");
  driver.RunFrames(2);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume(), base * 0.4f);
  EXPECT_LT(music->Time(), 0.1f) << "a gameplay scene restarts the music";

  audio->StopMusic();
  // The stop is given 1.1 seconds and is not required to be immediate.
  driver.RunSeconds(1.1);
  EXPECT_FALSE(music->IsPlaying());
  audio->PlayMusic();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume(), base * 0.4f);
}

TEST_F(SoundTest, NamedSoundsFollowTheirEvents) {
  // These clips are set after the service has started, so it must look them up in the shared
  // configuration when an event arrives.
  config->WeaponUnlockSound = MakeClip("unlock");
  config->PrestigeSound = MakeClip("prestige");
  config->PurchaseSuccessSound = MakeClip("purchase");
  PlayerData::AttackUnlocked.Emit(AttackKind::Mortar);
  PrestigeEffects::Performed.Emit();
  StoreEvents::PurchaseCompleted.Emit("gems_small");
  EXPECT_EQ(played, (std::vector<std::string>{"unlock", "prestige", "purchase"}));
  audio->setEnabled(false);
  // The wait rules out a rate limit or replay block as the reason for the silence that follows.
  driver.RunSeconds(0.2);
  PlayerData::AttackUnlocked.Emit(AttackKind::Mortar);
  EXPECT_EQ(played.size(), 3u) << "a disabled service listens to nothing";
}

// A press on a button clicks at the press; a disabled button is silent.
TEST_F(SoundTest, PressOnAnInteractableButtonClicks) {
  auto* canvas = ui::CreateUiObject("Canvas")->AddComponent<ui::Canvas>();
  ui::EventSystem::Ensure()->readInput = false;
  auto* rt = ui::CreateUiObject("Button", canvas->transform())->GetComponent<ui::RectTransform>();
  rt->setSizeDelta({200, 100});
  rt->gameObject()->AddComponent<ui::Image>();
  auto* button = rt->gameObject()->AddComponent<ui::Button>();
  driver.RunFrames(1);
  auto press = [&] {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // This point is the centre of the 720 by 1280 screen set in ShellTest::SetUp, where the button
    // lies.
    down.button.x = 360;
    down.button.y = 640;
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    Input::BeginFrame();
    Input::HandleEvent(down);
    driver.RunFrames(1);
    // A new input frame separates the release from the press.
    Input::BeginFrame();
    Input::HandleEvent(up);
    // Six frames are 0.1 seconds, enough for the click's replay block to end, so the silence of
    // the second press is due to the disabled button.
    driver.RunFrames(6);
  };
  press();
  EXPECT_EQ(Count("click"), 1);
  button->SetInteractable(false, true);
  press();
  EXPECT_EQ(Count("click"), 1);
}

}  // namespace
}  // namespace orv::testing
