#pragma once
// What the event screens need of a mode beyond its event system: the texts' keys, the entry
// button's glyph, the leagues' names and colours, the reward table by league, how a score is
// written, and the mode's own actions (asking for a leaderboard name, the board's progress
// button). A mode registers these once; every screen finds them by the mode's id, and finds the
// mode's system in the game's registry of modes.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "game/events/framework/event_system.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// A row of a mode's own reward section below the rank bands (the asteroid's fields).
struct ExtraRewardRow {
  std::string label;  // final text
  std::vector<Reward> rewards;
  bool marked = false;  // reached: shown with the check
  SpritePtr icon{};     // the stage's picture before the label; none: none
};

// One stop of a mode's route on the entry popup (the asteroid's fields): its icon and tint.
struct RouteStop {
  int glyph = 14;  // kIconPlanet
  Color color = Color::white();
  SpritePtr icon;  // the stage's own picture, drawn untinted in place of the glyph; none: the glyph
  // A picture that is costly to make (generated, not loaded): the popup shows the tinted glyph
  // and puts the pictures in one stop a frame, so a route of them does not stall its first frame.
  std::function<SpritePtr()> make_icon;
  // Whether make_icon can run now without waiting (what it is made from is read on a worker);
  // false leaves this stop and the ones after it on their glyphs for a later frame. Absent: ready.
  std::function<bool()> icon_ready{};
};

// The board header's panel of the stage the player is on (the asteroid's field).
struct BoardStage {
  std::string name;  // final text
  SpritePtr icon;    // none: no icon
  float progress01 = 0;  // the share of the stage cleared
  std::string progress_text{};  // final text beside the bar; empty: the share in percent
};

// A board row's stage cell: how far the member got (its text, final, and an icon or none).
struct RowStage {
  std::string text;
  SpritePtr icon;
};

// The player's own row for a board whose rows lack it: the score to show and the 1-based place
// among the rows (beyond them: last).
struct BoardOwnRow {
  EventScore score;
  std::int32_t rank = 1;
};

// When the board scrolls to centre the own row: at every new place (a new board, a climb) or only
// the first time the popup has an own row (a later place change moves the row without scrolling).
enum class BoardCentring : std::int32_t { EveryPlace = 0, Once };

struct EventScreens {
  EventModeId mode = EventModeId::Tournament;
  // The popup factory's fields of its join, board, claim and reward-table popups (EventPopups, by
  // role); an empty name opens nothing.
  std::array<std::string_view, 4> popup_fields{};
  BoardCentring board_centring = BoardCentring::EveryPlace;
  // Keys; a mode's texts take its title as {0} where they name it.
  std::string title_key;
  std::string join_active_key, join_inactive_key;  // the join popup's description
  // The active description's arguments ({0}, {1}, ...; absent: none), e.g. the route's ends.
  std::function<std::vector<std::string>()> join_active_args;
  std::string counting_key, not_counting_key;      // the board's note: whether runs count yet
  // The board's line in place of its rows: before the bucket is known, with no member in it, when
  // the load failed, and when the server says the mode is off.
  std::string board_loading_key = "Events.Loading";
  std::string board_empty_key = "Events.NoMembers";
  std::string board_failed_key = "Events.LoadFailed";
  std::string board_unavailable_key = "Events.Unavailable";
  std::string progress_key;                        // the board's progress button
  int glyph = 3;                                   // the entry button's icon (kIconPrestige)
  std::int32_t league_count = 1;                   // 1: the mode has no leagues to show
  std::function<std::string(std::int32_t league)> league_name;
  std::function<Color(std::int32_t league)> league_color;
  // The reward table's ranges of a league, by display order, types the client cannot show left out.
  std::function<std::vector<RewardRange>(std::int32_t league)> rewards;
  std::function<std::string(const EventScore&)> format_score;  // absent: big-number notation
  // One reward as the game's own markup ("<sprite=1> 300"), empty for a reward not shown (a
  // locked feature's); absent: "amount type".
  std::function<std::string(const Reward&)> reward_text;
  // Joining asks for a leaderboard name first while this answers false (absent: never asks).
  std::function<bool()> has_chosen_name;
  // Opens the name form; `done` runs when it closes, whatever it did.
  std::function<void(std::function<void()> done)> ask_name;
  std::function<void()> progress;  // the board's progress button (absent: no button)
  // A pull that failed while rows are on show keeps them (false: the failed line replaces them).
  bool board_failure_keeps_rows = false;
  // The own row stands where the live score places it among the others (the server's copy
  // dropped, the rows numbered by place) and moves with the score once a second between answers.
  bool own_row_by_live_score = false;
  // The own row when the board's rows lack the player (a joined player the server has not placed
  // yet); absent or none: the board shows the server's rows alone.
  std::function<std::optional<BoardOwnRow>()> own_row;
  // The board header's stage panel (absent: none).
  std::function<BoardStage()> board_stage;
  // Each row's stage cell from the stage the server sent for the member (absent: the rows have no
  // stage cell), and the player's own stage as it stands now for the own row (absent: the
  // server's).
  std::function<RowStage(std::int32_t stage)> row_stage;
  std::function<std::int32_t()> own_stage;
  // The board's timer line once the window is over.
  std::string event_over_key = "Events.EventOver";
  // The join button's label while the window runs but takes no new members (the last minutes
  // before its end, or a mode the server retired).
  std::string joining_closed_key = "Events.JoiningClosed";
  // A mode with a scene of its own: once joined, the join popup's button enters it (answers
  // false when the mode refused); absent: the join popup hands over to the board.
  std::function<bool()> enter;
  // While this holds an entry waits for it (the main run finishing a planet); absent: never.
  std::function<bool()> enter_wait;
  // A mode played on the main run: while this holds the player is inside it and the entry button
  // shows the board instead of the entry popup; absent: never inside.
  std::function<bool()> inside;
  // A mode's own join (a variant to choose, a run to start); absent: the system's plain join.
  std::function<void(EventSystem::BoardDone done)> join;
  // The toast of a refused join (after the popup redraws), by the answer; empty: none, only the
  // redraw; absent: the framework's (unavailable, not running, connection, could not join).
  std::function<std::string(const BoardReply&)> join_refusal;
  // A line under the join popup's description (the player's progress); absent or empty: none.
  std::function<std::string()> entry_note;
  // The join popup's route of the mode's stages in order, and how many of them the player has
  // reached (drawn opaque, the others at `route_unreached_alpha`); absent: no route.
  std::function<std::vector<RouteStop>()> route;
  std::function<std::int32_t()> route_reached;
  float route_unreached_alpha = 0.35f;
  // Steps that build what the mode's scene makes at entry and keeps for the process (generated
  // textures, synthesised clips): the join popup runs them a few a frame while it shows, so the
  // entry frame finds them made. Each must be cheap to run again and draw nothing.
  std::vector<std::function<void()>> warm_up;
  // A mode's own reason to light the entry button's badge (absent: none), and what pressing the
  // button marks seen of it.
  std::function<bool()> badge;
  std::function<void()> badge_seen;
  // The reward table: the player's rank now (the band holding it is marked; absent or below 1:
  // none), and a section of the mode's own rows after the bands under `extra_title_key`.
  std::function<std::int32_t()> current_rank;
  // The table is the mode's preview, not yet the server's (absent: never): it says so.
  std::function<bool()> rewards_preview;
  std::string extra_title_key;
  std::function<std::vector<ExtraRewardRow>()> extra_rewards;

