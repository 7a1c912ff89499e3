#pragma once
// The weekly event calendar and the line-up of event modes. Weeks count from one anchor Monday
// (UTC); each week has a weekday slot (Tuesday) and a weekend slot (Friday), and each slot plays the
// token of its rotation list at position week mod length. All times are 64-bit Unix seconds so the
// calendar runs past 2038 on client and server alike.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::online {

enum class EventSlot : std::int32_t { Weekend = 0, Weekday = 1 };
// A line-up member's identity (the calendar's own numbering, not stored). The names are the built
// modes'; a new mode takes a free number and registers its tokens (CalendarEntryRegistration).
enum class EventId : std::int32_t { None = 0, Solar = 1, Asteroid = 2, Dyson = 3, Exoplanet = 4, Terraform = 5 };

class EventCalendar {
 public:
  struct Entry {
    std::string Name;  // empty for "not found"
    EventId Id = EventId::None;
    EventSlot HomeSlot = EventSlot::Weekend;
    // The variant a join in this token's turn plays ("solo", "fleet"); empty: the mode's default.
    std::string Variant{};
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  using AvailabilityTest = std::function<bool(EventId)>;

  static constexpr std::int64_t AnchorMondayUtc = 1794787200;  // Monday 2026-11-16 00:00:00 UTC
  static constexpr std::int64_t WeekSeconds = 604800;
  static constexpr std::int64_t HourSeconds = 3600;

  static Entry NoEvent();
  // The registered line-up tokens (each mode registers its own from its folder).
  static const std::vector<Entry>& Entries();
  // A token already taken, "none" or an entry without an id is refused (std::invalid_argument).
  static void Register(Entry entry);
  static const std::vector<EventSlot>& Slots();  // in the order they start within a week
  static int StartIsoWeekday(EventSlot slot);
  static const char* SlotName(EventSlot slot);
  // The first slot (week order) starting on the ISO weekday (1 = Monday); Weekend when none.
  static bool TrySlotStartingOn(int iso_weekday, EventSlot& slot);

  static std::int64_t WeekStart(std::int64_t week);
  static std::int64_t WeekIndex(std::int64_t unix_seconds);  // floor division; negative before the anchor
  static std::int64_t SlotStart(EventSlot slot, std::int64_t week, int start_hour);
  static std::int64_t LastSlotStart(EventSlot slot, std::int64_t unix_seconds, int start_hour);
  static std::int64_t NextSlotStart(EventSlot slot, std::int64_t unix_seconds, int start_hour);

  static const char* DefaultFor(EventSlot slot);
  static EventSlot HomeSlot(EventId id);
  static std::vector<std::string> Parse(std::string_view raw);
  static std::vector<std::string> Tokens(EventSlot slot, std::string_view raw);
  static bool TryFind(std::string_view token, Entry& entry);
  static std::string TokenForWeek(const std::vector<std::string>& tokens, std::int64_t week);
  static Entry PickForWeek(EventSlot slot, const std::vector<std::string>& tokens, std::int64_t week,
                           const AvailabilityTest& test = {});
  static Entry PickForWeek(EventSlot slot, std::string_view raw, std::int64_t week,
                           const AvailabilityTest& test = {});
  static std::vector<Entry> ReviewEntries(std::string_view raw);
};

struct CalendarEntryRegistration {
  explicit CalendarEntryRegistration(EventCalendar::Entry entry) { EventCalendar::Register(std::move(entry)); }
};

// A line-up as a value: the two rotation lists and which modes may be picked. Stateless and safe to
// share between threads (the server computes every mode's turns with one); the client's
// EventLineup answers through one built from its registry.
struct LineupPlan {
  struct Turn {
    EventSlot Slot = EventSlot::Weekend;
    std::int64_t StartsAt = 0;
    std::string Name;
  };
  std::vector<std::string> WeekendTokens, WeekdayTokens;  // parsed (EventCalendar::Tokens)
  EventCalendar::AvailabilityTest Available;              // empty: every mode may be picked

  static LineupPlan FromRaw(std::string_view weekend, std::string_view weekday,
                            EventCalendar::AvailabilityTest available = {});
  const std::vector<std::string>& TokensOf(EventSlot slot) const;
  EventCalendar::Entry PickInWeek(EventSlot slot, std::int64_t week) const;
  // The turn of the mode that covers now (this or the previous week, start <= now < start + d).
  bool TryRunningTurn(EventId id, std::int64_t now, int start_hour, std::int64_t duration_seconds, Turn& turn) const;
  // The mode's first turn starting after now, within this and the next 12 weeks.
  bool TryNextTurn(EventId id, std::int64_t now, int start_hour, Turn& turn) const;
};

// The configured lists and the registered event modes. Main thread only.
class EventLineup {
 public:
  struct Member {
    std::function<bool()> Available;
    std::function<bool()> HoldsPlayer;
    std::function<std::optional<EventSlot>()> RunningSlot;
    std::function<void()> Refresh;
  };
  using Turn = LineupPlan::Turn;

  // Show-everything mode: the client wires the app-wide switch in; the server leaves it off.
  static inline std::function<bool()> ShowEverything;

  static void Configure(std::string weekend, std::string weekday, std::string review);
  static const std::string& Raw(EventSlot slot);
  static const std::string& RawReview();
  static void Register(EventId id, Member member);
  static void RaiseChanged();
  static void Invalidate();
  static const std::vector<std::string>& TokensOf(EventSlot slot);
  static bool IsAvailable(EventId id);
  static EventCalendar::Entry PickInWeek(EventSlot slot, std::int64_t week);
  static bool TryRunningTurn(EventId id, std::int64_t now, int start_hour, std::int64_t duration_seconds, Turn& turn);
  static bool TryNextTurn(EventId id, std::int64_t now, int start_hour, Turn& turn);
  static std::optional<std::string> PickedInWeek(EventId id, std::int64_t week);
  static bool ReviewListActive();
  static std::optional<std::string> ReviewName(EventId id);
  static bool Has(EventId id, std::int64_t now);
  static std::optional<std::string> NameFor(EventId id, std::int64_t now);
  // The configured lists and the registry's availability as a value.
  static LineupPlan Plan();

  // Back to an empty registry and empty texts (tests, a new run of the server's engine).
  static void Reset();

 private:
  static void EnsureParsed();
};

}  // namespace orv::online
