// The event screens headless, with the tournament over a scripted server: the board's rows, lines
// and pinned own row (names shown as written), the own row following the live score, the hand-over
// to the join popup, joining (the name asked first, refusals as warnings), a claim that cannot be
// dismissed until it failed, the reward table's league steps, the entry button and the popup roles.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>
#include <string>

#include "engine/anim/tween.h"
#include "engine/render/icon_sheet.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/label.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_rank_climb_ui.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/tournament/screens/tournament_screens.h"
#include "game/events/tournament/tournament_services.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/online/online_fakes.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window starts
const ModeDescriptor& D() { return ModeDescriptors::Of(EventModeId::Tournament); }

class EventViewsTest : public ::testing::Test {
 protected:
  EventViewsTest() : functions_({}, tokens_.Bind(), net.Bind()) {}

  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // The player record is cached beside the store: credits an earlier test awarded would be
    // reported to this one's tournament.
    PlayerData::DropCache();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
    TournamentServices::Sources s;
    s.functions = &functions_;
    s.uid = [] { return std::string("me"); };
    s.nickname = [] { return std::string("You"); };
    s.events_file = std::string(ORV_SOURCE_DIR) + "/assets/server/events.json";
    s.clock = {[this] { return now; }, [this] { return real; }, [] { return 0.0; }};
    services = std::make_unique<TournamentServices>(std::move(s));
    TournamentScreens::Install(services->tournament(), popups);
    EventScreens screens = TournamentScreens::Of(services->tournament());
    screens.ask_name = [this](std::function<void()> done) {
      ++names_asked;
      name_done = std::move(done);
    };
    EventScreens::Register(std::move(screens));
  }
  void TearDown() override {
    services.reset();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    PlayerData::DropCache();
  }

  EventSystem& sys() { return services->tournament().system(); }
  TournamentState& state() { return services->tournament().state(); }
  void Frames(int n = 3) { driver.RunFrames(n); }

  // A bucket of `members` (scores falling), the player at `own` (0: not a member), promote and
  // demote lines of `lines` each.
  BoardAnswer Board(int members, int own, int lines = 10, bool joined = true) {
    BoardAnswer a;
    a.success = true;
    a.window = sys().Window();
    a.rows_included = true;
    a.member_count = members;
    a.promote_count = a.demote_count = lines;
    for (int i = 1; i <= members; ++i) {
      RowRecord r;
      r.user_id = i == own ? "me" : "u" + std::to_string(i);
      r.player_name = i == 2 ? "<b>Bold</b>" : "P" + std::to_string(i);
      r.best = EventScore::FromValue(1e6 * (members + 1 - i));
      r.rank = i;
      a.rows.push_back(r);
    }
    PlayerRecord p;
    p.user_id = "me";
    p.joined = joined;
    p.has_chosen_name = true;
    p.league_index = 2;
    p.rank = own;
    a.player = p;
    return a;
  }
  void Join() {
    state().ApplyServerState(sys().Window().Key, true, 2, {});
    state().Record().ScoringArmedKey = sys().Window().Key;
  }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  std::string LastFunction() const {
    const std::string& url = net.sent.back().url;
    return url.substr(url.rfind('/') + 1);
  }

  online::testing::FakeTransport net;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<TournamentServices> services;
  int names_asked = 0;
  std::function<void()> name_done;

 private:
  online::testing::FakeTokens tokens_;
  online::FunctionsClient functions_;
};

// The fields are the ones the mode's screens name; a mode whose screens are not registered here
// (Dyson) and a stray number open nothing.
TEST_F(EventViewsTest, EveryRoleOfARegisteredModeNamesAFieldOfTheFactory) {
  for (int r = 0; r <= static_cast<int>(EventPopupRole::Rewards); ++r) {
    const auto role = static_cast<EventPopupRole>(r);
    EXPECT_NE(EventPopups::Field(*popups, EventModeId::Tournament, role), nullptr)
        << EventPopups::FieldName(EventModeId::Tournament, role);
  }
  EXPECT_EQ(EventPopups::FieldName(EventModeId::Tournament, EventPopupRole::Board), "TournamentPopupPrefab");
  for (const auto mode : {EventModeId::Dyson, static_cast<EventModeId>(9), static_cast<EventModeId>(-1)}) {
    EXPECT_TRUE(EventPopups::FieldName(mode, EventPopupRole::Board).empty());
    EXPECT_EQ(EventPopups::Field(*popups, mode, EventPopupRole::Board), nullptr);
  }
}

// Rows, lines and the pinned own row for where the player stands in a bucket of 100.
TEST_F(EventViewsTest, BoardListsEveryMemberWithTheLinesAndScrollsToTheOwnRow) {
  Join();
  struct Case {
    int members, own, lines;
    bool promotion, relegation;
  } cases[] = {
      {10, 5, 0, false, false},    // no lines
      {100, 37, 10, true, true},   // the player mid-table
      {100, 95, 10, true, true},   // the player inside the bottom lines
      {100, 4, 10, true, true},    // the player near the top
      {10, 5, 3, true, true},      // a small bucket: both lines among the rows
      {10, 5, 6, true, false},     // relegation only strictly below promotion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + "/" + std::to_string(c.own) + "/" + std::to_string(c.lines));
    popups->CloseAllPopups({});
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    ASSERT_FALSE(net.pending.empty());
    EXPECT_EQ(LastFunction(), D().functions.open);
    net.Answer(200, EventWire::WriteBoard(D(), Board(c.members, c.own, c.lines)).dump());
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    const BoardView& v = board->Shown();
    ASSERT_EQ(v.rows.size(), static_cast<std::size_t>(c.members));
    EXPECT_EQ(board->List->count(), c.members);
    EXPECT_EQ(board->OwnIndex(), c.own - 1);
    EXPECT_EQ(board->PromotionLine->gameObject()->activeSelf(), c.promotion);
    EXPECT_EQ(board->RelegationLine->gameObject()->activeSelf(), c.relegation);
    // The list opened on the own row: in view, in place, no copy pinned.
    EventBoardRowUI* own = board->RowAt(c.own - 1);
    ASSERT_NE(own, nullptr) << board->List->GetComponent<ui::ScrollView>()->content()->anchoredPosition().y << " first "
                            << board->List->firstBound() << " pool " << board->List->poolSize();
    EXPECT_EQ(own->RankText->text(), std::to_string(c.own));
    EXPECT_FALSE(board->Sticky().pinned());
    EXPECT_FALSE(board->StickyRow->gameObject()->activeSelf());
    if (c.own < 10) {
      // The name written as markup is shown as it is.
      ui::Label* second = board->RowAt(1)->NameText.get();
      EXPECT_EQ(second->text(), "<b>Bold</b>");
      EXPECT_TRUE(second->plainText());
    }
    if (c.members == 10 && c.lines == 3) {
      // Between ranks 3 and 4, and between 7 and 8 (content coordinates, y up).
      auto y = [](Component* c) { return c->GetComponent<ui::RectTransform>()->anchoredPosition().y; };
      EXPECT_LT(y(board->PromotionLine.get()), y(board->RowAt(2)));
      EXPECT_GT(y(board->PromotionLine.get()), y(board->RowAt(3)));
      EXPECT_LT(y(board->RelegationLine.get()), y(board->RowAt(6)));
      EXPECT_GT(y(board->RelegationLine.get()), y(board->RowAt(7)));
    }
  }
}

