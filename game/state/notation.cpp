/*
 * Turns numbers into the short texts shown to the player. Values between -1000 and 1000 are
 * written out; larger ones become a scaled mantissa with a suffix, taken from a fixed table up to
 * exponent 302 and composed from prefix parts beyond it. The GameUtilities formatters for costs,
 * counts and multipliers build on this and add a unit or an "x". The lookup tables are
 * function-local statics, built on first use.
 */
#include "game/state/notation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/format.h"
#include "engine/platform/random.h"
#include "engine/platform/utf.h"
#include "game/core/loc_duration.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

std::string Notation(const BigDouble& number, int fractions, bool floor_small) {
  static const BigDouble kThousand(1000.0);
  static const BigDouble kMinusThousand(-1000.0);
  // The fraction count has no effect in this range. Flooring goes towards minus infinity, so -1.5
  // becomes -2, and it is applied only here, not to abbreviated values.
  if (number < kThousand && number > kMinusThousand) {
    double v = number.ToDouble();
    if (floor_small) v = std::floor(v);
    return fmt::Format(v, "N0");
  }
  const std::int64_t e = number.exponent();
  static constexpr double kScale[3] = {1.0, 10.0, 100.0};
  // The exponent is at least 3 here, so the remainder is 0 to 2. For 12,340, mantissa 1.234 and
  // exponent 4 give 1.234 * 10 = 12.34; 4 / 3 = 1 picks "K", and two fractions yield "12.34K".
  const double quotient = number.mantissa() * kScale[e % 3];
  static const std::array<std::string, 16> kPatterns = [] {
    std::array<std::string, 16> p;
    for (int i = 0; i < 16; ++i) p[static_cast<std::size_t>(i)] = "F" + std::to_string(i);
    return p;
  }();
  // Keeps the index within the sixteen prepared patterns, "F0" to "F15".
  const int f = std::clamp(fractions, 0, 15);
  std::string out = fmt::Format(quotient, kPatterns[static_cast<std::size_t>(f)]);
  if (e <= 302)
    out += Methods::StandardNotation()[static_cast<std::size_t>(e / 3)];
  else
    out += Methods::GetAbbreviation(e);
  return out;
}

// The search resumes behind the inserted text, so a replacement containing the pattern is not
// replaced again. The pattern must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

const std::array<std::string_view, 102>& Methods::StandardNotation() {
  static const std::array<std::string_view, 102> table = {
      "",     "K",    "M",    "B",    "T",    "q",    "Q",    "s",    "S",    "O",    "N",    "D",
      "aa",   "ab",   "ac",   "ad",   "ae",   "af",   "ag",   "ah",   "ai",   "aj",   "ak",   "al",
      "am",   "an",   "ao",   "ap",   "aq",   "ar",   "as",   "at",   "au",   "av",   "ay",   "az",
      "ba",   "bb",   "bc",   "bd",   "be",   "bf",   "bg",   "bh",   "bi",   "bj",   "bk",   "bl",
      "bm",   "OQd",  "NQd",  "Qi",   "UQi",  "DQi",  "TQi",  "QaQi", "QtQi", "SxQi", "SpQi", "OQi",
      "NQi",  "Se",   "USe",  "DSe",  "TSe",  "QaSe", "QtSe", "SxSe", "SpSe", "OSe",  "NSe",  "St",
      "USt",  "DSt",  "TSt",  "QaSt", "QtSt", "SxSt", "SpSt", "OSt",  "NSt",  "Og",   "UOg",  "DOg",
      "TOg",  "QaOg", "QtOg", "SxOg", "SpOg", "OOg",  "NOg",  "Nn",   "UNn",  "DNn",  "TNn",  "QaNn",
      "QtNn", "SxNn", "SpNn", "ONn",  "NNn",  "Ce",
  };
  return table;
}

const std::array<std::array<std::string_view, 10>, 3>& Methods::StandardPrefixes() {
  static const std::array<std::array<std::string_view, 10>, 3> table = {{
      {"", "U", "D", "T", "Qa", "Qt", "Sx", "Sp", "O", "N"},
      {"", "Dc", "Vg", "Tg", "Qd", "Qi", "Se", "St", "Og", "Nn"},
      {"", "Ce", "Dn", "Tc", "Qe", "Qu", "Sc", "Si", "Oe", "Ne"},
  }};
  return table;
}

