// The analytics body reader against nlohmann's parser: the same texts are JSON to both, and a
// parameter value reads back as nlohmann reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include <nlohmann/json.hpp>

#include "server/analytics/analytics_intake.h"
#include "services/analytics/queued_analytics.h"

namespace orv::server {
namespace {

std::string Body(const std::string& value) {
  return R"({"events":[{"name":"shop_open","ts":5,"params":{"p":)" + value + "}}]}";
}

// Semantic refusals (a number out of range, a null) are JSON all the same: only the lexical form
// decides not_json.
TEST(AnalyticsIntake, ReadsParameterValuesAsNlohmannDoes) {
  const std::vector<std::string> values = {
      R"("plain")", R"("caf\u00e9")", "\"caf\xc3\xa9\"", R"("\ud83d\ude00")", "\"\xf0\x9f\x98\x80\"",
      R"("a\"b\\c\/d\b\f\n\r\t")", "\"\x7f\"",
      // Not JSON: lone or reversed surrogates, broken, overlong or surrogate UTF-8, beyond U+10FFFF,
      // a control character, an unknown escape, an unfinished string.
      R"("\ud83d")", R"("\ude00\ud83d")", R"("\ud83dx")", "\"\xc3\"", "\"\xe0\x80\x80\"", "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"", "\"\xc0\xaf\"", "\"\x01\"", R"("\x")", R"("\u12g4")", R"("abc)",
      // Numbers.
      "0", "-0", "12", "-12", "1.5", "-0.25", "1e5", "1E-2", "2.5e+3", "9223372036854775807",
      "9223372036854775808", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "1e400", "01", "-", "1.", ".5", "1e", "+1", "0x10", "--1",
      // Flags and the rest.
      "true", "false", "null", "tru", "nul", "True"};
  for (const auto& v : values) {
    const std::string body = Body(v);
    const AnalyticsBatch b = AnalyticsIntake::Read(body);
    const bool json = nlohmann::json::accept(body);
    EXPECT_EQ(!b.not_json, json) << v;
    if (!json || !b.error.empty()) continue;
    ASSERT_EQ(b.count, 1u) << v;
    const auto stored = nlohmann::json::parse(b.events_json).at(0).at("params").at("p");
    const auto expected = nlohmann::json::parse(body)["events"][0]["params"]["p"];
    if (expected.is_boolean()) EXPECT_EQ(stored, expected.get<bool>() ? 1 : 0) << v;
    else if (expected.is_number_float()) EXPECT_DOUBLE_EQ(stored.get<double>(), expected.get<double>()) << v;
    else EXPECT_EQ(stored, expected) << v;
  }
}

// The stored list byte for byte: members in the order name, ts, params whatever order they came
// in, integers and numbers as sent (but -0), flags as 1 and 0, texts escaped as JSON needs.
TEST(AnalyticsIntake, TheNormalisedListIsExact) {
  struct Case {
    std::string events, stored;
  };
  const Case cases[] = {
      {R"({"params":{"x":99},"ts":7,"name":"n"})", R"({"name":"n","ts":7,"params":{"x":99}})"},
      {R"({"name":"n","ts":0,"params":{"a":-0,"b":-12,"c":true,"d":false,"e":1.50,"f":2E+3}})",
       R"({"name":"n","ts":0,"params":{"a":0,"b":-12,"c":1,"d":0,"e":1.50,"f":2E+3}})"},
      {R"({"name":"n","ts":1,"params":{"t":"q\"b\\s\/\n\u0001\u00e9 end"}})",
       "{\"name\":\"n\",\"ts\":1,\"params\":{\"t\":\"q\\\"b\\\\s/\\u000a\\u0001\xc3\xa9 end\"}}"},
      {R"({"name":"n","ts":18446744073,"params":{}})", R"({"name":"n","ts":18446744073,"params":{}})"},
      {R"({"name":"n","params":{"s":"x","i":-7},"ts":3})", R"({"name":"n","ts":3,"params":{"s":"x","i":-7}})"},
      {R"({"ts":2,"name":"n"})", R"({"name":"n","ts":2,"params":{}})"},
      {R"({"name":"n","ts":9223372036854775807,"params":{"a":-9223372036854775808,"b":1234567890123456789}})",
       R"({"name":"n","ts":9223372036854775807,"params":{"a":-9223372036854775808,"b":1234567890123456789}})"},
  };
  for (const Case& c : cases) {
    const AnalyticsBatch b = AnalyticsIntake::Read(R"({"events":[)" + c.events + "," + c.events + "]}");
    EXPECT_EQ(b.error, "") << c.events;
    EXPECT_EQ(b.events_json, "[" + c.stored + "," + c.stored + "]") << c.events;
  }
}

