// Reading the server's answer to a leaderboard name: only a successful answer that names the
// stored name counts; the refusal codes come back in the nickname form's own words.
#include <gtest/gtest.h>

#include "engine/platform/json_record.h"
#include "game/localization/localization.h"
#include "game/online/profile_client.h"
#include "wire/rules/nickname_rules.h"

namespace orv::online {
namespace {

// Each row pairs the call's outcome with a body, so the same parser is tried on replies that
// succeeded, were refused or never came. A row that is not accepted must still give a message to
// show, and the generic network text covers whatever has no wording of its own.
TEST(ProfileClient, AnswersAreReadStrictly) {
  const std::string network = Loc::Get("Messages.Account.Network");
  struct Case {
    const char* what;
    bool ok;
    std::optional<std::string> body;
    bool accepted;
    // Holds the stored name when `accepted` is true and the expected message otherwise; the loop
    // picks the field to compare by the same flag.
    std::string name_or_message;
  };
  const Case cases[] = {
      {"stored", true, R"({"success":true,"message":"","disabled":false,"playerName":"Star Miner"})", true, "Star Miner"},
      {"success without the stored name", true, R"({"success":true})", false, network},
      {"success false on 200", true, R"({"success":false,"playerName":"Nova"})", false, network},
      {"not JSON", true, "success:true playerName", false, network},
      {"no answer", false, std::nullopt, false, network},
      {"banned word", false, R"({"success":false,"error":"NAME_NOT_ALLOWED","message":"x"})", false,
       Loc::Get("Messages.Nickname.Profanity")},
      {"characters", false, R"({"success":false,"error":"NAME_CHARACTERS"})", false,
       Loc::Get("Messages.Nickname.InvalidCharacters")},
      {"length", false, R"({"success":false,"error":"NAME_LENGTH"})", false,
       Loc::Get("Messages.Nickname.Length", NicknameRules::MinLength, NicknameRules::MaxLength)},
      {"deleted account", false, R"({"success":false,"error":"ACCOUNT_DELETED"})", false, network},
      // Members of another type once threw out of the answer's completion.
      {"success as text", true, R"({"success":"true","playerName":"Nova"})", false, network},
      {"error as a number", false, R"({"success":false,"error":7})", false, network},
      {"stored name as a number", true, R"({"success":true,"playerName":5})", false, network},
      {"an array", true, R"([true,"Nova"])", false, network},
  };
  for (const auto& c : cases) {
    const auto out = ProfileClient::ReadAnswer(c.ok, c.body);
    // EXPECT rather than ASSERT, so one failing row does not hide the rest, and `c.what` names the
    // row.
    EXPECT_EQ(out.accepted, c.accepted) << c.what;
    EXPECT_EQ(c.accepted ? out.stored_name : out.message, c.name_or_message) << c.what;
  }
}

// The quote in a"b would end the JSON string early if it were pasted in unescaped. Parsing the
// body back checks the values without depending on member order or spacing.
TEST(ProfileClient, TheBodyCarriesTheNameAsText) {
  const auto body = ParseJson(ProfileClient::RequestBody("a\"b", "DE", true));
  // Must stop the test on failure, since the lines below dereference `body`.
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["playerName"], "a\"b");
  EXPECT_EQ((*body)["countryCode"], "DE");
  EXPECT_EQ((*body)["alwaysOn"], true);
}

}  // namespace
}  // namespace orv::online
