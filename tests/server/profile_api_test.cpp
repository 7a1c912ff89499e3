// The leaderboard profile call against a real server: the server judges names by the client's
// own rules, stores the trimmed name, and forgets it with the account.
#include <gtest/gtest.h>

#include "test_server.h"
#include "wire/events/leaderboard_identity.h"
#include "wire/rules/nickname_rules.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::TestServer;

class ProfileApi : public ::testing::Test {
 protected:
  TestServer t;
  TestServer::Session guest = t.Anonymous();

  Answer Update(const Json& body, const std::string& token) {
    return t.Post("/functions/updatetournamentprofile", body, token);
  }
  Answer Name(const std::string& name) {
    return Update({{"playerName", name}, {"countryCode", "de"}, {"alwaysOn", false}}, guest.id_token);
  }
};

TEST_F(ProfileApi, AnAcceptedNameIsStoredTrimmedForGuestsToo) {
  const Answer a = Name("  Star Miner 7 ");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.text, R"({"success":true,"message":"","disabled":false,"playerName":"Star Miner 7"})");
  const auto stored = t.server().profile_store().GetPlayerProfile(guest.uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->player_name, "Star Miner 7");
  EXPECT_EQ(stored->country_code, "DE");
  EXPECT_EQ(stored->updated_ms, t.now_ms());

  // A second change replaces the first; the name is the same call's case-insensitive function.
  ASSERT_EQ(t.Post("/functions/UpdateTournamentProfile", Json{{"playerName", "Nova"}}, guest.id_token).status, 200);
  EXPECT_EQ(t.server().profile_store().GetPlayerProfile(guest.uid)->player_name, "Nova");
  EXPECT_EQ(t.server().profile_store().GetPlayerProfile(guest.uid)->country_code, "");
}

// Every name the client's form refuses is refused by the server with the same verdict, and every
// name it accepts is accepted: the two read one set of rules.
TEST_F(ProfileApi, TheServerAgreesWithTheClientsRulesOnEveryName) {
  using online::NicknameRules;
  using online::NicknameVerdict;
  struct Case {
    const char* name;
    NicknameVerdict verdict;
    const char* code;
  };
  const Case cases[] = {
      {"Nova", NicknameVerdict::Ok, ""},
      {"abc", NicknameVerdict::Ok, ""},
      {"Phuc Nguyen", NicknameVerdict::Ok, ""},  // a name, not a phonetic spelling
      {"Fuk Wing", NicknameVerdict::Ok, ""},
      {"Classic Miner", NicknameVerdict::Ok, ""},  // banned letters inside a longer word
      {"ab", NicknameVerdict::Length, "NAME_LENGTH"},
      {"   ab   ", NicknameVerdict::Length, "NAME_LENGTH"},  // counted after trimming
      {"sixteen chars xx", NicknameVerdict::Length, "NAME_LENGTH"},
      {"", NicknameVerdict::Length, "NAME_LENGTH"},
      {"Nova_1", NicknameVerdict::InvalidCharacters, "NAME_CHARACTERS"},
      {"N\xC3\xB6va", NicknameVerdict::InvalidCharacters, "NAME_CHARACTERS"},
      {"<b>Nova</b>", NicknameVerdict::InvalidCharacters, "NAME_CHARACTERS"},
      {"Nova\tStar", NicknameVerdict::InvalidCharacters, "NAME_CHARACTERS"},
      {"shit", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},
      {"big SHIT head", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},
      {"sh1t", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},     // i as 1
      {"5h17", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},     // s, i, t as digits
      {"b4st4rd", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},  // a as 4
      {"p0rn star", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},  // o as 0
      {"n4z1", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},
      {"F u c k", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},  // spelled out
      {"fuuuck", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},   // stretched
      {"fvck", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},     // v for u
      {"Phuck", NicknameVerdict::Profanity, "NAME_NOT_ALLOWED"},    // ph for f
  };
  for (const auto& c : cases) {
    ASSERT_EQ(NicknameRules::Check(c.name), c.verdict) << "client: " << c.name;
    const Answer a = Name(c.name);
    if (c.verdict == NicknameVerdict::Ok) {
      EXPECT_EQ(a.status, 200) << c.name << ": " << a.text;
      EXPECT_EQ(a.body["playerName"], NicknameRules::Normalize(c.name)) << c.name;
    } else {
      EXPECT_EQ(a.status, 400) << c.name << ": " << a.text;
      EXPECT_EQ(a.body["success"], false) << c.name;
      EXPECT_EQ(a.body.value("error", ""), c.code) << c.name;
      EXPECT_FALSE(a.body.value("message", "").empty()) << c.name;
    }
  }
  // The last accepted name is the stored one; refusals changed nothing.
  EXPECT_EQ(t.server().profile_store().GetPlayerProfile(guest.uid)->player_name, "Classic Miner");
}

