#pragma once
// The leaderboard profile: "updatetournamentprofile" stores the name and country a player shows
// to others. The name is judged by the same rules the client's nickname form uses, so a name the
// game refuses is refused here too, whichever client sent it.
#include <string>

#include "server/http/functions.h"
#include "server/profile/profile_store.h"

namespace orv::server {

class ProfileFunctions {
 public:
  explicit ProfileFunctions(ProfileStore& profiles) : profiles_(profiles) {}
  void RegisterWith(FunctionRegistry& registry);

  FunctionReply UpdateProfile(const FunctionCall& call);

 private:
  ProfileStore& profiles_;
};

}  // namespace orv::server
