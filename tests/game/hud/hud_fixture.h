/*
 * Gives the HUD tests one base fixture that replaces the HUD's hooks, clock and tab pages with
 * versions a test can steer and read back. Build makes the HUD from ProbeTabs, and from then on
 * taps, page callbacks and bar signals all write to one shared journal, so a test can compare
 * their order as a list of strings. Time has two sources: the driver steps frames, while `now`
 * moves only when a test sets it. Options that shape the tabs are read as the tabs are made, so
 * they are set before Build.
 */
#pragma once
// A fresh engine and player state with the HUD built on them, its clock under the test's hand,
// and tab pages that note what the bar does to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/render/layers.h"
#include "engine/platform/random.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"
#include "game/mining/sector_progress.h"
#include "game/localization/localization.h"
#include "game/state/economy.h"
#include "engine/render/icon_sheet.h"
#include "game/hud/hud_view.h"
#include "tests/game/state/state_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::gameui::testing {
using J = std::vector<std::string>;

class ProbePage final : public TabPageBase {
 public:
  // Shared by all probes and owned by the running fixture. It is null between tests, and Note then
  // drops its line.
  static inline std::vector<std::string>* journal = nullptr;
  std::string tag;
  void Init(GameController*) override { Note("init"); }
  void OnPageShown() override { Note("shown"); }
  void OnPageHidden() override { Note("hidden"); }
  void Note(const std::string& what) const {
    if (journal) journal->push_back(tag + " " + what);
  }
};

// A planet of exactly `solid` solid cells.
inline std::unique_ptr<run::MiningGrid> MakeGrid(int solid) {
  // Finds the smallest side, from 2 up, whose square holds at least twice the solid cells. Ten
  // solid cells need 20 places, so the side becomes 5.
  int size = 2;
  while (size * size < solid * 2) ++size;
  auto g = std::make_unique<run::MiningGrid>(size);
  // Generated with `solid` cells, as a planet is: its cell count is what it started with.
  std::vector<double> hp(static_cast<std::size_t>(size * size), 0.0);
  // The first `solid` cells in index order get hit points and the rest stay at 0, which leaves
  // them empty.
  std::fill_n(hp.begin(), solid, 10.0);
  SubtractiveRandom rng(3);
  g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return g;
}

// Breaks `n` solid cells, the first ones in index order.
inline void Break(run::MiningGrid& g, int n) {
  // Index i stands for column i % Size and row i / Size, so on a side of 5 index 7 is (2, 1). Only
  // cells really destroyed count towards `n`; if there are too few, the loop ends with the grid.
  for (int i = 0; i < g.Size() * g.Size() && n > 0; ++i)
    if (g.IsSolid(i % g.Size(), i / g.Size()) && g.ForceDestroy(i % g.Size(), i / g.Size())) --n;
}

class HudTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    log::SetEnabled(true);
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
    // The resets come before the assignments below, which they would otherwise undo.
    HudHooks::Reset();
    TabBarHooks::Reset();
    TabBarUI::ResetAllNotifications();
    TabBarHooks::SetGameplayMuted = [this](bool m) { journal.push_back(m ? "mute" : "unmute"); };
    TabBarHooks::ShowWarning = [this](const std::string& w) { journal.push_back("warning " + w); };
    GameplayUI::Now = [this] { return now; };
    ProbePage::journal = &journal;
    connections.push_back(TabBarUI::TabChanged.Connect(
        [this](TabIds t) { journal.push_back("changed " + std::to_string(static_cast<int>(t))); }));
    connections.push_back(TabBarUI::PageClosed.Connect([this] { journal.push_back("closed"); }));
  }
  void TearDown() override {
    // The slots write to the journal through `this`, so they are cut first, before the HUD is torn
    // down and could signal again.
    connections.clear();
    ProbePage::journal = nullptr;
    GameplayUI::Now = nullptr;
    HudHooks::Reset();
    TabBarHooks::Reset();
    TabBarUI::ResetAllNotifications();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    log::SetSink(nullptr);
    StateTest::TearDown();
  }

  // Tabs whose pages are probes; Upgrades' page cannot be built unless `upgrades_builds`.
  std::vector<TabData> ProbeTabs() {
    std::vector<TabData> tabs = DefaultTabs();
    for (TabData& d : tabs) {
      // The main button has no page to open, so it keeps its default data.
      if (d.IsMainButton) continue;
      const TabIds id = d.TabId;
      d.Page = [this, id]() -> GameObject* {
        // The failure flags are read when a page is built, so a test can change them after Build.
        // `built` counts only the attempts that get past both.
        if (id == TabIds::Upgrades && !upgrades_builds) return nullptr;
        if (id == TabIds::Drones && drones_throw) throw std::runtime_error("drones page failed");
        ++built[static_cast<int>(id)];
        auto* go = GameObject::Create("Page");
        go->AddComponent<ui::RectTransform>();
        go->AddComponent<ProbePage>()->tag = "page" + std::to_string(static_cast<int>(id));
        return go;
      };
      // Unlike the flags above, this lock and the warm steps are fixed here, so setting them after
      // Build has no effect.
      d.IsComingSoon = id == TabIds::Prestige && prestige_locked;
      for (int k = 0; k < warm_steps[static_cast<int>(id)]; ++k)
        d.Warm.push_back([this, id, k] { warmed.push_back("warm" + std::to_string(static_cast<int>(id)) + "." + std::to_string(k)); });
    }
    return tabs;
  }
  void Build() {
    HudViewOptions o;
    o.tabs = ProbeTabs();
    hud = BuildHud(std::move(o));
    hud->Init(nullptr);
    // Drops what building and Init wrote, so a test's journal starts with its own actions.
    journal.clear();
  }
  void Frame() { driver.RunFrames(1); }
  void At(double t) {
    now = t;
    Frame();
  }
  std::string Text(const Ref<ui::Label>& l) const { return l ? l->text() : "<none>"; }
  ui::Label* NewLabel() {
    return ui::kit::Label(hud->gameObject(), "", ui::kit::TextStyle::Number).Size(300, 60).label();
  }
  TabBarUI* Bar() const { return hud->TabBar.get(); }
  void Tap(TabIds id) { Bar()->ElementFor(id)->Click(); }
  bool Badge(TabIds id) const { return Bar()->ElementFor(id)->IsNotificationShown(); }
  bool Pointer(TabIds id) const { return Bar()->ElementFor(id)->IsTutorialShown(); }

  // Running frames does not advance `now`. Tests of timed behaviour have to move both, as At does.
  FixedStepDriver driver{1.0 / 30.0};
  GameplayUI* hud = nullptr;
  double now = 100;
  std::vector<std::string> log_lines, journal;
  std::vector<ScopedConnection> connections;
  // Indexed by the tab's numeric id, like warm_steps, so ids must stay below 6.
  int built[6] = {};
  int warm_steps[6] = {};  // warm steps of each tab's page
  std::vector<std::string> warmed;
  bool upgrades_builds = true, drones_throw = false, prestige_locked = false;
};

}  // namespace orv::gameui::testing
