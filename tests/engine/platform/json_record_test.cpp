/*
 * Pins down how plain structs become JSON text and come back, how strictly JSON text is parsed,
 * and how a file's bytes are read. The fixture structs at the top are registered with ORV_RECORD,
 * which is what lets ToJsonText and FromJsonText handle them in the later tests. Their member
 * defaults double as expected data, because reading starts from a default record and changes only
 * what the text supplies. Results that may be absent come back as optionals, so tests check for a
 * value before looking inside. The parser is measured against the JSON library's own reader, case
 * by case.
 */
#include "engine/platform/json_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"

namespace recordtest {

// The numbers have gaps, so a position in the list (0, 1, 2) can't pass for the value: Mid travels
// as 3 and High as 7.
enum class Tier { Low = 0, Mid = 3, High = 7 };

// Both defaults differ from a zero-initialised value, so a test can tell a kept default from a
// member that was merely cleared.
struct Inner {
  int a = 1;
  std::string s = "x";
};
ORV_RECORD(Inner, a, s)

// Fields deliberately out of alphabetical order: the text must follow declaration order.
struct Rec {
  int count = 5;
  std::int64_t big = 0;
  std::string name = "def";
  std::vector<int> list{1, 2, 3};
  Inner inner;
  std::vector<Inner> inners;
  Tier tier = Tier::High;
  orv::BigDouble credits;
  bool flag = true;
  double ratio = 0.5;
  std::map<std::string, int> counters;
};
// The argument order here is the order of members in the text. Give a new field a place in this
// list as well as in the struct: the tests compare records through ToJsonText, so a field absent
// from the text would go unnoticed.
ORV_RECORD(Rec, count, big, name, list, inner, inners, tier, credits, flag, ratio, counters)

// More fields than nlohmann's own field macros take (63).
struct Wide {
  // Each default equals the field's own number, so a value landing in the wrong field shows up.
  int f00 = 0, f01 = 1, f02 = 2, f03 = 3, f04 = 4, f05 = 5, f06 = 6, f07 = 7, f08 = 8, f09 = 9;
  int f10 = 10, f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19;
  int f20 = 20, f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29;
  int f30 = 30, f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39;
  int f40 = 40, f41 = 41, f42 = 42, f43 = 43, f44 = 44, f45 = 45, f46 = 46, f47 = 47, f48 = 48, f49 = 49;
  int f50 = 50, f51 = 51, f52 = 52, f53 = 53, f54 = 54, f55 = 55, f56 = 56, f57 = 57, f58 = 58, f59 = 59;
  int f60 = 60, f61 = 61, f62 = 62, f63 = 63, f64 = 64, f65 = 65, f66 = 66, f67 = 67, f68 = 68, f69 = 69;
  int f70 = 70, f71 = 71, f72 = 72, f73 = 73, f74 = 74, f75 = 75, f76 = 76, f77 = 77, f78 = 78, f79 = 79;
};
ORV_RECORD(Wide, f00, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19,
           f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40,
           f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, f55, f56, f57, f58, f59, f60, f61,
           f62, f63, f64, f65, f66, f67, f68, f69, f70, f71, f72, f73, f74, f75, f76, f77, f78, f79)

}  // namespace recordtest

