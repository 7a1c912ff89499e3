#pragma once
// The service root's store and analytics: the stand-in store (its receipt key from the
// ORVANTIS_STORE_RECEIPT_KEY setting, its ledger kept in the preference store), the purchase
// controller verifying through the game server, the analytics controller with its queue to
// /analytics and the attribution's main-thread queue. Built once the online services are.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

class AnalyticsController;
class AnalyticsWiring;
class PurchaseController;
class ServerReceiptVerifier;
class TrackingController;
namespace analytics {
class QueuedAnalytics;
}
namespace online {
class FunctionsClient;
}
namespace store {
class StandInStore;
}

class CommerceServices final : public Component {
 public:
  static constexpr const char* kReceiptKeyEnv = "ORVANTIS_STORE_RECEIPT_KEY";

  CommerceServices();
  ~CommerceServices() override;

  // Builds everything over the online services (once).
  void Build();

  PurchaseController* purchases() const { return purchases_.get(); }
  AnalyticsController* analytics() const { return analytics_.get(); }
  TrackingController* tracking() const { return tracking_.get(); }

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  void Flush();

  std::unique_ptr<store::StandInStore> store_;
  std::unique_ptr<ServerReceiptVerifier> verifier_;
  std::unique_ptr<PurchaseController> purchases_;
  std::unique_ptr<online::FunctionsClient> analytics_client_;
  std::unique_ptr<analytics::QueuedAnalytics> queue_;
  std::unique_ptr<AnalyticsController> analytics_;
  std::unique_ptr<TrackingController> tracking_;
  std::unique_ptr<AnalyticsWiring> wiring_;
  std::vector<ScopedConnection> listening_;
  std::vector<HookHandle> guards_;
  bool store_started_ = false;
};

}  // namespace orv
