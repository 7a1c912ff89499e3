/*
 * Sends a leaderboard name to the server and turns the answer into either a stored name or a
 * localised message. UpdateName posts the body from RequestBody through FunctionsClient and has
 * ReadAnswer judge the reply; the local nickname changes only on acceptance, before the caller's
 * callback runs.
 */
#include "game/online/profile_client.h"

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/localization/localization.h"
#include "game/online/functions_client.h"
#include "game/seams/online_hooks.h"
#include "wire/rules/event_calendar.h"
#include "wire/rules/nickname_rules.h"

namespace orv::online {
namespace {
constexpr const char* kLog = "Profile";
}

std::string ProfileClient::RequestBody(const std::string& name, const std::string& country_code, bool always_on) {
  Json j = {{"playerName", name}, {"countryCode", country_code}, {"alwaysOn", always_on}};
  // The replace handler turns invalid UTF-8 in the name into U+FFFD, where the default one would
  // throw; -1 keeps the JSON on one line.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ProfileClient::Outcome ProfileClient::ReadAnswer(bool ok, const std::optional<std::string>& body) {
  Outcome out;
  const auto parsed = body ? ParseJson(*body) : std::nullopt;
  const bool object = parsed && parsed->is_object();
  // Members of another type read as absent: the answer is outside input.
  const auto member = [&](const char* name) -> const Json* {
    if (!object) return nullptr;
    const auto it = parsed->find(name);
    return it == parsed->end() ? nullptr : &*it;
  };
  const Json* success = member("success");
  // Status 200 is not enough: success must be a real true, and an answer without a string
  // playerName falls through to the network message.
  if (ok && success && success->is_boolean() && success->get<bool>()) {
    // success is non-null only when parsed holds an object, so parsed needs no further check.
    const auto it = parsed->find("playerName");
    if (it != parsed->end() && it->is_string()) {
      out.accepted = true;
      out.stored_name = it->get<std::string>();
      return out;
    }
  }
  // The server's refusal codes are the form's own rules: say it in the form's words.
  const Json* error = member("error");
  // A missing body, broken JSON or a non-string error leaves the code empty, which ends in the
  // network message.
  const std::string code = error && error->is_string() ? error->get<std::string>() : std::string();
  if (code == "NAME_LENGTH")
    out.message = Loc::Get("Messages.Nickname.Length", NicknameRules::MinLength, NicknameRules::MaxLength);
  else if (code == "NAME_CHARACTERS")
    out.message = Loc::Get("Messages.Nickname.InvalidCharacters");
  else if (code == "NAME_NOT_ALLOWED")
    out.message = Loc::Get("Messages.Nickname.Profanity");
  else
    out.message = Loc::Get("Messages.Account.Network");
  return out;
}

void ProfileClient::UpdateName(FunctionsClient& functions, const std::string& name, const std::string& country_code,
                               Done done) {
  // An unset hook counts as false.
  const bool always_on = EventLineup::ShowEverything && EventLineup::ShowEverything();
  functions.SendAuthedPost(
      FunctionName, RequestBody(name, country_code, always_on),
      [done](bool ok, std::optional<std::string> body) {
        Outcome out = ReadAnswer(ok, body);
        if (out.accepted) {
          // Takes the name from the answer, not the one sent, so the record follows the server if
          // the two differ.
          UserController::SetNickname(out.stored_name);
          log::Info(kLog, "Leaderboard name stored.");
        } else {
          log::Warn(kLog, "The leaderboard name was not stored.");
        }
        if (done) done(out.accepted, out.message);
      },
      TimeoutSeconds);
}

}  // namespace orv::online
