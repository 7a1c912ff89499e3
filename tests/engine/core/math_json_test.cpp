// The one JSON form of a colour and a vector: every form a record's author may write is read, what
// is written reads back, and anything else is a wrong type the record reader refuses.
#include "engine/core/math_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orv {
namespace {

struct Look {
  Color Tint{1, 1, 1, 1};
  Vec2 At{0, 0};
};
ORV_RECORD(Look, Tint, At)

TEST(MathJson, AColourIsReadFromEveryAuthoredForm) {
  struct Case {
    const char* text;
    Color want;
  } cases[] = {
      {R"({"Tint": {"g": 0.25}})", Color(1, 0.25f, 1, 1)},  // the members present, over the held value
      {R"({"Tint": {"r": 0, "g": 0.5, "b": 1, "a": 0.5}})", Color(0, 0.5f, 1, 0.5f)},
      {R"({"Tint": "#FF0000"})", Color(1, 0, 0, 1)},
      {R"({"Tint": "#FF000080"})", Color(1, 0, 0, 128 / 255.0f)},
      {R"({"Tint": [0.5, 0.25, 1]})", Color(0.5f, 0.25f, 1, 1)},  // three numbers: opaque
      {R"({"Tint": [0.5, 0.25, 1, 0]})", Color(0.5f, 0.25f, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Look> l = FromJsonText<Look>(c.text);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Tint, c.want);
  }
}

TEST(MathJson, AnythingElseIsAWrongType) {
  for (const char* text : {R"({"Tint": 3})", R"({"Tint": true})", R"({"Tint": "#GG0000"})", R"({"Tint": [1, 2]})",
                           R"({"Tint": [1, 2, 3, 4, 5]})", R"({"Tint": [1, "2", 3]})", R"({"Tint": {"r": "red"}})",
                           R"({"At": [1]})", R"({"At": "1,2"})", R"({"At": [1e40, 0]})"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(FromJsonText<Look>(text));
  }
}

TEST(MathJson, WhatIsWrittenReadsBack) {
  const Look l{Color(0.1f, 0.2f, 0.3f, 0.4f), Vec2(3, -4)};
  const std::string text = ToJsonText(l);
  EXPECT_NE(text.find(R"("Tint":{"r":)"), std::string::npos) << text;
  const std::optional<Look> back = FromJsonText<Look>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Tint, l.Tint);
  EXPECT_EQ(back->At, l.At);
}

}  // namespace
}  // namespace orv
