// The terraform popups on a headless screen over the scripted event: the planet-completed popup's
// climb (played once per rank, not at all when the rank holds) and its Terra Gems handed once, the
// board's texts while its bucket is unknown, empty, failed or full, and an owed result shown at a
// start and claimed once.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_rank_climb_ui.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/framework/views/event_result_presenter.h"
#include "game/events/terraform/screens/terraform_planet_completed_popup.h"
#include "game/events/terraform/screens/terraform_popup_models.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "tests/game/events/terraform/screens/terraform_popups_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

TerraformPlanetCompletion Done(std::int32_t rank_before, std::int64_t gems) {
  return {.CompletedPlanet = 4, .PlanetName = "Verdis", .NextPlanetName = "Aqua", .RankBefore = rank_before,
          .GemsAwarded = gems};
}

TEST_F(TerraformPopupsTest, ThePlanetCompletedPopupClimbsFromItsStartRankOnce) {
  struct Case {
    const char* what;
    std::int32_t before;
    bool climbs;
    std::string climb;
  };
  for (const Case& c : {Case{"from 7th to 3rd", 7, true, "\xE2\x96\xB2" "4"}, Case{"the rank held", 3, false, ""},
                        Case{"a rank lost", 2, false, ""}}) {
    SCOPED_TRACE(c.what);
    Start();
    ASSERT_TRUE(TerraformRankPopups::OpenPlanetCompleted(Done(c.before, 12), {}));
    Frames(1);
    TerraformPlanetCompletedPopup* p = Open<TerraformPlanetCompletedPopup>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Target(), 3) << "the bucket is loaded: it aims at the rank now";
    ASSERT_TRUE(p->Climb);
    EXPECT_EQ(p->Climb->Climb().Running(), c.climbs);
    EXPECT_EQ(p->ClimbText->gameObject()->activeSelf(), c.climbs);
    if (c.climbs) {
      EXPECT_EQ(p->ClimbText->text(), c.climb);
      EXPECT_EQ(p->RankText->text(), TerraformPopupModels::RankLabel(7)) << "the counter starts at the old rank";
    }
    EXPECT_EQ(p->TitleText->text(), Loc::Get("Events.Terraform.Completed.Title", "Verdis"));
    EXPECT_TRUE(p->RewardText->gameObject()->activeSelf());
    Frames(90);  // lift, ride and settle
    EXPECT_FALSE(p->Climb->Climb().Running());
    EXPECT_EQ(p->RankText->text(), TerraformPopupModels::RankLabel(3));
    // A later board answer at the same rank leaves the climb alone.
    Event().system().OpenBoard(nullptr, true);
    Frames(1);
    EXPECT_FALSE(p->Climb->Climb().Running()) << "one climb per rank";
    EXPECT_EQ(p->Target(), 3);
    popups->CloseAllPopups({});
    Frames(30);
  }
}

TEST_F(TerraformPopupsTest, ThePlanetsTerraGemsGoOnceHoweverThePopupEnds) {
  enum class End { Continue, Backdrop, Destroyed };
  struct Case {
    const char* what;
    End end;
    std::int64_t gems;
    int flown, released;
  };
  for (const Case& c : {Case{"continue", End::Continue, 12, 1, 0}, Case{"the backdrop", End::Backdrop, 12, 1, 0},
                        Case{"destroyed unseen", End::Destroyed, 12, 0, 1},
                        Case{"a planet that paid nothing", End::Continue, 0, 0, 0}}) {
    SCOPED_TRACE(c.what);
    Start();
    int flown = 0, released = 0, closed = 0;
    std::optional<Vec2> from;
    HookHandles hooks;
    hooks += TerraformPlanetCompletedPopup::FlyGems.Install([&](std::int64_t, Vec2 at) {
      ++flown;
      from = at;
    });
    hooks += TerraformPlanetCompletedPopup::ReleaseGems.Install([&](std::int64_t) { ++released; });
    ASSERT_TRUE(TerraformRankPopups::OpenPlanetCompleted(Done(7, c.gems), [&] { ++closed; }));
    Frames();
    TerraformPlanetCompletedPopup* p = Open<TerraformPlanetCompletedPopup>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->RewardText->gameObject()->activeSelf(), c.gems > 0);
    const Vec2 button = widgets::GemFlyFx::ScreenPosOf(p->ContinueButton->GetComponent<ui::RectTransform>());
    switch (c.end) {
      case End::Continue: p->Continue(); break;
      case End::Backdrop:
        ASSERT_TRUE(p->OnDarkImageClicked());
        p->Close();
        break;
      case End::Destroyed: Destroy(p->gameObject()); break;
    }
    Frames(30);
    EXPECT_EQ(flown, c.flown);
    EXPECT_EQ(released, c.released);
    if (c.end != End::Destroyed) { EXPECT_EQ(closed, 1) << "the sequence goes on once the popup has gone"; }
    if (c.flown) {
      ASSERT_TRUE(from);
      EXPECT_FLOAT_EQ(from->x, button.x) << "from the continue button";
      EXPECT_FLOAT_EQ(from->y, button.y);
    }
  }
}

