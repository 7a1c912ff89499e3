// The switch into and out of the event modes: the order of its steps, the entry guard (one mode
// at a time, a configuration, no completion running) and exits that wait for the popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/event_mode_switch.h"
#include "wire/events/mode_descriptor.h"

namespace orv::test {
namespace {

using events::EventModeId;
using events::EventModeHooks;
using run::EventModeSwitch;
using Journal = std::vector<std::string>;

// Two modes of this program's own, unknown to the run: how they are played is all their
// descriptors say.
constexpr EventModeId kOnRunMode = static_cast<EventModeId>(14), kAtOnceMode = static_cast<EventModeId>(15);

// Value-initialises the descriptor, so a field not set here stays zero or empty. Apart from id and
// name, the two fixture modes differ only in run_play and leaves_at_once, so a difference in how
// they are played must come from those two.
events::ModeDescriptor FixtureDescriptor(EventModeId id, const char* name, events::RunPlay play, bool at_once) {
  events::ModeDescriptor d{};
  d.id = id;
  d.name = name;
  d.log_owner = name;
  d.lineup_id = online::EventId::None;
  d.functions = {name, name, name, name};
  d.stage_member = "";
  d.run_play = play;
  d.leaves_at_once = at_once;
  return d;
}
// Namespace-scope objects: both descriptors are registered during static initialisation, before a
// test body runs.
const events::ModeDescriptorRegistration kOnRun{FixtureDescriptor(kOnRunMode, "onrun", events::RunPlay::OnEventRun, false)};
const events::ModeDescriptorRegistration kAtOnce{
    FixtureDescriptor(kAtOnceMode, "atonce", events::RunPlay::OwnSession, true)};

// Each hook and run callback writes a short line into one shared journal, so a test checks both
// which steps ran and their order by comparing a list of strings.
class EventModeSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are static and shared by the whole test program, so slots filled by an earlier
    // test are dropped before this fixture installs its own.
    EventModeHooks::Reset();
    // Reads the member at each call, so a test can withdraw the configuration after its switch has
    // been built.
    EventModeHooks::HasConfig = [this](EventModeId) { return has_config; };
    // The casts to int keep the line short: 120.0 and 3.0 give "economy in 120/3", where
    // std::to_string of a double would print six decimals.
    EventModeHooks::EnterRunEconomy = [this](double cap, double regen) {
      Note("economy in " + std::to_string(static_cast<int>(cap)) + "/" + std::to_string(static_cast<int>(regen)));
    };
    EventModeHooks::LeaveRunEconomy = [this] { Note("economy out"); };
    EventModeHooks::FinishEventRun = [this](bool up) { Note(up ? "solar final score" : "solar live score"); };
    // This hook is connected to rather than assigned, and the fixture holds the connection in a
    // member so that it lasts through the test.
    effects = EventModeHooks::SuspendRunEffects.Connect([this](bool on) { Note(on ? "effects off" : "effects on"); });
    EventModeHooks::SuspendQuests = [this](bool on) { Note(on ? "quests off" : "quests on"); };
    EventModeHooks::ClearSkillBuffs = [this] { Note("buffs cleared"); };
    EventModeHooks::MarkAwayForOfflineEarnings = [this](bool away) { Note(away ? "away" : "back"); };
    // Writes the numeric id, so the expected lists read "hud 1" for Solar, "hud 5" for Asteroid
    // and "hud 14" for kOnRunMode; an empty optional gives "hud none".
    EventModeHooks::SetHudMode = [this](std::optional<EventModeId> m) {
      Note("hud " + (m ? std::to_string(static_cast<int>(*m)) : std::string("none")));
    };
    EventModeHooks::CreateSession = [this](EventModeId) { Note("session made"); };
    EventModeHooks::CloseSession = [this](EventModeId, bool up) { Note(up ? "session closing, time up" : "session closing"); };
    EventModeHooks::DestroySession = [this](EventModeId) { Note("session gone"); };
    EventModeHooks::SaveEventSnapshot = [this] { Note("solar snapshot"); };
    // Nothing in the fixture sets popup_open back to false, not even the close hook below. Once a
    // test raises it, popups count as open until that test lowers it.
    EventModeHooks::PopupActive = [this] { return popup_open; };
    // Keeps the continuation instead of running it, so the test chooses the moment at which the
    // popups have closed and can look at the switch while the exit is still waiting.
    EventModeHooks::CloseAllPopups = [this](EventModeHooks::Action then) {
      Note("close popups");
      pending_close = std::move(then);
    };
  }
  // The hooks capture this fixture; left installed, they would point at a destroyed object when
  // the next test called them.
  void TearDown() override { EventModeHooks::Reset(); }

