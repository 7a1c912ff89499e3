/*
 * Decides which event mode plays in each of a week's two slots and whether, and under what name, a
 * mode is shown. Raw comma lists become tokens, the week number picks one by position, and the
 * token is looked up in a table filled by registrations. The configured texts, the registered
 * modes and the parsed lists share one process-wide state, where a change only marks the lists
 * stale and the next query parses them. Turn searches run on a LineupPlan value, either built from
 * that state or made directly from raw texts.
 */
#include "wire/rules/event_calendar.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace orv::online {
namespace {

// Seconds from Monday midnight: one day to Tuesday, four days to Friday.
std::int64_t SlotOffset(EventSlot slot) { return slot == EventSlot::Weekday ? 86400 : 345600; }

std::string TrimLower(std::string_view s) {
  // The unsigned char parameter matters: std::isspace is undefined for the negative values a plain
  // char may hold.
  auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  std::string out(s);
  // Invariant lower case: tokens are ASCII; other bytes pass unchanged and simply match nothing.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct LineupState {
  std::map<EventId, EventLineup::Member> members;
  std::string weekend, weekday, review;
  bool parsed = false;
  std::vector<std::string> weekend_tokens, weekday_tokens;
  std::vector<EventCalendar::Entry> review_entries;
};

// Built on first use, so a registration that runs during static initialisation finds it ready.
LineupState& S() {
  static LineupState s;
  return s;
}

}  // namespace

EventCalendar::Entry EventCalendar::NoEvent() { return {"none", EventId::None, EventSlot::Weekend}; }

namespace {
// Filled by static registrations in other files: built on first use, whatever the start order.
std::vector<EventCalendar::Entry>& CalendarTable() {
  static std::vector<EventCalendar::Entry> entries;
  return entries;
}
}  // namespace

const std::vector<EventCalendar::Entry>& EventCalendar::Entries() { return CalendarTable(); }

void EventCalendar::Register(Entry entry) {
  Entry taken;
  // "none" is reserved because a list uses it to leave a week empty. Names are compared exactly
  // while list tokens arrive in lower case, so a name with capitals would register but match no
  // list.
  if (entry.Id == EventId::None || entry.Name.empty() || entry.Name == "none" || TryFind(entry.Name, taken))
    throw std::invalid_argument("event calendar: the token \"" + entry.Name + "\" cannot be registered");
  CalendarTable().push_back(std::move(entry));
}

// TryNextTurn returns the first match it meets, so this order is what makes that match the
// earliest turn.
const std::vector<EventSlot>& EventCalendar::Slots() {
  static const std::vector<EventSlot> slots = {EventSlot::Weekday, EventSlot::Weekend};
  return slots;
}

int EventCalendar::StartIsoWeekday(EventSlot slot) { return slot == EventSlot::Weekday ? 2 : 5; }

const char* EventCalendar::SlotName(EventSlot slot) { return slot == EventSlot::Weekday ? "weekday" : "weekend"; }

bool EventCalendar::TrySlotStartingOn(int iso_weekday, EventSlot& slot) {
  for (EventSlot s : Slots()) {
    if (StartIsoWeekday(s) == iso_weekday) {
      slot = s;
      return true;
    }
  }
  // The output is overwritten on failure too, so a caller cannot keep an earlier value in it.
  slot = EventSlot::Weekend;
  return false;
}

std::int64_t EventCalendar::WeekStart(std::int64_t week) { return AnchorMondayUtc + week * WeekSeconds; }

std::int64_t EventCalendar::WeekIndex(std::int64_t t) {
  const std::int64_t d = t - AnchorMondayUtc;
  std::int64_t q = d / WeekSeconds;
  // One second before the anchor, d is -1 and truncates to week 0; the step down makes it week -1.
  if (d % WeekSeconds != 0 && d < 0) --q;
  return q;
}

std::int64_t EventCalendar::SlotStart(EventSlot slot, std::int64_t week, int start_hour) {
  return WeekStart(week) + SlotOffset(slot) + static_cast<std::int64_t>(start_hour) * HourSeconds;
}