// The board's line in place of rows: the bucket unknown because the server failed or is off, a
// bucket no one has scored in, and a full bucket with the player's row at its place; a failed pull
// with rows on show keeps them.
TEST_F(TerraformPopupsTest, TheBoardsTextsForAnUnknownEmptyOrFullBucket) {
  auto failing = [](bool disabled) {
    return [disabled](const std::string&) -> std::optional<HttpResponse> {
      HttpResponse r;
      r.answered = true;
      r.status = disabled ? 200 : 503;
      r.body = disabled ? R"({"success": false, "disabled": true})" : "";
      return r;
    };
  };
  struct Case {
    const char* what;
    TerraformLeaderboardDemo::Options options;
    int fail;  // 0: answers, 1: fails, 2: the mode is off
    const char* empty_key;  // null: rows on show
  };
  const Case cases[] = {
      {"unknown: the load failed", {.join = false}, 1, "Events.Terraform.Board.LoadFailed"},
      {"unknown: the mode is off", {.join = false}, 2, "Events.Terraform.Unavailable"},
      {"no one scored", {.members = 0, .own_rank = 1, .earned = false}, 0, "Events.Terraform.Board.Empty"},
      {"full", {}, 0, nullptr},
      {"full, then a failed pull", {}, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.options);
    if (c.fail) demo->server().script = failing(c.fail == 2);
    ASSERT_TRUE(EventPopups::Open(EventModeId::Terraform, EventPopupRole::Board, {}));
    Frames(10);
    EventBoardPopup* board = Open<EventBoardPopup>();
    ASSERT_TRUE(board);
    ASSERT_TRUE(board->EmptyText);
    EXPECT_EQ(board->EmptyText->gameObject()->activeSelf(), c.empty_key != nullptr);
    if (c.empty_key) {
      EXPECT_EQ(board->EmptyText->text(), Loc::Get(c.empty_key));
      EXPECT_TRUE(board->Shown().rows.empty());
    } else {
      EXPECT_EQ(board->Shown().rows.size(), 40u);
      EXPECT_EQ(board->OwnIndex(), 2);
      EXPECT_EQ(board->MyScoreText->text(), TerraformPopupModels::Pop(TerraformLeaderboardDemo::ScoreAt(3).ToBigDouble()));
      EXPECT_EQ(board->StageNameText->text(), Event().config().PlanetName(4)) << "the player's planet";
    }
    popups->CloseAllPopups({});
    Frames(30);
  }
}