namespace orv {
namespace {

using recordtest::Inner;
using recordtest::Rec;
using recordtest::Tier;

TEST(JsonRecordWrite, MembersInDeclarationOrderCompact) {
  Rec r;
  r.inners = {Inner{2, "b"}};
  r.credits = BigDouble(1500.0);
  // Inserted as z then a, but std::map iterates in key order, so the expected text has a first.
  // Declaration order applies to the record's fields, not to map keys.
  r.counters = {{"z", 1}, {"a", 2}};
  // Tier is written as its number, 7 for High, and 1500 as a mantissa and exponent, 1.5 times ten
  // to the 3.
  EXPECT_EQ(ToJsonText(r),
            "{\"count\":5,\"big\":0,\"name\":\"def\",\"list\":[1,2,3],\"inner\":{\"a\":1,\"s\":\"x\"},"
            "\"inners\":[{\"a\":2,\"s\":\"b\"}],\"tier\":7,\"credits\":{\"mantissa\":1.5,\"exponent\":3},"
            "\"flag\":true,\"ratio\":0.5,\"counters\":{\"a\":2,\"z\":1}}");
}

TEST(JsonRecordWrite, InvalidUtf8IsReplacedNotThrown) {
  Inner in;
  // The byte 0xFF can't occur in valid UTF-8. The library's default dump throws on it; here it
  // becomes U+FFFD, the three bytes EF BF BD.
  in.s = "ok\xff";
  EXPECT_EQ(ToJsonText(in), "{\"a\":1,\"s\":\"ok\xEF\xBF\xBD\"}");
}

TEST(JsonRecordRead, StartsFromDefaults) {
  struct Case {
    const char* text;
    std::function<void(Rec&)> expect_changes;  // applied to a default record to get the expected one
  };
  // A supplied list replaces the default instead of adding to it: [7] gives {7}, not {1,2,3,7}.
  // Defaults also apply inside nested records, so {"a":4} in inners becomes {4,"x"} and {} becomes
  // {1,"x"}. Unknown keys are skipped, and a null member leaves its default alone.
  // 9007199254740993 is 2^53 + 1, which a double can't hold, so it shows that integers don't pass
  // through one.
  const Case cases[] = {
      {"{}", [](Rec&) {}},
      {"{\"zzz\":1,\"count\":9,\"nested\":{\"deep\":[1]}}", [](Rec& r) { r.count = 9; }},
      {"{\"list\":[7]}", [](Rec& r) { r.list = {7}; }},
      {"{\"list\":[]}", [](Rec& r) { r.list.clear(); }},
      {"{\"big\":9007199254740993}", [](Rec& r) { r.big = 9007199254740993LL; }},
      {"{\"big\":-9223372036854775808}", [](Rec& r) { r.big = INT64_MIN; }},
      {"{\"inner\":{\"s\":\"y\"}}", [](Rec& r) { r.inner.s = "y"; }},
      {"{\"inners\":[{\"a\":4},{}]}", [](Rec& r) { r.inners = {Inner{4, "x"}, Inner{}}; }},
      {"{\"tier\":0}", [](Rec& r) { r.tier = Tier::Low; }},
      {"{\"tier\":3}", [](Rec& r) { r.tier = Tier::Mid; }},
      {"{\"name\":null,\"list\":null}", [](Rec&) {}},
      {"{\"name\":\"caf\\u00e9 \\ud83d\\ude80\"}", [](Rec& r) { r.name = "caf\xC3\xA9 \xF0\x9F\x9A\x80"; }},
      {"{\"credits\":{\"mantissa\":2.5,\"exponent\":40}}", [](Rec& r) { r.credits = BigDouble::FromParts(2.5, 40); }},
      {"{\"credits\":5}", [](Rec& r) { r.credits = BigDouble(5); }},  // a plain number is its value
      {"{\"credits\":{\"mantissa\":\"NaN\",\"exponent\":3}}", [](Rec&) {}},  // a malformed one reads as zero
      {"{\"counters\":{\"k\":3}}", [](Rec& r) { r.counters = {{"k", 3}}; }},
      {"{\"ratio\":2}", [](Rec& r) { r.ratio = 2.0; }},
  };
  for (const auto& c : cases) {
    auto got = FromJsonText<Rec>(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    Rec want;
    c.expect_changes(want);
    // Rec has no equality operator, so the two records are compared through their text.
    EXPECT_EQ(ToJsonText(*got), ToJsonText(want)) << c.text;
  }
}

TEST(JsonRecordRead, UnreadableTextIsNoRecord) {
  // The root must be an object; even a bare null is refused, though a null member is accepted. One
  // member of the wrong type rejects the whole record instead of falling back to that member's
  // default.
  const std::string cases[] = {
      "",
      "not json",
      "{",
      "{} trailing",
      "[1,2]",
      "5",
      "\"text\"",
      "null",
      "{\"count\":\"five\"}",
      "{\"count\":1.5e999}",
      "{\"inner\":5}",
      "{\"inner\":[]}",
      "{\"list\":{}}",
      "{\"list\":[1,\"2\"]}",
      "{\"name\":7}",
      "{\"flag\":\"true\"}",
      "{\"name\":\"\xff\"}",
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(FromJsonText<Rec>(text).has_value()) << text;
  }
}

TEST(JsonRecordRead, BothJsonFlavoursRoundTrip) {
  Rec r;
  r.count = -3;
  r.big = 9007199254740993LL;
  r.list = {9, 8};
  r.inner = {11, "q"};
  r.inners = {Inner{1, "a"}, Inner{2, "b"}};
  r.tier = Tier::Mid;
  r.credits = BigDouble::FromParts(-7.25, 1234);
  r.flag = false;
  r.ratio = 0.1;
  r.counters = {{"one", 1}};

  // nlohmann::json sorts its keys while Json keeps insertion order, so reading back from both
  // shows that members are found by name and not by position.
  nlohmann::json plain = r;
  Rec from_plain = nlohmann::json::parse(plain.dump()).get<Rec>();
  Json ordered = r;
  Rec from_ordered = Json::parse(ordered.dump()).get<Rec>();
  EXPECT_EQ(ToJsonText(from_plain), ToJsonText(r));
  EXPECT_EQ(ToJsonText(from_ordered), ToJsonText(r));
  // Checked directly because comparing two texts would hide a loss of precision that ToJsonText
  // made on both sides.
  EXPECT_EQ(from_ordered.big, 9007199254740993LL);
}

TEST(JsonRecordRead, OutOfRangeIntegersAreClampedNotCast) {
  struct Case {
    const char* text;
    int count;
    std::int64_t big;
  };
  // Fractions are cut toward zero: 9.5 gives 9 and -2.5 gives -2. 4294967296 is 2^32, whose low 32
  // bits are all zero, so a wrapping conversion would give 0 instead of INT32_MAX. 1e300 still
  // fits a double and is clamped, whereas 1.5e999 does not and makes the text unreadable.
  const Case cases[] = {
      {R"({"count":1e300,"big":-1e300})", INT32_MAX, INT64_MIN},
      {R"({"count":-3000000000,"big":18446744073709551615})", INT32_MIN, INT64_MAX},
      {R"({"count":4294967296,"big":9.5})", INT32_MAX, 9},
      {R"({"count":-2.5,"big":-9007199254740993})", -2, -9007199254740993},
  };
  for (const Case& c : cases) {
    auto r = FromJsonText<Rec>(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->count, c.count) << c.text;
    EXPECT_EQ(r->big, c.big) << c.text;
    EXPECT_EQ(r->name, "def") << c.text;
  }
}

TEST(JsonRecordRead, OutOfRangeIntegersInListsMapsAndEnumerationsAreClampedToo) {
  auto r = FromJsonText<Rec>(R"({"list":[1e300,-5000000000,7,2.5],"counters":{"a":8888888888888888888881,"b":-1e30,"c":3}})");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->list, (std::vector<int>{INT32_MAX, INT32_MIN, 7, 2}));
  EXPECT_EQ(r->counters, (std::map<std::string, int>{{"a", INT32_MAX}, {"b", INT32_MIN}, {"c", 3}}));
  // std::pair deduces const char* for each literal, so the three entries share one type despite
  // their different lengths. Clamped values need not name an enumerator: Tier's underlying type is
  // int, so it can hold any int. 3.7 is cut to 3, which is Mid.
  for (const auto& [text, tier] : {std::pair{R"({"tier":-9.2e19})", static_cast<Tier>(INT32_MIN)},
                                   std::pair{R"({"tier":1e300})", static_cast<Tier>(INT32_MAX)},
                                   std::pair{R"({"tier":3.7})", Tier::Mid}}) {
    auto e = FromJsonText<Rec>(text);
    ASSERT_TRUE(e.has_value()) << text;
    EXPECT_EQ(e->tier, tier) << text;
  }
  // Elements of another type still fail the whole record, as a member of the wrong type does.
  EXPECT_FALSE(FromJsonText<Rec>(R"({"list":[1,"2"]})").has_value());
  // Null is tolerated as a member's value but not as a list element.
  EXPECT_FALSE(FromJsonText<Rec>(R"({"list":[1,null]})").has_value());
  EXPECT_FALSE(FromJsonText<Rec>(R"({"counters":[1]})").has_value());
  EXPECT_FALSE(FromJsonText<Rec>(R"({"list":{"a":1}})").has_value());
}

TEST(JsonRecordRead, RecordsWithManyFields) {
  recordtest::Wide w;
  w.f79 = -1;
  const std::string text = ToJsonText(w);
  // The searched tail is 18 characters long, so finding it at size - 18 proves that the text ends
  // with it. If it were missing, rfind would return npos and the check would fail.
  EXPECT_EQ(text.rfind("\"f78\":78,\"f79\":-1}"), text.size() - 18);
  auto back = FromJsonText<recordtest::Wide>("{\"f00\":100,\"f79\":179}");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->f00, 100);
  EXPECT_EQ(back->f40, 40);
  EXPECT_EQ(back->f79, 179);
}

TEST(JsonParse, NeverThrows) {
  EXPECT_TRUE(ParseJson("{\"a\":[1,2,{\"b\":null}]}").has_value());
  EXPECT_TRUE(ParseJson(" 5 ").has_value());
  EXPECT_FALSE(ParseJson("").has_value());
  EXPECT_FALSE(ParseJson("{\"a\":}").has_value());
  EXPECT_FALSE(ParseJson("1e999").has_value());
  EXPECT_FALSE(ParseJson("\"\xc3\x28\"").has_value());
  // Deep nesting from a hostile peer: refused, never a crash.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // This text is well formed, so only its depth can be the reason for refusal; the next one is
  // also never closed.
  EXPECT_FALSE(ParseJson(deep).has_value());
  EXPECT_FALSE(ParseJson(std::string(100000, '[')).has_value());
}

// What the library's own reader gives (the reference ParseJson stands in for), or nullopt.
std::optional<Json> LibraryParse(std::string_view text) {
  // With exceptions off, a failed parse yields a discarded value. That differs from a JSON null,
  // which is a valid result and is returned as one.
  Json j = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// An object of `n` members k0..k(n-1) with the given values, then `extra` appended.
std::string Members(int n, const std::string& extra = "") {
  // The extra text is spliced in raw, so it can repeat a generated key. Members(2, "\"k0\":9")
  // gives {"k0":0,"k1":1,"k0":9}.
  std::string text = "{";
  for (int i = 0; i < n; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  if (!extra.empty()) text += (n ? "," : "") + extra;
  return text + "}";
}

TEST(JsonParse, GivesWhatTheLibraryReaderGives) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"scalars", "[null,true,false,0,-0,1.5,-2e-3,9007199254740993,18446744073709551615,-9223372036854775808]"},
      {"a top-level scalar", " \"x\" "},
      {"empty containers", R"({"a":{},"b":[],"c":[{}],"d":{"e":[]}})"},
      {"member order kept", R"({"z":1,"a":2,"m":{"y":1,"b":2}})"},
      {"arrays of objects", R"([{"a":1,"b":2},{"b":3,"a":4},[{"c":[{"d":5}]}]])"},
      {"escapes and unicode", R"({"a\u0062":"\ud83d\ude00\n\t\"","\u00e9":"Ã©"})"},
      {"a repeated key", R"({"a":1,"b":2,"a":3})"},
      {"a key three times", R"({"a":1,"b":2,"a":3,"c":4,"a":5})"},
      {"a repeated key, object then scalar", R"({"a":{"x":1},"b":0,"a":7})"},
      {"a repeated key, scalar then object", R"({"a":7,"a":{"x":1,"x":2}})"},
      {"an escaped key naming it again", R"({"ab":1,"a\u0062":2})"},
      {"repeated keys in nested objects", R"([{"a":1,"a":2},{"o":{"p":1,"q":2,"p":3}}])"},
      {"many members", Members(2000)},
      {"many members, one repeated far apart", Members(2000, R"("k3":-1)")},
      {"many members, several repeated", Members(40, R"("k39":-1,"k0":{"n":[1]},"k39":-2,"z":0)")},
      {"keys differing only past a NUL escape", R"({"a\u0000b":1,"a\u0000c":2,"a":3})"},
      {"blanks everywhere", " \r\n{ \"a\" :\t[ 1 , { } ] , \"b\" : null }\n "},
      {"empty text", ""},
      {"only blanks", "  \n"},
      {"cut short", R"({"a":[1,2)"},
      {"a trailing comma", R"({"a":1,})"},
      {"a missing colon", R"({"a" 1})"},
      {"a bad literal", R"({"a":tru})"},
      {"text after the value", R"({"a":1} x)"},
      {"two values", R"({}{})"},
      {"a number out of range", R"({"a":1e999})"},
      {"a leading zero", R"([01])"},
      {"invalid UTF-8", "{\"a\":\"\xc3\x28\"}"},
      {"a lone surrogate escape", R"(["\ud800"])"},
      {"a raw control character", "[\"\x01\"]"},
      {"a comment", "{\"a\":1 /* c */}"},
      {"a single-quoted string", "{'a':1}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto want = LibraryParse(c.text);
    const auto got = ParseJson(c.text);
    // Must stop the test on a mismatch, since the checks below dereference both results whenever
    // the library produced one.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      // Both comparisons are needed: the library's equality treats 1 and 1.0 as equal, while dump
      // writes them differently.
      EXPECT_EQ(got->dump(), want->dump());
      EXPECT_TRUE(*got == *want);
    }
  }
}

