#include "game/events/framework/event_view_model.h"

#include <algorithm>
#include <cstdint>

#include "game/core/loc_duration.h"
#include "game/events/framework/window_clock.h"

namespace orv::events {

BoardView EventViewModel::Board(const EventSystem& system, std::size_t top_rows) {
  BoardView v;
  v.member_count = system.MemberCount();
  v.league_index = system.LeagueIndex();
  const std::string uid = system.Uid();
  // Only members who scored are placed: the zones are counted among them, as the settlement does.
  std::int32_t scored = 0;
  for (const RowRecord& row : system.Board())
    if (row.best.HasScore()) ++scored;
  const std::int32_t promote = system.PromoteCount(), demote = system.DemoteCount();
  std::optional<BoardRowView> own;
  std::int32_t index = 0;
  for (const RowRecord& row : system.Board()) {
    ++index;
    BoardRowView r;
    const bool placed = row.best.HasScore();
    r.rank = !placed ? 0 : row.rank > 0 ? row.rank : index;
    r.name = row.player_name;
    r.country_code = row.country_code;
    r.score = row.best;
    r.stage = row.stage;
    r.own = !uid.empty() && row.user_id == uid;
    // The own row shows the country stored on this device, which may be newer than the server's.
    if (r.own && !system.CountryCode().empty()) r.country_code = system.CountryCode();
    r.promotes = placed && promote > 0 && r.rank <= promote;
    // In 64 bits: the zone sizes are the server's and may be anything up to the largest int.
    r.demotes = placed && demote > 0 && std::int64_t{scored} > std::int64_t{promote} + demote &&
                std::int64_t{r.rank} > std::int64_t{scored} - demote;
    if (v.rows.size() < top_rows) v.rows.push_back(r);
    else if (r.own) own = r;
  }
  if (own) {
    v.rows.push_back(*own);
    v.own_pinned = true;
  }
  return v;
}

ButtonView EventViewModel::Button(const EventSystem& system) {
  ButtonView v;
  if (!system.Enabled()) return v;
  const EventWindow w = system.Window();
  const std::int64_t now = system.Now();
  v.badge = system.ShowNotification();
  v.joined = system.IsJoined();
  if (system.ResultDue()) {
    v.phase = ButtonPhase::Results;
  } else if (w.IsActive) {
    v.phase = ButtonPhase::Running;
    v.seconds = w.SecondsLeft(now);
  } else {
    v.phase = ButtonPhase::Starts;
    v.seconds = w.SecondsToStart(now);
  }
  if (v.phase != ButtonPhase::Results) v.timer = Timer(v.seconds);
  return v;
}

ClaimView EventViewModel::Claim(const ResultRecord& result, const RewardRegistry& rewards) {
  ClaimView v;
  v.key = result.key;
  v.final_rank = result.final_rank;
  v.member_count = result.member_count;
  v.league_index = result.league_index;
  v.new_league_index = result.new_league_index;
  v.promoted = result.Promoted();
  v.demoted = result.Demoted();
  v.best = result.best;
  for (const Reward& r : rewards.Sorted(result.rewards))
    if (!r.type.empty() && r.amount > 0 && rewards.Knows(r.type)) v.rewards.push_back(r);
  return v;
}

std::string EventViewModel::Timer(std::int64_t seconds) {
  // The language's own unit words once the game has installed them.
  return LocDuration::Format(static_cast<double>(std::max<std::int64_t>(seconds, 0)), 2, true, true);
}

}  // namespace orv::events

namespace orv::events {

CountdownLine EventViewModel::Countdown(const EventWindow& w, std::int64_t now, bool board, const std::string& over_key) {
  CountdownLine line;
  if (!w.IsActive && board) {
    line.key = over_key;
    return line;
  }
  const double seconds = static_cast<double>(std::max<std::int64_t>(0, w.IsActive ? w.SecondsLeft(now) : w.SecondsToStart(now)));
  line.key = w.IsActive ? "Common.EndsIn" : "Common.StartsIn";
  line.value = EventWindowClock::FormatCountdown(seconds);
  line.minutes = EventWindowClock::CountdownMinutes(seconds);
  return line;
}

}  // namespace orv::events