// A chosen name never passes for another player's guest name, which the boards show for players
// without one: "Guest" and six digits is refused however it is cased or spaced, unless it is the
// caller's own guest name.
TEST_F(ProfileApi, NoNameTakesTheGuestNameOfAnotherPlayer) {
  const std::string own = events::GuestName(guest.uid);
  const std::string other = own == "Guest123456" ? "Guest654321" : "Guest123456";
  struct Case {
    std::string name;
    int status;
  };
  const Case cases[] = {
      {other, 400},
      {"guest" + other.substr(5), 400},
      {"GUEST " + other.substr(5, 3) + " " + other.substr(8), 400},
      {own, 200},
      {"guest " + own.substr(5), 200},  // the caller's own, as it likes to spell it
      {"Guest12345", 200},               // five digits: no guest name has them
      {"Guest012345", 200},              // no guest number starts with 0
      {"Guest1234567", 200},
      {"Guest Star", 200},
  };
  for (const Case& c : cases) {
    const Answer a = Name(c.name);
    EXPECT_EQ(a.status, c.status) << c.name << ": " << a.text;
    if (c.status != 200) {
      EXPECT_EQ(a.body["error"], "NAME_NOT_ALLOWED") << c.name;
    }
  }
  EXPECT_EQ(t.server().profile_store().GetPlayerProfile(guest.uid)->player_name, "Guest Star");
}

TEST_F(ProfileApi, MalformedRequestsAndDeletedAccounts) {
  struct Case {
    const char* what;
    Json body;
  };
  const Case cases[] = {
      {"no name", Json::object()},
      {"a number for the name", {{"playerName", 7}}},
      {"a three-letter country", {{"playerName", "Nova"}, {"countryCode", "DEU"}}},
      {"a country with digits", {{"playerName", "Nova"}, {"countryCode", "D1"}}},
      {"a country that is not text", {{"playerName", "Nova"}, {"countryCode", 49}}},
  };
  for (const auto& c : cases) {
    const Answer a = Update(c.body, guest.id_token);
    EXPECT_EQ(a.status, 400) << c.what << ": " << a.text;
    EXPECT_EQ(a.body.value("error", ""), "INVALID_REQUEST") << c.what;
  }
  EXPECT_FALSE(t.server().profile_store().GetPlayerProfile(guest.uid));
  EXPECT_EQ(Update({{"playerName", "Nova"}}, "").status, 401);

  ASSERT_EQ(Name("Nova").status, 200);
  ASSERT_EQ(t.Post("/functions/deleteAccount", Json::object(), guest.id_token).status, 200);
  EXPECT_FALSE(t.server().profile_store().GetPlayerProfile(guest.uid)) << "the profile goes with the account";
  EXPECT_EQ(Name("Nova").status, 410);
  // A write racing a deletion finds no user and stores nothing.
  PlayerProfileRecord late{guest.uid, "Nova", "", t.now_ms()};
  EXPECT_FALSE(t.server().profile_store().PutPlayerProfile(late));
  EXPECT_FALSE(t.server().profile_store().GetPlayerProfile(guest.uid));
}

}  // namespace
}  // namespace orv::server
