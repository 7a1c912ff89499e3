// The switch into and out of the event modes: the order of its steps, the entry guard (one mode
// at a time, a configuration, no completion running) and exits that wait for the popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/run/event_mode_switch.h"

namespace orv::test {
namespace {

using events::EventMode;
using events::EventModeHooks;
using run::EventModeSwitch;
using Journal = std::vector<std::string>;

class EventModeSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventModeHooks::Reset();
    EventModeHooks::HasConfig = [this](EventMode) { return has_config; };
    EventModeHooks::EnterSolarEconomy = [this](double cap, double regen) {
      Note("economy in " + std::to_string(static_cast<int>(cap)) + "/" + std::to_string(static_cast<int>(regen)));
    };
    EventModeHooks::LeaveSolarEconomy = [this] { Note("economy out"); };
    EventModeHooks::FinishSolarRun = [this](bool up) { Note(up ? "solar final score" : "solar live score"); };
    effects = EventModeHooks::SuspendRunEffects.Connect([this](bool on) { Note(on ? "effects off" : "effects on"); });
    EventModeHooks::SuspendQuests = [this](bool on) { Note(on ? "quests off" : "quests on"); };
    EventModeHooks::ClearSkillBuffs = [this] { Note("buffs cleared"); };
    EventModeHooks::MarkAwayForOfflineEarnings = [this](bool away) { Note(away ? "away" : "back"); };
    EventModeHooks::SetHudMode = [this](EventMode m) { Note("hud " + std::to_string(static_cast<int>(m))); };
    EventModeHooks::CreateSession = [this](EventMode) { Note("session made"); };
    EventModeHooks::CloseSession = [this](EventMode, bool up) { Note(up ? "session closing, time up" : "session closing"); };
    EventModeHooks::DestroySession = [this](EventMode) { Note("session gone"); };
    EventModeHooks::SaveSolarSnapshot = [this] { Note("solar snapshot"); };
    EventModeHooks::PopupActive = [this] { return popup_open; };
    EventModeHooks::CloseAllPopups = [this](EventModeHooks::Action then) {
      Note("close popups");
      pending_close = std::move(then);
    };
  }
  void TearDown() override { EventModeHooks::Reset(); }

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
  EventModeHooks::Action pending_close;
};

TEST_F(EventModeSwitchTest, SolarEventPlaysOnTheRunInsideTheEventEconomy) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventMode::Solar));
  EXPECT_TRUE(s.InSolarEvent());
  EXPECT_EQ(s.EventEnergyCap(), 120.0);
  EXPECT_EQ(s.EventEnergyRegen(), 3.0);
  EXPECT_EQ(journal, (Journal{"save", "economy in 120/3", "effects off", "quests off", "buffs cleared", "away",
                              "hud 1", "rebuild"}));
  journal.clear();
  s.Exit(EventMode::Solar, true);
  EXPECT_EQ(s.Active(), EventMode::None);
  EXPECT_EQ(journal, (Journal{"solar final score", "economy out", "effects on", "quests on", "hud 0", "rebuild",
                              "back"}));
}

TEST_F(EventModeSwitchTest, SessionModesReplaceTheRunAndRebuildItWhenTheyEnd) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventMode::Asteroid));
  EXPECT_EQ(journal, (Journal{"save", "quests off", "away", "hud 5", "teardown", "follow off", "session made"}));
  journal.clear();
  s.Exit(EventMode::Asteroid, false);
  EXPECT_EQ(journal, (Journal{"session closing", "session gone", "camera set up", "follow on", "quests on", "hud 0",
                              "rebuild", "back"}));
}

