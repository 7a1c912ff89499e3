#pragma once
// Number and cost notation: a big number as a short text ("12.35K", "4.20UCe") and the shared
// texts built on it (credit unit, costs, multipliers, boost time, guest nicknames). Invariant
// culture throughout.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/bignum.h"

namespace orv {

class Methods {
 public:
  // Entry i names the group 10^(3i); entries 0 to 100 are read, 101 ("Ce") only completes the table.
  static const std::array<std::string_view, 102>& StandardNotation();
  // Units, tens and hundreds prefixes, indexed by a decimal digit.
  static const std::array<std::array<std::string_view, 10>, 3>& StandardPrefixes();
  // Markers of the groups of three digits.
  static const std::array<std::string_view, 10>& StandardPrefixes2();

  // Below 1000 in magnitude: floored and written as "N0"; otherwise scaled to its thousands group
  // with `fractions` decimals and the group's suffix.
  static std::string NotateInt(const BigDouble& number, int fractions);
  // As NotateInt, but values below 1000 in magnitude are rounded, not floored.
  static std::string Notate(const BigDouble& number, int fractions);
  // The generated suffix of an exponent of 303 or more.
  static std::string GetAbbreviation(std::int64_t exponent);
  // UTF-16 code units [start, end); a negative end counts from the end. Out-of-range bounds are
  // clamped to the text.
  static std::string Slice(std::string_view source, int start, int end);
};

class GameUtilities {
 public:
  // "SCR" while the event economy is overlaid, otherwise "CR".
  static std::string CreditUnit();
  static std::string FormatCost(const BigDouble& cost);
  // A whole count (gems, dark matter, satellite currency): grouped below a million ("1,250"), in the
  // number notation from there ("2.40M"), as costs read.
  static std::string FormatCount(std::int64_t count);
  static std::string FormatMultiplier(double value);
  static std::string FormatBoostTime(float seconds);
  static std::string GetRandomGuestNickname();
};

}  // namespace orv
