// The cloud functions against a real server: every answer code, the compare-and-set under a
// race, hostile payloads, deletion and the tombstone.
#include <atomic>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "test_server.h"
#include "wire/save/save_payload.h"

namespace orv::server {
namespace {

using testing::Answer;
using testing::TestServer;

// Stands for an account with real progress. SaveThenLoadGivesTheRecordBack compares the loaded
// summary with this whole object, so a member added here must also come back from the server.
Json RichSummary() {
  return {{"galaxy", 3}, {"planet", 4}, {"highestGalaxy", 3}, {"planetsCleared", 25}, {"lifetimePlanets", 40},
          {"prestiges", 2}, {"playtimeSec", 7200}, {"gems", 150}, {"hasPurchases", false}, {"nickname", "Nova"}};
}
// Counterpart of RichSummary for a game just begun: the position is 1/1 and the progress counters
// are zero, while playtimeSec is 30, so a fresh save need not have zero playtime. Over a stored
// RichSummary it is refused with FRESH_OVER_RICH; as a first save or over another fresh one it is
// taken.
Json FreshSummary() {
  return {{"galaxy", 1}, {"planet", 1}, {"highestGalaxy", 1}, {"planetsCleared", 0}, {"lifetimePlanets", 0},
          {"prestiges", 0}, {"playtimeSec", 30}, {"gems", 0}, {"hasPurchases", false}, {"nickname", ""}};
}

// Goes through the game's own encoder, so a refusal of an upload built on it must come from
// something other than the payload. The galaxy argument changes the payload alone; the summary
// sent beside it is chosen separately and need not agree.
std::string ValidPayload(std::int32_t galaxy = 3) {
  LocalSaveSnapshot s;
  s.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", galaxy));
  s.Entries.push_back(LocalSaveEntry::String("orvantis.playerdata", R"({"credits":{"mantissa":1.5,"exponent":12}})"));
  s.Nickname = "Nova";
  return SavePayload::Encode(s);
}

// Builds a complete request that passes the member checks, so a test changes just the part it is
// about. The schema default of 457 matters once a save is stored: a test that stored 500 has to
// pass its schema on each later upload, or it would hear SCHEMA_TOO_OLD instead of the code it
// wants.
Json Upload(std::int32_t version, const std::string& payload, Json summary = RichSummary(), std::int32_t schema = 457) {
  return {{"payload", payload},
          {"saveVersion", version},
          {"schemaVersion", schema},
          {"syncedBuild", 456},
          {"knownKeys", {"orvantis.playerdata", "orvantis.galaxy"}},
          {"knownKeyPrefixes", {"orvantis.sector.best.g"}},
          {"deviceId", "0123456789abcdef0123456789abcdef"},
          {"summary", std::move(summary)}};
}

// A binary snapshot written by hand, for payloads the game's writer would never make.
struct RawSnapshot {
  // Left open to the cases, which write counts, types and lengths field by field after the header
  // and can stop at whatever byte they like.
  BinaryWriter w;
  // Returns the snapshot itself so a case can go on writing in one expression, as in
  // r.Header().w.I32(-1). The magic must point to at least four characters, since exactly four are
  // read and no terminator is looked for.
  RawSnapshot& Header(const char* magic = "OVCS", std::uint8_t format = 1) {
    w.Raw(std::string_view(magic, 4));
    w.U8(format);
    return *this;
  }
  // The bytes are compressed and encoded correctly whatever they hold, so a malformed snapshot
  // gets past the Base64 and gzip layers and has to be refused by the reading of the snapshot
  // itself.
  std::string Payload() const { return codec::Base64Encode(codec::GzipCompress(w.bytes())); }
};

std::string GzipBomb() {
  // A valid header claiming one text entry whose key is 64 MiB of zeros: tiny compressed,
  // far past the inflate cap.
  RawSnapshot r;
  r.Header();
  r.w.I32(1);
  r.w.U8(0);
  // 64 << 20 is 67,108,864 bytes, which fits the 32-bit length written next, so the cast loses
  // nothing.
  const std::size_t n = 64u << 20;
  // The length is true: that many zeros do follow. The payload is therefore not a case of a key
  // running past the end, and its inflated size is what has to stop it.
  r.w.VarUint(static_cast<std::uint32_t>(n));
  r.w.Raw(Bytes(n, 0));
  return r.Payload();
}

// Each test gets a server and an account of its own, so saves, versions and deletions do not carry
// over between tests.
class CloudSaveApi : public ::testing::Test {
 protected:
  TestServer t;
  // Must stay declared after the server: members are initialised in declaration order, and this
  // one signs in through it.
  TestServer::Session user = t.EmailUser("saver@example.com");