// Names and texts are read 16 bytes at a time where the machine allows: every byte value, at
// each place of a block and of the tail after it, is judged as one at a time would.
TEST(AnalyticsIntake, EveryByteIsJudgedAlikeAnywhereInANameOrText) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool snake = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    for (const std::size_t at : {0u, 1u, 7u, 15u, 16u, 17u, 30u, 33u}) {
      std::string name(34, 'k');
      name[at] = c;
      const AnalyticsBatch n = AnalyticsIntake::Read(R"({"events":[{"name":"n","ts":1,"params":{")" + name + R"(":1}}]})");
      const bool named = n.error.empty() && !n.not_json;
      EXPECT_EQ(named, snake && !(at == 0 && c >= '0' && c <= '9') && !(at == 0 && c == '_')) << byte << " at " << at;

      std::string text(34, 't');
      text[at] = c;
      const std::string body = R"({"events":[{"name":"n","ts":1,"params":{"p":")" + text + R"("}}]})";
      const AnalyticsBatch t = AnalyticsIntake::Read(body);
      const bool json = nlohmann::json::accept(body);
      EXPECT_EQ(!t.not_json, json) << byte << " at " << at;
      if (json && t.error.empty()) {
        EXPECT_EQ(nlohmann::json::parse(t.events_json).at(0).at("params").at("p"),
                  nlohmann::json::parse(body)["events"][0]["params"]["p"])
            << byte << " at " << at;
      }
    }
  }
}

