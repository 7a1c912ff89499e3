#pragma once
// A tournament over a scripted server, for the screens' scenarios and benchmarks: a fixed clock
// inside a running window, a bucket of `members` players (one name written as markup, to show it
// stays plain text), the player at a chosen rank, and answers the functions client gets at once.
#include <cstdint>
#include <memory>
#include <string>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/tournament/tournament_services.h"

namespace orv::events {

class TournamentDemo {
 public:
  struct Options {
    std::int32_t members = 100;
    std::int32_t own_rank = 37;  // 0: the player has not joined
    std::int32_t league = 2;
    bool result_owed = false;     // a finished window's result waits to be claimed
    std::int32_t unscored = 0;    // the last members of the board have no score yet
  };
  explicit TournamentDemo(Options options);
  ~TournamentDemo();

  TournamentServices& services() { return *services_; }
  Tournament& tournament() { return services_->tournament(); }
  EventSystem& system() { return tournament().system(); }
  // The board answer the server gives, and the same as the wire's text.
  const BoardAnswer& Board() const { return server_.Board(); }
  std::string BoardText() { return server_.BoardText(); }
  ResultRecord Result() const;
  std::int64_t Now() const { return now_; }
  int Requests() const { return server_.Requests(); }
  // Every member's score times `factor` in the answers that follow (a board that moves).
  void ScaleScores(double factor);

 private:
  Options options_;
  std::int64_t now_;
  ScriptedEventServer server_{EventModeId::Tournament};
  std::unique_ptr<TournamentServices> services_;
};

}  // namespace orv::events