  // Takes the token apart from the body so a test can call as a guest, as another account or, with
  // an empty string, with no token.
  Answer Call(const std::string& fn, const Json& body, const std::string& token) {
    return t.Post("/functions/" + fn, body, token);
  }
  Answer Save(const Json& body) { return Call("saveCloudSave", body, user.id_token); }
  Answer Load() { return Call("loadCloudSave", Json::object(), user.id_token); }
};

TEST_F(CloudSaveApi, SaveThenLoadGivesTheRecordBack) {
  // An account with nothing stored is a normal answer, 200 with exists false, and not an error the
  // client would have to tell from a failure.
  const Answer empty = Load();
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.body["success"], true);
  EXPECT_EQ(empty.body["exists"], false);

  const std::string payload = ValidPayload();
  const Answer saved = Save(Upload(1, payload));
  ASSERT_EQ(saved.status, 200) << saved.text;
  // The reply's members, in the order the client's record reads them.
  EXPECT_EQ(saved.text, R"({"success":true,"saveVersion":1,"serverUpdatedAtMs":)" + std::to_string(t.now_ms()) +
                            R"(,"error":"","retryAfterMs":0})");

  // Moves the clock between saving and loading so the two times differ. The load must then report
  // now minus 5000, the moment of the save; a server that stamped the time of the load would fail
  // here.
  t.Advance(5000);
  const Answer loaded = Load();
  ASSERT_EQ(loaded.status, 200);
  EXPECT_EQ(loaded.body["exists"], true);
  EXPECT_EQ(loaded.body["payload"], payload);
  EXPECT_EQ(loaded.body["saveVersion"], 1);
  EXPECT_EQ(loaded.body["schemaVersion"], 457);
  EXPECT_EQ(loaded.body["serverUpdatedAtMs"], t.now_ms() - 5000);
  EXPECT_EQ(loaded.body["lastWriterDeviceId"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(loaded.body["summary"], RichSummary());
  EXPECT_EQ(loaded.body["error"], "");
}

TEST_F(CloudSaveApi, FunctionNamesAreCaseInsensitiveAndUnknownOnesAre404) {
  for (const char* name : {"loadCloudSave", "LOADCLOUDSAVE", "loadcloudsave", "LoadCloudSave"})
    EXPECT_EQ(Call(name, Json::object(), user.id_token).status, 200) << name;
  const Answer unknown = Call("noSuchFunction", Json::object(), user.id_token);
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["error"], "UNKNOWN_FUNCTION");
  EXPECT_EQ(Call("loadCloudSave", Json::object(), "").status, 401) << "no token";
  EXPECT_EQ(t.Post("/functions/loadCloudSave", std::string("not json"), user.id_token).body["error"], "INVALID_REQUEST");
}

// Apart from the guests, each row is refused for one reason: the schema and fresh rows use version
// 6, which would advance, so their code cannot be mistaken for a version refusal.
TEST_F(CloudSaveApi, EveryRefusalCode) {
  // The stored state the rows are judged against: version 5, schema 500, rich summary. As refusals
  // leave it alone, the rows do not depend on their order.
  ASSERT_EQ(Save(Upload(5, ValidPayload(), RichSummary(), 500)).status, 200);
  const auto guest = t.Anonymous();
  struct Case {
    std::string what;
    // A callable and not a finished answer, so the request is sent in the loop below and not while
    // the table is being built.
    std::function<Answer()> call;
    int status;
    const char* code;
  };
  // Version zero is also not above the stored 5, yet it must give 400 and not 409: it is an
  // invalid request in itself, whatever is stored.
  const std::vector<Case> cases = {
      {"a guest saves", [&] { return Call("saveCloudSave", Upload(1, ValidPayload()), guest.id_token); }, 403, "ANONYMOUS_NOT_ALLOWED"},
      {"a guest loads", [&] { return Call("loadCloudSave", Json::object(), guest.id_token); }, 403, "ANONYMOUS_NOT_ALLOWED"},
      {"the same version again", [&] { return Save(Upload(5, ValidPayload(), RichSummary(), 500)); }, 409, "VERSION_NOT_ADVANCING"},
      {"an older version", [&] { return Save(Upload(4, ValidPayload(), RichSummary(), 500)); }, 409, "VERSION_NOT_ADVANCING"},
      {"an older build over a newer one", [&] { return Save(Upload(6, ValidPayload(), RichSummary(), 499)); }, 409, "SCHEMA_TOO_OLD"},
      {"a fresh save over a rich one", [&] { return Save(Upload(6, ValidPayload(), FreshSummary(), 500)); }, 409, "FRESH_OVER_RICH"},
      {"version zero", [&] { return Save(Upload(0, ValidPayload(), RichSummary(), 500)); }, 400, "INVALID_REQUEST"},
  };
  for (const auto& c : cases) {
    const Answer a = c.call();
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.text;
    // The default is the wrong value on purpose, so an answer that lacks the member fails the
    // check instead of passing by accident.
    EXPECT_EQ(a.body.value("success", true), false) << c.what;
    EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
  }
  EXPECT_EQ(Load().body["saveVersion"], 5) << "no refused upload changed the save";
  EXPECT_EQ(Save(Upload(6, ValidPayload(), RichSummary(), 501)).status, 200) << "a newer build may advance it";
}

// A token holder storing the highest version would leave the account no later save: a version
// lands only a bounded step above the stored one, on the one-step write (a save with progress) and
// on the judged one (a fresh save, a first save) alike.
TEST_F(CloudSaveApi, ANewVersionLandsOnlyABoundedStepAboveTheStoredOne) {
  constexpr std::int32_t kStep = kMaxSaveVersionStep;
  constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    std::int32_t version;
    Json summary;
    int status;
    const char* code;
  };
  // The order matters, since accepted rows move the stored version. With nothing stored the step
  // counts from 0, so kStep + 1 is refused and kStep lands. From kStep, 2 * kStep + 1 is one too
  // far and 2 * kStep lands. The last row then sends 2 * kStep + 1 again, now just one above, and
  // it is taken.
  const std::vector<Case> cases = {
      {"a first save past the step", kStep + 1, RichSummary(), 409, "VERSION_TOO_FAR"},
      {"a fresh first save at the top", kTop, FreshSummary(), 409, "VERSION_TOO_FAR"},
      {"a first save at the step", kStep, FreshSummary(), 200, ""},
      {"one past the step above it", 2 * kStep + 1, RichSummary(), 409, "VERSION_TOO_FAR"},
      {"the top above it", kTop, RichSummary(), 409, "VERSION_TOO_FAR"},
      {"a fresh save past the step", 2 * kStep + 1, FreshSummary(), 409, "VERSION_TOO_FAR"},
      {"exactly the step above it", 2 * kStep, RichSummary(), 200, ""},
      {"the next one", 2 * kStep + 1, RichSummary(), 200, ""},
  };
  for (const auto& c : cases) {
    const Answer a = Save(Upload(c.version, ValidPayload(), c.summary));
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.text;
    // The accepted rows expect an empty error, so the default is "?": a reply with no error member
    // at all would otherwise look the same as a success.
    EXPECT_EQ(a.body.value("error", "?"), c.code) << c.what;
  }
  EXPECT_EQ(Load().body["saveVersion"], 2 * kStep + 1) << "no refused upload changed the save";
}

// Shows that the fresh-over-rich rule looks at both sides: fresh over fresh and rich over fresh
// both land, so a new player can go on saving before making progress.
TEST_F(CloudSaveApi, AFreshSaveMayReplaceAFreshOne) {
  ASSERT_EQ(Save(Upload(1, ValidPayload(), FreshSummary())).status, 200);
  EXPECT_EQ(Save(Upload(2, ValidPayload(), FreshSummary())).status, 200);
  EXPECT_EQ(Save(Upload(3, ValidPayload(), RichSummary())).status, 200);
}

TEST_F(CloudSaveApi, TheUidComesOnlyFromTheToken) {
  const auto other = t.EmailUser("other@example.com");
  Json body = Upload(1, ValidPayload());
  // The body names another account while the token is the user's own. The save must land under the
  // token's uid.
  body["uid"] = other.uid;
  ASSERT_EQ(Save(body).status, 200);
  // The same from the reading side: the other account asks for the user's uid and still sees its
  // own empty slot. The line after it looks in the store directly, to show the save did go to the
  // user.
  EXPECT_EQ(Call("loadCloudSave", Json{{"uid", user.uid}}, other.id_token).body["exists"], false);
  EXPECT_TRUE(t.server().saves().GetCloudSave(user.uid));
}

TEST_F(CloudSaveApi, TwoUploadsRacingOnOneVersionHaveExactlyOneWinner) {
  // The rounds build on each other: version 1 is raced for on an empty account, and the winner's
  // record is what version 2 then has to replace.
  for (std::int32_t base : {0, 1}) {  // the first save of the account, then an update
    const std::int32_t version = base + 1;
    // Counted from six threads at once, hence atomic. The third counter catches answers that are
    // neither a win nor the expected refusal, such as a server error, which would otherwise go
    // unnoticed.
    std::atomic<int> ok{0}, refused{0}, other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
      threads.emplace_back([&, i] {
        // Each thread sends a different galaxy, 10 to 15, so the uploads share a version but not
        // their content.
        const Answer a = Save(Upload(version, ValidPayload(10 + i)));
        if (a.status == 200) ++ok;
        else if (a.body.value("error", "") == "VERSION_NOT_ADVANCING") ++refused;
        else ++other;
      });
    // The threads hold references to the counters and to version, so they have to end before the
    // counts are read and before the round's variables go away.
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), 1) << "version " << version;
    EXPECT_EQ(refused.load(), 5);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(Load().body["saveVersion"], version);
  }
}