// The reward texts the tables and the results share: the table's plain amounts, the result's "x"
// counts, and a chest counted after its name behind the chest glyph in both.
TEST_F(EventViewsTest, RewardTextsCountChestsBehindTheirGlyphAndResultsCountEveryAmount) {
  const std::string chest = ui::kit::SpriteTag(kIconChest) + " ";
  struct Case {
    Reward reward;
    std::string table, result;
  } cases[] = {
      {{"Gem", 800}, ui::kit::SpriteTag(kIconGem) + " 800", ui::kit::SpriteTag(kIconGem) + " x800"},
      {{"Prestige", 5}, ui::kit::SpriteTag(kIconPrestige) + " 5", ui::kit::SpriteTag(kIconPrestige) + " x5"},
      {{"ChestSmall", 4}, chest + "Small Chest x4", chest + "Small Chest x4"},
      {{"ChestLarge", 1}, chest + "Large Chest x1", chest + "Large Chest x1"},
      {{"ChestTournament", 2}, chest + "Tournament Chest x2", chest + "Tournament Chest x2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reward.type);
    EXPECT_EQ(TournamentScreens::RewardText(c.reward), c.table);
    EXPECT_EQ(TournamentScreens::ResultRewardText(c.reward), c.result);
  }
  // Every table writes its chest count after the name.
  for (const auto& language : Loc::Languages()) {
    const std::string code(language.Code);
    Loc::SetLanguage(code);
    for (const char* key : {"Events.Reward.ChestSmall", "Events.Reward.ChestLarge", "Events.Reward.ChestTournament"}) {
      const std::string text = Loc::Get(key, 3);
      EXPECT_TRUE(text.ends_with("x3") || text.ends_with(std::string("\xC3\x97") + "3")) << code << " " << key << ": " << text;
    }
  }
  Loc::SetLanguage("en");
}

// The stage panel follows its mode's stage each frame: a new picture under the same name, and the
// mode's own progress text in place of the percent where it gives one.
TEST_F(EventViewsTest, TheStagePanelShowsItsPictureAndTheModesProgressText) {
  Join();
  const SpritePtr first = EventBoardRowUI::FlagFor("DE"), second = EventBoardRowUI::FlagFor("FR");  // any pictures
  ASSERT_TRUE(first && second);
  BoardStage stage{"My System", first, 0.38f};
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.board_stage = [&stage] { return stage; };
  EventScreens::Register(std::move(screens));
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  sys().ApplyBoardResponse(Board(10, 5), false);
  Frames(2);
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->StageIcon && board->StageProgressText && board->StageNameText);
  EXPECT_EQ(board->StageNameText->text(), "My System");
  EXPECT_EQ(board->StageIcon->sprite(), first);
  EXPECT_EQ(board->StageProgressText->text(), "38%") << "the share in percent by default";
  stage.icon = second;
  stage.progress01 = 0.4f;
  stage.progress_text = "4/10";
  Frames(2);
  EXPECT_EQ(board->StageIcon->sprite(), second) << "a new picture under the same name";
  EXPECT_EQ(board->StageProgressText->text(), "4/10");
  stage.icon = nullptr;
  Frames(2);
  EXPECT_FALSE(board->StageIcon->gameObject()->activeSelf()) << "no picture, no empty frame";
  popups->CloseAllPopups({});
  Frames();
  EventScreens::Register(TournamentScreens::Of(services->tournament()));
}

// Beside the own rank in landscape the stage panel is narrow: a short share ("3/10") leaves its
// name the room to read whole, as a wide percent column would not.
TEST_F(EventViewsTest, AShortShareLeavesTheStagesNameWhole) {
  Join();
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.board_stage = [] { return BoardStage{"My System", EventBoardRowUI::FlagFor("DE"), 0.3f, "3/10"}; };
  EventScreens::Register(std::move(screens));
  Input::SetScreenSize(1280, 720);
  Frames();
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  ASSERT_FALSE(net.pending.empty());
  net.Answer(200, EventWire::WriteBoard(D(), Board(40, 30)).dump());
  Frames(8);
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->StageNameText && board->StageRoot);
  ASSERT_GT(ui::RectTransform::On(board->StageRoot.get())->anchorMin().x, 0) << "beside the own rank";
  ui::Label* name = board->StageNameText.get();
  const float scale = name->fontSize() > 0 ? name->activeFontSize() / name->fontSize() : 1;
  EXPECT_LE(name->preferredWidth() * scale, name->rectTransform()->rect().width + 1) << "the name reads whole";
  popups->CloseAllPopups({});
  Frames();
  Input::SetScreenSize(720, 1280);
  EventScreens::Register(TournamentScreens::Of(services->tournament()));
}

// A board with a stage panel on a short (landscape) screen stands the stage beside the own rank and
// score, so its list keeps room for more than one row above the pinned own row; a tall screen
// keeps them stacked.
TEST_F(EventViewsTest, AShortBoardStandsItsStageBesideTheOwnRankSoMoreRowsShow) {
  Join();
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.board_stage = [] { return BoardStage{"White Star", nullptr, 0.4f}; };
  EventScreens::Register(std::move(screens));
  struct Case {
    int width, height;
    bool beside;
  };
  for (const Case& c : {Case{720, 1280, false}, Case{720, 1560, false}, Case{1280, 720, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    popups->CloseAllPopups({});
    Input::SetScreenSize(c.width, c.height);
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    ASSERT_FALSE(net.pending.empty());
    net.Answer(200, EventWire::WriteBoard(D(), Board(40, 30)).dump());
    Frames(8);
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->HeaderRoot && board->StageRoot && board->RowsRoot);
    auto* header = ui::RectTransform::On(board->HeaderRoot.get());
    auto* stage = ui::RectTransform::On(board->StageRoot.get());
    EXPECT_EQ(stage->anchorMin().x > 0, c.beside);
    EXPECT_EQ(header->anchorMax().x < 1, c.beside);
    // Side by side they share one band; stacked, the stage is under the own rank.
    const float header_top = header->anchoredPosition().y, stage_top = stage->anchoredPosition().y;
    if (c.beside) EXPECT_GT(stage_top, header_top - header->sizeDelta().y);
    else EXPECT_LE(stage_top, header_top - header->sizeDelta().y);
    const float view = ui::RectTransform::On(board->RowsRoot.get())->rect().height;
    EXPECT_GE(view, 3 * board->List->layout.RowHeight) << "room for more than the pinned row and one above it";
  }
  Input::SetScreenSize(720, 1280);
}

// Members who have not scored show "-" for their rank and score and stand outside both zones,
// which are counted among the members who scored.
TEST_F(EventViewsTest, MembersWithoutAScoreStandOutsideTheZones) {
  Join();
  struct Case {
    int members, scored, lines;
    int promotion_after, relegation_after;  // the line sits below this rank; 0: no line
  } cases[] = {
      {10, 6, 2, 2, 4},    // rows 7-10 without a score: relegation among the six who scored
      {10, 4, 2, 2, 0},    // four scored: no room for relegation below the promotion line
      {10, 0, 2, 0, 0},    // nobody scored: no zones at all
      {10, 10, 2, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + "/" + std::to_string(c.scored));
    popups->CloseAllPopups({});
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    BoardAnswer a = Board(c.members, 1, c.lines);
    for (int i = c.scored; i < c.members; ++i) {
      a.rows[static_cast<std::size_t>(i)].best = {};
      a.rows[static_cast<std::size_t>(i)].rank = i + 1;  // a server that ranks them anyway
    }
    net.Answer(200, EventWire::WriteBoard(D(), a).dump());
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    const BoardView& v = board->Shown();
    ASSERT_EQ(v.rows.size(), static_cast<std::size_t>(c.members));
    for (int i = 0; i < c.members; ++i) {
      const BoardRowView& r = v.rows[static_cast<std::size_t>(i)];
      SCOPED_TRACE(i);
      const bool placed = i < c.scored;
      EXPECT_EQ(r.rank, placed ? i + 1 : 0);
      EXPECT_EQ(r.promotes, placed && i + 1 <= c.promotion_after);
      EXPECT_EQ(r.demotes, placed && c.relegation_after > 0 && i + 1 > c.relegation_after);
      if (EventBoardRowUI* row = board->RowAt(i); row && i > 0) {
        EXPECT_EQ(row->RankText->text(), placed ? std::to_string(i + 1) : "-");
        if (!placed) { EXPECT_EQ(row->ScoreText->text(), "-"); }
      }
    }
    EXPECT_EQ(board->PromotionLine->gameObject()->activeSelf(), c.promotion_after > 0);
    EXPECT_EQ(board->RelegationLine->gameObject()->activeSelf(), c.relegation_after > 0);
  }
}

// Every league the schedule file may hold shows its own name and colour.
TEST_F(EventViewsTest, EveryLeagueHasItsOwnNameAndColour) {
  std::set<std::string> names;
  std::set<std::tuple<float, float, float>> colours;
  for (std::int32_t league = 1; league <= TournamentScreens::kLeagues; ++league) {
    const std::string name = TournamentScreens::LeagueName(league);
    EXPECT_FALSE(name.empty()) << league;
    EXPECT_EQ(name.find("Events."), std::string::npos) << league << ": " << name;
    names.insert(name);
    const Color k = TournamentScreens::LeagueColor(league);
    colours.insert({k.r, k.g, k.b});
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(TournamentScreens::kLeagues));
  EXPECT_EQ(colours.size(), static_cast<std::size_t>(TournamentScreens::kLeagues));
  EXPECT_EQ(TournamentScreens::LeagueName(1), "Bronze League");
  EXPECT_EQ(TournamentScreens::LeagueName(21), "League 21") << "beyond the table: the number";
  const auto rgb = [](Color k) { return std::tuple(k.r, k.g, k.b, k.a); };
  EXPECT_EQ(rgb(TournamentScreens::LeagueColor(99)), rgb(TournamentScreens::LeagueColor(TournamentScreens::kLeagues)));

  // The board's header shows the player's league, not the fifth.
  Join();
  state().Layer().LeagueIndex = 12;
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->LeagueNameText);
  EXPECT_EQ(board->LeagueNameText->text(), TournamentScreens::LeagueName(12));
  EXPECT_EQ(rgb(board->LeagueNameText->color()), rgb(TournamentScreens::LeagueColor(12)));
}

