#pragma once
// The social network's app-event service: initialise, report an app activation, log app events
// with a value to sum and parameters. A phone build installs the network's facility; until then
// the stand-in records what it was told and initialises as configured.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::social {

// The service's standard names (its add-to-cart event and currency parameter).
inline constexpr const char* kAddedToCartEvent = "fb_mobile_add_to_cart";
inline constexpr const char* kCurrencyParam = "fb_currency";

struct AppEvent {
  std::string name;
  std::optional<float> value_to_sum;
  std::vector<std::pair<std::string, std::string>> params;
};

class SocialNetwork {
 public:
  virtual ~SocialNetwork() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogAppEvent(AppEvent event) = 0;
};

class StandInSocialNetwork final : public SocialNetwork {
 public:
  bool initializes = true;  // whether an initialisation succeeds
  bool initialized = false;
  int activations = 0;
  std::vector<AppEvent> events;

  bool IsInitialized() const override { return initialized; }
  void Initialize(std::function<void()> done) override {
    initialized = initializes;
    if (done) done();
  }
  void ActivateApp() override { ++activations; }
  void LogAppEvent(AppEvent event) override { events.push_back(std::move(event)); }
};

}  // namespace orv::social