// A parameter's name is judged on its decoded text: lower snake_case starting with a letter, at
// most 64 characters, however it was escaped; an unfinished one is no JSON.
TEST(AnalyticsIntake, ParameterNamesAreLowerSnakeCase) {
  struct Case {
    std::string key;  // as sent, between the quotes
    const char* stored;  // nullptr: refused
  };
  const std::string longest(64, 'a');
  const Case cases[] = {
      {"a", "a"}, {"a_b9_", "a_b9_"}, {longest, longest.c_str()}, {R"(\u0061b)", "ab"}, {R"(a\u005fb)", "a_b"},
      {"", nullptr}, {"A", nullptr}, {"aB", nullptr}, {"9a", nullptr}, {"_a", nullptr}, {"a-b", nullptr},
      {"a b", nullptr}, {longest + "a", nullptr}, {R"(\u0041)", nullptr}, {"caf\xc3\xa9", nullptr}, {R"(a\")", nullptr},
  };
  for (const Case& c : cases) {
    const AnalyticsBatch b = AnalyticsIntake::Read(R"({"events":[{"name":"n","ts":1,"params":{")" + c.key + R"(":1}}]})");
    EXPECT_FALSE(b.not_json) << c.key;
    if (c.stored) {
      EXPECT_EQ(b.error, "") << c.key;
      EXPECT_EQ(b.events_json, R"([{"name":"n","ts":1,"params":{")" + std::string(c.stored) + R"(":1}}])") << c.key;
    } else {
      EXPECT_NE(b.error, "") << c.key;
    }
  }
  EXPECT_TRUE(AnalyticsIntake::Read(R"({"events":[{"name":"n","ts":1,"params":{"abc)").not_json);
}

TEST(AnalyticsIntake, TheBodyAsAWholeIsJsonOrNot) {
  struct Case {
    std::string body;
    bool not_json;
    std::size_t count;
  };
  const std::string one = R"({"name":"a","ts":1})";
  const std::vector<Case> cases = {
      {R"({"events":[]})", false, 0},
      {" \t\r\n{ \"events\" : [ " + one + " , " + one + " ] } \n", false, 2},
      {R"({"events":[)" + one + "]} x", true, 0},
      {R"({"events":[)" + one + "]}}", true, 0},
      {R"({"events":[)" + one + ",]}", true, 0},
      {R"({"events":[)" + one + "]", true, 0},
      {R"({"events" [)" + one + "]}", true, 0},
      {R"({events:[]})", true, 0},
      {"", true, 0},
      {"   ", true, 0},
      {"[]", true, 0},
      {"\"events\"", true, 0},
  };
  for (const auto& c : cases) {
    const AnalyticsBatch b = AnalyticsIntake::Read(c.body);
    EXPECT_EQ(b.not_json, c.not_json) << c.body;
    EXPECT_EQ(b.count, c.count) << c.body;
    if (!c.not_json) {
      EXPECT_EQ(b.error, "") << c.body;
    }
  }
  const AnalyticsBatch b = AnalyticsIntake::Read(R"({"events":[{"name":"a","ts":1,"params":{"x":true,"y":"q"}}]})");
  EXPECT_EQ(b.events_json, R"([{"name":"a","ts":1,"params":{"x":1,"y":"q"}}])");
}

// Events whose parameters come after their name and ts are written as read, the others once
// the event closes: a batch mixing both keeps every event whole and in order, and a refused
// event leaves no part of the list behind.
TEST(AnalyticsIntake, EventsInAnyMemberOrderKeepTheirPlace) {
  const AnalyticsBatch b = AnalyticsIntake::Read(
      R"({"events":[{"name":"a","ts":1,"params":{"x":1}},{"params":{"y":"q"},"name":"b","ts":2},)"
      R"({"name":"c","ts":3,"params":{"z":2.5}},{"name":"d","params":{},"ts":4}]})");
  EXPECT_EQ(b.error, "");
  EXPECT_EQ(b.count, 4u);
  EXPECT_EQ(b.events_json, R"([{"name":"a","ts":1,"params":{"x":1}},{"name":"b","ts":2,"params":{"y":"q"}},)"
                           R"({"name":"c","ts":3,"params":{"z":2.5}},{"name":"d","ts":4,"params":{}}])");
  for (const char* refused : {R"({"name":"a","ts":1,"params":{"x":1},"ts":2})", R"({"name":"a","ts":1,"params":{"x":[1]}})",
                              R"({"name":"a","ts":1,"params":{"x":1},"params":{}})", R"({"name":"a","ts":1,"params":{"X":1}})"}) {
    const AnalyticsBatch r = AnalyticsIntake::Read(std::string(R"({"events":[{"name":"ok","ts":0},)") + refused + "]}");
    EXPECT_NE(r.error, "") << refused;
    EXPECT_EQ(r.events_json, "") << refused;
    EXPECT_EQ(r.count, 0u) << refused;
  }
}

// An event sent as its list holds it is copied whole from the body; any other is written out.
// Either way the batch is the one written out token by token: the same list, count and refusal.
void ExpectAsWrittenOut(const std::string& body) {
  const AnalyticsBatch got = AnalyticsIntake::Read(body);
  const AnalyticsBatch want = AnalyticsIntake::ReadWrittenOut(body);
  EXPECT_EQ(got.events_json, want.events_json) << body;
  EXPECT_EQ(got.count, want.count) << body;
  EXPECT_EQ(got.error, want.error) << body;
  EXPECT_EQ(got.not_json, want.not_json) << body;
  EXPECT_EQ(got.too_large, want.too_large) << body;
}

std::string Params(int n) {
  std::string p = "{";
  for (int i = 0; i < n; ++i) p += (i ? "," : "") + std::string(R"("p)") + std::to_string(i) + R"(":)" + std::to_string(i);
  return p + "}";
}

TEST(AnalyticsIntake, EventsCopiedWholeAreTheListWrittenOut) {
  const std::string ok = R"({"name":"ok","ts":0,"params":{}})";
  const std::vector<std::string> events = {
      // As the client sends them: copied.
      R"({"name":"a","ts":1,"params":{"s":"x","i":-7,"z":0,"d":1.50,"e":2E+3}})",
      "{\"name\":\"a\",\"ts\":1,\"params\":{\"u\":\"caf\xc3\xa9\",\"t\":\"" + std::string(256, 't') + "\"}}",
      // Anything that normalises differently: whitespace anywhere inside, another member order,
      // no params, a flag, -0, an escape in a name, a key or a text.
      R"({ "name":"a","ts":1,"params":{}})", R"({"name" :"a","ts":1,"params":{}})", R"({"name":"a","ts":1,"params":{"x": 1}})",
      R"({"name":"a","ts":1,"params":{"x":1} })", "{\"name\":\"a\",\"ts\":1,\"params\":{\"x\":1\n}}",
      R"({"ts":1,"name":"a","params":{}})", R"({"params":{},"name":"a","ts":1})", R"({"name":"a","params":{},"ts":1})",
      R"({"name":"a","ts":1})", R"({"name":"a","ts":1,"params":{"t":true,"f":false}})", R"({"name":"a","ts":-0,"params":{}})",
      R"({"name":"a","ts":1,"params":{"z":-0}})", R"({"n\u0061me":"a","ts":1,"params":{}})", R"({"name":"\u0061","ts":1,"params":{}})",
      R"({"name":"a","ts":1,"params":{"k\u005fb":1}})", R"({"name":"a","ts":1,"params":{"t":"q\"\\\/\n"}})",
      R"({"name":"a","ts":1,"params":{"u":"caf\u00e9"}})",
      // Refused, copied or written out.
      R"({"name":"a","ts":1,"params":{"x":[1]}})", R"({"ts":1,"name":"a","params":{"x":[1]}})", R"({"name":"a","ts":1,"params":{"X":1}})",
      R"({ "name":"a","ts":1,"params":{"X":1}})", R"({"name":"a","ts":1,"params":{"x":null}})", R"({"name":"a","ts":1,"params":{},"ts":2})",
      R"({"name":"a","params":{},"params":{}})", R"({"params":{}})", R"({"name":"A","ts":1,"params":{}})", R"({"name":"a","ts":1.5})",
      R"({"name":"a","ts":1,"params":{"t":")" + std::string(257, 'x') + R"("}})", "{}", "[]", "7",
      // At the bounds of the client's form: names of 64 characters and 65, 18 digits and 19 (in
      // range or not), exponents of two digits and three (finite or not), 40 parameters and 41.
      R"({"name":")" + std::string(64, 'n') + R"(","ts":1,"params":{")" + std::string(64, 'k') + R"(":1}})",
      R"({"name":")" + std::string(65, 'n') + R"(","ts":1,"params":{}})",
      R"({"name":"a","ts":1,"params":{")" + std::string(65, 'k') + R"(":1}})",
      R"({"name":"a","ts":123456789012345678,"params":{"i":-123456789012345678}})",
      R"({"name":"a","ts":9223372036854775807,"params":{"i":-9223372036854775808,"j":9223372036854775807}})",
      R"({"name":"a","ts":9223372036854775808,"params":{}})", R"({"name":"a","ts":1,"params":{"i":9223372036854775808}})",
      R"({"name":"a","ts":1,"params":{"f":1.5e99,"g":-0.0,"h":0e1,"i":2E-07,"j":0.5}})",
      R"({"name":"a","ts":1,"params":{"f":1e400}})", R"({"name":"a","ts":1,"params":{"f":1e-400}})",
      R"({"name":"a","ts":1,"params":{"f":01}})", R"({"name":"a","ts":01,"params":{}})", R"({"name":"a","ts":1,"params":{"f":1.}})",
      R"({"name":"a","ts":1,"params":{"f":-}})", R"({"name":"a","ts":1,"params":{"t":"a)" "\x01" R"("}})",
      R"({"name":"a","ts":1,"params":{"t":"a)" "\x7f" R"("}})",
      R"({"name":"a","ts":1,"params":)" + Params(40) + "}", R"({"name":"a","ts":1,"params":)" + Params(41) + "}",
  };
  for (const std::string& e : events) {
    ExpectAsWrittenOut(R"({"events":[)" + e + "]}");
    // Beside others, first, last and between, and in a spaced list.
    ExpectAsWrittenOut(R"({"events":[)" + e + "," + ok + "," + e + "]}");
    ExpectAsWrittenOut(R"({"events":[)" + ok + "," + e + "," + ok + "]}");
    ExpectAsWrittenOut(R"({ "events" : [ )" + ok + " , " + e + " ] }");
  }
  // A list copied whole is the body's bytes.
  const std::string list = "[" + ok + "," + events[0] + "]";
  EXPECT_EQ(AnalyticsIntake::Read(R"({"events":)" + list + "}").events_json, list);
  // Past the bound either way.
  std::string many = R"({"events":[)" + ok;
  for (std::size_t i = 0; i < AnalyticsIntake::kMaxEvents; ++i) many += i % 2 ? "," + ok : R"(,{"ts":0,"name":"b"})";
  ExpectAsWrittenOut(many + "]}");
  EXPECT_TRUE(AnalyticsIntake::Read(many + "]}").too_large);
}