// A mode may stand the player on a board whose rows lack them (joined, not yet placed by the
// server) and word the board's empty states itself; without these the board is the server's rows
// and the framework's texts.
TEST(EventBoardOwnRow, TheOwnRowGoesToItsRankAndPushesTheRowsBelowItDown) {
  auto board_of = [](int n) {
    BoardView v;
    for (int i = 1; i <= n; ++i) {
      BoardRowView r;
      r.rank = i;
      r.name = "P" + std::to_string(i);
      r.score = EventScore::FromValue(100 - i);
      v.rows.push_back(r);
    }
    return v;
  };
  struct Case {
    int rows, rank;
    std::size_t at;
  } cases[] = {{5, 3, 2}, {5, 1, 0}, {5, 0, 0}, {5, 6, 5}, {5, 40, 5}, {0, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, rank " + std::to_string(c.rank));
    BoardView v = board_of(c.rows);
    EventBoardPopup::PlaceOwnRow(v, {EventScore::FromValue(7), c.rank}, "You", "DE");
    ASSERT_EQ(v.rows.size(), static_cast<std::size_t>(c.rows + 1));
    const BoardRowView& own = v.rows[c.at];
    EXPECT_TRUE(own.own);
    EXPECT_EQ(own.name, "You");
    EXPECT_EQ(own.rank, static_cast<int>(c.at) + 1);
    for (std::size_t i = 0; i < v.rows.size(); ++i) EXPECT_EQ(v.rows[i].rank, static_cast<int>(i) + 1) << i;
  }
  // A board that has the player already keeps its rows.
  BoardView placed = board_of(3);
  placed.rows[1].own = true;
  EventBoardPopup::PlaceOwnRow(placed, {EventScore::FromValue(7), 1}, "You", "DE");
  EXPECT_EQ(placed.rows.size(), 3u);
  EXPECT_EQ(placed.rows[1].rank, 2);
}

TEST_F(EventViewsTest, AModesOwnRowStandsOnABoardThatLacksThePlayerAndPinsWhenScrolledPast) {
  Join();
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.own_row = [] { return std::optional<BoardOwnRow>(BoardOwnRow{EventScore::FromValue(3.5e7), 30}); };
  EventScreens::Register(std::move(screens));
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
  net.Answer(200, EventWire::WriteBoard(D(), Board(60, 0)).dump());
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->Shown().rows.size(), 61u);
  EXPECT_EQ(board->OwnIndex(), 29);
  EXPECT_TRUE(board->Shown().rows[29].own);
  EXPECT_EQ(board->Shown().rows[30].rank, 31) << "the server's 30th stands 31st below the player";
  // Opened on the player's row; scrolled to the top the copy pins to the bottom edge.
  ASSERT_NE(board->RowAt(29), nullptr);
  ui::ScrollView* sv = board->List->GetComponent<ui::ScrollView>();
  sv->StopMovement();
  sv->content()->setAnchoredPosition({0, 0});
  Frames(1);
  EXPECT_EQ(board->Sticky().edge(), StickyEdge::Bottom);
  EXPECT_EQ(board->StickyRow->RankText->text(), "30");
}

TEST_F(EventViewsTest, PlacingTheOwnRowByScoreDropsTheServersCopyAndNumbersRowsByPlace) {
  auto board_of = [](int n, int own_at) {
    BoardView v;
    for (int i = 0; i < n; ++i) {
      BoardRowView r;
      r.rank = 10 * (i + 1);  // the server's ranks, which the place replaces
      r.name = "P" + std::to_string(i + 1);
      r.score = EventScore::FromValue(100.0 - i);
      r.own = i == own_at;
      v.rows.push_back(r);
    }
    return v;
  };
  struct Case {
    const char* what;
    int own_at;  // -1: the server's rows lack the player
    std::int32_t rank;
    bool keep;
    int want_at;  // -1: off the board
    std::size_t rows;
  } cases[] = {
      {"moves up from the server's place", 3, 1, true, 0, 5},
      {"moves down", 0, 5, true, 4, 5},
      {"placed though the server lacks it", -1, 2, true, 1, 6},
      {"a rank past the rows stands last", -1, 99, true, 5, 6},
      {"a rank below 1 stands first", 2, -4, true, 0, 5},
      {"not kept: the server's copy goes too", 2, 1, false, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardView v = board_of(5, c.own_at);
    v.own_pinned = true;
    EventBoardPopup::PlaceOwnRowAt(v, c.rank, EventScore::FromValue(77), c.keep, "You", "DE");
    ASSERT_EQ(v.rows.size(), c.rows);
    EXPECT_FALSE(v.own_pinned);
    int owns = 0;
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
      EXPECT_EQ(v.rows[i].rank, static_cast<int>(i) + 1) << i;
      if (!v.rows[i].own) continue;
      ++owns;
      EXPECT_EQ(static_cast<int>(i), c.want_at);
      EXPECT_EQ(EventScore::Compare(v.rows[i].score, EventScore::FromValue(77)), 0);
      EXPECT_EQ(v.rows[i].name, c.own_at < 0 ? "You" : "P" + std::to_string(c.own_at + 1)) << "the server's name kept";
    }
    EXPECT_EQ(owns, c.want_at < 0 ? 0 : 1);
  }
}

