/*
 * Prepare cuts UTF-16 text at rich-text tags and line feeds and sends every piece between them
 * through FinishSegment. There Shape picks presentation forms from each letter's neighbours, and
 * FixLtrRunsAndMirror then reverses left-to-right runs and swaps brackets in the shaped result.
 * Because a cut also ends the neighbour search, letters on either side of a tag never join. The
 * lookup tables are compile-time constants and the functions keep no state between calls.
 */
#include "game/localization/loc_arabic.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/platform/utf.h"

namespace orv {
namespace {

// Shaped letters: the letter, its isolated presentation form and how many of the consecutive forms
// (isolated, final, initial, medial) it has.
struct LetterRow {
  char16_t letter;
  char16_t isolated;
  std::uint8_t count;
};

// The forms must be consecutive code points, since GetForms adds 1, 2 and 3 to the isolated one:
// 0x0628 gives 0xFE8F, 0xFE90, 0xFE91 and 0xFE92. Row order is free, but a letter outside
// kFirstLetter..kLastLetter would break the compile-time index, so a new row may need those bounds
// widened.
constexpr LetterRow kLetters[] = {
    {0x0621, 0xFE80, 1},  // hamza joins neither side
    {0x0622, 0xFE81, 2}, {0x0623, 0xFE83, 2}, {0x0624, 0xFE85, 2}, {0x0625, 0xFE87, 2},
    {0x0626, 0xFE89, 4}, {0x0627, 0xFE8D, 2}, {0x0628, 0xFE8F, 4}, {0x0629, 0xFE93, 2},
    {0x062A, 0xFE95, 4}, {0x062B, 0xFE99, 4}, {0x062C, 0xFE9D, 4}, {0x062D, 0xFEA1, 4},
    {0x062E, 0xFEA5, 4}, {0x062F, 0xFEA9, 2}, {0x0630, 0xFEAB, 2}, {0x0631, 0xFEAD, 2},
    {0x0632, 0xFEAF, 2}, {0x0633, 0xFEB1, 4}, {0x0634, 0xFEB5, 4}, {0x0635, 0xFEB9, 4},
    {0x0636, 0xFEBD, 4}, {0x0637, 0xFEC1, 4}, {0x0638, 0xFEC5, 4}, {0x0639, 0xFEC9, 4},
    {0x063A, 0xFECD, 4}, {0x0641, 0xFED1, 4}, {0x0642, 0xFED5, 4}, {0x0643, 0xFED9, 4},
    {0x0644, 0xFEDD, 4}, {0x0645, 0xFEE1, 4}, {0x0646, 0xFEE5, 4}, {0x0647, 0xFEE9, 4},
    {0x0648, 0xFEED, 2}, {0x0649, 0xFEEF, 2}, {0x064A, 0xFEF1, 4}, {0x067E, 0xFB56, 4},
    {0x0686, 0xFB7A, 4}, {0x0698, 0xFB8A, 2}, {0x06A4, 0xFB6A, 4}, {0x06A9, 0xFB8E, 4},
    {0x06AF, 0xFB92, 4}, {0x06CC, 0xFBFC, 4},
};
static_assert(std::size(kLetters) == 43);

constexpr char16_t kFirstLetter = 0x0621;
constexpr char16_t kLastLetter = 0x06CC;
constexpr char16_t kTatweel = 0x0640;
constexpr char16_t kLam = 0x0644;

// Direct index over the letter range: row number + 1, 0 for a character without forms.
constexpr auto kLetterIndex = [] {
  // 0x06CC - 0x0621 + 1 makes 172 entries. Storing the row number plus one leaves 0 for gaps and
  // limits the table to 255 rows.
  std::array<std::uint8_t, kLastLetter - kFirstLetter + 1> index{};
  for (std::size_t i = 0; i < std::size(kLetters); ++i)
    index[kLetters[i].letter - kFirstLetter] = static_cast<std::uint8_t>(i + 1);
  return index;
}();

const LetterRow* Row(char16_t c) {
  if (c < kFirstLetter || c > kLastLetter) return nullptr;
  const std::uint8_t i = kLetterIndex[c - kFirstLetter];
  return i ? &kLetters[i - 1] : nullptr;
}

// Lam followed by an alef: the ligature's isolated form (final = isolated + 1), 0 for no alef.
char16_t LamAlef(char16_t alef) {
  switch (alef) {
    case 0x0622: return 0xFEF5;
    case 0x0623: return 0xFEF7;
    case 0x0625: return 0xFEF9;
    case 0x0627: return 0xFEFB;
    default: return 0;
  }
}

// Characters skipped in the search for a neighbour, so two letters with a vowel mark between them
// still join.
bool IsTransparent(char16_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

bool HasFormsOrTatweel(char16_t c) { return c == kTatweel || Row(c) != nullptr; }

// Three or more forms mean that the letter has an initial form and can reach the next one. Alef,
// with two, connects only to the letter before it. Tatweel has no row, so it is tested first, and
// it joins on both sides.
bool JoinsForward(char16_t c) {
  if (c == kTatweel) return true;
  const LetterRow* r = Row(c);
  return r && r->count >= 3;
}

bool JoinsBackward(char16_t c) {
  if (c == kTatweel) return true;
  const LetterRow* r = Row(c);
  return r && r->count >= 2;
}

// The nearest character that is not transparent decides: a space or a Latin letter gives -1 even
// if an Arabic letter stands beyond it. The j-- > 0 test visits i-1 down to 0 without the unsigned
// index wrapping, and ends at once for i = 0.
long PrevJoiner(std::u16string_view s, std::size_t i) {
  for (std::size_t j = i; j-- > 0;) {
    if (IsTransparent(s[j])) continue;
    return HasFormsOrTatweel(s[j]) ? static_cast<long>(j) : -1;
  }
  return -1;
}

long NextJoiner(std::u16string_view s, std::size_t i) {
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (IsTransparent(s[j])) continue;
    return HasFormsOrTatweel(s[j]) ? static_cast<long>(j) : -1;
  }
  return -1;
}

// Neighbours are read from the input, never from out, because presentation forms have no row and
// would not count as joiners. Example: 0628 0644 0627 becomes FE91 FEFC, the initial beh and then
// the final lam-alef ligature.
void Shape(std::u16string_view s, std::u16string& out) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    LocArabic::Forms f;
    if (!LocArabic::GetForms(c, &f)) {
      out.push_back(c);
      continue;
    }
    const long p = PrevJoiner(s, i);
    const long n = NextJoiner(s, i);
    const bool joins_prev = p >= 0 && JoinsForward(s[static_cast<std::size_t>(p)]) && f.Final != 0;
    if (c == kLam && n >= 0) {
      if (const char16_t lig = LamAlef(s[static_cast<std::size_t>(n)])) {
        out.push_back(joins_prev ? static_cast<char16_t>(lig + 1) : lig);
        // The marks between the lam and the alef follow the ligature; the alef is consumed.
        for (std::size_t m = i + 1; m < static_cast<std::size_t>(n); ++m) out.push_back(s[m]);
        // The loop's own increment then steps past the alef. The letter after it still finds that
        // alef in s as its predecessor, and since an alef does not join forward, that letter
        // starts a new connection.
        i = static_cast<std::size_t>(n);
        continue;
      }
    }
    const bool joins_next = n >= 0 && f.Initial != 0 && JoinsBackward(s[static_cast<std::size_t>(n)]);
    char16_t form;
    if (joins_prev && joins_next)
      form = f.Medial;
    else if (joins_prev)
      form = f.Final;
    else if (joins_next)
      form = f.Initial;
    else
      form = f.Isolated;
    out.push_back(form ? form : c);
  }
}