// Batches made at random from the pieces above, mostly kept ones, cut short now and then: the
// copy never differs.
TEST(AnalyticsIntake, RandomBatchesCopiedWholeAreTheListWrittenOut) {
  std::mt19937 rng(20261229);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  struct Pieces {
    std::vector<std::string> good, other;  // other: refused, or kept but not as sent
  };
  // One in sixteen a piece of the other kind.
  const auto from = [&](const Pieces& p) {
    return pick(16) == 0 ? p.other[pick(p.other.size())] : p.good[pick(p.good.size())];
  };
  const Pieces names = {{R"("a")", R"("earn_virtual_currency")"}, {R"("\u0061b")", R"("B")", "1"}};
  const Pieces keys = {{R"("k")", R"("source_name")", R"("x9")"}, {R"("k\u005f")", R"("K")", R"("")"}};
  const Pieces values = {{R"("gem")", "20", "0", "-12", "1.5", "2E+3", "\"caf\xc3\xa9\"", R"("")"},
                         {"-0", "true", "false", "null", R"("caf\u00e9")", R"("q\"")", "[1]", "{}", "18446744073709551616"}};
  const Pieces stamps = {{"5", "0", "1800000000000"}, {"-0", "-1", "1.5", R"("5")"}};
  const auto space = [&] { return pick(24) == 0 ? std::string(" ") : std::string(); };
  std::size_t kept = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string body = R"({"events":[)";
    const std::size_t count = pick(6);
    for (std::size_t i = 0; i < count; ++i) {
      if (i) body += space() + "," + space();
      std::string params = "{";
      const std::size_t n = pick(4);
      for (std::size_t k = 0; k < n; ++k) {
        if (k) params += ",";
        params += space() + from(keys) + space() + ":" + space() + from(values) + space();
      }
      params += "}";
      std::vector<std::string> members = {R"("name":)" + space() + from(names), R"("ts":)" + space() + from(stamps),
                                          R"("params":)" + params};
      if (pick(8) == 0) std::shuffle(members.begin(), members.end(), rng);
      if (pick(16) == 0) members.pop_back();
      std::string event = "{" + space();
      for (std::size_t m = 0; m < members.size(); ++m) event += (m ? "," : "") + space() + members[m] + space();
      body += event + "}";
    }
    body += "]}";
    if (pick(16) == 0) body.resize(pick(body.size() + 1));
    ExpectAsWrittenOut(body);
    kept += AnalyticsIntake::Read(body).count > 1;
  }
  EXPECT_GT(kept, 1000u) << "the batches must mostly be kept for the comparison to say much";
}

