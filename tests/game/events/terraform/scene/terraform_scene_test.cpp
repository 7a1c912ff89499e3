// The terraform scene as components over the event entered on a scripted server: the field of the
// current planet framed in the band over the sky, the landing effects' budget, the completion
// sequence (held economy, the wait for popups, the booking, the planet-completed popup or the gem
// flight, the next planet), leaving before the booking, the minimap's texels and uploads, the
// floaters' fade and the entry popup's traits.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/render/icon_sheet.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "game/events/framework/scene_mode_session.h"
#include "game/events/framework/views/event_floaters.h"
#include "game/events/terraform/scene/terraform_entry_screens.h"
#include "game/events/terraform/scene/terraform_minimap.h"
#include "game/events/terraform/scene/terraform_scene_demo.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"
#include "game/localization/localization.h"
#include "game/state/save_scheduler.h"

namespace orv::events {
namespace {

// The tests play the terraform scene by hand, with no window or real server. The fixture enters
// the event on a scripted demo, then Make builds the screen and the session and replaces the
// session's outward calls (flashes, sparks, popups, gem readout) with counters and flags. Frames
// moves the demo, the event and the engine on together, and the tests then read the session, the
// economy and those counters. A test may change the event before Make to see what the scene finds
// on entry, or after it to see how the running scene reacts.
constexpr float kFrame = 1.0f / 60;

// Weekend and weekday both name terraform, so the choice between the two cannot change the event.
// The function returns a value, which rules out a fatal ASSERT here; a parse failure is recorded
// with its error text and the defaults are returned, so no empty result is dereferenced.
EventsConfig Schedule() {
  std::string error;
  auto c = ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}, "terraform": {}})", &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : EventsConfig::Defaults();
}

class TerraformSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // An empty runner and a callback fixed at 0 leave the save scheduler without real time or a
    // runner object of its own during a test.
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    demo = std::make_unique<TerraformSceneDemo>(Schedule(), TerraformEventConfig(), TerraformSceneDemo::Options{});
    // A fatal failure here keeps the test body from running, so the tests can rely on being inside
    // the event.
    ASSERT_TRUE(demo->Enter());
    ASSERT_TRUE(event().events().InEvent());
    GameObject* go = GameObject::Create("Main Camera");
    go->setTag("MainCamera");
    camera = go->AddComponent<Camera>();
    // A fixed portrait shape, 720 / 1280 = 0.5625, makes the framing the same on every machine.
    camera->SetAspect(720.0f / 1280);
  }
  // The engine goes first because the scene's components work on the event that the demo owns;
  // freeing the demo before them would leave them with a dead reference. The scheduler drops what
  // is pending before it is detached, and the fresh preference store keeps one test's values from
  // the next.
  void TearDown() override {
    Engine::Reset();
    demo.reset();
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  TerraformEvent& event() { return demo->event(); }
  // Builds the scene under a new root and returns the same session that the fixture's Ref keeps.
  // The hooks are set before Init because Init can already find a done planet and start its
  // completion sequence. A test may call this again after destroying the first scene; screen and
  // session then point to the new one.
  TerraformSession* Make() {
    GameObject* root = GameObject::Create("TerraformEvent");
    screen = TerraformScreenUI::Build(root->transform(), event());
    // Both totals only grow until clear zeroes them, so held minus released is what the readout
    // still keeps back.
    screen->SetGemReadout({.hold = [this](std::int64_t n) { held += n; },
                           .release = [this](std::int64_t n) { released += n; },
                           .clear = [this] { held = released = 0; }});
    auto* s = root->AddComponent<TerraformSession>();
    // Flashes are counted by call but bursts by sparks, so three landings give 3 here and three
    // times the landing's sparks in the next hook.
    s->fx.flash = [this](Vec3, Color, float) { ++flashes; };
    s->fx.burst = [this](Vec3, Color, float, int sparks) { bursts += sparks; };
    s->popup_showing = [this] { return popup_open; };
    // Stands in for the planet-completed popup: it records the booked planet and keeps the
    // callback instead of calling it, so a test decides when the popup closes. The result says
    // whether a popup took over; with false the session does not wait for the callback.
    s->completed_popup = [this](const TerraformEvent::PlanetDone& d, std::function<void()> closed) {
      shown = d;
      close = std::move(closed);
      return with_popup;
    };
    s->Init(event(), camera, {}, screen);
    session = s;
    return s;
  }
  // One frame as the run driver plays it: the event inside its scene, then the engine's frame.
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      // The order matters: time on the scripted side moves first, the event ticks on it, and the
      // engine's components then see this frame's state, not the last one's.
      demo->Advance(dt);
      SceneModeSession<TerraformEvent>::Tick(event(), dt);
      Engine::Tick(dt);
    }
  }
  // Plays many short frames, not one long step, so whatever is checked per frame is checked as in
  // play. Rounding up keeps a wait from ending a frame early.
  void Seconds(float s) { Frames(static_cast<int>(std::ceil(s / kFrame))); }

  std::unique_ptr<TerraformSceneDemo> demo;
  Camera* camera = nullptr;
  TerraformScreenUI* screen = nullptr;
  // Reads null once its object is destroyed, which lets the leaving test check for the session's
  // end; a plain pointer would dangle.
  Ref<TerraformSession> session;
  int flashes = 0, bursts = 0;
  std::int64_t held = 0, released = 0;
  bool popup_open = false, with_popup = true;
  // Empty until the session reports a booked planet, so the tests use it to tell whether the
  // booking has happened.
  std::optional<TerraformEvent::PlanetDone> shown;
  // Set by the popup hook only; calling it before a planet is booked would throw.
  std::function<void()> close;
};