std::int64_t EventCalendar::LastSlotStart(EventSlot slot, std::int64_t t, int h) {
  const std::int64_t w = WeekIndex(t);
  const std::int64_t s = SlotStart(slot, w, h);
  // A start exactly at t counts as begun here, while NextSlotStart wants one strictly later. At
  // the very start of a slot the two therefore give t and the start one week on.
  return t >= s ? s : SlotStart(slot, w - 1, h);
}

std::int64_t EventCalendar::NextSlotStart(EventSlot slot, std::int64_t t, int h) {
  const std::int64_t w = WeekIndex(t);
  const std::int64_t s = SlotStart(slot, w, h);
  return t < s ? s : SlotStart(slot, w + 1, h);
}

// These tokens are also the fallback in PickForWeek, which can use them only if they are
// registered.
const char* EventCalendar::DefaultFor(EventSlot slot) { return slot == EventSlot::Weekday ? "dyson,exo" : "solar"; }

EventSlot EventCalendar::HomeSlot(EventId id) {
  for (const Entry& e : Entries())
    if (e.Id == id) return e.HomeSlot;
  return EventSlot::Weekend;
}

// Empty pieces are dropped but duplicates stay, so a token listed twice gets two places in the
// rotation. "Solar, ,exoplanet" gives "solar" and "exo".
std::vector<std::string> EventCalendar::Parse(std::string_view raw) {
  std::vector<std::string> out;
  while (!raw.empty()) {
    const std::size_t comma = raw.find(',');
    std::string piece = TrimLower(raw.substr(0, comma));
    if (piece == "exoplanet") piece = "exo";
    if (!piece.empty()) out.push_back(std::move(piece));
    if (comma == std::string_view::npos) break;
    raw.remove_prefix(comma + 1);
  }
  return out;
}

// Only a list without any token falls back to the default; "none" is a token, so it keeps the slot
// empty.
std::vector<std::string> EventCalendar::Tokens(EventSlot slot, std::string_view raw) {
  auto tokens = Parse(raw);
  return tokens.empty() ? Parse(DefaultFor(slot)) : tokens;
}

bool EventCalendar::TryFind(std::string_view token, Entry& entry) {
  for (const Entry& e : Entries()) {
    if (e.Name == token) {
      entry = e;
      return true;
    }
  }
  entry = Entry{};
  return false;
}

std::string EventCalendar::TokenForWeek(const std::vector<std::string>& tokens, std::int64_t week) {
  if (tokens.empty()) return "none";
  const auto n = static_cast<std::int64_t>(tokens.size());
  // The second modulo handles weeks before the anchor: with two tokens, week -1 gives (-1 + 2) % 2
  // = 1, the second token.
  return tokens[static_cast<std::size_t>(((week % n) + n) % n)];
}

EventCalendar::Entry EventCalendar::PickForWeek(EventSlot slot, const std::vector<std::string>& tokens,
                                                std::int64_t week, const AvailabilityTest& test) {
  const std::string token = TokenForWeek(tokens, week);
  // A planned gap stays a gap; the fallback below is only for a token that is unknown or not
  // available.
  if (token == "none") return NoEvent();
  Entry e;
  if (TryFind(token, e) && (!test || test(e.Id))) return e;
  // The fallback takes the week's position in the default list, not in the configured one: weekday
  // week 3 gives 3 % 2 = 1, "exo".
  const std::string fallback = TokenForWeek(Parse(DefaultFor(slot)), week);
  if (TryFind(fallback, e) && (!test || test(e.Id))) return e;
  return NoEvent();
}

EventCalendar::Entry EventCalendar::PickForWeek(EventSlot slot, std::string_view raw, std::int64_t week,
                                                const AvailabilityTest& test) {
  return PickForWeek(slot, Tokens(slot, raw), week, test);
}

std::vector<EventCalendar::Entry> EventCalendar::ReviewEntries(std::string_view raw) {
  std::vector<Entry> out;
  for (const std::string& token : Parse(raw)) {
    Entry e;
    if (!TryFind(token, e)) continue;
    // Several tokens may share an id; the first one listed supplies the name.
    if (std::none_of(out.begin(), out.end(), [&](const Entry& x) { return x.Id == e.Id; })) out.push_back(e);
  }
  return out;
}

// --- line-up ---