TEST_F(CloudSaveApi, HostilePayloadsAreRefusedBeforeAnythingIsStored) {
  const std::string good = ValidPayload();
  // The witness for the whole test: after the refusals, version 1 and this exact payload must
  // still be what loads.
  ASSERT_EQ(Save(Upload(1, good)).status, 200);

  // Runs a case's writes on an empty snapshot and returns it encoded. The header is left to the
  // case, since two of them need a wrong one.
  auto with = [](auto&& fill) {
    RawSnapshot r;
    fill(r);
    return r.Payload();
  };
  struct Case {
    std::string what;
    std::string payload;
  };
  // The snapshot rows each break one thing in the layout. For example, a key claims 1000 bytes
  // where 3 follow, an integer value has one byte where four are needed, and the row without a
  // nickname ends right after a count of zero, though the closing string is required even when
  // empty.
  const std::vector<Case> cases = {
      {"not Base64", "@@@@not-base64@@@@"},
      {"Base64 of no gzip stream", codec::Base64Encode(AsBytes("plain bytes, not gzip"))},
      {"empty", ""},
      {"bad magic", with([](RawSnapshot& r) { r.Header("OVCX").w.I32(0); r.w.String7(""); })},
      {"a newer format", with([](RawSnapshot& r) { r.Header("OVCS", 2).w.I32(0); r.w.String7(""); })},
      {"entry count 10001", with([](RawSnapshot& r) { r.Header().w.I32(10001); })},
      {"negative entry count", with([](RawSnapshot& r) { r.Header().w.I32(-1); })},
      {"huge entry count", with([](RawSnapshot& r) { r.Header().w.I32(0x7fffffff); })},
      {"key length past the end", with([](RawSnapshot& r) { r.Header().w.I32(1); r.w.U8(0); r.w.VarUint(1000); r.w.Raw(std::string_view("abc")); })},
      {"value length past the end", with([](RawSnapshot& r) { r.Header().w.I32(1); r.w.U8(0); r.w.String7("k"); r.w.VarUint(0xFFFFFFF); })},
      {"integer value cut short", with([](RawSnapshot& r) { r.Header().w.I32(1); r.w.U8(1); r.w.String7("k"); r.w.U8(7); })},
      {"unknown entry type", with([](RawSnapshot& r) { r.Header().w.I32(1); r.w.U8(7); r.w.String7("k"); r.w.I32(1); r.w.String7(""); })},
      {"nickname missing", with([](RawSnapshot& r) { r.Header().w.I32(0); })},
      {"gzip bomb", GzipBomb()},
  };
  // Goes up with each upload, so a case is always ahead of the stored version 1 and cannot be
  // refused as not advancing. The numbers also have to stay within kMaxSaveVersionStep of it,
  // which limits how many rows can be added.
  std::int32_t version = 2;
  for (const auto& c : cases) {
    const Answer a = Save(Upload(version++, c.payload));
    EXPECT_EQ(a.status, 400) << c.what << ": " << a.text;
    EXPECT_EQ(a.body.value("error", ""), "INVALID_PAYLOAD") << c.what;
  }
  const Answer loaded = Load();
  EXPECT_EQ(loaded.body["saveVersion"], 1);
  EXPECT_EQ(loaded.body["payload"], good);

  // The largest entry count the format allows is taken.
  const std::string full = with([](RawSnapshot& r) {
    // The counterpart of the 10001 row: this count is the last one taken, and here the entries are
    // really present, each under a key of its own.
    r.Header().w.I32(10000);
    for (int i = 0; i < 10000; ++i) {
      r.w.U8(1);
      r.w.String7("k" + std::to_string(i));
      r.w.I32(i);
    }
    // The empty nickname that closes the snapshot. Without it this would be refused like the row
    // that lacks one.
    r.w.String7("");
  });
  EXPECT_EQ(Save(Upload(version++, full)).status, 200);
}

