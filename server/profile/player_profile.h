#pragma once
// The leaderboard profile: "updatetournamentprofile" stores the name and country a player shows
// to others. The name is judged by the same rules the client's nickname form uses, so a name the
// game refuses is refused here too, whichever client sent it.
#include <string>

#include "server/http/functions.h"
#include "server/storage/storage.h"

namespace orv::server {

class ProfileFunctions {
 public:
  explicit ProfileFunctions(Storage& storage) : storage_(storage) {}
  void RegisterWith(FunctionRegistry& registry);

  FunctionReply UpdateProfile(const FunctionCall& call);

 private:
  Storage& storage_;
};

}  // namespace orv::server