bool IsArabicIndicDigit(char16_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }
bool IsNumberSeparator(char16_t c) { return c == u',' || c == u'.' || c == 0x066B || c == 0x066C; }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLtr(char16_t c) {
  return IsAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'%' ||
         (c >= 0x00C0 && c <= 0x024F);
}
bool IsSign(char16_t c) { return c == u'+' || c == u'-' || c == 0x2212; }

char16_t Mirror(char16_t c) {
  switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    case 0x2190: return 0x2192;
    case 0x2192: return 0x2190;
    default: return c;
  }
}

// Reverses [first, last] by code units, then puts any surrogate pair the reversal split back in
// order, so a symbol outside the basic plane inside a run survives as itself.
void ReverseRun(std::u16string& s, std::size_t first, std::size_t last) {
  std::reverse(s.begin() + static_cast<std::ptrdiff_t>(first), s.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  // A reversed pair stands as low half, then high half. The extra increment steps over a repaired
  // pair, so its halves are not compared with the next character.
  for (std::size_t i = first; i < last; ++i) {
    if (s[i] >= 0xDC00 && s[i] <= 0xDFFF && s[i + 1] >= 0xD800 && s[i + 1] <= 0xDBFF) {
      std::swap(s[i], s[i + 1]);
      ++i;
    }
  }
}

// The label later reverses everything, so a run reversed here comes out in reading order. Runs are
// found on the shaped text, where presentation forms still count as Arabic script and end a Latin
// run.
void FixLtrRunsAndMirror(std::u16string& s) {
  const std::size_t n = s.size();
  std::size_t a = 0;
  while (a < n) {
    const char16_t c = s[a];
    if (IsArabicIndicDigit(c)) {
      std::size_t end = a;
      // A separator belongs to the number only if another digit follows, so a full stop after the
      // last digit stays outside the run.
      for (std::size_t j = a + 1; j < n && (IsArabicIndicDigit(s[j]) || IsNumberSeparator(s[j])); ++j)
        if (IsArabicIndicDigit(s[j])) end = j;
      ReverseRun(s, a, end);
      a = end + 1;
    } else if (IsLtr(c)) {
      // A sign directly before an ASCII digit was already passed as plain text, so the run reaches
      // back for it: "-5" is stored as "5-" and shows as "-5" after the label's reversal.
      const std::size_t start = (IsAsciiDigit(c) && a > 0 && IsSign(s[a - 1])) ? a - 1 : a;
      std::size_t end = a;
      // Spaces and punctuation are taken in as long as another left-to-right character follows
      // before any Arabic one, so "HP 10 max" is one run. Brackets inside it are reversed with the
      // run and not mirrored.
      for (std::size_t j = a + 1; j < n && !LocArabic::IsArabicScript(s[j]); ++j)
        if (IsLtr(s[j])) end = j;
      ReverseRun(s, start, end);
      a = end + 1;
    } else {
      s[a] = Mirror(c);
      ++a;
    }
  }
}

void FinishSegment(std::u16string_view segment, std::u16string& out) {
  if (segment.empty()) return;
  std::u16string shaped;
  shaped.reserve(segment.size());
  Shape(segment, shaped);
  FixLtrRunsAndMirror(shaped);
  out += shaped;
}

}  // namespace