// A save whose values no play produces (the highest galaxy at INT_MAX hung every device of its
// account) is refused with its own code, and the stored save is kept.
TEST_F(CloudSaveApi, ValuesNoPlayCanProduceAreRefused) {
  const std::string good = ValidPayload();
  ASSERT_EQ(Save(Upload(1, good)).status, 200);
  // One entry and nothing else, so the value under test is the sole possible cause of the refusal.
  auto with_int = [](const char* key, std::int32_t value) {
    LocalSaveSnapshot s;
    s.Entries.push_back(LocalSaveEntry::Int(key, value));
    return SavePayload::Encode(s);
  };
  // Changes one member of a plausible summary. These rows send it with the good payload, which
  // shows that the summary is judged too and not just the payload.
  auto summary_with = [](const char* member, std::int64_t value) {
    Json j = RichSummary();
    j[member] = value;
    return j;
  };
  // The player record as the game stores it, and the snapshot's own nickname.
  auto with_record = [](const std::string& record) {
    LocalSaveSnapshot s;
    s.Entries.push_back(LocalSaveEntry::String("orvantis.playerdata", record));
    s.Nickname = "Nova";
    return SavePayload::Encode(s);
  };
  auto with_nickname = [](const std::string& nickname) {
    LocalSaveSnapshot s;
    // An ordinary entry, so that nothing but the nickname can be at fault.
    s.Entries.push_back(LocalSaveEntry::Int("orvantis.galaxy", 3));
    s.Nickname = nickname;
    return SavePayload::Encode(s);
  };
  struct Case {
    std::string what, payload;
    Json summary;
  };
  // Several rows sit one past a limit whose last good value is uploaded at the end of the test:
  // exponent 1000001 against 1000000, gems 1000000000001 against 1000000000000, energy 2000000001
  // against 2000000000. The nickname with a NUL gives its length, 5, because a plain literal would
  // end at the NUL and arrive as "No".
  const std::vector<Case> cases = {
      {"highest galaxy at INT_MAX", with_int("orvantis.galaxy.highest", 2147483647), RichSummary()},
      {"galaxy past the bound", with_int("orvantis.galaxy", SavedBounds::kMaxGalaxy + 1), RichSummary()},
      {"negative sector", with_int("orvantis.sector", -3), RichSummary()},
      {"best sector of a galaxy past the bound", with_int("orvantis.sector.best.g7", SavedBounds::kMaxSector + 1),
       RichSummary()},
      {"negative offer count", with_int("rewardedoffer.dailycount", -1), RichSummary()},
      {"summary galaxy at INT_MAX", good, summary_with("highestGalaxy", 2147483647)},
      {"summary negative gems", good, summary_with("gems", -5)},
      {"credits of 10^5,000,000,000", with_record(R"({"Credits":{"mantissa":1.0,"exponent":5000000000}})"),
       RichSummary()},
      {"credits of this prestige past the bound",
       with_record(R"({"CreditsThisPrestige":{"mantissa":2.0,"exponent":1000001}})"), RichSummary()},
      {"negative credits", with_record(R"({"Credits":{"mantissa":-1.0,"exponent":3}})"), RichSummary()},
      {"gems of 9.2e18", with_record(R"({"Gems":9200000000000000000})"), RichSummary()},
      {"gems past the bound", with_record(R"({"Gems":1000000000001})"), RichSummary()},
      {"negative gems", with_record(R"({"Gems":-1})"), RichSummary()},
      {"energy of 9.2e18", with_record(R"({"Energy":9200000000000000000})"), RichSummary()},
      {"energy past every cap the configuration gives", with_record(R"({"Energy":2000000001})"), RichSummary()},
      {"negative energy", with_record(R"({"Energy":-1})"), RichSummary()},
      {"a NUL in the payload's nickname", with_nickname(std::string("No\0va", 5)), RichSummary()},
      {"a line break in the payload's nickname", with_nickname("No\nva"), RichSummary()},
      {"a payload nickname over 256 bytes", with_nickname(std::string(257, 'n')), RichSummary()},
  };
  std::int32_t version = 2;
  for (const auto& c : cases) {
    const Answer a = Save(Upload(version++, c.payload, c.summary));
    EXPECT_EQ(a.status, 400) << c.what << ": " << a.text;
    EXPECT_EQ(a.body.value("error", ""), "IMPLAUSIBLE_VALUES") << c.what;
  }
  // A text under an integer key would reach the client's integer accessor as whatever its reader
  // makes of it: refused with a code of its own, whatever the text says.
  auto with_text = [](const std::string& key, const std::string& value) {
    LocalSaveSnapshot s;
    s.Entries.push_back(LocalSaveEntry::String(key, value));
    return SavePayload::Encode(s);
  };
  // The "3" row is the telling one: as an integer the same value under the same key is what
  // ValidPayload stores, so the refusal rests on the entry's type alone.
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"orvantis.galaxy.highest", "2147483647"},
           {"orvantis.galaxy", "3"},
           {"orvantis.sector.best", ""},
           {"orvantis.sector.best.g4", "12.5"},
           {"rewardedoffer.dailycount", "{}"}}) {
    const Answer a = Save(Upload(version++, with_text(key, value)));
    EXPECT_EQ(a.status, 400) << key << ": " << a.text;
    EXPECT_EQ(a.body.value("error", ""), "NON_INTEGER_VALUE") << key;
  }
  EXPECT_EQ(Load().body["payload"], good);
  // Texts where texts belong, and the bounds themselves, are reachable values.
  EXPECT_EQ(Save(Upload(version++, with_text("orvantis.quests", "{}"))).status, 200);
  // The bound is inclusive: kMaxGalaxy is taken, while one more was refused above under the galaxy
  // key. These uploads are stored, so each must also have a higher version than the one before.
  EXPECT_EQ(Save(Upload(version++, with_int("orvantis.galaxy.highest", SavedBounds::kMaxGalaxy))).status, 200);
  // The credits limit is on the exponent, so a mantissa of 9.9 at exponent 1000000 still passes.
  EXPECT_EQ(Save(Upload(version++, with_record(R"({"Credits":{"mantissa":9.9,"exponent":1000000},"Gems":1000000000000})")))
                .status,
            200);
  EXPECT_EQ(Save(Upload(version++, with_nickname("Star Miner 42"))).status, 200);
  // An honest full tank at the highest cap: the base 100, the item stats' largest bonus (1e9), the
  // three best drones (450) and the prestige battery at its top (50).
  EXPECT_EQ(Save(Upload(version++, with_record(R"({"Energy":1000000600})"))).status, 200);
  EXPECT_EQ(Save(Upload(version++, with_record(R"({"Energy":2000000000})"))).status, 200);
}