TEST_F(EventViewsTest, AModeWhoseOwnRowFollowsTheLiveScoreMovesItBetweenAnswers) {
  Join();
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.own_row_by_live_score = true;
  EventScreens::Register(std::move(screens));
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
  net.Answer(200, EventWire::WriteBoard(D(), Board(20, 12)).dump());
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  auto own_at = [&] {
    int at = -1, owns = 0;
    for (std::size_t i = 0; i < board->Shown().rows.size(); ++i)
      if (board->Shown().rows[i].own) at = static_cast<int>(i), ++owns;
    EXPECT_EQ(owns, 1);
    return at;
  };
  ASSERT_EQ(board->Shown().rows.size(), 20u) << "one row for the player, not the server's copy beside it";
  EXPECT_EQ(own_at(), sys().RankFor(EventBoardPopup::OwnScore(sys())) - 1);
  // The run's credits pass every member: within a second, with no new answer, the row is first.
  PlayerData::Award(BigDouble(5e12));
  Frames(80);
  EXPECT_EQ(own_at(), 0);
  EXPECT_EQ(board->Shown().rows[0].rank, 1);
  EXPECT_EQ(board->Shown().rows[1].name, "P1");
  EXPECT_EQ(board->Shown().rows[1].rank, 2);
}

TEST_F(EventViewsTest, TheBoardsEmptyTextsAreTheModesWhereItGivesThem) {
  Join();
  struct Case {
    const char* what;
    bool own_keys;
    long status;
    bool disabled;
    const char* key;
  } cases[] = {
      {"no member, framework text", false, 200, false, "Events.NoMembers"},
      {"no member, the mode's", true, 200, false, "Events.Gates.Board.Empty"},
      {"failed, framework text", false, 500, false, "Events.LoadFailed"},
      {"failed, the mode's", true, 500, false, "Events.Gates.Board.LoadFailed"},
      {"switched off, the mode's", true, 403, true, "Events.Gates.Unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventScreens screens = TournamentScreens::Of(services->tournament());
    if (c.own_keys) {
      screens.board_empty_key = "Events.Gates.Board.Empty";
      screens.board_failed_key = "Events.Gates.Board.LoadFailed";
      screens.board_unavailable_key = "Events.Gates.Unavailable";
      screens.board_loading_key = "Events.Gates.Board.Loading";
    }
    EventScreens::Register(std::move(screens));
    popups->CloseAllPopups({});
    Frames();
    while (!net.pending.empty()) net.Answer(500, "{}");
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    BoardAnswer a = Board(0, 0);
    if (c.disabled) {
      a = BoardAnswer{};
      a.success = false;
      a.disabled = true;
    }
    ASSERT_FALSE(net.pending.empty());
    const bool written = c.status == 200 || c.disabled;
    net.Answer(c.disabled ? 403 : c.status, written ? EventWire::WriteBoard(D(), a).dump() : "{}");
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->EmptyText);
    EXPECT_TRUE(board->EmptyText->gameObject()->activeSelf());
    EXPECT_EQ(board->EmptyText->text(), Loc::Get(c.key));
  }
}

TEST_F(EventViewsTest, AFailedPullKeepsTheRowsOnShowWhereTheModeAsks) {
  Join();
  for (bool keeps : {false, true}) {
    SCOPED_TRACE(keeps ? "kept" : "replaced");
    EventScreens screens = TournamentScreens::Of(services->tournament());
    screens.board_failure_keeps_rows = keeps;
    EventScreens::Register(std::move(screens));
    popups->CloseAllPopups({});
    Frames();
    while (!net.pending.empty()) net.Answer(500, "{}");
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    net.Answer(200, EventWire::WriteBoard(D(), Board(20, 5)).dump());
    Frames();
    // Opened again over the board the system holds, whose fresh pull fails.
    popups->CloseAllPopups({});
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    ASSERT_FALSE(net.pending.empty());
    net.Answer(500, "{}");
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Shown().rows.size(), keeps ? 20u : 0u);
    EXPECT_EQ(board->EmptyText->gameObject()->activeSelf(), !keeps);
  }
}

TEST_F(EventViewsTest, OwnRowPinsToTheEdgeItIsScrolledPast) {
  Join();
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
  net.Answer(200, EventWire::WriteBoard(D(), Board(100, 37)).dump());
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  ui::ScrollView* sv = board->List->GetComponent<ui::ScrollView>();
  ui::RectTransform* content = sv->content();
  const float own_top = board->List->RowTopOffset(36);
  const float view = sv->ViewRect()->rect().height;
  ASSERT_GT(view, 0);
  auto alpha = [](Component* row) {
    auto* g = row->GetComponent<ui::CanvasGroup>();
    return g ? g->alpha() : 1.0f;
  };
  // Scroll positions -> where the own row shows.
  struct Case {
    const char* what;
    float scroll;
    StickyEdge edge;
  } cases[] = {
      {"the own row wholly in view", own_top - view / 2, StickyEdge::None},
      {"scrolled to the top: the own row is below", 0, StickyEdge::Bottom},
      {"its top just above the view", own_top + 1, StickyEdge::Top},
      {"its bottom just below the view", own_top - view + board->List->layout.RowHeight - 1, StickyEdge::Bottom},
      {"back in view", own_top - 10, StickyEdge::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sv->StopMovement();
    content->setAnchoredPosition({0, c.scroll});
    Frames(1);
    EXPECT_EQ(board->Sticky().edge(), c.edge);
    EXPECT_EQ(board->StickyRow->gameObject()->activeSelf(), c.edge != StickyEdge::None);
    if (c.edge != StickyEdge::None) {
      EXPECT_EQ(board->StickyRow->RankText->text(), "37");
      // Pinned to the edge it was scrolled past.
      auto* r = board->StickyRow->GetComponent<ui::RectTransform>();
      EXPECT_FLOAT_EQ(r->anchorMin().y, c.edge == StickyEdge::Top ? 1.0f : 0.0f);
    }
    // The real row, where it is in view, hides under its copy and shows again once in view.
    if (EventBoardRowUI* real = board->RowAt(36)) {
      EXPECT_FLOAT_EQ(alpha(real), c.edge == StickyEdge::None ? 1.0f : 0.0f);
    }
  }
  // A row recycled from the own place shows again.
  content->setAnchoredPosition({0, own_top + 1});
  Frames(1);
  ASSERT_TRUE(board->Sticky().pinned());
  content->setAnchoredPosition({0, 0});
  Frames(1);
  for (int i = 0; i < 10; ++i)
    if (EventBoardRowUI* row = board->RowAt(i)) {
      EXPECT_FLOAT_EQ(alpha(row), 1.0f) << i;
    }
}

// The board centres the own row when it first has one; whether a later place (a new answer, a
// climb) scrolls again is the mode's trait, and a hand scroll is kept where it does not.
TEST_F(EventViewsTest, TheBoardCentresAgainOnANewPlaceOnlyWhereTheModeSaysSo) {
  Join();
  struct Case {
    BoardCentring centring;
    bool recentred;
  } cases[] = {{BoardCentring::EveryPlace, true}, {BoardCentring::Once, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.centring));
    EventScreens screens = *EventScreens::Of(EventModeId::Tournament);
    screens.board_centring = c.centring;
    EventScreens::Register(std::move(screens));
    EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
    while (!net.pending.empty()) net.Answer(200, EventWire::WriteBoard(D(), Board(100, 60)).dump());
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    ui::RectTransform* content = board->List->GetComponent<ui::ScrollView>()->content();
    EXPECT_GT(content->anchoredPosition().y, 0) << "centred on the first own row";
    board->List->GetComponent<ui::ScrollView>()->StopMovement();
    content->setAnchoredPosition({0, 0});
    Frames(1);
    board->Pull();
    while (!net.pending.empty()) net.Answer(200, EventWire::WriteBoard(D(), Board(100, 30)).dump());
    Frames(2);
    if (c.recentred) EXPECT_GT(content->anchoredPosition().y, 0);
    else EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    board->Close();
    Frames(20);
    ASSERT_EQ(Open<EventBoardPopup>(), nullptr);
  }
}

