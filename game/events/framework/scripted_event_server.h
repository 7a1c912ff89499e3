#pragma once
// A mode's server as a script, for the screens' scenarios, tests and benchmarks: a functions
// client whose answers come at once on the caller's thread, from a bucket the owner lays out
// (the player "me" at a chosen rank, one name written as markup to show it stays plain text).
// A join answers the board with the player joined and nothing owed; a claim answers `result`;
// every other call answers the board as it stands. `script` may answer a call first (a refusal,
// junk, no answer) and return nothing to leave it to the board.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/online/functions_client.h"
#include "wire/events/event_wire.h"

namespace orv::events {

class ScriptedEventServer {
 public:
  struct Bucket {
    std::int32_t members = 60;
    std::int32_t own_rank = 0;  // 0: the player has not joined
    std::function<EventScore(std::int32_t rank)> score = {};
    std::function<std::string(std::int32_t rank)> country = {};  // absent: "DE" for every row
    std::function<std::int32_t(std::int32_t rank)> stage = {};   // absent: 0
    std::int32_t promote = 0, demote = 0;
  };

  explicit ScriptedEventServer(EventModeId mode);
  ~ScriptedEventServer();
  ScriptedEventServer(const ScriptedEventServer&) = delete;
  ScriptedEventServer& operator=(const ScriptedEventServer&) = delete;

  online::FunctionsClient& functions() { return *functions_; }

  // Lays the board of `window` out anew.
  void SetBucket(const EventWindow& window, const Bucket& bucket);
  const BoardAnswer& Board() const { return board_; }
  // For a change to the board; the next answer carries it.
  BoardAnswer& EditBoard() {
    dirty_ = true;
    return board_;
  }
  // The board as the wire writes it (written once per change).
  const std::string& BoardText();

  ResultRecord result;  // what a claim answers
  std::function<std::optional<HttpResponse>(const std::string& function)> script;
  // Adds a mode's own members to an answer the script left to the board (or a claim's).
  std::function<void(const std::string& function, Json& answer)> decorate;
  // Calls it names are answered as the board stands when they come, but their answers are kept
  // back until DeliverHeld(), in the order they came: answers on parallel connections arrive in
  // any order.
  std::function<bool(const std::string& function)> hold;
  void DeliverHeld();
  std::size_t Held() const { return held_.size(); }

  int Requests() const { return requests_; }
  // The calls so far by function name, in order.
  const std::vector<std::string>& Calls() const { return calls_; }
  // The request bodies so far, beside Calls().
  const std::vector<std::string>& Bodies() const { return bodies_; }

 private:
  void Answer(const std::string& function, const std::string& body, HttpCallback done);

  const ModeDescriptor& mode_;
  BoardAnswer board_;
  std::string board_text_;
  bool dirty_ = true;
  int requests_ = 0;
  std::vector<std::string> calls_, bodies_;
  std::vector<std::function<void()>> held_;
  std::unique_ptr<online::FunctionsClient> functions_;
};

}  // namespace orv::events