void EventLineup::Configure(std::string weekend, std::string weekday, std::string review) {
  S().weekend = std::move(weekend);
  S().weekday = std::move(weekday);
  S().review = std::move(review);
  RaiseChanged();
}

const std::string& EventLineup::Raw(EventSlot slot) { return slot == EventSlot::Weekday ? S().weekday : S().weekend; }

const std::string& EventLineup::RawReview() { return S().review; }

void EventLineup::Register(EventId id, Member member) {
  // Registering an id again replaces its earlier callbacks.
  S().members[id] = std::move(member);
  RaiseChanged();
}

void EventLineup::RaiseChanged() {
  Invalidate();
  // A refresh may register again; walk a copy.
  std::vector<std::function<void()>> refreshes;
  for (const auto& [id, m] : S().members)
    if (m.Refresh) refreshes.push_back(m.Refresh);
  // The lists are already marked stale, so a refresh that asks for tokens sees the new ones.
  // Registering from a refresh starts another full round inside this one, so a refresh must not do
  // so every time.
  for (auto& r : refreshes) r();
}

void EventLineup::Invalidate() { S().parsed = false; }

void EventLineup::EnsureParsed() {
  LineupState& s = S();
  if (s.parsed) return;
  s.weekend_tokens = EventCalendar::Tokens(EventSlot::Weekend, s.weekend);
  s.weekday_tokens = EventCalendar::Tokens(EventSlot::Weekday, s.weekday);
  // Review tokens are resolved against the table here, so an entry registered later appears only
  // after the next Invalidate. Availability is not cached; each pick asks for it again.
  s.review_entries = EventCalendar::ReviewEntries(s.review);
  s.parsed = true;
}

const std::vector<std::string>& EventLineup::TokensOf(EventSlot slot) {
  EnsureParsed();
  return slot == EventSlot::Weekday ? S().weekday_tokens : S().weekend_tokens;
}

bool EventLineup::IsAvailable(EventId id) {
  auto it = S().members.find(id);
  // An unregistered mode or one without this callback counts as unavailable, unlike an empty test
  // in a plan, which lets every mode through.
  return it != S().members.end() && it->second.Available && it->second.Available();
}

EventCalendar::Entry EventLineup::PickInWeek(EventSlot slot, std::int64_t week) {
  return EventCalendar::PickForWeek(slot, TokensOf(slot), week, [](EventId id) { return IsAvailable(id); });
}

bool EventLineup::TryRunningTurn(EventId id, std::int64_t now, int h, std::int64_t d, Turn& turn) {
  return Plan().TryRunningTurn(id, now, h, d, turn);
}

bool EventLineup::TryNextTurn(EventId id, std::int64_t now, int h, Turn& turn) {
  return Plan().TryNextTurn(id, now, h, turn);
}

LineupPlan EventLineup::Plan() {
  LineupPlan p;
  p.WeekendTokens = TokensOf(EventSlot::Weekend);
  p.WeekdayTokens = TokensOf(EventSlot::Weekday);
  // The token lists are copies, but this test still reads the live registry, so a plan made here
  // follows later registrations and stays bound to the main thread.
  p.Available = [](EventId id) { return IsAvailable(id); };
  return p;
}

// --- the line-up as a value ---

LineupPlan LineupPlan::FromRaw(std::string_view weekend, std::string_view weekday,
                               EventCalendar::AvailabilityTest available) {
  LineupPlan p;
  p.WeekendTokens = EventCalendar::Tokens(EventSlot::Weekend, weekend);
  p.WeekdayTokens = EventCalendar::Tokens(EventSlot::Weekday, weekday);
  p.Available = std::move(available);
  return p;
}

const std::vector<std::string>& LineupPlan::TokensOf(EventSlot slot) const {
  return slot == EventSlot::Weekday ? WeekdayTokens : WeekendTokens;
}

EventCalendar::Entry LineupPlan::PickInWeek(EventSlot slot, std::int64_t week) const {
  return EventCalendar::PickForWeek(slot, TokensOf(slot), week, Available);
}

