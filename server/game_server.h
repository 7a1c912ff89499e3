#pragma once
// The game server: the routes of the HTTP front over the feature cores. This layer only decodes
// requests, authorises the caller and encodes answers. Tests and benchmarks run it in-process on
// an ephemeral loopback port; main.cpp runs it until a signal.
#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/analytics/analytics_store.h"
#include "server/auth/auth_service.h"
#include "server/cloudsave/cloud_save.h"
#include "server/events/event_engine.h"
#include "server/http/functions.h"
#include "server/http/http_front.h"
#include "server/http/routes.h"
#include "server/mail/mailer.h"
#include "server/profile/player_profile.h"
#include "server/purchases/purchase_functions.h"
#include "server/core/rate_limiter.h"
#include "server/settings/remote_config.h"
#include "server/core/server_clock.h"
#include "server/settings/settings.h"
#include "server/storage/storage.h"

namespace orv::server {

// The address a request counts as coming from: the peer, or, when the peer is a trusted proxy,
// the right-most forwarded hop that is not one (at most 64 bytes, else the peer).
std::string ClientAddressOf(const ServerSettings& settings, const http::Request& req);
// Two capital letters from a trusted proxy's country header, else the default country.
std::string CountryOf(const ServerSettings& settings, const http::Request& req);

class GameServer final : public RouteHost {
 public:
  // Opens settings.database unless a store is given, and the events store on the same database
  // unless one is given; throws StorageError (also for an unreadable event schedule).
  explicit GameServer(ServerSettings settings, NowMs now = SystemNowMs(), std::unique_ptr<Database> database = nullptr,
                      std::unique_ptr<SqlDb> events_db = nullptr);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds the listen address (port 0: any free port) and serves on a background thread.
  // Returns the bound port, or 0 when the address could not be bound.
  int Start();
  // Stops accepting, lets running requests finish and joins the threads. Idempotent.
  void Stop();

  int port() const { return port_; }
  const ServerSettings& settings() const { return settings_; }
  FunctionRegistry& functions() { return functions_; }
  AuthService& auth() { return *auth_; }
  Database& database() { return *database_; }
  AccountStore& accounts() { return *accounts_; }
  MailStore& outbox() { return *outbox_; }
  CloudSaveStore& saves() { return *saves_; }
  ProfileStore& profile_store() { return *profile_store_; }
  Mailer& mailer() { return *mailer_; }
  RateLimiter& limiter() { return limiter_; }
  // The tournament's and the event modes' engine; none when the database cannot hold it.
  EventEngine* events() { return events_.get(); }
  // The stores of receipts and analytics events; none when the database cannot hold them.
  PurchaseStore* purchases() { return purchase_store_.get(); }
  AnalyticsStore* analytics() { return analytics_.get(); }
  // Analytics batches handed to their store and not yet committed (bounded by analytics_queue).
  std::size_t analytics_in_flight() const { return analytics_in_flight_.load(); }
  // The front itself, for benchmarks and tests that add routes of their own before Start.
  http::Front& http() { return *http_; }
  http::Front& front() override { return *http_; }

  std::function<void(const http::Request&, http::Response&)> Wrap(Handler h, bool uses_store = true) override;
  void Guarded(const http::Request& req, http::Response& res, bool uses_store, const std::function<void()>& h) override;
  void LogAnswer(const http::Request& req, const http::Response& res,
                 std::chrono::steady_clock::time_point started) const override;
  BearerCaller Caller(const http::Request& req) override;

  // The address a request counts as coming from: the peer, or the forwarded client address
  // when the peer is a trusted proxy.
  std::string ClientAddress(const http::Request& req) const override;
  // The country of a request for GET /time.
  std::string CountryOf(const http::Request& req) const;

 private:
  void InstallRoutes();

  ServerSettings settings_;
  NowMs now_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<MailStore> outbox_;
  std::unique_ptr<CloudSaveStore> saves_;
  std::unique_ptr<ProfileStore> profile_store_;
  RateLimiter limiter_;
  std::unique_ptr<Mailer> mailer_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<CloudSaveFunctions> cloud_save_;
  std::unique_ptr<ProfileFunctions> profiles_;
  std::unique_ptr<EventEngine> events_;
  std::unique_ptr<PurchaseStore> purchase_store_;
  std::unique_ptr<PurchaseFunctions> purchase_functions_;
  std::unique_ptr<AnalyticsStore> analytics_;
  std::atomic<std::size_t> analytics_in_flight_{0};  // batches handed to the store, not yet committed
  FunctionRegistry functions_;
  RemoteConfig config_;
  std::unique_ptr<http::Front> http_;
  // The store's health, judged by a ping a few times a second on a thread of its own, so that
  // /healthz answers at once and requests fail fast with 503 while the store is away.
  bool StoreAvailable() const;
  std::thread health_;
  std::atomic<std::int64_t> store_ok_at_ms_{0};       // steady clock, of the last good ping
  std::atomic<std::int64_t> ping_started_at_ms_{0};   // of the ping in flight, 0 when none
  std::atomic<bool> last_ping_failed_{false};
  std::atomic<bool> store_writable_{true};  // as the last ping found it
  std::thread maintenance_;
  std::mutex maintenance_mu_;
  std::condition_variable maintenance_cv_;
  bool stopping_ = false;
  int port_ = 0;
  bool started_ = false;
};

}  // namespace orv::server
