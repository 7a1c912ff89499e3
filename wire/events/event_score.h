#pragma once
// Scores as they travel and as the server judges them. Every mode's score is kept as a big number
// (mantissa in [1, 10), decimal exponent), which orders every model the same way: the big-number
// best of the tournament and the ACR, POP and solar modes, the whole points of the Dyson and
// exoplanet modes, and the integer level of the gates mode.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv::events {

enum class ScoreModel : std::int32_t { BigNumber = 0, Points = 1, Level = 2 };

// sm 0 and se 0: no score.
struct EventScore {
  double sm = 0;
  std::int64_t se = 0;

  bool HasScore() const { return sm > 0; }
  static EventScore None() { return {}; }
  // None for 0 or less, else the number's mantissa and exponent.
  static EventScore From(const BigDouble& value);
  // A plain value (points, a level), normalised; None for 0 or less and for non-finite values.
  static EventScore FromValue(double value);
  BigDouble ToBigDouble() const;
  // The plain value (saturating), for the points and level models.
  double Value() const;
  // A total order: no score is lowest; then the exponent, then the mantissa. -1, 0 or 1.
  static int Compare(const EventScore& a, const EventScore& b);
  friend bool operator==(const EventScore&, const EventScore&) = default;
};

// How far a score may rise, counted from the join (never from a report, so no report moves the
// base): a measure of the score (orders of magnitude for big numbers and points, the level itself
// for levels) may be at most the start (`first_slack`, or `slack` when that is below 0: what a run
// may hold the moment it starts) plus `per_hour` an hour since the join. Without `bound_first` only
// the model's range bounds it. With `from_progress` the bound also stands that far above the
// account's standing before the join (its last finished best): a score that follows progress the
// account keeps between windows, as the tournament's credits follow the main game's.
// A run that climbs fast at first and slowly later is held by further lines as well (`lines`:
// each a start plus a rate an hour from the join): the bound is the lowest line, each covering
// the fastest run on its own.
struct GrowthLine {
  double start = 0;
  double per_hour = 0;
  friend bool operator==(const GrowthLine&, const GrowthLine&) = default;
};
struct GrowthCeiling {
  double per_hour = 60;
  double slack = 12;
  bool bound_first = false;
  bool from_progress = false;
  double first_slack = -1;
  std::vector<GrowthLine> lines;
  static constexpr std::size_t kMaxLines = 8;
};

enum class ScoreVerdict : std::int32_t { Ok = 0, Malformed, NotHigher, TooHigh };

struct ScoreRules {
  ScoreModel model = ScoreModel::BigNumber;
  std::int64_t max_exponent = 1'000'000;  // big numbers; points stay finite doubles
  std::int64_t max_level = 100'000;
  GrowthCeiling growth;
  // Levels: the most a score may rise above the best in one report (a first one above 0); 0: no
  // such bound.
  std::int64_t max_step = 0;
  // Orders of magnitude every line stands higher: what store products bought past those the lines
  // were measured with can add.
  double lift = 0;

  // The score's form alone: finite, mantissa in [1, 10) with an exponent in range for big numbers,
  // a whole non-negative finite number for points and levels (levels up to max_level).
  bool WellFormed(double sm, std::int64_t se) const;
  double Measure(const EventScore& s) const;
  // A new best against the stored one, `since_ms` the join (or the window's start for a seat kept
  // from earlier), `now_ms` its arrival. `progress` is the account's standing before the join, read
  // only with `growth.from_progress`.
  ScoreVerdict Judge(const EventScore& next, const EventScore& best, std::int64_t since_ms, std::int64_t now_ms,
                     const EventScore& progress = EventScore::None()) const;
  // The highest measure a score may have at `now_ms`, counted from `since_ms` (and `progress`).
  double Ceiling(std::int64_t since_ms, std::int64_t now_ms, const EventScore& progress = EventScore::None()) const;
};

}  // namespace orv::events
