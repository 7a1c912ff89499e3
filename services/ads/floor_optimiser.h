#pragma once
// The ad-floor optimisation service as the ad layer sees it: started once with the application's
// id, it says whether this run of the app is optimised, proposes a floor for each request of the
// optimised slots (an insight), paces them (first-response time-out, global cooldown, backfill
// delay, retry delays) and takes reports of requests, loads, failures, impressions and clicks.
// A phone build puts the optimisation SDK behind this interface; HouseFloorOptimiser runs here.
// Callbacks arrive on the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ads/ad_network.h"

namespace orv::ads {

// A proposed floor in US dollars per thousand impressions; negative: no floor.
struct FloorInsight {
  std::int64_t id = 0;
  double floor_cpm = -1;
  friend bool operator==(const FloorInsight&, const FloorInsight&) = default;
};

struct OptimiserConfig {
  bool session_optimised = false;
  std::string nuid;
};

class FloorOptimiser {
 public:
  using InsightAnswer = std::function<void(std::optional<FloorInsight>)>;

  virtual ~FloorOptimiser() = default;
  // `optimised`: the session may be optimised (the optimised test arm); `ready` runs once.
  virtual void Initialize(const std::string& app_id, bool optimised, std::function<void(OptimiserConfig)> ready) = 0;
  // A floor for the next request of `format`, given the one used for the previous request.
  virtual void RequestInsights(AdFormat format, const std::optional<FloorInsight>& previous, InsightAnswer answer) = 0;
  // Reports. `floor_cpm` is the requested floor, -1 for none.
  virtual void ReportRequest(AdFormat format, const std::string& unit, double floor_cpm) = 0;
  virtual void ReportExternalRequest(AdFormat format, const std::string& unit, const FloorInsight& insight,
                                     double floor_cpm) = 0;
  virtual void ReportLoaded(AdFormat format, const std::string& unit, double revenue) = 0;
  virtual void ReportLoadFailed(AdFormat format, const std::string& unit) = 0;
  virtual void ReportImpression(AdFormat format, const std::string& unit, double revenue) = 0;
  virtual void ReportClick(AdFormat format, const std::string& unit) = 0;
  // Pacing, in seconds. A negative backfill delay leaves the backfill to the optimised answers.
  virtual double FirstResponseTimeout(AdFormat format) const = 0;
  virtual double GlobalTrackCooldown() const = 0;
  virtual double BackfillTrackDelay() const = 0;
  virtual double RetryDelay(const std::optional<FloorInsight>& previous, const std::string& unit) const = 0;
};

// The optimiser that runs without an optimisation SDK: it proposes floors from a ladder per
// format (each request the next rung down from the previous insight's, the top rung again once
// the ladder is done, so a failing floor is followed by a cheaper one), answers on the next `Step`
// (or never, for a format set to stay silent), and keeps every report for tests and the log.
class HouseFloorOptimiser final : public FloorOptimiser {
 public:
  struct Settings {
    bool session_optimised = true;
    std::vector<double> rewarded_floors{20, 12, 6, -1};
    std::vector<double> inter_floors{15, 8, -1};
    double first_response_timeout = 5;
    double global_cooldown = 2;
    double backfill_delay = 0;
    double retry_delay = 10;
    bool silent = false;  // insight requests are never answered
  };
  struct Report {
    std::string kind;  // "request", "external", "loaded", "failed", "impression", "click"
    AdFormat format = AdFormat::Rewarded;
    std::string unit;
    double value = -1;  // floor or revenue
  };

  HouseFloorOptimiser() = default;
  explicit HouseFloorOptimiser(Settings settings) : settings_(std::move(settings)) {}

  Settings& settings() { return settings_; }
  // Delivers the answers asked for so far (the ready answer first).
  void Step();
  bool Initialized() const { return initialized_; }
  const std::string& AppId() const { return app_id_; }
  const std::vector<Report>& Reports() const { return reports_; }
  std::size_t PendingAnswers() const { return pending_.size(); }

  void Initialize(const std::string& app_id, bool optimised, std::function<void(OptimiserConfig)> ready) override;
  void RequestInsights(AdFormat format, const std::optional<FloorInsight>& previous, InsightAnswer answer) override;
  void ReportRequest(AdFormat format, const std::string& unit, double floor_cpm) override;
  void ReportExternalRequest(AdFormat format, const std::string& unit, const FloorInsight& insight,
                             double floor_cpm) override;
  void ReportLoaded(AdFormat format, const std::string& unit, double revenue) override;
  void ReportLoadFailed(AdFormat format, const std::string& unit) override;
  void ReportImpression(AdFormat format, const std::string& unit, double revenue) override;
  void ReportClick(AdFormat format, const std::string& unit) override;
  double FirstResponseTimeout(AdFormat) const override { return settings_.first_response_timeout; }
  double GlobalTrackCooldown() const override { return settings_.global_cooldown; }
  double BackfillTrackDelay() const override { return settings_.backfill_delay; }
  double RetryDelay(const std::optional<FloorInsight>&, const std::string&) const override {
    return settings_.retry_delay;
  }

 private:
  void Note(const char* kind, AdFormat format, const std::string& unit, double value);

  Settings settings_;
  bool initialized_ = false;
  std::string app_id_;
  OptimiserConfig config_;
  std::deque<std::function<void()>> pending_;
  std::int64_t next_id_ = 1;
  std::map<std::int64_t, std::size_t> rung_of_;  // insight id -> its rung
  std::vector<Report> reports_;
};

}  // namespace orv::ads
