#pragma once
// What the event screens show, as plain values built from an event system: the board (the top
// rows, the own row pinned below them when it is further down, the league's promotion and
// relegation lines), the entry button (badge, phase and its timer) and the claim popup. Names are
// untrusted plain text: the views set them with SetPlainText, never as markup.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/framework/event_system.h"

namespace orv::events {

struct BoardRowView {
  std::int32_t rank = 0;  // 0: no score yet (shown "-", outside both zones)
  std::string name;  // plain text
  std::string country_code;
  EventScore score;
  std::int32_t stage = 0;  // the mode's stage the member reached (0: none sent)
  bool own = false;
  bool promotes = false, demotes = false;  // inside the league's top or bottom lines
};

struct BoardView {
  std::vector<BoardRowView> rows;  // the top rows in rank order, then the pinned own row
  bool own_pinned = false;         // the last row is the player's, below the top rows
  std::int32_t member_count = 0;
  std::int32_t league_index = 1;
};

enum class ButtonPhase : std::int32_t { Hidden = 0, Starts, Running, Results };

struct ButtonView {
  ButtonPhase phase = ButtonPhase::Hidden;
  bool badge = false;
  bool joined = false;
  std::int64_t seconds = 0;  // to the start (Starts) or to the end (Running)
  std::string timer;         // Timer(seconds): "2d 03h", "3h 12m", "4m 05s"
};

struct ClaimView {
  std::string key;
  std::int32_t final_rank = 0, member_count = 0;
  std::int32_t league_index = 1, new_league_index = 1;
  bool promoted = false, demoted = false;
  EventScore best;
  std::vector<Reward> rewards;  // by display order; unknown types are not shown
};

// A popup's timer line: its key and the countdown it takes as {0} (empty for a key without one),
// and the whole minutes it shows, so the line is rewritten only when they change.
struct CountdownLine {
  std::string key, value;
  std::int64_t minutes = 0;
};

class EventViewModel {
 public:
  static BoardView Board(const EventSystem& system, std::size_t top_rows = 10);
  static ButtonView Button(const EventSystem& system);
  static ClaimView Claim(const ResultRecord& result, const RewardRegistry& rewards);
  // The entry button's timer: at most `units` units, from the largest non-zero one, each written
  // against its number in the language's own unit ("2d 18h", "9h 02min", "2T 18Std"), so two units
  // read at the caption's smallest size in the narrow column.
  static std::string Timer(std::int64_t seconds, int units = 2);
  // The entry and board popups' timer, in the HUDs' units ("Ends in 2 d 18 h 40 min"): to the end
  // while the window runs; else to the next start on the entry popup, and `over_key` on the board,
  // whose window has ended.
  static CountdownLine Countdown(const EventWindow& w, std::int64_t now, bool board, const std::string& over_key);
};

}  // namespace orv::events