bool LineupPlan::TryRunningTurn(EventId id, std::int64_t now, int h, std::int64_t d, Turn& turn) const {
  const std::int64_t w = EventCalendar::WeekIndex(now);
  // A turn can run past Monday: one that starts on Friday and lasts four days is still on during
  // Monday, when its week is w - 1. Turns that began two or more weeks back are not found.
  for (std::int64_t week : {w, w - 1}) {
    for (EventSlot slot : {EventSlot::Weekend, EventSlot::Weekday}) {
      const std::int64_t s = EventCalendar::SlotStart(slot, week, h);
      if (s <= now && now < s + d) {
        auto pick = PickInWeek(slot, week);
        // When slots overlap, a slot playing another mode does not end the search; the other slot
        // or week may still match.
        if (pick.Id == id) {
          turn = {slot, s, pick.Name};
          return true;
        }
      }
    }
  }
  turn = Turn{};
  return false;
}

bool LineupPlan::TryNextTurn(EventId id, std::int64_t now, int h, Turn& turn) const {
  const std::int64_t w = EventCalendar::WeekIndex(now);
  for (std::int64_t week = w; week <= w + 12; ++week) {
    for (EventSlot slot : EventCalendar::Slots()) {
      const std::int64_t s = EventCalendar::SlotStart(slot, week, h);
      // Skips a turn starting exactly now, which TryRunningTurn already covers for any positive
      // duration.
      if (s <= now) continue;
      auto pick = PickInWeek(slot, week);
      if (pick.Id == id) {
        turn = {slot, s, pick.Name};
        return true;
      }
    }
  }
  turn = Turn{};
  return false;
}

std::optional<std::string> EventLineup::PickedInWeek(EventId id, std::int64_t week) {
  for (EventSlot slot : EventCalendar::Slots()) {
    auto pick = PickInWeek(slot, week);
    if (pick.Id == id) return pick.Name;
  }
  return std::nullopt;
}

bool EventLineup::ReviewListActive() {
  if (!ShowEverything || !ShowEverything()) return false;
  EnsureParsed();
  // A review text whose tokens are all unknown leaves no entries, and the normal rules then apply.
  return !S().review_entries.empty();
}

std::optional<std::string> EventLineup::ReviewName(EventId id) {
  EnsureParsed();
  for (const auto& e : S().review_entries)
    if (e.Id == id) return e.Name;
  return std::nullopt;
}

// The order of the tests sets their rank: an active review list decides alone, then a mode that
// holds the player stays shown whatever its slot, then show-everything asks only for a pick this
// week. Otherwise the mode must be running.
bool EventLineup::Has(EventId id, std::int64_t now) {
  if (ReviewListActive()) return ReviewName(id).has_value();
  auto it = S().members.find(id);
  if (it == S().members.end()) return false;
  const Member& m = it->second;
  if (m.HoldsPlayer && m.HoldsPlayer()) return true;
  if (ShowEverything && ShowEverything()) return PickedInWeek(id, EventCalendar::WeekIndex(now)).has_value();
  const auto r = m.RunningSlot ? m.RunningSlot() : std::nullopt;
  if (!r) return false;
  for (const auto& [other_id, other] : S().members) {
    if (other_id == id) continue;
    // A mode that holds the player claims its slot: if another one does so in the slot this mode
    // runs in, this mode is hidden.
    if (other.HoldsPlayer && other.HoldsPlayer() && other.RunningSlot && other.RunningSlot() == r) return false;
  }
  return true;
}

std::optional<std::string> EventLineup::NameFor(EventId id, std::int64_t now) {
  if (ReviewListActive()) return ReviewName(id);
  const std::int64_t w = EventCalendar::WeekIndex(now);
  auto it = S().members.find(id);
  if (it != S().members.end() && it->second.RunningSlot) {
    if (auto r = it->second.RunningSlot()) {
      // The running slot is asked first because a mode may be picked in both slots under different
      // names. If this week's pick there is another mode, the search over both slots decides.
      auto pick = PickInWeek(*r, w);
      if (pick.Id == id) return pick.Name;
    }
  }
  return PickedInWeek(id, w);
}

void EventLineup::Reset() {
  // Clears the members, texts and parsed lists; the calendar table and ShowEverything keep their
  // contents.
  S() = LineupState{};
}

}  // namespace orv::online