TEST_F(TerraformSceneTest, EntersOnTheCurrentPlanetFramedInTheBandOverTheSky) {
  TerraformSession* s = Make();
  ASSERT_NE(s->Field(), nullptr);
  EXPECT_EQ(s->Field()->Number(), 1);
  // The planet opens zoomed out by the opening zoom and glides in to its framing.
  const TerraformView framed = s->Framing();
  // Read before any frame has run, so the glide has not begun: a framing half of 10 would open at
  // 13.5.
  EXPECT_NEAR(s->View().half, framed.half * 1.35f, 1e-3f);
  EXPECT_FLOAT_EQ(camera->orthographicSize, s->View().half);
  Seconds(6);
  EXPECT_NEAR(s->View().half, framed.half, framed.half * 1e-3f);
  // The planet's centre in the middle of the band: 0.27 view halves above the camera.
  const Vec3 cam = camera->transform()->position();
  // Placing the camera below the centre makes the planet sit above the screen's middle: with a
  // half of 10 the camera stands 2.7 lower.
  EXPECT_NEAR(cam.y, framed.centre.y - 0.27f * s->View().half, 0.01f);
  EXPECT_EQ(cam.z, -10);
  // One preallocated mesh of four vertices a streak; the backdrop around the camera.
  ASSERT_NE(s->Sky().StreakMesh(), nullptr);
  EXPECT_EQ(s->Sky().StreakMesh()->VertexCount(), 4 * SceneStarfield::kCount);
  ASSERT_NE(s->Sky().Backdrop(), nullptr);
  EXPECT_NEAR(s->Sky().Backdrop()->transform()->position().x, cam.x, 1e-4f);
  EXPECT_FLOAT_EQ(s->Starfield().BoostLeft(), 0) << "the first planet opens without a hop";
}

// The screens' page reaching over the band's foot lifts it; the planet glides up and stays framed.
TEST_F(TerraformSceneTest, APageOverTheBandsFootLiftsThePlanetAboveIt) {
  TerraformSession* s = Make();
  ASSERT_NE(s->Field(), nullptr);
  // Taken before any floor is set, since Band() afterwards returns the adjusted band.
  const TerraformScreenBand configured = s->Band();
  const float low = configured.bottom / 2;
  const float high = configured.bottom + 0.2f;
  struct Case {
    const char* name;
    float floor, bottom;
  };
  const Case cases[] = {
      {"a page below the band changes nothing", low, configured.bottom},
      {"a page over its foot lifts the foot", high, high},
      {"an unreadable height counts as no page", std::nanf(""), configured.bottom},
      {"a page over the whole screen leaves a band", 5.0f, 0.9f},
  };
  // The cases share one session, and each floor replaces the one before: the unreadable height
  // comes right after the lifted foot and must bring back the configured one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->SetBandFloor(c.floor);
    EXPECT_NEAR(s->Band().bottom, c.bottom, 1e-5f);
    // The top moves only when the foot comes too near: a foot capped at 0.9 needs a top of at
    // least 0.95.
    EXPECT_NEAR(s->Band().top, std::max(configured.top, s->Band().bottom + 0.05f), 1e-5f);
  }
  // The last case left the floor at 5, so the lifted one is set again before the glide is followed
  // to its end.
  s->SetBandFloor(high);
  Seconds(6);
  const TerraformView framed = s->Framing();
  EXPECT_NEAR(s->View().half, framed.half, framed.half * 1e-3f);
  const Vec3 cam = camera->transform()->position();
  const Vec2 want = TerraformFraming::CameraAt(s->View(), s->Band());
  EXPECT_NEAR(cam.y, want.y, 0.01f) << "the camera follows the lifted band";
}

