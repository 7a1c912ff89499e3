#pragma once
// The ad network that runs without a mediation SDK: it serves the game's own house ads. Each unit
// follows a script (fill after a delay at a revenue, fail, or never answer; expire; fail to
// display), so every path of the ad layer can be played and tested. A shown ad is full screen
// with a countdown; the close button works once the countdown ends (a rewarded ad pays then), or
// at any time when `closable_early` is on (closing early forfeits the reward). Time is what
// `Tick` is given: real seconds since start-up.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/ads/ad_network.h"

namespace orv::ads {

struct HouseAdScript {
  enum class Fill { Fills, Fails, TimesOut };
  Fill fill = Fill::Fills;
  double load_seconds = 1.0;
  double revenue = 0.01;         // per impression; a floor above revenue x 1000 fails the load
  double expires_after = -1;     // seconds after the fill; negative: never
  bool display_fails = false;
  int error_code = 204;          // given with a failed load or display
};

class HouseAdNetwork final : public AdNetwork {
 public:
  // Parameter key that carries a floor price in dollars per thousand impressions.
  static constexpr const char* kFloorKey = "jC7Fp";

  struct ShowState {
    std::string unit, placement;
    AdFormat format = AdFormat::Rewarded;
    double started_at = 0;
    double countdown = 0;  // seconds the player must watch
    bool reward_paid = false;
  };

  HouseAdScript default_script;
  double rewarded_countdown = 5.0;
  double interstitial_countdown = 3.0;
  bool closable_early = false;
  double init_seconds = 0.5;

  HouseAdScript& Script(const std::string& unit) { return scripts_[unit]; }
  void SetScript(const std::string& unit, HouseAdScript script) { scripts_[unit] = script; }

  void Initialize(std::function<void()> on_ready) override;
  bool IsInitialized() const override { return initialized_; }
  void SetListener(AdNetworkListener listener) override { listener_ = std::move(listener); }
  void SetMuted(bool muted) override { muted_ = muted; }
  void SetExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override;
  void SetGlobalParameter(const std::string& key, const std::string& value) override;
  void Load(const std::string& unit, AdFormat format) override;
  bool IsReady(const std::string& unit, AdFormat format) const override;
  void Show(const std::string& unit, AdFormat format, const std::string& placement) override;
  bool ShowOnScreen() const override { return show_.has_value(); }

  // Steps pending loads, expiries and the running show's countdown.
  void Tick(double now);
  // The running show, if any.
  const std::optional<ShowState>& Current() const { return show_; }
  // Seconds left of the running show's countdown (0 when it ended or none runs).
  double SecondsLeft() const;
  bool CanClose() const;
  // The player's close tap; false when no show runs or it cannot close yet.
  bool Close();
  void Click();
  // A reward callback for `unit` sent now, as a network that answers out of order or twice does.
  void SendRewardCallback(const std::string& unit);
  // A show whose close never reaches the game (the ad is gone without a callback).
  void DropShowSilently() { show_.reset(); }

  // Bookkeeping for tests and logs.
  int loads_requested = 0;
  std::string ExtraParameter(const std::string& unit, const std::string& key) const;
  std::string GlobalParameter(const std::string& key) const;
  bool muted() const { return muted_; }

 private:
  struct Pending {
    std::string unit;
    AdFormat format;
    double answer_at;
  };
  struct Held {
    AdInfo ad;
    double expires_at;  // negative: never
  };
  const HouseAdScript& ScriptFor(const std::string& unit) const;
  AdInfo MakeAd(const std::string& unit, AdFormat format, double revenue) const;

  bool initialized_ = false, muted_ = false;
  std::function<void()> on_ready_;
  double ready_at_ = -1;
  double now_ = 0;
  AdNetworkListener listener_;
  std::map<std::string, HouseAdScript> scripts_;
  std::map<std::string, std::map<std::string, std::string>> extras_;
  std::map<std::string, std::string> globals_;
  std::vector<Pending> pending_;
  std::map<std::string, Held> held_;
  std::optional<ShowState> show_;
  int serial_ = 0;
};

}  // namespace orv::ads