TEST_F(CloudSaveApi, SizesAndTypesAreBounded) {
  // Read from the running server, so the test follows the setting and not a number of its own.
  const std::size_t limit = t.server().settings().max_payload_chars;
  // Exactly at the bound is taken (a valid payload padded with a long nickname would not be
  // Base64-exact, so the bound itself is probed with text the decoder refuses afterwards).
  const Answer at = Save(Upload(1, std::string(limit, 'A')));
  // This code proves the length check let the text through: one character more gets
  // PAYLOAD_TOO_LARGE instead.
  EXPECT_EQ(at.body.value("error", ""), "INVALID_PAYLOAD") << "at the bound the payload is decoded";
  const Answer over = Save(Upload(1, std::string(limit + 1, 'A')));
  EXPECT_EQ(over.status, 413);
  EXPECT_EQ(over.body.value("error", ""), "PAYLOAD_TOO_LARGE");

  // Blanks alone are no JSON object either, so the 413 shows that the size is what decides, and
  // not a failed parse, which would answer 400.
  const Answer huge_body = t.Post("/functions/saveCloudSave", std::string(t.server().settings().max_body_bytes + 1, ' '),
                                  user.id_token);
  EXPECT_EQ(huge_body.status, 413);
  EXPECT_EQ(huge_body.body.value("success", true), false);

  // Each row spoils one member of a good upload, by type, range, length or content. 4294967296 is
  // 2^32 and fits no 32-bit version, so it must be refused and not cut down. A NUL in the
  // summary's nickname is INVALID_REQUEST here, whereas one in the payload's nickname is
  // IMPLAUSIBLE_VALUES.
  const std::vector<std::pair<std::string, Json>> bad_members = {
      {"payload", 5},
      {"saveVersion", "2"},
      {"saveVersion", 4294967296LL},
      {"schemaVersion", -1},
      {"knownKeys", "orvantis.galaxy"},
      {"deviceId", std::string(500, 'd')},
      {"deviceId", std::string("ab\0cd", 5)},
      {"summary", "rich"},
      {"summary", Json{{"gems", "many"}}},
      {"summary", [] {
         Json j = RichSummary();
         j["nickname"] = std::string("No\0va", 5);
         return j;
       }()},
  };
  for (const auto& [name, value] : bad_members) {
    // Version 1 can be used for each row because nothing in this test is ever stored, which the
    // last check confirms.
    Json body = Upload(1, ValidPayload());
    body[name] = value;
    const Answer a = Save(body);
    EXPECT_EQ(a.status, 400) << name << " = " << value.dump();
    EXPECT_EQ(a.body.value("error", ""), "INVALID_REQUEST") << name;
  }
  EXPECT_FALSE(Load().body["exists"]);
}