// The HUD strip's lowest line over the band's top lowers the top: the planet stays under the
// timer; the floor and the ceiling together still leave a band.
TEST_F(TerraformSceneTest, AHudLineUnderTheBandsTopLowersThePlanetUnderIt) {
  TerraformSession* s = Make();
  ASSERT_NE(s->Field(), nullptr);
  const TerraformScreenBand configured = s->Band();
  struct Case {
    const char* name;
    float floor, ceiling, bottom, top;
  };
  const Case cases[] = {
      {"a line over the band changes nothing", 0, 1.0f, configured.bottom, configured.top},
      {"a line under the band's top lowers it", 0, configured.top - 0.1f, configured.bottom, configured.top - 0.1f},
      {"an unreadable height counts as no line", 0, std::nanf(""), configured.bottom, configured.top},
      {"a floor and a ceiling that meet leave a band", configured.top, configured.top - 0.1f, configured.top,
       configured.top + 0.05f},
  };
  // Floor and ceiling are both set in each case, so nothing carries over. In the last one the
  // ceiling lies 0.1 below the floor; the floor wins and the top is put 0.05 above it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->SetBandFloor(c.floor);
    s->SetBandCeiling(c.ceiling);
    EXPECT_NEAR(s->Band().bottom, c.bottom, 1e-5f);
    EXPECT_NEAR(s->Band().top, c.top, 1e-5f);
  }
}

TEST_F(TerraformSceneTest, ALevelJumpPlaysTheEffectsOfThreeLandingsOnly) {
  TerraformSession* s = Make();
  TerraformEconomy& e = event().economy();
  // The planet may already have living cells, so only the difference counts as woken by the jump.
  const int before = s->Field()->AliveCount();
  e.SetLevel(0, e.StationCap(0), false);
  Frames(1);
  // More than three cells must wake, or the limit of three landings would not be put to the test.
  EXPECT_GT(s->Field()->AliveCount() - before, 3) << "the jump wakes the station's cells at once";
  EXPECT_EQ(flashes, 3);
  EXPECT_EQ(bursts, 3 * TerraformSession::kLandingSparks);
  // A second frame shows that the landings left out are dropped, not queued for later frames.
  Frames(1);
  EXPECT_EQ(flashes, 3) << "nothing new woke";
}

TEST_F(TerraformSceneTest, ADonePlanetWaitsForThePopupsThenBooksAndOpensTheNextAfterThePopup) {
  TerraformSession* s = Make();
  TerraformEconomy& e = event().economy();
  demo->LevelTo(1);
  // Taken before the first frame, so any income slipping in while the sequence starts would show
  // as well.
  const BigDouble pop = event().state().Run().Earned;
  Frames(1);
  ASSERT_TRUE(s->IsCompleting());
  EXPECT_TRUE(event().PausedForSequence());
  Seconds(1.2f);
  EXPECT_FALSE(shown) << "the configuration's 1.4 s first";
  EXPECT_EQ(event().state().Run().Earned, pop) << "the economy is held meanwhile";
  popup_open = true;
  // By now about 2.2 s have passed, well over the 1.4 s, so only the open popup can be holding the
  // booking.
  Seconds(1);
  EXPECT_FALSE(shown) << "an open popup holds the booking";
  EXPECT_EQ(e.Planet(), 1);
  popup_open = false;
  // One frame is enough: the wait runs on behind the popup and does not start again when it
  // closes.
  Frames(1);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->planet, 1);
  EXPECT_EQ(shown->gems, event().config().PlanetGemReward(1));
  EXPECT_EQ(held, shown->gems) << "held back from the readout until the gems land";
  // The economy moves on at the booking while the field still shows planet 1, so the two numbers
  // differ until the popup closes.
  EXPECT_EQ(e.Planet(), 2);
  // The old planet stays on screen until the popup closes.
  Frames(10);
  EXPECT_EQ(s->Field()->Number(), 1);
  EXPECT_TRUE(event().PausedForSequence());
  close();
  Frames(1);
  EXPECT_EQ(s->Field()->Number(), 2);
  EXPECT_FALSE(s->IsCompleting());
  EXPECT_FALSE(event().PausedForSequence());
  // Two separate states: the pause ends with the sequence, while the hold on completion lasts as
  // long as the scene is there to book planets.
  EXPECT_TRUE(event().CompletionHeld()) << "the scene still books the next one";
  EXPECT_GT(s->Starfield().BoostLeft(), 0) << "the hop to the new planet";
  // The bound is a little under the opening zoom of 1.35 because the glide may already have taken
  // a frame's step.
  EXPECT_GT(s->View().half, s->Framing().half * 1.3f) << "it opens zoomed out";
}