  // Whether the board centres on the own row at `own_index` (-1: none), having centred on
  // `centred_on` (-1: not yet).
  bool CentresOn(int own_index, int centred_on) const {
    if (own_index < 0 || own_index == centred_on) return false;
    return board_centring == BoardCentring::EveryPlace || centred_on < 0;
  }

  // The result popup: its title, the line of a settled window that owes nothing, the toast of a
  // fetch that gave up, and the line naming the stage reached (absent: none).
  std::string result_title_key = "Events.CompleteTitle";
  std::string no_reward_key = "Events.Result.NoReward";
  std::string results_failed_key = "Messages.Events.ResultsLoadFailed";
  std::function<std::string(std::int32_t stage)> stage_text;
  // The stage that line names, for a mode whose reported stage is not the one it shows (the Dyson
  // event reports its cells and shows the star): live while the result is awaited, and of a
  // result; absent: the mode's reported stage and the result's.
  std::function<std::int32_t()> live_stage;
  std::function<std::int32_t(const ResultRecord&)> result_stage;
  // The stage's picture over that line (absent or none for the stage: no picture).
  std::function<SpritePtr(std::int32_t stage)> stage_icon;
  // One reward of a result as the result popup writes it (the asteroid's counts read "x450");
  // absent or empty for a shown reward: as the reward table writes it.
  std::function<std::string(const Reward&)> result_reward_text;
  // The score the player's run of the last joined window reached, shown by a result when the
  // server's best is gone (a window settled without a reward); absent: none.
  std::function<EventScore()> run_score;

  std::string FormatScore(const EventScore& s) const;
  std::string RewardText(const Reward& r) const;
  std::string LeagueName(std::int32_t league) const;
  Color LeagueColor(std::int32_t league) const;

  // The reward table of rank bands over the mode's bucket as it stands (the board's member count,
  // else `bucket_size`, else the configured bucket size): the ranges a band hands out, in order.
  static std::vector<RewardRange> BandRewards(const EventSystem& sys, const std::vector<RankBand>& bands,
                                              std::int32_t bucket_size = 0);

  // Registered for the process; a second registration of a mode replaces the first.
  static void Register(EventScreens screens);
  static const EventScreens* Of(EventModeId mode);
  // The leaderboard name form every mode's join asks for (the online feature's popup, opened by
  // id); `done` runs when it closes, or at once without a popup controller.
  static void AskLeaderboardName(std::function<void()> done);
  // The mode's system in the game's registry, or null.
  static EventSystem* SystemOf(EventModeId mode);
};

}  // namespace orv::events