TEST_F(EventViewsTest, OwnRowFollowsTheLiveScoreAndANotJoinedAnswerHandsOverToJoin) {
  Join();
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {});
  net.Answer(200, EventWire::WriteBoard(D(), Board(20, 12)).dump());
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(sys().IsBoardOpen());
  ASSERT_NE(board->RowAt(11), nullptr);
  const std::string before = board->RowAt(11)->ScoreText->text();
  // The run's credits pass the stored best: the row and its copy show them in the next frame.
  PlayerData::Award(BigDouble(5e9));
  Frames(1);
  ASSERT_NE(board->RowAt(11), nullptr);
  EXPECT_NE(board->RowAt(11)->ScoreText->text(), before);
  EXPECT_EQ(board->StickyRow->ScoreText->text(), board->RowAt(11)->ScoreText->text());

  board->Pull();
  // The credits' own report went out first; both answers say the player is not a member.
  ASSERT_EQ(net.pending.size(), 2u);
  while (!net.pending.empty()) net.Answer(200, EventWire::WriteBoard(D(), Board(20, 0, 10, false)).dump());
  Frames(4);
  EXPECT_EQ(Open<EventBoardPopup>(), nullptr);
  EXPECT_NE(Open<EventJoinPopup>(), nullptr);
  EXPECT_FALSE(sys().IsBoardOpen()) << "the closed board no longer asks for rows";
}

TEST_F(EventViewsTest, JoinAsksForANameFirstAndShowsRefusals) {
  state().Record().HasChosenName = false;
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  Frames();
  auto* join = Open<EventJoinPopup>();
  ASSERT_NE(join, nullptr);
  // The popup asks the server first (nothing is cached yet); the join waits for that answer.
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_FALSE(join->JoinButton->interactable());
  BoardAnswer fetched = Board(30, 0, 10, false);
  fetched.player->has_chosen_name = false;
  net.Answer(200, EventWire::WriteBoard(D(), fetched).dump());
  EXPECT_TRUE(join->JoinButton->interactable());

  join->OnJoinClicked();
  EXPECT_EQ(names_asked, 1);
  EXPECT_TRUE(net.pending.empty()) << "no join before a name";
  name_done();  // closed without a name
  EXPECT_TRUE(net.pending.empty());

  state().Record().HasChosenName = true;
  join->OnJoinClicked();
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(LastFunction(), D().functions.join);
  EXPECT_FALSE(join->JoinButton->interactable()) << "greyed out while the join travels";
  BoardAnswer refused;
  refused.error = "NOT_ACTIVE";
  refused.not_active = true;
  net.Answer(400, EventWire::WriteBoard(D(), refused).dump());
  Frames();
  EXPECT_EQ(Open<EventJoinPopup>(), join) << "a refusal keeps the popup";
  EXPECT_TRUE(join->JoinButton->interactable());

  join->OnJoinClicked();
  net.Answer(200, EventWire::WriteBoard(D(), Board(30, 30)).dump());
  Frames(4);
  ASSERT_EQ(Open<EventJoinPopup>(), nullptr);
  EXPECT_NE(Open<EventBoardPopup>(), nullptr) << "joined: the board takes over";
}

TEST_F(EventViewsTest, AnEventPopupsTitleKeepsClearOfItsCloseButtonOnOneLine) {
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  Frames();
  auto* join = Open<EventJoinPopup>();
  ASSERT_NE(join, nullptr);
  ui::Label* title = join->TitleText.get();
  ASSERT_NE(title, nullptr);
  ASSERT_NE(join->CloseButton.get(), nullptr);
  for (const char* text : {"Turnier", "Terra-Edelsteinsammler", "Willkommen zur\u00fcck im Exoplaneten-Lager"}) {
    Loc::SetText(*title, text);
    Frames();
    const Rect t = test_support::WorldBox(title);
    const Rect close = test_support::WorldBox(join->CloseButton.get());
    EXPECT_LT(t.xMax(), close.xMin()) << text << ": the title runs under the close";
    const ui::TextLayout& lay = title->CurrentLayout();
    EXPECT_EQ(lay.lines.size(), 1u) << text;
    EXPECT_LE(lay.width, title->rectTransform()->rect().width + 0.5f) << text << ": runs out of its band";
  }
}

// The mode's warm-up steps run while the join popup shows, a few a frame: a step that uses up the
// frame's share leaves the next for a later frame, each runs once a showing, and the popup shown
// again runs them again (they are cheap once made).
TEST_F(EventViewsTest, TheJoinPopupRunsTheModesWarmUpStepsAFewAFrame) {
  int frame = 0;
  std::vector<std::vector<int>> ran(4);
  EventScreens screens = TournamentScreens::Of(services->tournament());
  for (std::size_t i = 0; i < ran.size(); ++i)
    screens.warm_up.push_back([&, i] {
      ran[i].push_back(frame);
      if (i == 1) {  // longer than the frame's share
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) {
        }
      }
    });
  EventScreens::Register(std::move(screens));
  auto show = [&] {
    EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
    for (int i = 0; i < 6; ++i, ++frame) Frames(1);
    ASSERT_NE(Open<EventJoinPopup>(), nullptr);
  };
  show();
  for (const auto& r : ran) ASSERT_EQ(r.size(), 1u) << "each step once while the popup shows";
  EXPECT_LE(ran[0][0], ran[1][0]);
  EXPECT_LT(ran[1][0], ran[2][0]) << "the step after the long one waits for the next frame";
  popups->CloseAllPopups({});
  Frames(2);
  show();
  for (const auto& r : ran) EXPECT_EQ(r.size(), 2u) << "shown again, the steps run again";
}

// A stop whose picture is made from what a worker still reads keeps its glyph, and so do the
// stops after it; the popup runs the warm-up meanwhile and puts the pictures in once it is ready.
TEST_F(EventViewsTest, TheRouteWaitsForAPictureThatIsNotReadyWithoutStalling) {
  bool ready = false;
  int made = 0, warmed = 0;
  const SpritePtr picture = Sprite::Create(Texture2D::Create(2, 2));
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.route = [&] {
    std::vector<RouteStop> stops(3);
    for (RouteStop& stop : stops) {
      stop.make_icon = [&] { return ++made, picture; };
      stop.icon_ready = [&] { return ready; };
    }
    stops[2].icon_ready = nullptr;  // ready on its own, behind the ones that wait
    return stops;
  };
  screens.warm_up.push_back([&] { ++warmed; });
  EventScreens::Register(std::move(screens));
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->Route().size(), 3u);
  auto shown = [&] {
    std::string row;
    for (const Ref<ui::Image>& icon : entry->Route()) row += icon && icon->sprite() == picture ? '1' : '0';
    return row;
  };
  Frames(4);
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(made, 0) << "no picture made before what it is made from is in";
  EXPECT_EQ(warmed, 1) << "the warm-up does not wait for the pictures";
  ready = true;
  Frames(1);
  EXPECT_EQ(shown(), "100");
  Frames(2);
  EXPECT_EQ(shown(), "111");
  EXPECT_EQ(made, 3);
}