TEST_F(EventModeSwitchTest, EntryIsRefusedWithoutLeavingATrace) {
  struct Case {
    const char* why;
    bool config, completing, already_in;
    EventMode mode;
  };
  const Case cases[] = {
      {"no configuration", false, false, false, EventMode::Dyson},
      // A completion owes the main run its reward and sector: no economy switch under it.
      {"completion running", true, true, false, EventMode::Solar},
      {"completion running, session", true, true, false, EventMode::Gates},
      {"another mode active", true, false, true, EventMode::Terraform},
      {"no mode", true, false, false, EventMode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EventModeSwitch s(Make());
    if (c.already_in) {
      ASSERT_TRUE(s.Enter(EventMode::Exoplanet));
    }
    journal.clear();
    has_config = c.config;
    completing = c.completing;
    EXPECT_FALSE(s.Enter(c.mode));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(s.Active(), c.already_in ? EventMode::Exoplanet : EventMode::None);
    has_config = true;
    completing = false;
  }
}

TEST_F(EventModeSwitchTest, ExitsWaitForOpenPopupsExceptTheGatesMode) {
  EventModeSwitch s(Make());
  ASSERT_TRUE(s.Enter(EventMode::Dyson));
  popup_open = true;
  journal.clear();
  s.Exit(EventMode::Dyson, false);
  s.Exit(EventMode::Dyson, false);  // a second ask while closing does nothing more
  EXPECT_EQ(journal, (Journal{"close popups"}));
  EXPECT_EQ(s.Active(), EventMode::Dyson);  // unchanged until the popups have closed
  ASSERT_TRUE(pending_close);
  pending_close();
  EXPECT_EQ(s.Active(), EventMode::None);
  EXPECT_EQ(journal.back(), "back");

  ASSERT_TRUE(s.Enter(EventMode::Gates));
  journal.clear();
  s.Exit(EventMode::Gates, false);
  EXPECT_EQ(journal.front(), "session closing");
  EXPECT_EQ(s.Active(), EventMode::None);
}

TEST_F(EventModeSwitchTest, AnExitOfAModeThatIsNotActiveDoesNothing) {
  EventModeSwitch s(Make());
  s.Exit(EventMode::Solar, true);
  ASSERT_TRUE(s.Enter(EventMode::Terraform));
  journal.clear();
  s.Exit(EventMode::Solar, false);
  s.Exit(EventMode::Asteroid, true);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(s.InMode(EventMode::Terraform));
}

// The driver going away inside a mode leaves nothing suspended and rebuilds nothing.
TEST_F(EventModeSwitchTest, ReleaseLiftsWhatTheModeSuspended) {
  struct Case {
    EventMode mode;
    Journal expected;
  };
  const Case cases[] = {
      {EventMode::Solar, {"solar snapshot", "economy out", "effects on", "quests on"}},
      {EventMode::Asteroid, {"session closing", "session gone", "quests on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EventModeSwitch s(Make());
    ASSERT_TRUE(s.Enter(c.mode));
    journal.clear();
    s.Release();
    EXPECT_EQ(journal, c.expected);
    EXPECT_EQ(s.Active(), EventMode::None);
    journal.clear();
    s.Release();
    EXPECT_TRUE(journal.empty());
  }
}

TEST_F(EventModeSwitchTest, PopupsClosingAfterTheSwitchIsGoneDoNothing) {
  {
    EventModeSwitch s(Make());
    ASSERT_TRUE(s.Enter(EventMode::Dyson));
    popup_open = true;
    s.Exit(EventMode::Dyson, false);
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
  auto install = [&](HookHandles& held, EventMode mode, const std::string& name) {
    held += EventModeHooks::HasConfig.Install(mode, [] { return true; });
    held += EventModeHooks::CreateSession.Install(mode, [&journal, name] { journal.push_back(name + " made"); });
    held += EventModeHooks::CloseSession.Install(
        mode, [&journal, name](bool up) { journal.push_back(name + (up ? " closing, time up" : " closing")); });
    held += EventModeHooks::DestroySession.Install(mode, [&journal, name] { journal.push_back(name + " gone"); });
  };
  install(asteroid, EventMode::Asteroid, "asteroid");
  install(terraform, EventMode::Terraform, "terraform");
  EXPECT_EQ(asteroid.size(), 4u);
  EXPECT_EQ(terraform.size(), 4u);
  HookHandle second = EventModeHooks::CreateSession.Install(EventMode::Asteroid, [&journal] { journal.push_back("x"); });
  EXPECT_FALSE(second.connected());

  EventModeSwitch::Run none;
  {
    EventModeSwitch s(none);
    EXPECT_FALSE(s.Enter(EventMode::Dyson));  // no mode answers for it
    ASSERT_TRUE(s.Enter(EventMode::Asteroid));
    s.Exit(EventMode::Asteroid, true);
    ASSERT_TRUE(s.Enter(EventMode::Terraform));
    s.Exit(EventMode::Terraform, false);
  }
  EXPECT_EQ(journal, (Journal{"asteroid made", "asteroid closing, time up", "asteroid gone", "terraform made",
                              "terraform closing", "terraform gone"}));

  asteroid.Clear();
  EXPECT_FALSE(EventModeHooks::HasConfig(EventMode::Asteroid));
  EXPECT_TRUE(EventModeHooks::HasConfig(EventMode::Terraform));
  EXPECT_TRUE(EventModeHooks::CreateSession.Installed(EventMode::Terraform));
  EventModeHooks::Reset();
  EXPECT_FALSE(EventModeHooks::HasConfig(EventMode::Terraform));
}

}  // namespace
}  // namespace orv::test