TEST_F(CloudSaveApi, DeletionRemovesEverythingAndOldTokensHearAccountDeleted) {
  ASSERT_EQ(Save(Upload(1, ValidPayload())).status, 200);
  const Answer del = Call("deleteAccount", Json::object(), user.id_token);
  EXPECT_EQ(del.status, 200);
  EXPECT_EQ(del.text, R"({"success":true})");

  // Looks past the functions into the stores: the save and the user are gone, and what stays is
  // the tombstone, by which a token issued earlier can be answered with ACCOUNT_DELETED.
  EXPECT_FALSE(t.server().saves().GetCloudSave(user.uid));
  EXPECT_FALSE(t.server().accounts().GetUser(user.uid));
  EXPECT_TRUE(t.server().accounts().TombstoneOf(user.uid));
  for (const char* fn : {"loadCloudSave", "saveCloudSave", "deleteAccount"}) {
    // Comparing with a std::string compares the text and not the pointers. The save gets a valid
    // upload of a higher version, so the 410 cannot be hidden by a refusal of the body.
    const Answer a = Call(fn, fn == std::string("saveCloudSave") ? Upload(2, ValidPayload()) : Json::object(), user.id_token);
    EXPECT_EQ(a.status, 410) << fn;
    EXPECT_EQ(a.body.value("error", ""), "ACCOUNT_DELETED") << fn;
  }
  // The refresh token meets a different answer from the ID token: 404 with USER_NOT_FOUND, not
  // 410.
  const Answer refresh = t.Post("/auth/v1/token", Json{{"refreshToken", user.refresh_token}});
  EXPECT_EQ(refresh.status, 404) << refresh.text;
  EXPECT_EQ(refresh.body.value("error", ""), "USER_NOT_FOUND");

  // The same address can sign up again but becomes a new account with a new uid, so neither the
  // tombstone nor the old save applies to it.
  const auto reborn = t.EmailUser("saver@example.com");
  EXPECT_NE(reborn.uid, user.uid);
  EXPECT_EQ(Call("loadCloudSave", Json::object(), reborn.id_token).body["exists"], false);
}

