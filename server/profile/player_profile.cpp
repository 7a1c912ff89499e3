/*
 * Answers the call that changes a player's leaderboard name and country. It checks the body's
 * shape first, then the name rules, then whether the name passes for another guest's, and the
 * first failure becomes the reply, so nothing is written until these checks pass. The store
 * decides last and refuses when the account is gone. Success and refusal share one JSON form,
 * which a refusal extends with an error code.
 */
#include "server/profile/player_profile.h"

#include "engine/platform/log.h"
#include "wire/events/leaderboard_identity.h"
#include "wire/rules/nickname_rules.h"

namespace orv::server {
namespace {

using online::NicknameRules;
using online::NicknameVerdict;

constexpr const char* kOwner = "Profile";

// The tournament answer's form: success, a text for the player, the switch-off flag.
FunctionReply Refusal(int status, const std::string& code, const std::string& message) {
  Json j = {{"success", false}, {"message", message}, {"disabled", false}, {"error", code}};
  // By default dump throws on invalid UTF-8; replacing it makes sure a bad string still gets an
  // answer.
  return {status, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

// Empty, or two ASCII letters (upper-cased on the way in).
bool ReadCountry(const Json& body, std::string& out) {
  auto it = body.find("countryCode");
  // A missing, null or empty country is valid and leaves out untouched, which for the caller means
  // an empty code.
  if (it == body.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  std::string c = it->get<std::string>();
  if (c.empty()) return true;
  if (c.size() != 2) return false;
  for (char& ch : c) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    // Checked after upper-casing, with ASCII ranges and no locale: "us" becomes "US" and "u1" is
    // refused. A single two-byte UTF-8 letter passes the size test but fails here.
    if (ch < 'A' || ch > 'Z') return false;
  }
  out = std::move(c);
  return true;
}

}  // namespace

void ProfileFunctions::RegisterWith(FunctionRegistry& registry) {
  // The handler captures this, so the object must outlive any call the registry makes to it.
  registry.Register("updatetournamentprofile", [this](const FunctionCall& c) { return UpdateProfile(c); },
                    http::Lane::Write);
}

FunctionReply ProfileFunctions::UpdateProfile(const FunctionCall& call) {
  const Json& body = *call.body;
  auto name_it = body.find("playerName");
  if (name_it == body.end() || !name_it->is_string())
    return Refusal(400, "INVALID_REQUEST", "playerName must be a string");
  std::string country;
  if (!ReadCountry(body, country)) return Refusal(400, "INVALID_REQUEST", "countryCode must be two letters");

  const std::string& raw = name_it->get_ref<const std::string&>();
  switch (NicknameRules::Check(raw)) {
    case NicknameVerdict::Ok: break;
    case NicknameVerdict::Length:
      return Refusal(400, "NAME_LENGTH", "A name has " + std::to_string(NicknameRules::MinLength) + " to " +
                                             std::to_string(NicknameRules::MaxLength) + " characters.");
    case NicknameVerdict::InvalidCharacters:
      return Refusal(400, "NAME_CHARACTERS", "A name has only letters, digits and spaces.");
    case NicknameVerdict::Profanity:
      return Refusal(400, "NAME_NOT_ALLOWED", "This name is not allowed.");
  }
  // Another player's guest name would show this one as them on every board.
  if (events::PassesForAnotherGuest(raw, call.uid))
    return Refusal(400, "NAME_NOT_ALLOWED", "This name is not allowed.");

  PlayerProfileRecord rec;
  rec.uid = call.uid;
  // The name is stored in normalized form, which can differ from what the player typed.
  rec.player_name = NicknameRules::Normalize(raw);
  rec.country_code = std::move(country);
  rec.updated_ms = call.now_ms;
  if (!profiles_.PutPlayerProfile(rec)) return Refusal(410, "ACCOUNT_DELETED", "This account was deleted.");
  log::Info(kOwner, "user " + call.uid + " changed the leaderboard name");

  // Sends back the stored name, so the client can show what others will see.
  Json j = {{"success", true}, {"message", ""}, {"disabled", false}, {"playerName", rec.player_name}};
  return {200, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace orv::server
