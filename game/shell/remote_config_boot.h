#pragma once
// Remote configuration's readiness for the boot, until the analytics and remote-configuration
// service exists: fetches the server's GET /config once and reports ready on the answer or on
// the failure, so a boot against a live server does not wait out the gate's 8 seconds. The
// gameplay values of the answer go to `RemoteGameplayOverrides` for the run builds; the rest are
// kept for that service to apply.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/platform/http.h"
#include "engine/platform/json_record.h"

namespace orv {

class RemoteConfigBoot final : public Component {
 public:
  // Raised once, after the fetch answered or failed.
  static inline Signal<> RemoteConfigReady;

  using Fetcher = std::function<void(const std::string& url, double timeout_seconds, HttpCallback done)>;
  Fetcher fetcher;
  std::string endpoint;

  // Starts the fetch; later calls do nothing.
  void Init();
  bool isReady() const { return ready_; }
  // The configuration object of the answer, when one was read.
  const std::optional<Json>& values() const { return values_; }

 private:
  bool started_ = false, ready_ = false;
  std::optional<Json> values_;
};

}  // namespace orv