// The reward table lists every band, then every planet of the route that pays Terra Gems, the
// last one included, with the player's band and the planets paid in this run ticked.
TEST_F(TerraformPopupsTest, TheRewardTableListsTheBandsAndTheWholeRoute) {
  Start();
  ASSERT_TRUE(EventPopups::Open(EventModeId::Terraform, EventPopupRole::Rewards, {}));
  Frames();
  EventRewardsPopup* table = Open<EventRewardsPopup>();
  ASSERT_TRUE(table);
  const auto bands = EventScreens::BandRewards(Event().system(), Event().events().RankBands());
  const auto planets = TerraformPopupModels::PlanetRows(Event(), nullptr);
  ASSERT_FALSE(bands.empty());
  ASSERT_FALSE(planets.empty());
  const std::size_t rows = bands.size() + 1 + planets.size();
  std::size_t shown = 0;
  for (const EventRewardsPopup::Band& b : table->Bands) shown += b.Root && b.Root->activeSelf();
  EXPECT_EQ(shown, rows);
  ASSERT_GE(table->Bands.size(), rows);
  const std::string last = table->Bands[rows - 1].RankText->text();
  EXPECT_NE(last.find(planets.back().label), std::string::npos) << last;
  EXPECT_NE(table->Bands[rows - 1].RewardsText->text().find(std::to_string(planets.back().rewards[0].amount)),
            std::string::npos);

  // Finished: the planets' caption reads on one line across its band, and without leagues the
  // bands start under the title (no empty band where the league line would be).
  ui::Label* caption = table->Bands[bands.size()].RankText.get();
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->text(), Loc::Get("Events.Terraform.Rewards.PlanetTitle"));
  EXPECT_EQ(caption->CurrentLayout().lines.size(), 1u);
  EXPECT_FALSE(caption->CurrentLayout().truncated);
  ASSERT_TRUE(table->BandsRect && table->TitleText);
  const Rect title = test_support::WorldBox(table->TitleText.get());
  const Rect list = test_support::WorldBox(table->BandsRect->gameObject());
  // Only the preview line may stand between them, in the league line's place.
  const bool preview = table->TimerText && table->TimerText->gameObject()->activeInHierarchy();
  EXPECT_LE(title.yMin() - list.yMax(), (preview ? 40.0f + 16 : 0.0f) + 16.0f) << "the gap under the title";
}

// A result owed at a start is queued once and shown after the wait; away from the player's own
// planet it waits for the way back; claimed, it grants once and is not shown again.
TEST_F(TerraformPopupsTest, AnOwedResultIsShownAtAStartAndClaimedOnce) {
  Start({.join = false});
  demo->server().EditBoard().pending_result = demo->Result();
  demo->server().result = demo->Result();
  // As the server does, a claimed result is owed no more.
  demo->server().script = [this](const std::string& function) -> std::optional<HttpResponse> {
    if (function == "claimterraformreward") demo->server().EditBoard().pending_result.reset();
    return std::nullopt;
  };
  Event().system().OpenBoard(nullptr, false);  // the start's status fetch brings the owed result
  ASSERT_TRUE(Event().system().PendingResult());
  bool away = true;
  HookHandle hook = gameui::GamePopupController::IsAwayFromOwnPlanet.Install([&] { return away; });
  EventResultPresenter presenter(EventModeId::Terraform, TerraformRankPopups::kResultQueueKey, TerraformRankPopups::kResultQueuePriority);
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      presenter.Tick();
      Frames(1);
    }
  };
  run(90);
  EXPECT_EQ(Open<EventClaimPopup>(), nullptr) << "inside a mode the result waits";
  away = false;
  run(90);
  EventClaimPopup* claim = Open<EventClaimPopup>();
  ASSERT_TRUE(claim);
  EXPECT_EQ(claim->state(), EventClaimPopup::State::Rewards);
  const std::int64_t gems = Event().economy().Gems();
  claim->OnClaimClicked();
  claim->OnClaimClicked();
  run(60);
  EXPECT_FALSE(Event().system().PendingResult());
  EXPECT_EQ(Event().economy().Gems(), gems + 120) << "the Terra Gems once";
  EXPECT_EQ(Open<EventClaimPopup>(), nullptr);
  run(90);
  EXPECT_EQ(Open<EventClaimPopup>(), nullptr) << "claimed: not shown again";
  EXPECT_FALSE(presenter.Queued());
}

}  // namespace
}  // namespace orv::events