TEST(JsonParse, RefusesNestingBeyondTheBound) {
  // Alternates arrays and objects around a single 1, so both kinds count toward the depth: nest(3)
  // is [{"k":[1]}]. Closers go in at the front because the innermost container closes first.
  const auto nest = [](std::size_t depth) {
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
      open += i % 2 ? "{\"k\":" : "[";
      close.insert(0, i % 2 ? "}" : "]");
    }
    return open + "1" + close;
  };
  const std::string at_bound = nest(kMaxJsonDepth);
  const auto j = ParseJson(at_bound);
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->dump(), LibraryParse(at_bound)->dump());
  // The bound is inclusive: exactly kMaxJsonDepth containers are accepted and one more is refused.
  EXPECT_FALSE(ParseJson(nest(kMaxJsonDepth + 1)).has_value());
  // Wide is not deep: many containers side by side stay within the bound.
  std::string wide = "[";
  // Each element holds four nested containers, so the depth never passes 5 with the outer array. A
  // counter that wasn't lowered on closing would climb to 4001.
  for (int i = 0; i < 1000; ++i) wide += std::string(i ? "," : "") + "[[{\"a\":[]}]]";
  EXPECT_TRUE(ParseJson(wide + "]").has_value());
}

TEST(JsonParse, KeepsMemberOrderAndExactIntegers) {
  auto j = ParseJson("{\"z\":1,\"a\":9007199254740993,\"m\":18446744073709551615}");
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ(j->dump(), "{\"z\":1,\"a\":9007199254740993,\"m\":18446744073709551615}");
  EXPECT_EQ((*j)["a"].get<std::int64_t>(), 9007199254740993LL);
}

TEST(ContentFile, ReadsTheBytesAsStoredAndNothingForAMissingFile) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "content_file_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "catalogue.json").string();
  // The explicit length of 14 keeps the bytes after the embedded NUL; without it the string would
  // stop at the NUL.
  const std::string bytes("{\"a\":1}\r\n\0tail", 14);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read. Binary mode keeps the line ending from being translated on Windows.
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(ReadTextFile(path), bytes);
  std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
  // An empty file gives an empty string, distinct from the nullopt of a missing one.
  EXPECT_EQ(ReadTextFile(path), std::string());
  EXPECT_EQ(ReadTextFile((dir / "absent.json").string()), std::nullopt);
  // The checks above are EXPECTs, which don't end the test, so the directory is removed even after
  // one fails.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