TEST_F(TerraformSceneTest, WithoutAPopupTheGemsFlyAndTheNextPlanetOpensAtOnce) {
  // The hook reads this flag when the planet is booked, so it only has to be set before then.
  with_popup = false;
  TerraformSession* s = Make();
  demo->LevelTo(1);
  Seconds(1.6f);
  ASSERT_TRUE(shown);
  EXPECT_EQ(s->Field()->Number(), 2);
  EXPECT_EQ(held, shown->gems);
  // No readout to fly to: the whole amount is released at once, so the readout is true.
  EXPECT_EQ(released, shown->gems);
}

TEST_F(TerraformSceneTest, LeavingBeforeTheBookingLeavesThePlanetDoneForTheNextEntry) {
  Make();
  demo->LevelTo(1);
  // Well short of the 1.4 s, so the sequence is running but nothing is booked yet.
  Seconds(0.5f);
  ASSERT_TRUE(session->IsCompleting());
  // Leaving: the switch destroys the scene.
  event().events().Leave();
  Destroy(session->gameObject());
  // Lets the destruction go through before the Ref is checked.
  Frames(1);
  EXPECT_EQ(session.get(), nullptr);
  // Both flags must be dropped with the scene; left set, they would keep the event held with no
  // session to finish the sequence.
  EXPECT_FALSE(event().CompletionHeld());
  EXPECT_FALSE(event().PausedForSequence());
  EXPECT_EQ(event().economy().Planet(), 1);
  EXPECT_TRUE(event().economy().PlanetDone()) << "complete, not booked";
  EXPECT_FALSE(shown);
  ASSERT_TRUE(demo->Enter());
  TerraformSession* again = Make();
  EXPECT_TRUE(again->IsCompleting()) << "found done on entry: the sequence runs again";
  Seconds(1.6f);
  // Nothing was reported before the second entry, so this booking can only come from the new
  // session.
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->planet, 1);
}

TEST_F(TerraformSceneTest, TheMinimapShowsEveryCellsStateAndUploadsAtMostOnceAFrame) {
  // Done before Make, so the map is first built from a planet with both living and barren cells;
  // the counts below check that both occur.
  demo->LevelTo(0.3);
  TerraformSession* s = Make();
  TerraformMinimapUI* map = screen->Minimap();
  ASSERT_NE(map, nullptr);
  const terraform::TerraformField& f = *s->Field();
  // The centre cell plus the rounded-up radius and one cell of margin on either side: a radius of
  // 9.5 gives 2 * (10 + 1) + 1 = 23 texels.
  const int side = 2 * (static_cast<int>(std::ceil(f.Radius())) + 1) + 1;
  ASSERT_EQ(map->Side(), side);
  ASSERT_NE(map->Texture(), nullptr);
  EXPECT_EQ(map->Texture()->Width(), side);
  const int size = f.Layout().Size();
  const TerraformColor b = event().config().PlanetDef(1)->Barren;
  const Color32 barren = Color32::FromColor(TerraformMinimapUI::BarrenTone({b[0], b[1], b[2], b[3]}, map->RegionTone));
  int alive = 0, dead = 0;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      // X0 and Y0 are the field cell under texel 0,0. The field numbers its cells row by row,
      // hence y * size + x.
      const int x = map->X0() + j, y = map->Y0() + i;
      const int cell = y * size + x;
      // Life is asked first, then the planet's ground; a cell off the planet must be fully
      // transparent.
      const Color32 want = f.IsAlive(cell) ? f.CellColor(cell) : f.IsPlanet(cell) ? barren : Color32{0, 0, 0, 0};
      // Fatal, so a wrong map stops at its first bad texel and does not report every one.
      ASSERT_EQ(map->TexelAt(j, i), want) << j << "," << i;
      alive += f.IsAlive(cell) ? 1 : 0;
      dead += f.IsPlanet(cell) && !f.IsAlive(cell) ? 1 : 0;
    }
  EXPECT_GT(alive, 0);
  EXPECT_GT(dead, 0);
  EXPECT_EQ(alive + dead, f.TotalCells()) << "the whole planet is on the map";
  Frames(1);
  // The baseline is taken after a frame because the first build still has to be sent.
  const int uploads = map->Uploads();
  EXPECT_GE(uploads, 1);
  Frames(3);
  EXPECT_EQ(map->Uploads(), uploads) << "nothing changed, nothing sent";
  // A station's jump wakes many cells in one frame: one upload.
  TerraformEconomy& e = event().economy();
  e.SetLevel(1, e.StationCap(1), false);
  Frames(1);
  EXPECT_EQ(map->Uploads(), uploads + 1);
  // The last cell in the station's order, alive now that the station is at its cap; % and / turn
  // its index back into column and row.
  const int last = f.Layout().Order(1).back();
  EXPECT_EQ(map->TexelAt(last % size - map->X0(), last / size - map->Y0()), f.CellColor(last));
  // The texture took the woken cells' block alone and holds the map as it stands.
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) ASSERT_EQ(map->Texture()->GetPixel32(j, i), map->TexelAt(j, i)) << j << "," << i;
  // The same field again keeps its texture.
  map->OnFieldBuilt(*s->FieldView(), Color{b[0], b[1], b[2], b[3]});
  // Counts from the first build on, so 1 means the repeated call made no second texture.
  EXPECT_EQ(map->TexturesMade(), 1);
}

