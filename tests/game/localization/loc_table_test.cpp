// The table text format.
#include <gtest/gtest.h>

#include "game/localization/loc_table.h"

namespace orv {
namespace {

struct ValueCase {
  const char* line;
  const char* key;
  const char* value;  // nullptr: the line holds no entry
};

TEST(LocTable, LinesAndEscapes) {
  const ValueCase cases[] = {
      {"A.B\tplain", "A.B", "plain"},
      {"A.B\tline\\nbreak", "A.B", "line\nbreak"},
      {"A.B\ttab\\there", "A.B", "tab\there"},
      {"A.B\tone\\\\slash", "A.B", "one\\slash"},
      {"A.B\t\\q stays", "A.B", "\\q stays"},
      {"A.B\tends in \\", "A.B", "ends in \\"},
      {"A.B\t\\r is text", "A.B", "\\r is text"},
      {"A.B\t", "A.B", ""},
      {"A.B\tkeeps\tsecond tab", "A.B", "keeps\tsecond tab"},
      {" A.B \t spaced ", " A.B ", " spaced "},
      {"#A.B\tcomment with a tab", "#A.B", nullptr},
      {"\tA.B", "", nullptr},
      {"A.B no tab", "A.B no tab", nullptr},
  };
  for (const auto& c : cases) {
    const LocTable t = ParseLocTable(c.line);
    const auto it = t.find(std::string(c.key));
    // A line without an entry must leave the whole table empty, so an entry stored under some
    // other key fails too.
    if (!c.value) {
      EXPECT_TRUE(t.empty()) << c.line;
      continue;
    }
    // The assertion ends the test on a missing key, because the next line dereferences the
    // iterator.
    ASSERT_NE(it, t.end()) << c.line;
    EXPECT_EQ(it->second, c.value) << c.line;
    EXPECT_EQ(t.size(), 1u) << c.line;
  }
}

TEST(LocTable, EndingsAndByteOrderMarkParseAlike) {
  // The last line has no newline, so the parser must also keep an entry that ends with the text.
  const std::string plain = "# header\nA\tone\n\nB\ttwo\nA\tthree\nC\tlast";
  std::string crlf;
  for (char ch : plain) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const LocTable expected = ParseLocTable(plain);
  // Six lines give three keys: the header and the blank line hold no entry, and A comes twice.
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(expected.at("A"), "three");  // the later line wins
  EXPECT_EQ(expected.at("C"), "last");
  EXPECT_EQ(ParseLocTable(crlf), expected);
  EXPECT_EQ(ParseLocTable("\xEF\xBB\xBF" + plain), expected);
  EXPECT_EQ(ParseLocTable("\xEF\xBB\xBF" + crlf), expected);
}

TEST(LocTable, KeysAreCaseSensitiveAndInvalidBytesAreReplaced) {
  const LocTable t = ParseLocTable("Key\tupper\nkey\tlower\nBad\tx\xFFy");
  EXPECT_EQ(t.at("Key"), "upper");
  EXPECT_EQ(t.at("key"), "lower");
  // The byte 0xFF never occurs in UTF-8, so it turns into U+FFFD, the three bytes EF BF BD, and
  // its neighbours x and y stay.
  EXPECT_EQ(t.at("Bad"), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace orv
