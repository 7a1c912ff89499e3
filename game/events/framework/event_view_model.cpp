#include "game/events/framework/event_view_model.h"

#include <algorithm>
#include <cstdint>
#include <string>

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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the space at `at` (ASCII, no-break U+00A0, narrow no-break U+202F), 0 if none.
std::size_t SpaceAt(const std::string& s, std::size_t at) {
  if (at < s.size() && s[at] == ' ') return 1;
  if (s.compare(at, 2, "\xC2\xA0") == 0) return 2;
  if (s.compare(at, 3, "\xE2\x80\xAF") == 0) return 3;
  return 0;
}

// The unit's text for `number`, with the space between the number and the unit word taken out on
// whichever side of the number the language writes its unit. The unit comes from formatting a
// stand-in amount of it, which names that unit even where the real amount is zero.
std::string AgainstItsNumber(int unit, std::int64_t amount, const std::string& number) {
  static constexpr double kUnitSeconds[4] = {86400, 3600, 60, 1};
  const double per = kUnitSeconds[static_cast<std::size_t>(unit)];
  std::string text = LocDuration::Format(10 * per, 1, false, true);
  const std::size_t first = text.find_first_of("0123456789");
  // Digits of another script: the language's own text of the amount, as it stands.
  if (first == std::string::npos) return LocDuration::Format(static_cast<double>(amount) * per, 1, false, true);
  std::size_t end = first;
  while (end < text.size() && IsDigit(text[end])) ++end;
  std::size_t from = first;
  for (std::size_t n : {1u, 2u, 3u})
    if (first >= n && SpaceAt(text, first - n) == n) {
      from = first - n;
      break;
    }
  end += SpaceAt(text, end);
  return text.substr(0, from) + number + text.substr(end);
}

}  // namespace

std::string EventViewModel::Timer(std::int64_t seconds, int units) {
  const DurationParts p = DurationParts::Split(static_cast<double>(std::max<std::int64_t>(seconds, 0)), units, true);
  std::string out;
  for (int i = p.first; i <= p.last; ++i) {
    // A minor unit's number in two digits, as in "9h 02min".
    const std::int64_t amount = p.units[static_cast<std::size_t>(i)];
    std::string number = std::to_string(amount);
    if (i != p.first && number.size() < 2) number.insert(0, 1, '0');
    if (!out.empty()) out += ' ';
    out += AgainstItsNumber(i, amount, number);
  }
  return out;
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