// The warm-up goes before the route's pictures (a player may tap in before the last one is in):
// a frame whose step used up the share puts no picture; a quick step leaves room for one.
TEST_F(EventViewsTest, TheWarmUpGoesBeforeTheRoutesPictures) {
  const SpritePtr picture = Sprite::Create(Texture2D::Create(2, 2));
  std::vector<int> warmed;
  int frame = 0;
  EventScreens screens = TournamentScreens::Of(services->tournament());
  screens.route = [&] {
    std::vector<RouteStop> stops(2);
    for (RouteStop& stop : stops) stop.make_icon = [&] { return picture; };
    return stops;
  };
  screens.warm_up.push_back([&] {  // longer than the frame's share
    warmed.push_back(frame);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2)) {
    }
  });
  screens.warm_up.push_back([&] { warmed.push_back(frame); });
  EventScreens::Register(std::move(screens));
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  auto shown = [&] {
    std::string row;
    for (const Ref<ui::Image>& icon : entry->Route()) row += icon && icon->sprite() == picture ? '1' : '0';
    return row;
  };
  std::vector<std::string> rows;
  for (; frame < 3; ++frame) {
    Frames(1);
    rows.push_back(shown());
  }
  EXPECT_EQ(warmed, (std::vector<int>{0, 1}));
  EXPECT_EQ(rows, (std::vector<std::string>{"00", "10", "11"}));
}

TEST_F(EventViewsTest, JoinIsGreyedOutOutsideAWindow) {
  now = kTuesday - 3600;  // Monday: the next window starts in an hour
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  Frames();
  auto* join = Open<EventJoinPopup>();
  ASSERT_NE(join, nullptr);
  EXPECT_FALSE(join->JoinButton->interactable());
  EXPECT_NE(join->TimerText->text().find("Starts in"), std::string::npos) << join->TimerText->text();
  now = kTuesday + 1;
  Frames(2);
  EXPECT_NE(join->TimerText->text().find("Ends in"), std::string::npos) << join->TimerText->text();
}

TEST_F(EventViewsTest, ClaimCannotBeDismissedUntilItFailedAndGrantsOnce) {
  ResultRecord r;
  r.key = "2026-12-25";
  r.final_rank = 3;
  r.league_index = 2;
  r.new_league_index = 3;
  r.rewards = {{"Gem", 50}, {"Unknown", 9}};
  ASSERT_TRUE(EventPopups::OpenClaim(EventModeId::Tournament, r, false, {}));
  Frames();
  auto* claim = Open<EventClaimPopup>();
  ASSERT_NE(claim, nullptr);
  EXPECT_FALSE(claim->OnDarkImageClicked());
  EXPECT_FALSE(claim->CloseButton->gameObject()->activeSelf());
  EXPECT_NE(claim->LeagueResultText->text().find("Promoted"), std::string::npos);
  EXPECT_EQ(claim->RewardsText->text().find("Unknown"), std::string::npos) << "unknown types are not shown";

  const std::int64_t gems = PlayerData::Gems();
  claim->OnClaimClicked();
  claim->OnClaimClicked();  // a second tap while the first travels sends nothing
  ASSERT_EQ(net.pending.size(), 1u);
  net.NoAnswer();
  Frames();
  EXPECT_TRUE(claim->OnDarkImageClicked());
  EXPECT_TRUE(claim->CloseButton->gameObject()->activeSelf());
  EXPECT_EQ(PlayerData::Gems(), gems);

  claim->OnClaimClicked();
  ClaimAnswer ok;
  ok.success = true;
  ok.result = r;
  net.Answer(200, EventWire::WriteClaim(D(), ok).dump());
  Frames();
  EXPECT_EQ(PlayerData::Gems(), gems + 50);
  EXPECT_EQ(Open<EventClaimPopup>(), nullptr);
}

TEST_F(EventViewsTest, RewardTableStepsWithinTheLeagues) {
  struct Case {
    std::int32_t opened;
    int step;
    std::int32_t shown;
    bool previous, next;
  } cases[] = {{0, 0, 1, false, true}, {2, 0, 2, true, true}, {5, 1, 5, true, false}, {9, 0, 5, true, false},
               {1, -1, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    popups->CloseAllPopups({});
    Frames();
    EventPopups::Open(EventModeId::Tournament, EventPopupRole::Rewards, {}, false, c.opened);
    Frames();
    auto* table = Open<EventRewardsPopup>();
    ASSERT_NE(table, nullptr);
    if (c.step) table->Step(c.step);
    EXPECT_EQ(table->LeagueIndex, c.shown);
    EXPECT_EQ(table->PreviousLeagueButton->interactable(), c.previous);
    EXPECT_EQ(table->NextLeagueButton->interactable(), c.next);
    EXPECT_TRUE(table->Bands[0].Root->activeSelf());
    EXPECT_EQ(table->Bands[0].RankText->text(), "1");
    EXPECT_EQ(table->Bands[3].RankText->text(), "4-10");
  }
}

// The bands' rewards share one size (the longest's), so a band with a short reward does not stand
// out larger than the others, and none is drawn under the floor.
TEST_F(EventViewsTest, RewardBandsShareOneSize) {
  ui::fonts::EnsureSystemFonts();  // the shipped faces' widths
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Rewards, {}, false, 1);
  Frames();
  auto* table = Open<EventRewardsPopup>();
  ASSERT_NE(table, nullptr);
  std::vector<float> sizes;
  std::size_t longest = 0, shortest = std::string::npos;
  for (const EventRewardsPopup::Band& b : table->Bands) {
    if (!b.Root->activeSelf() || b.RewardsText->text().empty()) continue;
    sizes.push_back(b.RewardsText->activeFontSize());
    longest = std::max(longest, b.RewardsText->text().size());
    shortest = std::min(shortest, b.RewardsText->text().size());
  }
  ASSERT_GE(sizes.size(), 2u);
  ASSERT_GT(longest, shortest) << "the table needs rewards of different lengths";
  for (float s : sizes) {
    EXPECT_FLOAT_EQ(s, sizes.front()) << "the bands' rewards share a size";
    EXPECT_GE(s, ui::kit::Theme::Current().type.minimum);
  }
}

// The button's timer writes each unit against its number in the language's own unit, two units
// or the leading one alone.
TEST_F(EventViewsTest, TheButtonsTimerWritesItsUnitsAgainstTheirNumbers) {
  struct Case {
    const char* lang;
    std::int64_t seconds;
    int units;
    const char* text;
  } cases[] = {
      {"en", 2 * 86400 + 18 * 3600, 2, "2d 18h"},   {"en", 2 * 86400 + 59, 2, "2d 00h"},
      {"en", 9 * 3600 + 2 * 60, 2, "9h 02min"},     {"en", 59 * 60 + 58, 2, "59min 58s"},
      {"en", 23 * 3600 + 58 * 60, 1, "23h"},        {"en", 7, 2, "7s"},
      {"fr", 2 * 86400 + 18 * 3600, 2, "2j 18h"},   {"de", 23 * 3600 + 58 * 60, 2, "23Std 58Min"},
      {"ru", 23 * 3600 + 58 * 60, 2, "23ч 58мин"},  {"ar", 9 * 3600 + 2 * 60, 2, "9س 02د"},
      {"ja", 2 * 86400 + 18 * 3600, 2, "2日 18時間"},
  };
  for (const Case& c : cases) {
    Loc::SetLanguage(c.lang);
    EXPECT_EQ(EventViewModel::Timer(c.seconds, c.units), c.text) << c.lang << " " << c.seconds;
  }
  Loc::SetLanguage("en");
}