TEST(TerraformMinimapTone, LiftsAndTonesTheBarrenColour) {
  // Red: 0.14 * 2.2 + 0.08 = 0.388, times 0.66 is about 0.256. Green would reach 1.18 and is
  // capped at 1, giving 0.66. The input's alpha of 0.2 is ignored.
  const Color c = TerraformMinimapUI::BarrenTone({0.14f, 0.5f, 0.0f, 0.2f}, 0.66f);
  EXPECT_NEAR(c.r, (0.14f * 2.2f + 0.08f) * 0.66f, 1e-6f);
  EXPECT_NEAR(c.g, 0.66f, 1e-6f) << "capped at 1 before the tone";
  EXPECT_NEAR(c.b, 0.08f * 0.66f, 1e-6f);
  EXPECT_FLOAT_EQ(c.a, 1);
}

TEST(TerraformFloaters, OpaqueUntilMoreThanHalfTheLifeThenFading) {
  // With a life of 1.1 s the fade starts at 0.605, 55 % of it; 0.8525 is halfway from there to the
  // end, so alpha is 0.5. A time past the life stays at 0 and does not go negative.
  struct Case {
    float t, alpha;
  } cases[] = {{0, 1}, {0.605f, 1}, {0.8525f, 0.5f}, {1.1f, 0}, {2, 0}};
  for (const Case& c : cases) EXPECT_NEAR(EventFloaters::Alpha(c.t, 1.1f), c.alpha, 1e-5f) << c.t;
}

TEST_F(TerraformSceneTest, PayoutsFloatOverLivingCellsAndTheScreenToastsTheGoal) {
  TerraformEconomy& e = event().economy();
  TerraformSession* s = Make();
  EXPECT_EQ(screen->ToastText(), Loc::Get("Events.Terraform.Toast.Goal", event().config().PlanetName(1)));
  EXPECT_EQ(screen->Floaters().Live(), 0);
  e.SetLevel(0, e.StationCap(0) - 1, false);
  Seconds(3);
  ASSERT_GT(s->Field()->Shown(0), 0);
  EXPECT_GT(screen->Floaters().Live(), 0);
  for (const EventFloaters::Floater& f : screen->Floaters().All())
    if (f.alive) {
      // rfind with position 0 matches only at the start, so this asks whether the text begins with
      // "+" or "x2 +".
      EXPECT_EQ(f.text.label()->text().rfind('+', 0) == 0 || f.text.label()->text().rfind("x2 +", 0) == 0, true);
    }
}