  // Builds a fresh Run for each switch. The callbacks capture the fixture, so a switch made from
  // it must not outlive the test. The constants 120 and 3 reappear in the economy line and in
  // EventEnergyCap and EventEnergyRegen, which shows that the values are taken from the run.
  EventModeSwitch::Run Make() {
    EventModeSwitch::Run r;
    r.save = [this] { Note("save"); };
    r.teardown = [this] { Note("teardown"); };
    r.rebuild = [this] { Note("rebuild"); };
    r.completion_running = [this] { return completing; };
    r.max_energy = [] { return 120.0; };
    r.energy_regen = [] { return 3.0; };
    r.camera_follow = [this](bool on) { Note(on ? "follow on" : "follow off"); };
    r.set_up_camera = [this] { Note("camera set up"); };
    return r;
  }
  void Note(std::string s) { journal.push_back(std::move(s)); }

  Journal journal;
  ScopedConnection effects;
  bool has_config = true;
  bool completing = false;
  bool popup_open = false;
  // Empty until a postponed exit hands over its continuation, which is why tests assert it before
  // calling it.
  EventModeHooks::Action pending_close;
};

// Pins the order around the economy. The save comes before the event economy is entered, and the
// rebuild comes after it. On the way out the score is taken first, while that economy still
// stands, and the run is rebuilt only once it has been left.
TEST_F(EventModeSwitchTest, SolarEventPlaysOnTheRunInsideTheEventEconomy) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventModeId::Solar));
  EXPECT_TRUE(s.InSolarEvent());
  EXPECT_EQ(s.EventEnergyCap(), 120.0);
  EXPECT_EQ(s.EventEnergyRegen(), 3.0);
  EXPECT_EQ(journal, (Journal{"save", "economy in 120/3", "effects off", "quests off", "buffs cleared", "away",
                              "hud 1", "rebuild"}));
  // Drops the entry steps so that the next comparison sees the exit alone.
  journal.clear();
  s.Exit(EventModeId::Solar, true);
  EXPECT_EQ(s.Active(), std::nullopt);
  EXPECT_EQ(journal, (Journal{"solar final score", "economy out", "effects on", "quests on", "hud none", "rebuild",
                              "back"}));
}

// A session mode leaves economy, effects and buffs alone, so none of those lines may appear. The
// run is torn down before the session is made, and the session is gone before the camera is set up
// and the run rebuilt, so the two never stand side by side.
TEST_F(EventModeSwitchTest, SessionModesReplaceTheRunAndRebuildItWhenTheyEnd) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventModeId::Asteroid));
  EXPECT_EQ(journal, (Journal{"save", "quests off", "away", "hud 5", "teardown", "follow off", "session made"}));
  journal.clear();
  s.Exit(EventModeId::Asteroid, false);
  EXPECT_EQ(journal, (Journal{"session closing", "session gone", "camera set up", "follow on", "quests on", "hud none",
                              "rebuild", "back"}));
}

// The journal must stay empty, without even the "save" line, so the whole guard has to be decided
// before the first step is taken.
TEST_F(EventModeSwitchTest, EntryIsRefusedWithoutLeavingATrace) {
  struct Case {
    const char* why;
    bool config, completing, already_in;
    EventModeId mode;
  };
  const Case cases[] = {
      {"no configuration", false, false, false, EventModeId::Dyson},
      // A completion owes the main run its reward and sector: no economy switch under it.
      {"completion running", true, true, false, EventModeId::Solar},
      {"completion running, session", true, true, false, EventModeId::Gates},
      {"another mode active", true, false, true, EventModeId::Terraform},
      {"the tournament, which plays on the main run", true, false, false, EventModeId::Tournament},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EventModeSwitch s(Make());
    if (c.already_in) {
      // This first entry runs before the row's flags are applied, so it succeeds under the
      // defaults and only the second entry is put to the guard.
      ASSERT_TRUE(s.Enter(EventModeId::Exoplanet));
    }
    journal.clear();
    has_config = c.config;
    completing = c.completing;
    EXPECT_FALSE(s.Enter(c.mode));
    EXPECT_TRUE(journal.empty());
    // A refusal must not disturb the mode already being played: Exoplanet stays active in the row
    // that entered it, and the other rows stay without a mode.
    EXPECT_EQ(s.Active(), c.already_in ? std::optional(EventModeId::Exoplanet) : std::nullopt);
    // Restored for the next row. Were completing still true after the Gates row, the Exoplanet
    // entry that the following row needs would itself be refused.
    has_config = true;
    completing = false;
  }
}

