#pragma once
// Whole-unit income with a carried fraction (event gems): an income is multiplied, the whole units
// are paid and the part not yet whole is carried to the next income, so a x1.5 income of 1 pays
// 1, 2, 1, 2, ... The fraction lives in the mode's record beside the balance.
#include <cstdint>

namespace orv::events {

struct CarriedIncome {
  // A total this close below a whole number pays it (the products of multipliers are not exact).
  static constexpr double kTolerance = 1e-9;

  struct Paid {
    std::int64_t whole = 0;
    double fraction = 0;  // in [0, 1)
  };

  // base x max(1, multiplier) + the carried fraction (cleaned).
  static double Total(double base, double multiplier, double fraction);
  // The whole units of an income and the fraction left; a base not above 0 pays nothing and
  // keeps the fraction.
  static Paid Award(double base, double multiplier, double fraction);
  // What Award would pay, changing nothing.
  static std::int64_t Preview(double base, double multiplier, double fraction);
  // A stored fraction is outside input: negative or not a number reads as 0, 1 or more as the part
  // below 1.
  static double Clean(double fraction);
};

}  // namespace orv::events
