#pragma once
// The ad mediation network as the game sees it: units loaded and shown by id, extra request
// parameters (floors), and callbacks for every answer. A phone build puts the mediation SDK behind
// this interface; HouseAdNetwork is the one that runs here. Callbacks arrive on the main thread.
#include <functional>
#include <string>

namespace orv::ads {

enum class AdFormat { Rewarded = 0, Interstitial = 1 };

// One loaded ad as the network describes it. Revenue is US dollars per impression.
struct AdInfo {
  std::string unit_id = {};
  std::string format = {};  // "REWARDED" or "INTER"
  std::string network_name = {};
  std::string creative_id = {};
  std::string dsp_name = {};
  double revenue = 0;
  std::string revenue_precision = {};
};

struct AdNetworkListener {
  std::function<void(const std::string& unit, const AdInfo& ad)> loaded = nullptr;
  std::function<void(const std::string& unit, int error_code)> load_failed = nullptr;
  std::function<void(const std::string& unit)> displayed = nullptr;
  std::function<void(const std::string& unit, int error_code)> display_failed = nullptr;
  std::function<void(const std::string& unit)> hidden = nullptr;
  std::function<void(const std::string& unit)> reward_received = nullptr;
  std::function<void(const std::string& unit)> clicked = nullptr;
  std::function<void(const std::string& unit, const AdInfo& ad)> revenue_paid = nullptr;
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // Starts the network; `on_ready` runs once it can load.
  virtual void Initialize(std::function<void()> on_ready) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetListener(AdNetworkListener listener) = 0;
  virtual void SetMuted(bool muted) = 0;
  // A parameter sent with every later request of one unit (a floor price, a retry switch).
  virtual void SetExtraParameter(const std::string& unit, const std::string& key, const std::string& value) = 0;
  virtual void SetGlobalParameter(const std::string& key, const std::string& value) = 0;
  virtual void Load(const std::string& unit, AdFormat format) = 0;
  // The unit holds an ad that can be shown now (false once it expired).
  virtual bool IsReady(const std::string& unit, AdFormat format) const = 0;
  virtual void Show(const std::string& unit, AdFormat format, const std::string& placement) = 0;
  // One of its ads is on screen now, so a touch is the ad's and no other show may start; a
  // network that cannot tell answers false.
  virtual bool ShowOnScreen() const { return false; }
};

}  // namespace orv::ads