TEST(CloudSaveLimits, UploadsBeyondTheBudgetAreRateLimitedWithTheWait) {
  // Two saves at once, refilled at 0.1 per second, so one more is earned in 1 / 0.1 = 10 seconds:
  // the 10000 ms expected in retryAfterMs. The settings are passed to the constructor, which is
  // why this test makes its own server instead of using the fixture.
  TestServer t([](ServerSettings& s) { s.rates.saves_per_account = {2, 0.1}; });
  const auto u = t.EmailUser("busy@example.com");
  EXPECT_EQ(t.Post("/functions/saveCloudSave", Upload(1, ValidPayload()), u.id_token).status, 200);
  EXPECT_EQ(t.Post("/functions/saveCloudSave", Upload(2, ValidPayload()), u.id_token).status, 200);
  const Answer limited = t.Post("/functions/saveCloudSave", Upload(3, ValidPayload()), u.id_token);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.body["error"], "RATE_LIMITED");
  EXPECT_EQ(limited.body["retryAfterMs"], 10000);
  EXPECT_EQ(t.Post("/functions/loadCloudSave", Json::object(), u.id_token).status, 200) << "loads are not held back";
  // Waits exactly as long as the answer said. Version 3 then lands, so the refused attempt neither
  // used up the version nor lengthened the wait.
  t.Advance(10000);
  EXPECT_EQ(t.Post("/functions/saveCloudSave", Upload(3, ValidPayload()), u.id_token).status, 200);
}

}  // namespace
}  // namespace orv::server
