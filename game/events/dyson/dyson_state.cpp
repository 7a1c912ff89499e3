/*
 * Bounds the saved Dyson record and merges board rows, star changes and drain anchors into the
 * run. The base store receives the normaliser at construction, and server figures pass through
 * similar bounds before they are compared or kept.
 */
#include "game/events/dyson/dyson_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/events/framework/input_bounds.h"

namespace orv::events {

using bounds::Finite0;

void NormaliseDysonRecord(DysonRecord& r) {
  DysonRunRecord& run = r.Run;
  NormaliseIdleRun(run.IdleFields());
  for (auto* v : {&run.ClaimL, &run.ClaimR, &run.DrainAnchorAt}) *v = std::max<std::int64_t>(0, *v);
  run.ReportedRate = Finite0(run.ReportedRate);
  run.ReportedCells = std::max(0, run.ReportedCells);
  run.DrainedAnchor = Finite0(run.DrainedAnchor);
  // Stars count from 1, so a stored 0 becomes 1.
  run.PlanetSeen = std::max(1, run.PlanetSeen);
}

DysonEventState::DysonEventState(std::string key)
    : StoredIdleRunState<DysonRecord>(std::move(key), "DysonEvent", NormaliseDysonRecord, DysonSavedKeys::kWriterSlot) {}

void DysonEventState::ApplyServerState(const std::string& key, const DysonPlayerRow* row) {
  if (!row) return MergeSeatRow(key, false, -1, 0, 0, nullptr);
  MergeSeatRow(key, row->joined, row->seat, row->joined_at, row->points, [&] {
    DysonRunRecord& run = Run();
    // With 3 stored, a row of 2 keeps 3 and a row of 5 gives 5; a negative row counts as 0.
    const std::int64_t claim_l = std::max(run.ClaimL, std::max<std::int64_t>(0, row->claim_l));
    const std::int64_t claim_r = std::max(run.ClaimR, std::max<std::int64_t>(0, row->claim_r));
    const double rate = Finite0(row->rate);
    const std::int32_t cells = std::max(0, row->cells);
    // Compared before the assignments, since afterwards both sides would be equal.
    const bool changed =
        run.ClaimL != claim_l || run.ClaimR != claim_r || run.ReportedRate != rate || run.ReportedCells != cells;
    run.ClaimL = claim_l;
    run.ClaimR = claim_r;
    run.ReportedRate = rate;
    run.ReportedCells = cells;
    return changed;
  });
}

void DysonEventState::AdoptPlanet(std::int32_t star) {
  // Set even when the star is no higher, so star 1 becomes known while PlanetSeen stays 1.
  Run().PlanetKnown = true;
  Run().PlanetSeen = std::max(PlanetSeen(), star);
  Save();
}

void DysonEventState::SetPlanetSeen(std::int32_t star) {
  if (star <= PlanetSeen()) return;
  Run().PlanetSeen = star;
  Save();
}

void DysonEventState::SetDrainAnchor(double drained, std::int64_t at) {
  Run().DrainStarted = true;
  Run().DrainedAnchor = Finite0(drained);
  Run().DrainAnchorAt = at;
  Save();
}

}  // namespace orv::events