const std::array<std::string_view, 10>& Methods::StandardPrefixes2() {
  static const std::array<std::string_view, 10> table = {"", "MI-", "MC-", "NA-", "PC-", "FM-", "Sx", "Sp", "O", "N"};
  return table;
}

std::string Methods::NotateInt(const BigDouble& number, int fractions) { return Notation(number, fractions, true); }

std::string Methods::Notate(const BigDouble& number, int fractions) { return Notation(number, fractions, false); }

// Needs an exponent of at least 3, as a smaller one makes n negative and the table index invalid.
// Exponent 303 gives n = 100 and the text "Ce", the same as the last table entry, so the two
// sources of suffixes agree where they meet.
std::string Methods::GetAbbreviation(std::int64_t exponent) {
  const auto& prefixes = StandardPrefixes();
  const auto& markers = StandardPrefixes2();
  std::int64_t n = exponent / 3 - 1;
  std::vector<std::string_view> digits;
  // Decimal digits are collected lowest first, and the row cycles through ones, tens and hundreds.
  digits.push_back(prefixes[0][static_cast<std::size_t>(n % 10)]);
  int c = 0;
  while (n >= 10) {
    n /= 10;
    ++c;
    digits.push_back(prefixes[static_cast<std::size_t>(c % 3)][static_cast<std::size_t>(n % 10)]);
  }
  // Padding with empty parts fills the last group to three, so the loop below can read whole
  // groups.
  const int groups = c / 3;
  while (digits.size() % 3 != 0) digits.emplace_back();
  std::string text;
  // Groups run from the highest down, each followed by its marker. Exponent 3006 gives n = 1001
  // and "UMI-U", which the replacements below shorten to "MI-U".
  for (int k = groups; k >= 0; --k) {
    for (int i = 0; i < 3; ++i) text += digits[static_cast<std::size_t>(3 * k + i)];
    text += markers[static_cast<std::size_t>(k)];
  }
  // When the lowest group is empty the text ends in its neighbour's dash: n = 1000 gives "UMI-",
  // which becomes "MI".
  if (!text.empty() && text.back() == '-') text.pop_back();
  ReplaceAll(text, "UM", "M");
  ReplaceAll(text, "UNA", "NA");
  ReplaceAll(text, "UPC", "PC");
  ReplaceAll(text, "UFM", "FM");
  return text;
}

// Positions count UTF-16 units, not bytes. A negative end counts back from the end, so "Orion"
// with 1 and -1 gives "rio"; a negative start is simply raised to 0.
std::string Methods::Slice(std::string_view source, int start, int end) {
  const std::u16string units = utf::ToUtf16(source);
  const auto n = static_cast<std::int64_t>(units.size());
  std::int64_t e = end < 0 ? n + end : end;
  const std::int64_t s = std::clamp<std::int64_t>(start, 0, n);
  e = std::clamp<std::int64_t>(e, 0, n);
  if (e <= s) return {};
  return utf::ToUtf8(std::u16string_view(units).substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

std::string GameUtilities::CreditUnit() { return PlayerData::InEventEconomy() ? "SCR" : "CR"; }

std::string GameUtilities::FormatCost(const BigDouble& cost) { return Methods::NotateInt(cost, 2) + " " + CreditUnit(); }

std::string GameUtilities::FormatCount(std::int64_t count) {
  constexpr std::int64_t kMillion = 1000000;
  // Below a million either way the full digits are kept; 1,500,000 becomes "1.50M".
  if (count > -kMillion && count < kMillion) return fmt::Format(count, "N0");
  return Methods::NotateInt(BigDouble(static_cast<double>(count)), 2);
}

std::string GameUtilities::FormatMultiplier(double value) {
  if (value < 1000) return "x" + fmt::Format(value, "0.00");
  return "x" + Methods::Notate(BigDouble(value), 2);
}

std::string GameUtilities::FormatBoostTime(float seconds) {
  // Rounded up, so a boost with 0.2 seconds left still counts as one second rather than zero.
  double s = std::ceil(static_cast<double>(seconds));
  // The negated test also catches NaN, which would pass a plain s <= 0 check.
  if (!(s > 0)) s = 0;
  return LocDuration::Format(s, 2, true, true);
}

std::string GameUtilities::GetRandomGuestNickname() {
  return "Guest" + std::to_string(EngineRandom::Range(100000, 1000000));
}

}  // namespace orv