TEST_F(EventModeSwitchTest, ExitsWaitForOpenPopupsExceptTheGatesMode) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventModeId::Dyson));
  popup_open = true;
  journal.clear();
  s.Exit(EventModeId::Dyson, false);
  s.Exit(EventModeId::Dyson, false);  // a second ask while closing does nothing more
  EXPECT_EQ(journal, (Journal{"close popups"}));
  EXPECT_EQ(s.Active(), EventModeId::Dyson);  // unchanged until the popups have closed
  ASSERT_TRUE(pending_close);
  pending_close();
  EXPECT_EQ(s.Active(), std::nullopt);
  EXPECT_EQ(journal.back(), "back");

  // popup_open is still true here: open popups do not hold up an entry, and the Gates exit below
  // starts with its session instead of "close popups".
  ASSERT_TRUE(s.Enter(EventModeId::Gates));
  journal.clear();
  s.Exit(EventModeId::Gates, false);
  EXPECT_EQ(journal.front(), "session closing");
  EXPECT_EQ(s.Active(), std::nullopt);
}

// The switch has no knowledge of ids 14 and 15, so the steps can only follow from their
// descriptors. OnEventRun brings the same sequence as Solar, and OwnSession ends in a session.
TEST_F(EventModeSwitchTest, AModeIsPlayedAsItsDescriptorSays) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(kOnRunMode));
  EXPECT_TRUE(s.OnEventRun());
  EXPECT_EQ(journal, (Journal{"save", "economy in 120/3", "effects off", "quests off", "buffs cleared", "away",
                              "hud 14", "rebuild"}));
  popup_open = true;
  journal.clear();
  s.Exit(kOnRunMode, false);
  EXPECT_EQ(journal, (Journal{"close popups"}));
  ASSERT_TRUE(pending_close);
  pending_close();
  // The journal was not cleared after the exit was asked for, so "close popups" still leads the
  // list. The score line shows that FinishEventRun serves any mode played on the event run, not
  // Solar alone.
  EXPECT_EQ(journal, (Journal{"close popups", "solar live score", "economy out", "effects on", "quests on",
                              "hud none", "rebuild", "back"}));

  journal.clear();
  ASSERT_TRUE(s.Enter(kAtOnceMode));
  EXPECT_FALSE(s.OnEventRun());
  EXPECT_EQ(journal.back(), "session made");
  journal.clear();
  // The popups are still marked open from the first half of the test; leaves_at_once is what lets
  // this exit go straight to closing the session.
  s.Exit(kAtOnceMode, true);
  EXPECT_EQ(journal.front(), "session closing, time up") << "left with the popups open";
  EXPECT_EQ(s.Active(), std::nullopt);
}

// An exit names the mode it ends, and the name must match the active one. The first call comes
// with no mode active and must not hinder the entry after it; the later two must leave Terraform
// running.
TEST_F(EventModeSwitchTest, AnExitOfAModeThatIsNotActiveDoesNothing) {
  EventModeSwitch s(Make());
  s.Exit(EventModeId::Solar, true);
  ASSERT_TRUE(s.Enter(EventModeId::Terraform));
  journal.clear();
  s.Exit(EventModeId::Solar, false);
  s.Exit(EventModeId::Asteroid, true);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(s.InMode(EventModeId::Terraform));
}