// The button's timer reads at the theme's smallest size in every language (within a pixel of
// rounding), inside its caption, and the caption stays clear of a neighbouring column's: two units
// where they fit (English at every length), the leading unit alone where they do not.
TEST_F(EventViewsTest, TheButtonsTimerFitsTheButtonInEveryLanguage) {
  ui::fonts::EnsureSystemFonts();  // the shipped faces' widths
  constexpr float kColumnGap = 18;  // between the HUD column's buttons
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  EventButtonUI* button = BuildEventButton(canvas, EventModeId::Tournament);
  ASSERT_NE(button, nullptr);
  ui::Label* timer = button->TimerText.get();
  ASSERT_NE(timer, nullptr);
  Frames(1);
  const float button_width = ui::RectTransform::On(button->gameObject())->rect().width;
  const float pill_width = ui::RectTransform::On(timer->gameObject()->transform()->parent()->gameObject())->rect().width;
  const float room = ui::RectTransform::On(timer->gameObject())->rect().width;
  EXPECT_LT(pill_width, button_width + kColumnGap) << "the caption keeps clear of the next column's";
  const float smallest = ui::kit::Theme::Current().type.minimum - 1;
  const EventWindow w = sys().Window();
  int one_unit = 0;
  for (const auto& lang : Loc::Languages()) {
    Loc::SetLanguage(std::string(lang.Code));
    // To the start (days), then to the end.
    for (std::int64_t at : {w.StartsAt - (2 * 86400 + 18 * 3600), w.EndsAt - (23 * 3600 + 58 * 60),
                            w.EndsAt - (9 * 3600 + 2 * 60), w.EndsAt - (59 * 60 + 58)}) {
      now = at;
      button->Refresh();
      Frames(1);
      const std::string text = timer->text();
      const float size = timer->activeFontSize();
      const float drawn = timer->GetPreferredValues(text, 0).x * size / timer->fontSize();
      EXPECT_LE(drawn, room + 0.5f) << lang.Code << " \"" << text << "\" is wider than its caption";
      EXPECT_GE(size, smallest) << lang.Code << " \"" << text << "\" at " << size;
      // As the label holds it: right-to-left text is shaped and laid out for drawing.
      const auto as_set = [&](const std::string& t) { return lang.IsRightToLeft ? LocArabic::Prepare(t) : t; };
      const std::string both = as_set(EventViewModel::Timer(button->Shown().seconds));
      if (lang.Code == "en") { EXPECT_EQ(text, both) << "both units"; }
      if (text != both) {
        EXPECT_EQ(text, as_set(EventViewModel::Timer(button->Shown().seconds, 1))) << lang.Code;
        ++one_unit;
      }
    }
  }
  EXPECT_GT(one_unit, 0) << "the table has a language whose two units do not fit";
  Loc::SetLanguage("en");
  Destroy(canvas->gameObject());
}

TEST_F(EventViewsTest, ButtonShowsTheTimerAndOpensJoinOrBoard) {
  EventButtonUI* button = BuildEventButton(nullptr, EventModeId::Tournament);
  ASSERT_NE(button, nullptr);
  Frames(1);
  EXPECT_EQ(button->Shown().phase, ButtonPhase::Running);
  EXPECT_EQ(button->TimerText->text(), EventViewModel::Timer(sys().Window().EndsAt - now));
  EXPECT_TRUE(button->Shown().badge) << "a window not seen yet";
  button->Open();
  Frames();
  EXPECT_NE(Open<EventJoinPopup>(), nullptr);
  EXPECT_FALSE(button->Shown().badge);

  popups->CloseAllPopups({});
  Frames();
  Join();
  button->Open();
  Frames();
  EXPECT_NE(Open<EventBoardPopup>(), nullptr);
}

// The entry and board popups count down as the HUDs do, in up to three units by whole minutes:
// to the end while the window runs, to the next start on the entry popup, and the board says the
// event is over once it has ended.
TEST(EventCountdown, BeforeDuringAndAfterAWindow) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  EventWindow w;
  w.StartsAt = 1000000;
  w.EndsAt = w.StartsAt + 3 * 86400;
  struct Case {
    const char* what;
    bool active, board;
    std::int64_t now;
    const char* text;
  } cases[] = {
      {"before, on the entry popup", false, false, w.StartsAt - (2 * 86400 + 18 * 3600 + 39 * 60 + 30), "Starts in 2 d 18 h 40 min"},
      {"during, days left", true, false, w.EndsAt - (2 * 86400 + 18 * 3600 + 40 * 60), "Ends in 2 d 18 h 40 min"},
      {"during, on the board", true, true, w.EndsAt - (5 * 3600 + 1), "Ends in 5 h 01 min"},
      {"during, the last minutes", true, true, w.EndsAt - 125, "Ends in 3 min"},
      {"after, on the board", false, true, w.EndsAt + 10, "The event is over."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.IsActive = c.active;
    const CountdownLine line = EventViewModel::Countdown(w, c.now, c.board, "Events.EventOver");
    EXPECT_EQ(line.value.empty() ? Loc::Get(line.key) : Loc::Get(line.key, line.value), c.text);
  }
  // The line is rewritten once a minute: two reads within one minute agree.
  w.IsActive = true;
  EXPECT_EQ(EventViewModel::Countdown(w, w.EndsAt - 3599, true, "x").minutes,
            EventViewModel::Countdown(w, w.EndsAt - 3541, true, "x").minutes);
  EXPECT_NE(EventViewModel::Countdown(w, w.EndsAt - 3541, true, "x").minutes,
            EventViewModel::Countdown(w, w.EndsAt - 3539, true, "x").minutes);
}

TEST_F(EventViewsTest, TheBoardSaysTheEventIsOverOnceItsWindowEnded) {
  Join();
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  net.Answer(200, EventWire::WriteBoard(D(), Board(10, 5)).dump());
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  EXPECT_NE(board->TimerText->text().find("Ends in"), std::string::npos) << board->TimerText->text();
  now = sys().Window().EndsAt + 5;
  Frames(2);
  EXPECT_EQ(board->TimerText->text(), Loc::Get("Events.EventOver"));
}

