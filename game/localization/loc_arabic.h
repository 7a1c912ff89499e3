#pragma once
// Prepares Arabic text for a label drawn right to left. Labels reverse a right-to-left text as a
// whole but neither pick the contextual letter forms nor keep embedded left-to-right pieces in
// reading order; Prepare does both, so that the label's reversal shows the text correctly:
// letters take their presentation forms (with the lam-alef ligatures), left-to-right runs and
// numbers are pre-reversed, paired brackets are mirrored, and rich-text tags and line breaks stay
// where they are. Everything works on UTF-16 code units.
#include <string>
#include <string_view>

namespace orv {

class LocArabic {
 public:
  // Presentation forms of a letter; 0 where the letter lacks the form.
  struct Forms {
    char16_t Isolated = 0;
    char16_t Final = 0;
    char16_t Initial = 0;
    char16_t Medial = 0;
    bool DualJoining() const { return Initial != 0; }
  };

  // The prepared text; an empty text is returned unchanged.
  static std::string Prepare(std::string_view utf8);
  static std::u16string Prepare(std::u16string_view text);

  // True when the text holds at least one character of Arabic script.
  static bool ContainsArabic(std::string_view utf8);
  static bool ContainsArabic(std::u16string_view text);
  static bool IsArabicScript(char32_t c);

  // The forms of one of the 43 shaped letters; false for every other character.
  static bool GetForms(char16_t c, Forms* forms);
};

}  // namespace orv