// Texts are counted in UTF-8 bytes of the decoded text, however they were sent; and what the game
// makes of a hostile event as it logs it, the intake takes (one rule on both sides).
TEST(AnalyticsIntake, TextLimitsCountBytesAndTheGamesFittedEventsAreTaken) {
  const auto repeat = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    std::string value;
    bool taken;
  } cases[] = {
      {"\"" + std::string(256, 'a') + "\"", true},
      {"\"" + std::string(257, 'a') + "\"", false},
      {"\"" + repeat("\xC3\xA9", 128) + "\"", true},   // 128 characters, 256 bytes
      {"\"" + repeat("\xC3\xA9", 129) + "\"", false},  // 129 characters, 258 bytes
      {"\"" + repeat(R"(\u00e9)", 128) + "\"", true},
      {"\"" + repeat(R"(\u00e9)", 128) + "a\"", false},
  };
  for (const Case& c : cases) {
    const AnalyticsBatch b = AnalyticsIntake::Read(Body(c.value));
    EXPECT_EQ(b.error.empty(), c.taken) << c.value.size() << " " << b.error;
  }

  using analytics::Event;
  std::string accents = repeat("\xC3\xA9", 200);
  std::deque<Event> events = {
      {"session_start", {{"ab_test_group", std::string(300, 'g')}}, 1},
      {"shop_open", {{"where", std::string("x") + accents}}, 2},
      {"ad_closed", {{"revenue", std::nan("")}, {"Bad Name", std::int64_t{1}}, {"ok", std::int64_t{2}}}, 3},
      {"level_up", {{"s", std::string("bad\xFF\xFE")}}, 4},
  };
  Event many{"many", {}, 5};
  for (int i = 0; i < 50; ++i) many.params.push_back({"p" + std::to_string(i), std::string(300, 'z')});
  events.push_back(many);
  for (Event& e : events) ASSERT_TRUE(analytics::QueuedAnalytics::Conform(e)) << e.name;
  const AnalyticsBatch b = AnalyticsIntake::Read(analytics::QueuedAnalytics::BatchBody(events, events.size()));
  EXPECT_EQ(b.error, "");
  EXPECT_EQ(b.count, events.size());
}

}  // namespace
}  // namespace orv::server
