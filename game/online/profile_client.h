#pragma once
// The leaderboard name on the server ("updatetournamentprofile"). The server judges the name by
// the same rules as the nickname form; the name it stored becomes the local user record's
// nickname, and a refusal leaves the record as it was.
#include <functional>
#include <optional>
#include <string>

namespace orv::online {

class FunctionsClient;

struct ProfileClient {
  static constexpr const char* FunctionName = "updatetournamentprofile";
  static constexpr int TimeoutSeconds = 10;
  // (accepted, the message to show on a refusal or a failure; empty on success).
  using Done = std::function<void(bool ok, std::string message)>;

  static void UpdateName(FunctionsClient& functions, const std::string& name, const std::string& country_code, Done done);
  // The request body, and the reading of an answer (ok: status 200; body: the text, if any).
  static std::string RequestBody(const std::string& name, const std::string& country_code, bool always_on);
  struct Outcome {
    bool accepted = false;
    std::string stored_name;  // the name as the server stored it
    std::string message;      // localised, on a refusal or a failure
  };
  static Outcome ReadAnswer(bool ok, const std::optional<std::string>& body);
};

}  // namespace orv::online
