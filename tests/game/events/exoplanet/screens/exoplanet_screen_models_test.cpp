// What the exoplanet screens show, read from the real event over a scripted server: the upgrade
// rows (New Orbit's orbits, the value rows, maxed and unaffordable states), the unlock row by its
// orbit, the prestige breakdown by the bundles owned, a planet's figures and the HUD's rules.
#include <gtest/gtest.h>

#include "game/events/exoplanet/screens/exoplanet_hud.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/exoplanet/screens/exoplanet_screens.h"
#include "game/events/exoplanet/screens/exoplanet_planet_icons.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/framework/views/event_join_popup.h"
#include "tests/game/events/exoplanet/screens/exoplanet_test_scope.h"

namespace orv::events {
namespace {

using M = ExoplanetScreenModels;
using K = ExoplanetUpgradeKind;

// Expected durations are built through Loc and not written out, so the cases below pin the number
// of seconds and leave the wording to the text table.
std::string D(double seconds) { return Loc::Duration(seconds, 2, false, false); }

// Each case asks for its own demo with the case's points, writes the upgrade's level straight into
// the state and reads the row back. No purchase is made, so the points the row sees are exactly
// the case's.
TEST(ExoplanetScreenModels, UpgradeRowsShowTheirEffectCostAndState) {
  struct Case {
    const char* what;
    K kind;
    std::int32_t level;  // the upgrade's level before the read
    double points;
    // An empty cost means the case doesn't compare it; the value rows leave it out and check only
    // the effect and the state.
    std::string effect, cost;
    // Two separate reasons to be off: a row that can't be afforded is off and tinted, a maxed one
    // is off but keeps its plain colour.
    bool interactable, tinted;
  };
  // Builds the "now, then next" text of a value row, both halves from the same key, so speed at
  // level 3 expects its 30 and its 40 in one wording.
  const auto bonus = [](const char* key, const char* a, const char* b) {
    return "+" + Loc::Get(key, a) + " \xE2\x86\x92 +" + Loc::Get(key, b);
  };
  ExoplanetTestScope scope;
  scope.Make();  // the text table is loaded by the scope
  // The expected texts are computed while this list is built, so it has to stand after the first
  // Make; above it, Loc::Get would run without the table.
  const std::vector<Case> cases = {
      {"a new run's New Orbit: 1 of 10 orbits for 2 points", K::NewOrbit, 0, 2, "1 / 10 orbits",
       ExoplanetEconomy::FormatPoints(BigDouble(2)), true, false},
      {"New Orbit without the points is tinted and off", K::NewOrbit, 0, 1, "1 / 10 orbits",
       ExoplanetEconomy::FormatPoints(BigDouble(2)), false, true},
      {"every orbit open: maxed", K::NewOrbit, 9, 1e9, "10 / 10 orbits (max)", "Max", false, false},
      {"speed at level 3: 30 to 40", K::Speed, 3, 1e9,
       bonus("Events.Exoplanet.Upgrades.SpeedBonus", "30", "40"), "", true, false},
      {"output at level 0: 0 to 30", K::Output, 0, 1e9,
       bonus("Events.Exoplanet.Upgrades.OutputBonus", "0", "30"), "", true, false},
      {"storage at level 0: two hours to two and a quarter", K::Storage, 0, 1e9,
       D(2 * 3600) + " \xE2\x86\x92 " + D(2 * 3600 + 900), "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExoplanetPopupsDemo& demo = scope.Make({.levels = {1}, .credits = 0, .points = c.points, .orbits = 1});
    // For New Orbit the level counts the orbits opened beyond the first: level 0 reads "1 / 10"
    // and level 9 reads "10 / 10", whatever orbits the demo was made with.
    demo.event().state().SetUpgradeLevel(static_cast<std::int32_t>(c.kind), c.level);
    const ExoplanetUpgradeRowView v = M::Upgrade(demo.event(), c.kind);
    EXPECT_EQ(v.effect, c.effect);
    if (!c.cost.empty()) { EXPECT_EQ(v.cost, c.cost); }
    EXPECT_EQ(v.interactable, c.interactable);
    EXPECT_EQ(v.tinted, c.tinted);
    EXPECT_EQ(v.level, Loc::Get("Common.LevelDot", std::to_string(c.level + 1))) << "a row shows its level + 1";
  }
}

// Comparing whole vectors checks the order and the number of kinds together, so one added, dropped
// or moved fails here.
TEST(ExoplanetScreenModels, ANewRunListsItsFourUpgradesInTheConfiguredOrder) {
  ExoplanetTestScope scope;
  ExoplanetPopupsDemo& demo = scope.Make({.levels = {1}, .orbits = 1});
  EXPECT_EQ(M::UpgradeKinds(demo.event()), (std::vector<K>{K::NewOrbit, K::Speed, K::Output, K::Storage}));
}

TEST(ExoplanetScreenModels, TheUnlockRowFollowsTheNextPlanetsOrbit) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> levels;
    std::int32_t orbits;
    double credits;
    // The index of the next planet to build, counted from zero: with one planet built it is 1, and
    // -1 once none is left.
    std::int32_t next;
    // Locked speaks of the orbit, not of the button: a locked row stays interactable because
    // pressing it leads to New Orbit.
    bool locked, interactable;
    std::string text;
  };
  ExoplanetTestScope scope;
  scope.Make();
  // One text serves both the 59 and the 60 credit cases, since the price on the row doesn't depend
  // on the balance.
  const std::string ferros = Loc::Get("Events.Exoplanet.Generator.Unlock", "Ferros", ExoplanetEconomy::FormatCredits(BigDouble(60)));
  const std::vector<Case> cases = {
      {"a fresh run: the next orbit is closed, the row leads to New Orbit", {1}, 1, 1e9, 1, true, true,
       Loc::Get("Events.Exoplanet.Generator.NeedsOrbit")},
      {"the orbit open: Ferros for 60 credits, off below 60", {1}, 2, 59, 1, false, false, ferros},
      {"the orbit open and 60 held: on", {1}, 2, 60, 1, false, true, ferros},
      {"every planet built: hidden", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, 0, -1, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExoplanetPopupsDemo& demo = scope.Make({.levels = c.levels, .credits = 0, .orbits = c.orbits});
    // The demo starts at zero credits and earns the case's sum, so the balance is exactly that
    // sum: 59 leaves the price of 60 out of reach, 60 meets it, which makes the limit inclusive.
    demo.economy().EarnCredits(BigDouble(c.credits));
    const ExoplanetUnlockView v = M::Unlock(demo.event());
    EXPECT_EQ(v.next, c.next);
    EXPECT_EQ(v.locked, c.locked);
    EXPECT_EQ(v.interactable, c.interactable);
    EXPECT_EQ(v.text, c.text);
  }
}

TEST(ExoplanetScreenModels, ThePrestigeBreakdownFollowsTheBundlesOwned) {
  struct Case {
    const char* what;
    bool a, b;
    std::string a_text, b_text, total;
    // The first flag offers the first bundle, the second the deluxe one. The deluxe is offered
    // only once the first is owned, so the two are never offered together in these cases.
    ExoplanetOffers offers;
  };
  ExoplanetTestScope scope;
  scope.Make();
  const std::string off = Loc::Get("Common.Disabled");
  const std::vector<Case> cases = {
      {"no bundle: both off, the first offered", false, false, off, off, "x1.0", {true, false}},
      {"the first: x2.0, the deluxe offered", true, false, "x2.0", off, "x2.0", {false, true}},
      {"both: x6.0 in all, nothing offered", true, true, "x2.0", "x3.0", "x6.0", {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Credits and lifetime stay the same in every case, so differences between the rows come from
    // the bundles alone, and prestige must be possible in all three.
    ExoplanetPopupsDemo& demo = scope.Make({.credits = 400000, .lifetime = 600000});
    // The argument picks the bundle and is not an owned flag: false marks the first bundle as
    // owned, true the deluxe one.
    if (c.a) demo.event().state().SetBundleOwned(false);
    if (c.b) demo.event().state().SetBundleOwned(true);
    const IdlePrestigeView v = M::Prestige(demo.event());
    // The rows are read by index below, so a wrong count has to end the test here before an index
    // runs past the end.
    ASSERT_EQ(v.rows.size(), 6u);
    EXPECT_EQ(v.rows[0].header, Loc::Get("Events.Exoplanet.Prestige.TotalCredits"));
    EXPECT_EQ(v.rows[2].header, Loc::Get("Events.Exoplanet.Prestige.ExoplanetMult"));
    EXPECT_EQ(v.rows[2].value, c.a_text);
    EXPECT_EQ(v.rows[3].value, c.b_text);
    // The total multiplies the bundles: x2.0 and x3.0 give x6.0, not x5.0, and with none owned it
    // is the neutral x1.0.
    EXPECT_EQ(v.rows[4].value, c.total);
    EXPECT_EQ(M::Offers(demo.event()), c.offers);
    EXPECT_TRUE(v.can_prestige);
  }
}

// The cases stand on both sides of one milestone: level 24 still has none and points to 25, level
// 25 already counts it and points to 50.
TEST(ExoplanetScreenModels, APlanetsFiguresShowItsMilestonesAndShare) {
  struct Case {
    const char* what;
    std::int32_t level;
    std::string mult, next;
  };
  ExoplanetTestScope scope;
  scope.Make();
  const std::vector<Case> cases = {
      {"below 25: no multiplier yet, the next at 25", 24, Loc::Get("Common.Disabled"), "25"},
      {"at 25: x2, the next at 50", 25, "x2", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExoplanetPopupsDemo& demo = scope.Make({.levels = {c.level}});
    const IdleGeneratorInfoView v = M::GeneratorInfo(demo.event(), 0);
    EXPECT_EQ(v.title, "Ember");
    ASSERT_EQ(v.rows.size(), 9u);
    EXPECT_EQ(v.rows[0].header, Loc::Get("Popups.ExoplanetGeneratorInfo.CurrentLevel"));
    // rfind from position 0 can only match at the start, so this is a "starts with" check: the
    // value may carry more text after the multiplier.
    EXPECT_EQ(v.rows[2].value.rfind(c.mult, 0), 0u) << v.rows[2].value;
    EXPECT_EQ(v.rows[3].value, c.next);
  }
}

TEST(ExoplanetScreenModels, APlanetWithNoIncomeAnywhereHasNoShare) {
  ExoplanetTestScope scope;
  ExoplanetPopupsDemo& demo = scope.Make({.levels = {}, .credits = 0, .points = 0, .orbits = 1});
  // The level is set to zero explicitly, so the test doesn't depend on what Make does with an
  // empty list of levels. With no planet earning, the share would be zero of zero, and its row
  // shows a placeholder instead of a number.
  demo.event().state().SetGeneratorLevel(0, 0);
  const IdleGeneratorInfoView v = M::GeneratorInfo(demo.event(), 0);
  ASSERT_EQ(v.rows.size(), 9u);
  EXPECT_EQ(v.rows[5].value, "\xE2\x80\x94");
}

TEST(ExoplanetHudRules, ThePlanetsBarNeverDividesByZero) {
  struct Case {
    std::int32_t built, count;
    float fill;
    const char* text;
  };
  // A count below one is taken as one, so 0 of 0 reads "0/1" with an empty bar. The fill stops at
  // 1 while the text keeps the real figures: 12 of 10 fills the bar and still reads "12/10".
  for (const Case& c : {Case{0, 0, 0, "0/1"}, Case{1, 0, 1, "1/1"}, Case{3, 10, 0.3f, "3/10"}, Case{12, 10, 1, "12/10"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(ExoplanetHudRules::PlanetsFill(c.built, c.count), c.fill);
    EXPECT_EQ(ExoplanetHudRules::PlanetsText(c.built, c.count), c.text);
  }
}

TEST(ExoplanetHudRules, PrestigeIsWorthItOnceTheGainReachesTheBalanceOrOne) {
  struct Case {
    bool can;
    double gain, balance;
    bool worth;
  };
  // The gain has to reach the larger of the balance and one: 0.5 against an empty balance fails on
  // the one, 99 against 100 fails on the balance, and 100 against 100 passes. When prestige isn't
  // possible, no gain makes it worth it.
  for (const Case& c : {Case{false, 100, 0, false}, Case{true, 0.5, 0, false}, Case{true, 1, 0, true}, Case{true, 99, 100, false},
                        Case{true, 100, 100, true}}) {
    SCOPED_TRACE(testing::Message() << c.gain << " of " << c.balance);
    EXPECT_EQ(ExoplanetHudRules::PrestigeWorthIt(c.can, BigDouble(c.gain), BigDouble(c.balance)), c.worth);
  }
}

TEST(ExoplanetScreens, RewardTextsShowTheModesPointsWithTheirGlyph) {
  ExoplanetTestScope scope;
  ExoplanetPopupsDemo& demo = scope.Make();
  const EventScreens s = ExoplanetScreens::Of(demo.event());
  // The screens' texts are callables that may be unset; calling an empty one would throw, so each
  // is checked before use.
  ASSERT_TRUE(s.reward_text);
  EXPECT_EQ(s.reward_text({"ExoplanetPoints", 50}), ExoplanetEconomy::FormatPoints(BigDouble(50)));
  // Only the number is looked for, which leaves the gem's glyph and layout free to change.
  EXPECT_NE(s.reward_text({"Gem", 300}).find("300"), std::string::npos);
  EXPECT_EQ(s.format_score(EventScore::FromValue(6920)), ExoplanetEconomy::FormatPoints(BigDouble(6920)));
  // The result counts what it pays "x" and the number, each after its glyph.
  ASSERT_TRUE(s.result_reward_text);
  EXPECT_EQ(s.result_reward_text({"ExoplanetPoints", 50}), ui::kit::SpriteTag(kIconCredits) + " x50");
  EXPECT_EQ(s.result_reward_text({"Gem", 300}), ui::kit::SpriteTag(kIconGem) + " x300");
  // Unlike the two rewards above, a chest has its name between the glyph and the count.
  EXPECT_EQ(s.result_reward_text({"ChestLarge", 1}), ui::kit::SpriteTag(kIconChest) + " Large Chest x1");
}

// The board's header of the own system: its newest planet's picture and the planets built of all
// there are, on the bar and in figures; the first planet's picture before any is built.
TEST(ExoplanetScreens, TheBoardHeaderShowsTheOwnSystemsPlanetsBuilt) {
  ExoplanetTestScope scope;
  ExoplanetPopupsDemo& demo = scope.Make();
  const EventScreens s = ExoplanetScreens::Of(demo.event());
  ASSERT_TRUE(s.board_stage);
  const ExoplanetEventConfig& config = demo.event().config();
  const std::int32_t count = config.GeneratorCount();
  const std::int32_t built = demo.event().events().PlanetsBuilt();
  // The checks below need these two limits: planets 0 and 1 are compared with each other, and
  // built - 1 must be a real index.
  ASSERT_GT(count, 1);
  ASSERT_GT(built, 0);
  const BoardStage stage = s.board_stage();
  EXPECT_EQ(stage.name, "My System");
  EXPECT_EQ(stage.progress_text, std::to_string(built) + "/" + std::to_string(count));
  EXPECT_FLOAT_EQ(stage.progress01, static_cast<float>(built) / static_cast<float>(count));
  // Planets are indexed from zero, so the newest of three built is index 2.
  EXPECT_EQ(stage.icon, ExoplanetPlanetIcons::Get(config, built - 1));
  // The comparison above would also hold if both pictures were null, so the picture itself is
  // checked too.
  ASSERT_NE(stage.icon, nullptr);
  EXPECT_NE(ExoplanetPlanetIcons::Get(config, 0), ExoplanetPlanetIcons::Get(config, 1)) << "each planet its own colours";
  // Valid indices run from 0 to count - 1; one step outside at either end gives null.
  EXPECT_EQ(ExoplanetPlanetIcons::Get(config, count), nullptr);
  EXPECT_EQ(ExoplanetPlanetIcons::Get(config, -1), nullptr);
}

// The board's planets column and the result's line: the planets each member has built, the own
// row's as built in this window's run.
TEST(ExoplanetScreens, TheBoardRowsAndTheResultNameThePlanetsBuilt) {
  ExoplanetTestScope scope;
  ExoplanetPopupsDemo& demo = scope.Make();
  const EventScreens s = ExoplanetScreens::Of(demo.event());
  ASSERT_TRUE(s.row_stage && s.own_stage && s.stage_text);
  struct Case {
    std::int32_t planets;
    const char* cell;
  };
  // Zero and negative counts both fall back to the dash, and the cell never has an icon.
  for (const Case& c : {Case{0, "-"}, Case{-3, "-"}, Case{1, "Planets: 1"}, Case{7, "Planets: 7"}}) {
    SCOPED_TRACE(c.planets);
    EXPECT_EQ(s.row_stage(c.planets).text, c.cell);
    EXPECT_EQ(s.row_stage(c.planets).icon, nullptr);
  }
  EXPECT_EQ(s.own_stage(), demo.event().events().PlanetsBuilt());
  EXPECT_GT(s.own_stage(), 0);
  EXPECT_EQ(s.stage_text(3), "Planets built: 3");
  // The result line raises the count to at least one, while the board's cell above shows a dash
  // for the same zero.
  EXPECT_EQ(s.stage_text(0), "Planets built: 1") << "a run has its first planet";
}

// Until the server's bands are cached the table is the preview, and says so; the preview pays what
// the server's shipped bands pay.
TEST(ExoplanetScreens, TheRewardTableIsAPreviewUntilTheServersBandsAreCached) {
  ExoplanetTestScope scope;
  // No rank and no join, so no answer with bands has reached the event yet and the table has to
  // come from the preview.
  ExoplanetPopupsDemo& demo = scope.Make({.own_rank = 0, .join = false});
  const EventScreens s = ExoplanetScreens::Of(demo.event());
  ASSERT_TRUE(s.rewards_preview);
  EXPECT_TRUE(s.rewards_preview());
  const std::vector<RankBand> preview = demo.event().events().RankBands();
  ASSERT_FALSE(preview.empty());
  EXPECT_EQ(preview.front().rewards, (std::vector<Reward>{{"Gem", 800}, {"ChestTournament", 1}}));
  // An answer carries the server's configuration with its bands.
  BoardAnswer& board = demo.server().EditBoard();
  board.content_version = "v2";
  board.config = Json{{"rankRewards", Json::array({Json{{"id", "first"}, {"rank", 1}, {"rewards", Json::array({Json{{"type", "Gem"}, {"amount", 70}}})}}})}};
  // Editing the board changes only what the server will answer; opening the board brings it in.
  // The checks follow at once with no frame between, so the answer has to arrive within this call.
  demo.event().system().OpenBoard(nullptr, false);
  EXPECT_FALSE(s.rewards_preview());
  // The server's 70 gems stand alone, without the preview's 800 or its chest: its bands replace
  // the preview and aren't merged into it.
  EXPECT_EQ(demo.event().events().RankBands().front().rewards, (std::vector<Reward>{{"Gem", 70}}));
}

// The entry popup's button by the window and the server: Join while joining is open, the closed
// text (not pressable) in the last half hour or when the server says the window takes no one
// new, Enter for a member, greyed out between windows.
TEST(ExoplanetScreens, TheEntryButtonFollowsTheJoinCutOffAndTheServer) {
  ExoplanetTestScope scope;
  struct Case {
    const char* what;
    bool member;
    std::int64_t before_end;  // seconds before the window's end (negative: after it)
    bool server_closed;
    const char* label;
    bool enabled;
  } cases[] = {
      {"joining open", false, 3 * 3600, false, "Common.Join", true},
      {"inside the cut-off", false, 25 * 60, false, "Events.JoiningClosed", false},
      {"the server took the mode out of its schedule", false, 3 * 3600, true, "Events.JoiningClosed", false},
      {"a member inside the cut-off", true, 25 * 60, false, "Common.Enter", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExoplanetPopupsDemo& demo = scope.Make({.own_rank = c.member ? 7 : 0, .join = c.member});
    EventSystem& sys = demo.event().system();
    const EventWindow w = sys.Window();
    ASSERT_TRUE(w.IsActive);
    // The clock is set back from the window's end: 25 minutes is 1500 seconds, inside the closing
    // half hour of 1800, and three hours is well before it.
    demo.SetNow(w.EndsAt - c.before_end);
    demo.server().EditBoard().join_closed = c.server_closed;
    // The board is opened after the edit, so that the server's closed flag reaches the event
    // before the button is read.
    sys.OpenBoard(nullptr, false);
    const EventJoinPopup::EntryButton b = EventJoinPopup::EntryButtonFor(sys, ExoplanetScreens::Of(demo.event()));
    EXPECT_EQ(b.label_key, c.label);
    EXPECT_EQ(b.enabled, c.enabled);
    // JoinOpen is false for a member even though their button is enabled. The label is turned into
    // a std::string because comparing two char pointers would compare addresses, not text.
    EXPECT_EQ(sys.JoinOpen(), !c.member && std::string(c.label) == "Common.Join");
  }
}

// On a wide screen the minimap leaves the galaxy's band (which starts at the weapon page's top)
// for the room the page gives up beside its rows, above the tab bar; a tall screen keeps it in the
// top right corner, over the band's empty sides.
TEST(ExoplanetHudRules, OnAWideScreenTheMinimapStandsBesideTheRowsOutOfTheGalaxysView) {
  using S = ExoplanetScreenUI;
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{1560, 720}, Vec2{2400, 1080}, Vec2{1280, 600}}) {
    const S::MinimapPlace at = S::MinimapPlaceFor(size, S::WeaponPageTop(size));
    // The x position is an offset from the screen's right edge to the minimap's right side, and y
    // is the height of its bottom, so the left side is the width plus that offset minus the size.
    const float bottom = at.pos.y, top = at.pos.y + at.size, left = size.x + at.pos.x - at.size;
    // WeaponPageTop is a fraction of the height and has to be multiplied by it, while
    // kWeaponPageBottom below is compared as a plain height.
    EXPECT_LE(top, size.y * S::WeaponPageTop(size)) << size.x << "x" << size.y << ": under the band";
    EXPECT_GE(bottom, S::kWeaponPageBottom) << size.x << "x" << size.y << ": over the tab bar";
    EXPECT_GE(left, size.x - at.page_right) << size.x << "x" << size.y << ": right of the rows";
    // The minimap may shrink to fit the room between these edges, but not below half its normal
    // size.
    EXPECT_GE(at.size, S::kMinimapSize / 2) << size.x << "x" << size.y;
  }
  for (const Vec2 size : {Vec2{720, 1280}, Vec2{720, 1560}}) {
    // On a tall screen nothing has to give way: the anchor is the top right corner and the size
    // stays the full one.
    const S::MinimapPlace at = S::MinimapPlaceFor(size, S::WeaponPageTop(size));
    EXPECT_EQ(at.anchor, (Vec2{1, 1})) << size.y;
    EXPECT_EQ(at.size, S::kMinimapSize) << size.y;
  }
}

}  // namespace
}  // namespace orv::events