// The driver going away inside a mode leaves nothing suspended and rebuilds nothing.
TEST_F(EventModeSwitchTest, ReleaseLiftsWhatTheModeSuspended) {
  struct Case {
    EventModeId mode;
    Journal expected;
  };
  // Compared with an exit, release takes a snapshot in place of the score for Solar, and for both
  // modes leaves out the HUD, camera, rebuild and "back" steps.
  const Case cases[] = {
      {EventModeId::Solar, {"solar snapshot", "economy out", "effects on", "quests on"}},
      {EventModeId::Asteroid, {"session closing", "session gone", "quests on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EventModeSwitch s(Make());
    ASSERT_TRUE(s.Enter(c.mode));
    journal.clear();
    s.Release();
    EXPECT_EQ(journal, c.expected);
    EXPECT_EQ(s.Active(), std::nullopt);
    journal.clear();
    // A second release finds no active mode, so nothing is lifted twice.
    s.Release();
    EXPECT_TRUE(journal.empty());
  }
}

// The inner block destroys the switch while its exit still waits, yet the fixture keeps the
// continuation. That callback therefore has to notice that its switch is gone before touching it.
TEST_F(EventModeSwitchTest, PopupsClosingAfterTheSwitchIsGoneDoNothing) {
  {
    EventModeSwitch s(Make());
    ASSERT_TRUE(s.Enter(EventModeId::Dyson));
    popup_open = true;
    s.Exit(EventModeId::Dyson, false);
  }
  journal.clear();
  ASSERT_TRUE(pending_close);
  pending_close();
  EXPECT_TRUE(journal.empty());
}


// Two session modes install their own slots: each answers only for itself, neither replaces the
// other, a second install for one mode is refused, and a mode's handle removes only its own.
TEST(EventModeSlots, EachSessionModeKeepsItsOwnSlots) {
  EventModeHooks::Reset();
  Journal journal;
  HookHandles asteroid, terraform;
  // Fills four slots for one mode and adds their handles to held, hence the size of 4 checked
  // below. The name is captured by value because the lambdas outlive this call; the journal is
  // captured by reference and must outlive the slots.
  auto install = [&](HookHandles& held, EventModeId mode, const std::string& name) {
    held += EventModeHooks::HasConfig.Install(mode, [] { return true; });
    held += EventModeHooks::CreateSession.Install(mode, [&journal, name] { journal.push_back(name + " made"); });
    held += EventModeHooks::CloseSession.Install(
        mode, [&journal, name](bool up) { journal.push_back(name + (up ? " closing, time up" : " closing")); });
    held += EventModeHooks::DestroySession.Install(mode, [&journal, name] { journal.push_back(name + " gone"); });
  };
  install(asteroid, EventModeId::Asteroid, "asteroid");
  install(terraform, EventModeId::Terraform, "terraform");
  EXPECT_EQ(asteroid.size(), 4u);
  EXPECT_EQ(terraform.size(), 4u);
  // The slot is already taken, so the handle comes back unconnected, and the "x" must not turn up
  // in the journal compared below.
  HookHandle second = EventModeHooks::CreateSession.Install(EventModeId::Asteroid, [&journal] { journal.push_back("x"); });
  EXPECT_FALSE(second.connected());

  // Nothing is assigned in this Run, so the switch has to get through entry and exit without any
  // callbacks from the run.
  EventModeSwitch::Run none;
  {
    EventModeSwitch s(none);
    EXPECT_FALSE(s.Enter(EventModeId::Dyson));  // no mode answers for it
    ASSERT_TRUE(s.Enter(EventModeId::Asteroid));
    s.Exit(EventModeId::Asteroid, true);
    ASSERT_TRUE(s.Enter(EventModeId::Terraform));
    s.Exit(EventModeId::Terraform, false);
  }
  EXPECT_EQ(journal, (Journal{"asteroid made", "asteroid closing, time up", "asteroid gone", "terraform made",
                              "terraform closing", "terraform gone"}));

  asteroid.Clear();
  EXPECT_FALSE(EventModeHooks::HasConfig(EventModeId::Asteroid));
  EXPECT_TRUE(EventModeHooks::HasConfig(EventModeId::Terraform));
  EXPECT_TRUE(EventModeHooks::CreateSession.Installed(EventModeId::Terraform));
  // Reset empties the slots even though the terraform handles are still held.
  EventModeHooks::Reset();
  EXPECT_FALSE(EventModeHooks::HasConfig(EventModeId::Terraform));
}

// The shared answer reaches every mode, the tournament too; an id past the table (a stray number)
// has no slot: nothing installs there, nothing answers for it, and it is never entered.
TEST(EventModeSlots, AnIdOutsideTheModesHasNoSlot) {
  EventModeHooks::Reset();
  // Assigning sets one answer shared by the modes, whereas Install fills the slot of a single
  // mode.
  EventModeHooks::HasConfig = [](EventModeId) { return true; };
  EXPECT_TRUE(EventModeHooks::HasConfig(EventModeId::Tournament));
  EventModeSwitch s(EventModeSwitch::Run{});
  EXPECT_FALSE(s.Enter(EventModeId::Tournament)) << "it plays on the main run, whatever answers";
  // One id below the table, the first one past its end, and one far beyond it.
  for (int stray : {-1, static_cast<int>(events::kMaxEventModes), 99}) {
    SCOPED_TRACE(stray);
    const auto id = static_cast<EventModeId>(stray);
    EXPECT_FALSE(EventModeHooks::CreateSession.Install(id, [] {}).connected());
    EXPECT_FALSE(EventModeHooks::HasConfig.Has(id));
    // The shared lambda returns true whatever id it is given, so false here means that the id was
    // turned away before the lambda was asked.
    EXPECT_FALSE(EventModeHooks::HasConfig(id));
    EXPECT_FALSE(s.Enter(id));
    EXPECT_EQ(s.Active(), std::nullopt);
  }
  EventModeHooks::Reset();
}

}  // namespace
}  // namespace orv::test
