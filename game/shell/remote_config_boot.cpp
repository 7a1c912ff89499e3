/*
 * Fetches a configuration once, stores it if it parses as a JSON object, and reports ready
 * whatever the outcome. Init hands one completion callback either to the injected fetcher or to
 * the shared HTTP client. The callback applies the values, sets the ready flag and only then emits
 * the signal, so a listener already finds isReady() true.
 */
#include "game/shell/remote_config_boot.h"

#include "engine/platform/log.h"
#include "game/remote/remote_config_controller.h"
#include "game/shell/shell_util.h"
#include "game/state/remote_config_keys.h"

namespace orv {

void RemoteConfigBoot::Init() {
  if (started_) return;
  started_ = true;
  Ref<RemoteConfigBoot> self(this);
  HttpCallback done = [self](HttpResponse r) {
    RemoteConfigBoot* rc = self.get();
    // The component can be gone before the answer comes; then nothing is applied and no signal
    // goes out.
    if (!rc) return;
    if (r.answered && r.status >= 200 && r.status < 300) {
      auto j = ParseJson(r.body);
      if (j && j->is_object()) {
        rc->values_ = std::move(*j);
        log::Info("RemoteConfig", "Remote configuration fetched");
      } else {
        log::Warn("RemoteConfig", "the remote configuration is not a JSON object; using the in-app defaults");
      }
    } else {
      log::Warn("RemoteConfig", "remote configuration fetch failed (" +
                                    (r.answered ? "HTTP " + std::to_string(r.status) : r.error) +
                                    "); using the in-app defaults");
    }
    // Applied also after a failure: every value then keeps its built-in default. The gameplay
    // values wait for the run builds, which push them at every build.
    RemoteConfigController::ApplyRemoteConfig(rc->values_ ? &*rc->values_ : nullptr);
    // Forced wins, so a configuration that says no cannot switch the mode off.
    ShowEverythingMode::Enabled = ShowEverythingMode::Forced || RemoteConfigController::ShowEverything();
    rc->ready_ = true;
    RemoteConfigReady.Emit();
  };
  if (fetcher) {
    fetcher(endpoint, 10.0, std::move(done));
    return;
  }
  HttpOptions options;
  options.timeout_seconds = 10.0;
  options.max_response_bytes = RemoteConfigKeys::kMaxAnswerBytes;
  Http().Get(endpoint, {}, options, std::move(done));
}

}  // namespace orv