// A mode's stage stands in every row: the member's as the server sent it, the player's own as it
// stands now, "-" before any, with the stage's picture where the mode has one.
TEST_F(EventViewsTest, BoardRowsShowEachMembersStage) {
  Join();
  const SpritePtr picture = EventBoardRowUI::FlagFor("DE");  // any picture
  ASSERT_NE(picture, nullptr);
  struct Case {
    const char* what;
    std::function<RowStage(std::int32_t)> row_stage;
    std::int32_t own_live;
    const char* other, *none, *own;
    bool icon;
  } cases[] = {
      {"ring cells", [](std::int32_t n) { return RowStage{n < 1 ? "-" : std::to_string(n) + " cells", nullptr}; }, 24,
       "12 cells", "-", "24 cells", false},
      {"a named stop with its picture",
       [picture](std::int32_t n) { return RowStage{"Stop " + std::to_string(std::max(1, n)), picture}; }, 3, "Stop 12",
       "Stop 1", "Stop 3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventScreens screens = TournamentScreens::Of(services->tournament());
    screens.row_stage = c.row_stage;
    screens.own_stage = [live = c.own_live] { return live; };
    EventScreens::Register(std::move(screens));
    popups->CloseAllPopups({});
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
    BoardAnswer a = Board(10, 5);
    for (RowRecord& r : a.rows) r.stage = r.rank == 3 ? 0 : 12;  // the own row's stage as the server last heard it
    sys().ApplyBoardResponse(a, false);
    Frames();
    auto* board = Open<EventBoardPopup>();
    ASSERT_NE(board, nullptr);
    for (int i : {0, 2, 4}) {
      EventBoardRowUI* row = board->RowAt(i);
      ASSERT_NE(row, nullptr);
      ASSERT_TRUE(row->StageText && row->StageIcon);
      EXPECT_EQ(row->StageText->text(), i == 0 ? c.other : i == 2 ? c.none : c.own) << "row " << i;
      EXPECT_TRUE(row->StageText->plainText());
      EXPECT_EQ(row->StageIcon->gameObject()->activeSelf(), c.icon);
    }
    EXPECT_EQ(board->StickyRow->StageText->text(), c.own) << "the pinned copy shows the own stage too";
  }
  // A mode without stages builds rows without the cell.
  EventScreens::Register(TournamentScreens::Of(services->tournament()));
  popups->CloseAllPopups({});
  Frames();
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  sys().ApplyBoardResponse(Board(10, 5), false);
  Frames();
  ASSERT_NE(Open<EventBoardPopup>(), nullptr);
  ASSERT_NE(Open<EventBoardPopup>()->RowAt(0), nullptr);
  EXPECT_FALSE(Open<EventBoardPopup>()->RowAt(0)->StageText);
}

// A window that takes no new members (the server retired the mode, or the join cut-off passed)
// says so on the entry popup's button, which a player who has not joined cannot press.
TEST_F(EventViewsTest, TheEntryPopupSaysWhenJoiningHasClosed) {
  state().Record().HasChosenName = true;
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  Frames();
  auto* join = Open<EventJoinPopup>();
  ASSERT_NE(join, nullptr);
  ASSERT_EQ(net.pending.size(), 1u);
  BoardAnswer open = Board(30, 0, 10, false);
  open.join_closed = true;  // the server's schedule retired the mode
  net.Answer(200, EventWire::WriteBoard(D(), open).dump());
  Frames();
  EXPECT_FALSE(sys().JoinOpen());
  EXPECT_EQ(join->JoinButtonText->text(), Loc::Get("Events.JoiningClosed"));
  EXPECT_FALSE(join->JoinButton->interactable());
  join->OnJoinClicked();
  EXPECT_TRUE(net.pending.empty()) << "nothing is sent";

  // The server opens it again: the next answer says so.
  sys().OpenBoard(nullptr, false);
  ASSERT_EQ(net.pending.size(), 1u);
  net.Answer(200, EventWire::WriteBoard(D(), Board(30, 0, 10, false)).dump());
  Frames();
  EXPECT_TRUE(sys().JoinOpen());

  // With the configuration cached, opening the popup again still asks whether a join is taken.
  popups->CloseAllPopups({});
  Frames();
  sys().state().SetConfig("v1", R"({"bucketSize": 100})");
  ASSERT_FALSE(sys().NeedsServerData());
  EventPopups::Open(EventModeId::Tournament, EventPopupRole::Join, {});
  Frames();
  join = Open<EventJoinPopup>();
  ASSERT_NE(join, nullptr);
  ASSERT_EQ(net.pending.size(), 1u) << "the open that tells a retired mode";
  net.Answer(200, EventWire::WriteBoard(D(), Board(30, 0, 10, false)).dump());
  Frames();
  EXPECT_TRUE(join->JoinButton->interactable());
  EXPECT_EQ(join->JoinButtonText->text(), Loc::Get("Common.Join"));
  EXPECT_TRUE(join->JoinButton->interactable());

  // Refused as closed after all: the button says it, and no warning is needed.
  join->OnJoinClicked();
  ASSERT_EQ(net.pending.size(), 1u);
  BoardAnswer refused;
  refused.error = "RETIRED";
  refused.join_closed = true;
  net.Answer(200, EventWire::WriteBoard(D(), refused).dump());
  Frames();
  EXPECT_EQ(Open<EventJoinPopup>(), join);
  EXPECT_EQ(join->JoinButtonText->text(), Loc::Get("Events.JoiningClosed"));
  EXPECT_FALSE(join->JoinButton->interactable());
}

// A reward table of a mode's preview bands says so under its title; the server's bands do not.
TEST_F(EventViewsTest, ARewardTableSaysWhenItIsAPreview) {
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    EventScreens screens = TournamentScreens::Of(services->tournament());
    screens.rewards_preview = [preview] { return preview; };
    EventScreens::Register(std::move(screens));
    popups->CloseAllPopups({});
    Frames();
    ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Rewards, {}));
    Frames();
    auto* table = Open<EventRewardsPopup>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->TimerText);
    EXPECT_EQ(table->TimerText->gameObject()->activeSelf(), preview);
    if (preview) { EXPECT_EQ(table->TimerText->text(), Loc::Get("Events.Rewards.Preview")); }
  }
}

// A row shows the flag of a known country and none for a missing or unknown one; the own row
// takes the country stored on the device.
TEST_F(EventViewsTest, BoardRowsShowKnownCountriesFlags) {
  EXPECT_NE(EventBoardRowUI::FlagFor("DE"), nullptr);
  EXPECT_EQ(EventBoardRowUI::FlagFor(""), nullptr);
  EXPECT_EQ(EventBoardRowUI::FlagFor("ZZ"), nullptr);
  EXPECT_EQ(EventBoardRowUI::FlagFor("de"), nullptr) << "codes are exact";
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  EventBoardRowUI* row = EventBoardRowUI::Build(canvas, "Row", 60);
  BoardRowView v;
  v.country_code = "FR";
  row->Bind(v, "1");
  EXPECT_TRUE(row->Flag->gameObject()->activeSelf());
  v.country_code = "XX";
  row->Bind(v, "1");
  EXPECT_FALSE(row->Flag->gameObject()->activeSelf());
}

// The climb's own row carries the player's flag as the other rows carry theirs: the server's
// country of the player's row when no country is stored.
TEST_F(EventViewsTest, TheClimbsOwnRowCarriesThePlayersFlag) {
  Join();
  BoardAnswer a = Board(20, 5);
  for (RowRecord& r : a.rows) r.country_code = r.user_id == "me" ? "FR" : "DE";
  ASSERT_TRUE(EventPopups::Open(EventModeId::Tournament, EventPopupRole::Board, {}));
  ASSERT_FALSE(net.pending.empty());
  net.Answer(200, EventWire::WriteBoard(D(), a).dump());
  Frames(4);
  ASSERT_FALSE(sys().Board().empty());
  const std::vector<BoardRowView> rows = EventRankClimbUI::Layout(sys(), 3);
  ASSERT_EQ(rows.size(), 20u);
  ASSERT_TRUE(rows[2].own);
  EXPECT_EQ(rows[2].country_code, "FR");
  EXPECT_EQ(rows[0].country_code, "DE");
}

}  // namespace
}  // namespace orv::events
