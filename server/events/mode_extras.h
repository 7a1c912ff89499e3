#pragma once
// What a mode adds to the event engine's four functions beyond what every mode does: members of
// its own in a report (read and bounded before anything is stored, then stored), a seat at the
// join, and members of its own in the answers EventWire wrote. The engine looks a mode's extras up
// by its descriptor; modes without any have none.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "server/events/event_seat_store.h"
#include "server/events/event_store.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"

namespace orv::server {

struct ExtrasRefusal {
  std::string code, message;
  // Above 0: not refused for good but too soon, answered THROTTLED with this wait.
  std::int64_t retry_after_ms = 0;
};

// What a report's transaction read and stored of the mode's own rows, for its answer: the ring
// (read once, its row locked, for the check and the change) and, once applied, the member's seat
// and the bucket's star as stored.
struct ExtrasSeen {
  std::int64_t growth_since_ms = 0;  // where the member's score bound starts (set before the check)
  bool ring_read = false;
  EventRing ring;
  bool applied = false;
  EventSeat own;
  std::int32_t planet = 1;
};

class ModeExtras {
 public:
  virtual ~ModeExtras() = default;

  // A report may carry no points yet ("points" absent or 0): its own members are still news.
  static bool NoPoints(const Json& body);
  // A report whose score equals the stored best is taken for its own members (the best and its
  // time stay as they are).
  virtual bool TakesUnchangedScore() const { return true; }
  // A report answered within the spacing between reports (a column claim answers a tap): then
  // only its own members are taken; its score counts only when spaced as any report's.
  virtual bool Unthrottled(const Json& /*body*/) const { return false; }

  // A report written unflushed (a best, a drain) unless it carries what must survive a crash.
  virtual bool Durable(const Json& /*body*/) const { return false; }

  virtual void OnJoin(const EventMember& member) = 0;
  // In the report's transaction: the report's own members against the member's stored row, before
  // anything is stored; what was read goes to `seen`.
  virtual std::optional<ExtrasRefusal> Check(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage,
                                             std::int64_t now_ms, ExtrasSeen& seen) = 0;
  // In the same transaction, after the report was taken: stores its own members; what the answer
  // carries of it goes to `answer`, what is stored to `seen`.
  virtual void Apply(SqlTx& tx, const Json& body, const EventMember& member, std::int32_t stage, std::int64_t now_ms,
                     ExtrasSeen& seen, Json& answer) = 0;
  // Adds the mode's members to an answer EventWire wrote: the player's row (of `member`, when
  // joined), the bucket's rows, "pendingResult", "lastResult" and a claim's "result" (of `uid`).
  // `seen`: what a report's transaction stored, not read again.
  virtual void Decorate(Json& answer, const std::optional<EventMember>& member, const std::string& uid,
                        std::int64_t now_ms, const ExtrasSeen* seen = nullptr) = 0;
  // Decorate's members as text (the same answer's text, byte for byte) for a board answer that
  // carries no result; `rows` holds the seats of its rows, read with them, when they are in it.
  // False: the mode adds them only through Decorate.
  virtual bool Members(const events::BoardAnswer& /*a*/, const std::optional<EventMember>& /*member*/,
                       std::int64_t /*now_ms*/, const ExtrasSeen* /*seen*/,
                       const std::vector<std::optional<EventSeat>>* /*rows*/, const Json& /*extra*/,
                       events::BoardMembers& /*out*/) {
    return false;
  }
  // At settlement, in its transaction: the members of its own each result keeps (`extras_json`),
  // read from rows that are pruned before the results are.
  virtual void KeepWithResults(SqlTx& tx, std::int64_t bucket_id, std::vector<EventResult>& results) = 0;

 protected:
  // The members a result kept at settlement (`kept`, its extras_json) added to its answer `out`;
  // false for a result settled before they were kept (its members are then read from the rows).
  static bool PutKept(Json& out, const std::string& kept);
};

// Every mode's extras by descriptor (null where a mode has none), over one seat store.
std::array<std::unique_ptr<ModeExtras>, events::kMaxEventModes> MakeModeExtras(EventSeatStore& seats, const events::EventsConfig& config);

}  // namespace orv::server
