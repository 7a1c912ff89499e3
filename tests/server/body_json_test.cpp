// A request body read with its long plain strings copied whole gives exactly what the JSON
// reader gives for the same text: the same members in the same order, or no object at all.
#include <gtest/gtest.h>

#include <string>

#include "server/http/body_json.h"

namespace orv::server::http {
namespace {

const std::string kLong(2000, 'Q');  // past the lifted length, as a save's Base64 payload is
const std::string kLong2 = std::string(900, 'a') + "+/=" + std::string(900, 'Z');

// What the library's own reader gives, which the body reader and ParseJson under it stand in for.
std::optional<Json> Reference(const std::string& body) {
  if (body.empty()) return Json::object();
  Json j = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A long member beside `n` small ones named k0..k(n-1), `repeat` naming one of them again last.
std::string ManyMembers(int n, bool repeat) {
  std::string body = R"({"payload":")" + kLong + "\"";
  for (int i = 0; i < n; ++i) body += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  if (repeat) body += ",\"k" + std::to_string(n / 2) + "\":-1";
  return body + "}";
}

// Long members l0..l(n-1), each a different text, between small ones s0..s(n-1).
std::string LongAndSmallInTurn(int n, const std::string& extra = "") {
  std::string body = "{";
  for (int i = 0; i < n; ++i) {
    body += (i ? ",\"s" : "\"s") + std::to_string(i) + "\":" + std::to_string(i);
    body += ",\"l" + std::to_string(i) + "\":\"" + std::to_string(i) + kLong + "\"";
  }
  return body + extra + "}";
}

TEST(BodyJson, ReadsAsTheJsonReaderDoes) {
  const std::string L = kLong;
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"small", R"({"a":1,"b":"x","c":[1,2,{"d":null}]})"},
      {"a save", R"({"payload":")" + L + R"(","saveVersion":3,"summary":{"planetsCleared":5},"deviceId":"d"})"},
      {"two long members", R"({"payload":")" + L + R"(","other":")" + kLong2 + R"(","n":-1.5e3})"},
      {"blanks everywhere", " \r\n{ \"payload\" :\t\"" + L + "\" , \"x\" : true }\n "},
      {"an escape in the long string", R"({"payload":")" + L + R"(\/x"})"},
      {"a unicode escape in the long string", R"({"payload":")" + L + R"(\u00e9"})"},
      {"non-ASCII in the long string", R"({"payload":")" + L + "\xC3\xA9" + R"("})"},
      {"invalid UTF-8 in the long string", R"({"payload":")" + L + "\xC3\x28" + R"("})"},
      {"a raw control character", R"({"payload":")" + L + "\x01" + R"("})"},
      {"a repeated key", R"({"payload":")" + L + R"(","payload":")" + kLong2 + R"("})"},
      {"a repeated key, one short", R"({"payload":"short","payload":")" + L + R"("})"},
      {"an escaped key naming it again", R"({"payload":")" + L + R"(","pay\u006coad":"x"})"},
      {"nested long strings", R"({"summary":{"payload":")" + L + R"("},"list":[")" + L + R"("]})"},
      {"a long string value of a nested key", R"({"a":{"b":")" + L + R"("},"payload":")" + kLong2 + R"("})"},
      {"text after the object", R"({"payload":")" + L + R"("} x)"},
      {"two objects", R"({"payload":")" + L + R"("}{})"},
      {"not an object", R"(")" + L + R"(")"},
      {"an array", R"([")" + L + R"("])"},
      {"cut short in the string", R"({"payload":")" + L},
      {"cut short after it", R"({"payload":")" + L + R"(",)"},
      {"a missing comma", R"({"a":1 "payload":")" + L + R"("})"},
      {"a missing colon", R"({"payload" ")" + L + R"("})"},
      {"a bad literal beside it", R"({"payload":")" + L + R"(","x":tru})"},
      {"a trailing comma", R"({"payload":")" + L + R"(",})"},
      {"a quote inside an escape", R"({"k":"a\"b","payload":")" + L + R"("})"},
      {"an unbalanced nest", R"({"a":[1,{"b":2]},"payload":")" + L + R"("})"},
      {"many small members", ManyMembers(2000, false)},
      {"many small members, one repeated far from the first", ManyMembers(2000, true)},
      {"long and small members in turn", LongAndSmallInTurn(300)},
      {"long and small members in turn, a long one repeated", LongAndSmallInTurn(300, R"(,"l7":"x")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto want = Reference(c.body);
    const auto got = ParseBodyObject(c.body);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      EXPECT_EQ(got->dump(), want->dump());
    }
  }
}

TEST(BodyJson, RefusesNestingPastTheReadersBound) {
  const auto nested = [](std::size_t depth) {
    return R"({"payload":")" + kLong + R"(","a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(ParseBodyObject(nested(kMaxJsonDepth)));
  EXPECT_FALSE(ParseBodyObject(nested(kMaxJsonDepth + 1)));
}

TEST(BodyJson, KeepsTheLongValueWhole) {
  const auto j = ParseBodyObject(R"({"saveVersion":7,"payload":")" + kLong2 + R"(","deviceId":"d"})");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["payload"].get<std::string>(), kLong2);
  // The members keep their order.
  std::string keys;
  for (const auto& [k, v] : j->items()) keys += k + ",";
  EXPECT_EQ(keys, "saveVersion,payload,deviceId,");
}

}  // namespace
}  // namespace orv::server::http