// Payouts landing on one spot in the same moments (two stations side by side, a doubling with
// its payout) stack up instead of printing over each other, and keep apart as they rise.
TEST_F(TerraformSceneTest, FloatersBegunOverEachOtherStackAndStayApart) {
  Make();
  const Vec3 spot{0, 0, 0};
  ASSERT_TRUE(screen->Float(spot, "+18.31K", Color::white()));
  ASSERT_TRUE(screen->Float(spot, "Payout x2!", Color::white()));
  Frames(1);
  ASSERT_TRUE(screen->Float(spot, "+602", Color::white()));  // a frame later, over both
  // The label counts 0, 10, 20, but the frames played after the third text are 1, 11 and 21: the
  // first look comes right after it appears, the others while all three rise.
  for (int frame = 0; frame < 30; frame += 10) {
    Frames(frame == 0 ? 1 : 10);
    std::vector<const EventFloaters::Floater*> live;
    // Payouts of the running event may float too, so only this test's three texts are picked out.
    for (const EventFloaters::Floater& f : screen->Floaters().All())
      if (f.alive && (f.text.label()->text() == "+18.31K" || f.text.label()->text() == "Payout x2!" ||
                      f.text.label()->text() == "+602"))
        live.push_back(&f);
    ASSERT_EQ(live.size(), 3u) << frame;
    for (std::size_t i = 0; i < live.size(); ++i)
      for (std::size_t j = i + 1; j < live.size(); ++j) {
        const Vec2 a = live[i]->text.rect()->anchoredPosition(), b = live[j]->text.rect()->anchoredPosition();
        const float height = live[i]->text.label()->preferredHeight();
        EXPECT_FLOAT_EQ(a.x, b.x) << "straight above each other";
        // Centres at least one text height apart mean no overlap; the 0.01 absorbs rounding.
        EXPECT_GE(std::abs(a.y - b.y) + 0.01f, height) << live[i]->text.label()->text() << " / "
                                                      << live[j]->text.label()->text() << " at frame " << frame;
      }
  }
}

TEST_F(TerraformSceneTest, TheEntryPopupShowsTheRouteAndThePlayersPlanet) {
  // The hooks read the event when called: the same object reports planet 1 here and planet 3 after
  // StartPlanet, without being built again.
  const EventScreens s = TerraformEntryScreens::Of(event());
  EXPECT_EQ(s.glyph, kIconSprout) << "the mode's own glyph on its button, apart from the solar sun";
  ASSERT_TRUE(s.route);
  EXPECT_EQ(static_cast<std::int32_t>(s.route().size()), event().config().RouteCount());
  EXPECT_EQ(s.route_reached(), 1);
  EXPECT_EQ(s.entry_note(), Loc::Get("Events.Terraform.Entry.YouAreAt", event().config().PlanetName(1)));
  // The description names the route's first planet and its last.
  ASSERT_TRUE(s.join_active_args);
  const std::vector<std::string> ends = s.join_active_args();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], event().config().PlanetName(1));
  EXPECT_EQ(ends[1], event().config().PlanetName(event().config().RouteCount()));
  const std::string text = Loc::Get(s.join_active_key, ends[0], ends[1]);
  EXPECT_NE(text.find(ends[0]), std::string::npos);
  EXPECT_NE(text.find(ends[1]), std::string::npos);
  ASSERT_TRUE(s.has_chosen_name);
  EXPECT_TRUE(s.has_chosen_name()) << "the demo's player has a name";
  event().economy().StartPlanet(3);
  EXPECT_EQ(s.route_reached(), 3);
  EXPECT_FALSE(s.badge()) << "inside the event the collector never badges";
}

TEST_F(TerraformSceneTest, AFullCollectorBadgesTheButtonOnceAFillOutside) {
  const EventScreens s = TerraformEntryScreens::Of(event());
  event().events().Leave();
  ASSERT_FALSE(event().events().InEvent());
  EXPECT_FALSE(s.badge()) << "not full yet";
  // 40 gems at 6 minutes each: full after four hours.
  demo->Advance(5 * 3600);
  ASSERT_TRUE(event().economy().CollectorFull());
  EXPECT_TRUE(s.badge());
  s.badge_seen();
  EXPECT_FALSE(s.badge()) << "seen for this fill";
  // Emptying the collector is what starts a new fill; without it the badge would stay marked as
  // seen.
  EXPECT_GT(event().economy().Collect(), 0);
  demo->Advance(5 * 3600);
  ASSERT_TRUE(event().economy().CollectorFull());
  EXPECT_TRUE(s.badge()) << "the next fill badges again";
}

}  // namespace
}  // namespace orv::events
