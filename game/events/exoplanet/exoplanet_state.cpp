/*
 * Bounds the loaded record and merges the server's view of the player into the run. Normalising
 * handles the fields shared by idle runs first, then this event's own two counts. Server rows go
 * through MergeSeatRow, whose callback adds those two counts.
 */
#include "game/events/exoplanet/exoplanet_state.h"

#include <algorithm>
#include <cstdint>

namespace orv::events {

void NormaliseExoplanetRecord(ExoplanetRecord& r) {
  ExoplanetRunRecord& run = r.Run;
  NormaliseIdleRun(run.IdleFields());
  for (auto* v : {&run.ReportedOrbits, &run.ReportedPlanets}) *v = std::max(0, *v);
}

ExoplanetEventState::ExoplanetEventState(std::string key)
    : StoredIdleRunState<ExoplanetRecord>(std::move(key), "ExoplanetEvent", NormaliseExoplanetRecord,
                                          ExoplanetSavedKeys::kWriterSlot) {}

void ExoplanetEventState::ApplyServerState(const std::string& key, const ExoplanetPlayerRow* row) {
  // Without a row the player is merged as not joined, and no callback runs to touch the reported
  // orbits and planets.
  if (!row) return MergeSeatRow(key, false, -1, 0, 0, nullptr);
  MergeSeatRow(key, row->joined, row->seat, row->joined_at, row->points, [&] {
    ExoplanetRunRecord& run = Run();
    const std::int32_t orbits = std::max(0, row->orbits), planets = std::max(0, row->planets);
    // Compared before the assignments below; the result tells the merge whether these counts
    // differ from the record.
    const bool changed = run.ReportedOrbits != orbits || run.ReportedPlanets != planets;
    run.ReportedOrbits = orbits;
    run.ReportedPlanets = planets;
    return changed;
  });
}

void ExoplanetEventState::MarkFirstEntryDone() {
  if (Run().FirstEntryDone) return;
  Run().FirstEntryDone = true;
  Save();
}

}  // namespace orv::events
