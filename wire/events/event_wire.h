#pragma once
// The records of the four calls of every mode, written and read by the same code on the client and
// on the server. The C++ records are one set for all modes; their JSON form follows the mode's
// descriptor: the tournament's member names ("tournament", "leaderboard", "includeLeaderboard",
// leagues, a flat claim answer) or the modes' ("window", "bucket", "includeBoard", a claim answer
// holding the result), and the score as "best" {sm, se}, as "points" / "score", or as "level".
// Names are plain text on the wire: the client escapes markup where it shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "wire/events/event_schedule.h"
#include "wire/events/event_score.h"
#include "wire/events/mode_descriptor.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

struct OpenRequest {
  std::string player_name, country_code, content_version;
  bool include_board = false;
  std::string granted_key;  // open: the last result granted on the device; join: none
  std::string variant;      // join of a mode with variants
  bool always_on = false;   // informational: the server uses its own configuration
  std::string slot;         // informational: the server derives the slot itself
  bool rolling = false;     // informational: the window's kind, told as "rolling" or "weekly"
};

struct SubmitRequest {
  EventScore score;
  std::int32_t stage = 0;  // the mode's stage member (field, stop, planet, ...)
  std::string player_name, country_code, content_version;
  bool include_board = false;
  bool always_on = false;
  std::string slot;
  bool rolling = false;
};

struct PlayerRecord {
  std::string user_id, player_name;
  bool has_chosen_name = false;
  std::int32_t league_index = 1;
  bool joined = false;
  EventScore best;
  std::int32_t stage = 0;
  std::int32_t rank = 0;  // 0: unranked
  std::string variant;
};

struct RowRecord {
  std::string user_id, player_name, country_code;
  EventScore best;
  std::int32_t stage = 0;
  std::int64_t best_at = 0, joined_at = 0;  // Unix seconds
  std::int32_t rank = 0;
};

struct ResultRecord {
  std::string key;
  std::int32_t league_index = 1, new_league_index = 1;
  std::int32_t final_rank = 0, member_count = 0;
  EventScore best;
  std::int32_t stage = 0;
  std::vector<Reward> rewards;
  bool claimed = false;
  std::int64_t created_at = 0, expires_at = 0;  // Unix seconds

  bool Promoted() const { return league_index < new_league_index; }
  bool Demoted() const { return new_league_index < league_index; }
};

struct BoardAnswer {
  bool success = false;
  std::string message;
  bool disabled = false;
  std::string error;               // the refusal's code; empty on success
  std::int64_t retry_after_ms = 0;  // with "THROTTLED"
  std::int64_t server_time = 0;
  std::optional<EventWindow> window;
  std::optional<PlayerRecord> player;
  std::vector<RowRecord> rows;
  bool rows_included = false;
  std::int32_t member_count = 0;
  std::int32_t promote_count = 0, demote_count = 0;  // the tournament's promotion record
  std::optional<ResultRecord> pending_result;
  bool unsettled = false;
  std::optional<ResultRecord> last_result;
  std::string content_version;
  std::optional<Json> config;
  bool joined = false, join_closed = false, improved = false, not_joined = false, not_active = false,
       throttled = false, rejected = false, pending_reward_blocked = false;
};

struct ClaimAnswer {
  bool success = false;
  std::string message;
  bool disabled = false;
  std::string error;
  bool already_claimed = false, nothing_to_claim = false;
  std::optional<ResultRecord> result;  // the tournament writes its key, newLeagueIndex and rewards flat
};

// Members a mode adds to a board answer's text after those every mode writes, each as
// `,"key":value` (MemberText writes them): the player's, each row's (by its index in the rows,
// none beyond `rows`' size) and the answer's own.
struct BoardMembers {
  std::string player;
  std::vector<std::string> rows;
  std::string answer;
};

// Appends members to `out` as the board's text writes values (the library's dump of each).
class MemberText {
 public:
  explicit MemberText(std::string& out) : out_(out) {}
  void Int(const char* key, std::int64_t v);
  void Real(const char* key, double v);
  // `json` is a value's text as the library dumps it.
  void Raw(const char* key, std::string_view json);

 private:
  void Key(const char* key);
  std::string& out_;
};

class EventWire {
 public:
  static Json WriteOpen(const ModeDescriptor& d, const OpenRequest& r, bool join);
  static Json WriteSubmit(const ModeDescriptor& d, const SubmitRequest& r);
  static Json WriteBoard(const ModeDescriptor& d, const BoardAnswer& a);
  // WriteBoard's text (as its dump with invalid UTF-8 replaced), written without building it.
  static std::string WriteBoardText(const ModeDescriptor& d, const BoardAnswer& a);
  // The same with a mode's members: WriteBoard's text with them added to its objects.
  static std::string WriteBoardText(const ModeDescriptor& d, const BoardAnswer& a, const BoardMembers& members);
  static Json WriteClaim(const ModeDescriptor& d, const ClaimAnswer& a);

  // Absent members keep their defaults; a member of the wrong type fails the read (the name of
  // the member in `error`).
  static std::optional<OpenRequest> ReadOpen(const ModeDescriptor& d, const Json& j, std::string* error);
  static std::optional<SubmitRequest> ReadSubmit(const ModeDescriptor& d, const Json& j, std::string* error);
  static std::optional<BoardAnswer> ReadBoard(const ModeDescriptor& d, const Json& j, std::string* error);
  static std::optional<ClaimAnswer> ReadClaim(const ModeDescriptor& d, const Json& j, std::string* error);
};

}  // namespace orv::events