// On false, forms is left untouched. A null forms is allowed when only the answer matters.
bool LocArabic::GetForms(char16_t c, Forms* forms) {
  const LetterRow* r = Row(c);
  if (!r) return false;
  Forms f;
  f.Isolated = r->isolated;
  if (r->count >= 2) f.Final = static_cast<char16_t>(r->isolated + 1);
  if (r->count >= 3) f.Initial = static_cast<char16_t>(r->isolated + 2);
  if (r->count >= 4) f.Medial = static_cast<char16_t>(r->isolated + 3);
  if (forms) *forms = f;
  return true;
}

bool LocArabic::IsArabicScript(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

bool LocArabic::ContainsArabic(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return IsArabicScript(c); });
}

bool LocArabic::ContainsArabic(std::string_view utf8) {
  // The loop has no increment: NextCodePoint moves pos forward.
  for (std::size_t pos = 0; pos < utf8.size();)
    if (IsArabicScript(utf::NextCodePoint(utf8, pos))) return true;
  return false;
}

std::u16string LocArabic::Prepare(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t seg_start = 0;
  // Position of the next ">" at or after the scan; npos once none is left (then "<" is text).
  std::size_t next_gt = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'<') {
      // The search runs again only once the scan has passed the last ">" found. After npos it is
      // never repeated, so a text with many stray "<" is not searched to its end each time.
      if (next_gt != std::u16string_view::npos && next_gt <= i) next_gt = text.find(u'>', i + 1);
      if (next_gt != std::u16string_view::npos) {
        FinishSegment(text.substr(seg_start, i - seg_start), out);
        // Everything through the ">" is copied as it stands, including a line feed inside the tag.
        out.append(text.substr(i, next_gt - i + 1));
        i = next_gt + 1;
        seg_start = i;
        continue;
      }
    } else if (c == u'\n') {
      FinishSegment(text.substr(seg_start, i - seg_start), out);
      out.push_back(u'\n');
      seg_start = i + 1;
    }
    ++i;
  }
  // After a closing tag or line feed seg_start may equal the text's size; substr then gives an
  // empty piece, which FinishSegment ignores.
  FinishSegment(text.substr(seg_start), out);
  return out;
}

std::string LocArabic::Prepare(std::string_view utf8) {
  if (utf8.empty()) return std::string(utf8);
  return utf::ToUtf8(Prepare(utf::ToUtf16(utf8)));
}

}  // namespace orv
