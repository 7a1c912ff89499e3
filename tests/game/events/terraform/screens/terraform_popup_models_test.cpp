// The terraform popups' models over the scripted event: the planet-completed climb and its gaps,
// the reward table's planet rows and check, the board's planet panel.
#include <gtest/gtest.h>

#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/theme.h"
#include "game/events/terraform/screens/terraform_popup_models.h"
#include "game/localization/localization.h"
#include "tests/game/events/terraform/screens/terraform_popups_fixture.h"

namespace orv::events {
namespace {

using Models = TerraformPopupModels;

TerraformPlanetCompletion Done(TerraformEvent& e, std::int32_t planet, std::int32_t rank_before, std::int64_t gems) {
  return {.CompletedPlanet = planet, .PlanetName = e.config().PlanetName(planet),
          .NextPlanetName = e.config().PlanetName(planet + 1), .RankBefore = rank_before, .GemsAwarded = gems};
}

// The bucket of 40 has the player 3rd with the 3rd best: passing the 2nd takes the difference
// and one more; the top band above rank 3 is the first.
TEST_F(TerraformPopupsTest, ThePlanetCompletedClimbAndItsGaps) {
  Start();
  const BigDouble own = TerraformLeaderboardDemo::ScoreAt(3).ToBigDouble();
  const std::string pass_second = Loc::Get("Events.Terraform.Completed.NextRankGap",
                                           Models::Pop(TerraformLeaderboardDemo::ScoreAt(2).ToBigDouble() - own + BigDouble(1)));
  struct Case {
    const char* what;
    std::int32_t before, now;
    std::string climb;
    bool rank_gap;
  };
  const Case cases[] = {
      {"from 7th to 3rd", 7, 3, "\xE2\x96\xB2" "4", true},
      {"the rank held", 3, 3, "", true},
      {"a worse rank", 2, 3, "", true},
      {"no start score: from under the 39 others", 0, 3, "\xE2\x96\xB2" "37", true},
      {"to the top: no one to pass", 4, 1, "\xE2\x96\xB2" "3", false},
      {"no rank yet: nothing told", 7, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TerraformCompletedView v = Models::Completed(Event(), Done(Event(), 4, c.before, 12), c.now);
    EXPECT_EQ(v.title, Loc::Get("Events.Terraform.Completed.Title", Event().config().PlanetName(4)));
    EXPECT_EQ(v.next, Loc::Get("Events.Terraform.Completed.Next", Event().config().PlanetName(5)));
    EXPECT_EQ(v.reward, Models::Gems(12));
    EXPECT_EQ(v.climb.climb, c.climb);
    EXPECT_EQ(!v.climb.next_rank_gap.empty(), c.rank_gap);
    if (c.rank_gap && c.now == 3) { EXPECT_EQ(v.climb.next_rank_gap, pass_second); }
  }
  EXPECT_TRUE(Models::Completed(Event(), Done(Event(), 4, 7, 0), 3).reward.empty()) << "no Terra Gems paid: no reward line";
}

// The planets that pay Terra Gems, ticked up to the last one paid in this window's run; a run of an
// older window ticks none, and its check mark falls back on the server's best.
TEST_F(TerraformPopupsTest, TheRewardTablesPlanetsAreTickedForThisWindowsRunOnly) {
  Start({.planet = 4});
  const auto rows = Models::PlanetRows(Event(), nullptr);
  std::int32_t paying = 0;
  for (std::int32_t p = 1; p <= Event().config().PlanetCount(); ++p) paying += Event().config().PlanetDef(p)->GemReward > 0;
  ASSERT_EQ(static_cast<std::int32_t>(rows.size()), paying);
  ASSERT_GE(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].marked, i < 3) << rows[i].label;
  EXPECT_EQ(rows[0].label, Event().config().PlanetName(1));
  ASSERT_EQ(rows[0].rewards.size(), 1u);
  EXPECT_EQ(rows[0].rewards[0].type, "TerraGem");
  EXPECT_EQ(rows[0].rewards[0].amount, Event().config().PlanetDef(1)->GemReward);
  EXPECT_EQ(Models::TableRank(Event()), 3);
  EXPECT_EQ(Models::Stage(Event(), nullptr).name, Event().config().PlanetName(4));

  // The server confirmed 5th's best; the run on hand is of a window long gone.
  demo->server().EditBoard().player->best = TerraformLeaderboardDemo::ScoreAt(5);
  Event().system().OpenBoard(nullptr, true);
  Event().state().Run().RunKey = "2026-12-01";
  for (const ExtraRewardRow& r : Models::PlanetRows(Event(), nullptr)) EXPECT_FALSE(r.marked) << r.label;
  EXPECT_EQ(Models::Stage(Event(), nullptr).name, Event().config().PlanetName(1)) << "outside the run: the route's start";
  EXPECT_EQ(Models::TableRank(Event()), 5) << "the confirmed best's place";
}

// The board's planet column: each member's planet by name with its icon (below 1: the first), the
// own row's as terraformed in this window's run.
TEST_F(TerraformPopupsTest, TheBoardRowsShowEachMembersPlanet) {
  Start({.planet = 4});
  const EventScreens* s = EventScreens::Of(EventModeId::Terraform);
  ASSERT_TRUE(s && s->row_stage && s->own_stage);
  for (const std::int32_t planet : {0, 1, 4, 9}) {
    SCOPED_TRACE(planet);
    const RowStage cell = s->row_stage(planet);
    EXPECT_EQ(cell.text, Event().config().PlanetName(std::max(1, planet)));
  }
  EXPECT_NE(s->row_stage(1).icon, nullptr) << "a planet's icon";
  // The result counts what it pays "x" and the number, each after its glyph.
  ASSERT_TRUE(s->result_reward_text);
  EXPECT_EQ(s->result_reward_text({TerraformRewardNames::kPoints, 120}), ui::kit::SpriteTag(kIconCrystal) + " x120");
  EXPECT_EQ(s->result_reward_text({"Gem", 300}), ui::kit::SpriteTag(kIconGem) + " x300");
  EXPECT_EQ(s->result_reward_text({"ChestLarge", 1}), ui::kit::SpriteTag(kIconChest) + " Large Chest x1");
  EXPECT_EQ(s->own_stage(), 4);
  Event().state().Run().RunKey = "2026-12-01";
  EXPECT_EQ(s->own_stage(), 1) << "outside the run: the route's start";
}

TEST_F(TerraformPopupsTest, NoTableRankBeforeJoining) {
  Start({.join = false});
  EXPECT_EQ(Models::TableRank(Event()), 0);
  EXPECT_EQ(Models::RankLabel(0), "-");
}

}  // namespace
}  // namespace orv::events
