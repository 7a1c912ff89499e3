#include "services/ads/floor_optimiser.h"

#include <utility>

namespace orv::ads {

void HouseFloorOptimiser::Initialize(const std::string& app_id, bool optimised,
                                     std::function<void(OptimiserConfig)> ready) {
  // Kept for the process like the mediation network: a later start (a restarted game) is told
  // the session the first one was given.
  if (!initialized_) {
    initialized_ = true;
    app_id_ = app_id;
    config_ = {optimised && settings_.session_optimised, "house"};
  }
  if (ready) pending_.push_front([ready = std::move(ready), config = config_] { ready(config); });
}

void HouseFloorOptimiser::RequestInsights(AdFormat format, const std::optional<FloorInsight>& previous,
                                          InsightAnswer answer) {
  if (!answer || settings_.silent) return;
  const auto& ladder = format == AdFormat::Rewarded ? settings_.rewarded_floors : settings_.inter_floors;
  std::optional<FloorInsight> insight;
  if (!ladder.empty()) {
    std::size_t rung = 0;
    if (previous)
      if (const auto it = rung_of_.find(previous->id); it != rung_of_.end()) rung = (it->second + 1) % ladder.size();
    insight = FloorInsight{next_id_++, ladder[rung]};
    rung_of_[insight->id] = rung;
    if (rung_of_.size() > 256) rung_of_.erase(rung_of_.begin());  // the oldest insights are not asked about again
  }
  pending_.push_back([answer = std::move(answer), insight] { answer(insight); });
}

void HouseFloorOptimiser::Step() {
  // Answers asked for while delivering wait for the next step.
  std::deque<std::function<void()>> now;
  now.swap(pending_);
  for (auto& f : now) f();
}

void HouseFloorOptimiser::Note(const char* kind, AdFormat format, const std::string& unit, double value) {
  // A long session must not grow this without bound.
  if (reports_.size() >= 1000) reports_.erase(reports_.begin(), reports_.begin() + 500);
  reports_.push_back({kind, format, unit, value});
}

void HouseFloorOptimiser::ReportRequest(AdFormat format, const std::string& unit, double floor_cpm) {
  Note("request", format, unit, floor_cpm);
}
void HouseFloorOptimiser::ReportExternalRequest(AdFormat format, const std::string& unit, const FloorInsight&,
                                                double floor_cpm) {
  Note("external", format, unit, floor_cpm);
}
void HouseFloorOptimiser::ReportLoaded(AdFormat format, const std::string& unit, double revenue) {
  Note("loaded", format, unit, revenue);
}
void HouseFloorOptimiser::ReportLoadFailed(AdFormat format, const std::string& unit) {
  Note("failed", format, unit, -1);
}
void HouseFloorOptimiser::ReportImpression(AdFormat format, const std::string& unit, double revenue) {
  Note("impression", format, unit, revenue);
}
void HouseFloorOptimiser::ReportClick(AdFormat format, const std::string& unit) { Note("click", format, unit, -1); }

}  // namespace orv::ads
