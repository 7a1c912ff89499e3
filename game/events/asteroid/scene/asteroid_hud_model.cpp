/*
 * Turns a snapshot of the run into display values, comparing each with what was last shown so that
 * the panel can skip texts that stayed the same. Update consumes the fresh flag that Invalidate
 * sets, which forces one full pass whatever the cadence says. Held gems are a running amount taken
 * off the balance when the wallets are read, so a hold or release shows only at the next such
 * read.
 */
#include "game/events/asteroid/scene/asteroid_hud_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/format.h"
#include "game/localization/localization.h"
#include "game/monetisation/boost_ads.h"
#include "game/state/notation.h"

namespace orv::events {

std::string AsteroidHudModel::FormatClock(double seconds) {
  // Non-finite, zero and negative input all read 0:00. Rounding up comes before the split into
  // units, so 3599.5 becomes 3600 and reads 1:00:00.
  const std::int64_t s = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(std::ceil(seconds)) : 0;
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

// Adding 59 before the integer division rounds up: 61 seconds give 120 / 60 = 2, while 60 give 119
// / 60 = 1.
std::int64_t AsteroidHudModel::MinutesLeft(std::int64_t seconds) { return seconds < 1 ? 0 : (seconds + 59) / 60; }

void AsteroidHudModel::HoldGems(std::int64_t amount) {
  if (amount > 0) gem_hold_ += amount;
}

void AsteroidHudModel::ReleaseGems(std::int64_t amount) {
  // Stops at zero, so releasing more than is held cannot push the readout above the balance.
  if (amount > 0) gem_hold_ = std::max<std::int64_t>(0, gem_hold_ - amount);
}

void AsteroidHudModel::ClearHeldGems() { gem_hold_ = 0; }

void AsteroidHudModel::Invalidate() {
  fresh_ = true;
  // Cells are skipped while there is no field, even in a forced pass; these impossible values make
  // them show once a field appears.
  last_minutes_ = last_mined_ = last_total_ = last_percent_ = -1;
  last_x2_ = last_x5_ = last_ad_ = -1;
  last_rank_ = -2;
  last_field_ = -1;
}

void AsteroidHudModel::Update(const Inputs& in, const AsteroidHudCadence::Due& due) {
  const bool force = fresh_;
  fresh_ = false;
  const std::int64_t minutes = MinutesLeft(in.seconds_left);
  timer.changed = force || minutes != last_minutes_;
  // Whole minutes in up to three units (1h 5m); the seconds would only churn the text.
  if (timer.changed)
    timer.value = Loc::Get("Common.EndsIn", Loc::Duration(static_cast<double>(minutes) * 60, 3, false, false));
  last_minutes_ = minutes;

  field.changed = force || in.field != last_field_;
  if (field.changed)
    field.value = in.field_name.empty() ? Loc::Get("Events.Asteroid.FieldNumber", in.field) : in.field_name;
  last_field_ = in.field;

  // A panel drawn afresh reads the wallets whatever the cadence.
  if (due.wallet || force) {
    Set(acr, Loc::Get("Events.Asteroid.AcrAmount", Methods::NotateInt(in.acr, 2)), force);
    // With 50 gems in the balance and 80 held the readout is 0, not -30.
    Set(gems, std::max<std::int64_t>(0, in.gems - gem_hold_), force);
  } else {
    acr.changed = gems.changed = false;
  }

  // Between fields the count keeps its last text; a completing field counts as fully mined.
  if (in.has_field) {
    const std::int64_t total = in.total_cells;
    const std::int64_t mined = in.completing ? total : total - in.solid_cells;
    cells.changed = force || mined != last_mined_ || total != last_total_;
    if (cells.changed) cells.value = std::to_string(mined) + "/" + std::to_string(total);
    last_mined_ = mined;
    last_total_ = total;
  } else {
    cells.changed = false;
  }
  progress01 = in.has_field && !in.completing && in.total_cells > 0
                   ? std::clamp(1.0f - static_cast<float>(in.solid_cells) / static_cast<float>(in.total_cells), 0.0f, 1.0f)
                   : 0.0f;
  // Rounding down keeps 100% for a field with nothing solid left: 1 solid cell of 1000 gives 99.
  const auto pct = static_cast<std::int64_t>(std::floor(progress01 * 100));
  percent.changed = force || pct != last_percent_;
  if (percent.changed) percent.value = std::to_string(pct) + "%";
  last_percent_ = pct;

  // Compares whole seconds, so frames within the same second leave the text alone; at zero the
  // text becomes empty.
  auto boost = [&](Shown<std::string>& s, std::int64_t& last, float seconds, const std::string& label) {
    const std::int64_t secs = seconds > 0 ? static_cast<std::int64_t>(std::ceil(seconds)) : 0;
    s.changed = force || secs != last;
    if (s.changed) s.value = secs > 0 ? label + "  " + FormatClock(static_cast<double>(secs)) : std::string();
    last = secs;
  };
  boost(x2, last_x2_, in.x2_seconds, "x" + fmt::Format(in.x2_mult, "0"));
  boost(x5, last_x5_, in.x5_seconds, "x" + fmt::Format(in.x5_mult, "0"));
  boost(ad, last_ad_, in.ad_seconds, monetisation::AdRoasMode::FormatMult(in.ad_mult));

  if (due.rank || force) {
    rank.changed = force || in.rank != last_rank_;
    // No rank yet reads "-" in the label, never a bare dash beside the timer.
    if (rank.changed)
      rank.value = in.rank > 0 ? Loc::Get("Events.Asteroid.RankLabel", in.rank) : Loc::Get("Events.Asteroid.RankLabel", "-");
    last_rank_ = in.rank;
  } else {
    rank.changed = false;
  }
}

}  // namespace orv::events
