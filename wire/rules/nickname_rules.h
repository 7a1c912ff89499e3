#pragma once
// The leaderboard nickname rules, shared by the client's nickname popup and the server's profile
// call so the two can never disagree on a name: trimmed length 3..15, ASCII letters, digits and
// spaces only, and no banned word (also when spelled with look-alike digits and symbols, with
// "ph" for f or "v" for u, stretched to three or more of a letter, or spelled out in short pieces
// such as "F u c k"; the words no ordinary name holds also fused to other text, "Fucku", and with
// a letter only doubled, "fuuck").
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace orv::online {

class ProfanityFilter {
 public:
  static const std::vector<std::string>& BannedWords();
  // The banned words no ordinary name holds inside a longer word, caught anywhere in a text.
  static const std::vector<std::string>& FusedWords();
  // False for an empty text; otherwise whether any banned word stands alone anywhere in it, a
  // fused word is anywhere in it, or a run of pieces of one or two characters between separators
  // joins into one.
  static bool ContainsProfanity(std::string_view text);
  // The compiled expression, built on first use.
  static const std::regex& GetRegex();
  // One word's pattern: look-alike classes for a e i l o s t, "ph" for f, "v" for u, other
  // characters as literals; each run of a letter as written or stretched to three or more.
  static std::string BuildLeetPattern(std::string_view word);
  // A fused word's pattern: the same look-alike classes, each run of a letter once or more as
  // often as written (a doubled letter included); matched inside other text.
  static std::string BuildFusedPattern(std::string_view word);
  static const std::regex& FusedRegex();
};

enum class NicknameVerdict { Ok, Length, InvalidCharacters, Profanity };

struct NicknameRules {
  static constexpr int MinLength = 3;
  static constexpr int MaxLength = 15;  // also the input field's limit
  // The name as it is checked and stored: trimmed of white space at both ends.
  static std::string Normalize(std::string_view name);
  // The first rule the trimmed name breaks, in the order length, characters, banned words.
  static NicknameVerdict Check(std::string_view name);
  // Length counted in UTF-16 code units, as the input field counts characters.
  static int CharacterCount(std::string_view utf8);
};

}  // namespace orv::online
