#pragma once
// A mode's four cloud functions over the functions client. Every answer is read with the shared
// wire reader (each member type-checked); a request that did not get through, an answer that is
// not the mode's record or a refused call all end in exactly one callback with `success` false,
// never an exception. A refusal that carries a body keeps its flags (throttled, notActive, ...).
#include <functional>
#include <vector>

#include "game/online/functions_client.h"
#include "wire/events/event_wire.h"

namespace orv::events {

inline constexpr const char* kConnectionFailed = "Connection failed. Please try again.";
inline constexpr const char* kNotReady = "Messages.NotReady";

struct BoardReply {
  BoardAnswer answer;
  Json body;  // the answer as read (null without a readable one), for a mode's own members
  bool connection_failed = false;  // no answer at all (down, timed out, no token)
  bool unreadable = false;         // an answer that is not the mode's record
};

struct ClaimReply {
  ClaimAnswer answer;
  bool connection_failed = false;
  bool unreadable = false;
};

class EventClient {
 public:
  using BoardDone = std::function<void(BoardReply)>;
  using ClaimDone = std::function<void(ClaimReply)>;

  // No functions client: every call answers NotReady at once.
  EventClient(const ModeDescriptor& mode, online::FunctionsClient* functions) : mode_(&mode), functions_(functions) {}

  bool Ready() const { return functions_ != nullptr; }
  const ModeDescriptor& mode() const { return *mode_; }

  void Open(const OpenRequest& r, BoardDone done) const;
  void Join(const OpenRequest& r, BoardDone done) const;
  // `members`: the mode's own members of the report (an object; every mode's members win).
  void Submit(const SubmitRequest& r, BoardDone done, const Json& members = Json()) const;
  void Claim(ClaimDone done) const;

  // What a transport outcome reads as (public for the table tests of junk answers).
  static BoardReply ReadBoard(const ModeDescriptor& mode, bool ok, const std::optional<std::string>& body);
  static ClaimReply ReadClaim(const ModeDescriptor& mode, bool ok, const std::optional<std::string>& body);
  // A result's rewards held to the schedule file's bounds (entries and amount of each).
  static void BoundRewards(std::vector<Reward>& rewards);
  static BoardReply NotReadyBoard();
  static ClaimReply NotReadyClaim();

 private:
  void SendBoard(const char* function, const Json& body, BoardDone done) const;

  const ModeDescriptor* mode_;
  online::FunctionsClient* functions_;
};

}  // namespace orv::events
