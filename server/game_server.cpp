#include "server/game_server.h"

#include <chrono>
#include <functional>
#include <map>

#include "engine/platform/log.h"
#include "server/analytics/analytics_api.h"
#include "server/auth/auth_api.h"
#include "server/core/address_group.h"
#include "server/server_schema.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "Server";

using http::Request;
using http::Response;

http::Limits FrontLimits(const ServerSettings& s) {
  http::Limits l;
  l.io_threads = s.io_threads;
  l.worker_threads = s.threads;
  l.write_threads = s.write_threads;
  l.bulk_threads = s.analytics_threads;
  l.bulk_queue = static_cast<std::size_t>(s.analytics_queue);
  l.cpu_threads = s.hash_threads;
  l.cpu_queue = static_cast<std::size_t>(s.hash_queue);
  l.max_connections = static_cast<std::size_t>(s.max_connections);
  l.max_header_bytes = s.max_header_bytes;
  l.max_body_bytes = s.max_body_bytes;
  l.max_bodies_bytes = std::max(s.max_bodies_bytes, s.max_body_bytes);
  l.header_timeout_ms = s.header_timeout_ms;
  l.body_timeout_ms = s.body_timeout_ms;
  l.idle_timeout_ms = s.idle_timeout_ms;
  return l;
}

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t kPingEveryMs = 200;
// A ping in flight this long means the store does not answer; a ping this old, that the
// monitor itself is stuck.
constexpr std::int64_t kPingSlowMs = 500;
constexpr std::int64_t kPingStaleMs = 2000;

}  // namespace

namespace {

events::EventsConfig LoadEventSchedule(const std::string& path) {
  if (path.empty()) return events::EventsConfig::Defaults();
  std::string error;
  auto c = events::LoadEventsConfig(path, &error);
  if (!c) throw StorageError("event schedule " + path + ": " + error);
  return *c;
}

std::optional<store::ProductCatalogue> LoadProducts(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string error;
  auto c = store::ProductCatalogue::Load(path, &error);
  if (!c) throw StorageError("store products " + path + ": " + error);
  return c;
}

}  // namespace

GameServer::GameServer(ServerSettings settings, NowMs now, std::unique_ptr<Database> database,
                       std::unique_ptr<SqlDb> events_db)
    : settings_(std::move(settings)),
      now_(std::move(now)),
      database_(database ? std::move(database) : OpenDatabase(settings_.database, ServerSchema())),
      config_(settings_.config_file),
      http_(std::make_unique<http::Front>(FrontLimits(settings_))) {
  // The accounts', the outbox's, the saves' and the profiles' stores share one handle: their
  // statements are short, and each handle holds connections of its own.
  std::shared_ptr<SqlDb> features = database_->OpenSqlDb(8);
  accounts_ = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(features), database_->OpenAnalyticsDbs(1));
  outbox_ = std::make_unique<MailStore>(std::make_unique<SharedSqlDb>(features));
  saves_ = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(features), database_->SaveWriter());
  profile_store_ = std::make_unique<ProfileStore>(std::make_unique<SharedSqlDb>(features));
  mailer_ = std::make_unique<Mailer>(*outbox_, settings_.mail, now_);
  auth_ = std::make_unique<AuthService>(*accounts_, settings_, limiter_, *mailer_, now_);
  cloud_save_ = std::make_unique<CloudSaveFunctions>(*saves_, *accounts_, settings_, limiter_,
                                                     [this](const std::string& uid) { auth_->ForgetUser(uid); });
  cloud_save_->RegisterWith(functions_);
  profiles_ = std::make_unique<ProfileFunctions>(*profile_store_);
  profiles_->RegisterWith(functions_);
  auto schedule = LoadEventSchedule(settings_.events_file);
  if (!events_db) {
    // A server that started without its events, purchases and analytics would answer their
    // functions as unknown while saying it is healthy: their store not opening stops the start.
    try {
      // 16: on PostgreSQL a submit makes several reads, each a round trip holding a connection.
      events_db = database_->OpenSqlDb(16);
    } catch (const StorageError& e) {
      throw StorageError(std::string("the events, purchases and analytics store cannot open: ") + e.what());
    }
  }
  {
    std::shared_ptr<SqlDb> db = std::move(events_db);
    events_ = std::make_unique<EventEngine>(std::make_unique<EventStore>(std::make_unique<SharedSqlDb>(db)), *profile_store_,
                                            std::move(schedule), now_);
    events_->RegisterWith(functions_);
    purchase_store_ = std::make_unique<PurchaseStore>(std::make_unique<SharedSqlDb>(db));
    // One database holds both: a report counts its account's time warps and gem packs in its own
    // transaction.
    static_assert(PurchaseStore::kCountedProducts == EventEngine::kCountedProducts);
    events_->CountPurchasesWith(&PurchaseStore::CountVerifiedIn);
    purchase_functions_ = std::make_unique<PurchaseFunctions>(*purchase_store_, settings_.store_receipt_key,
                                                              LoadProducts(settings_.products_file));
    purchase_functions_->RegisterWith(functions_);
    // SQLite: files of their own, whose logs' restarts hold no write of the main file, and whose
    // writers take batches side by side.
    if (auto analytics_dbs = database_->OpenAnalyticsDbs(2); !analytics_dbs.empty())
      analytics_ = std::make_unique<AnalyticsStore>(std::move(analytics_dbs), AnalyticsStore::Stored::Deflated);
    else
      analytics_ = std::make_unique<AnalyticsStore>(std::make_unique<SharedSqlDb>(db));
  }
  InstallRoutes();
}

GameServer::~GameServer() { Stop(); }

namespace {

bool IsTrustedProxy(const ServerSettings& settings, const std::string& address) {
  for (const auto& p : settings.trusted_proxies)
    if (p == address) return true;
  return false;
}

}  // namespace

std::string ClientAddressOf(const ServerSettings& settings, const Request& req) {
  if (settings.client_ip_header.empty() || !IsTrustedProxy(settings, req.remote_addr)) return req.remote_addr;
  const std::string chain = req.Header(settings.client_ip_header);
  if (chain.empty()) return req.remote_addr;
  // The right-most address that is not one of our proxies is the first one nobody we trust
  // could have forged.
  std::vector<std::string> hops;
  std::size_t start = 0;
  while (start <= chain.size()) {
    const auto comma = chain.find(',', start);
    std::string hop = chain.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const auto b = hop.find_first_not_of(' ');
    const auto e = hop.find_last_not_of(' ');
    if (b != std::string::npos) hops.push_back(hop.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (auto it = hops.rbegin(); it != hops.rend(); ++it)
    if (!IsTrustedProxy(settings, *it)) return it->size() <= 64 ? *it : req.remote_addr;
  return req.remote_addr;
}

std::string CountryOf(const ServerSettings& settings, const Request& req) {
  if (settings.country_header.empty() || !IsTrustedProxy(settings, req.remote_addr)) return settings.default_country;
  std::string c = req.Header(settings.country_header);
  if (c.size() != 2) return settings.default_country;
  for (char& ch : c) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return settings.default_country;
  }
  return c;
}

std::string GameServer::ClientAddress(const Request& req) const { return ClientAddressOf(settings_, req); }
std::string GameServer::CountryOf(const Request& req) const { return server::CountryOf(settings_, req); }

bool GameServer::StoreAvailable() const {
  const std::int64_t now = SteadyMs();
  const std::int64_t in_flight = ping_started_at_ms_.load();
  if (in_flight != 0 && now - in_flight > kPingSlowMs) return false;
  return !last_ping_failed_.load() && now - store_ok_at_ms_.load() <= kPingStaleMs;
}

int GameServer::Start() {
  if (started_) return port_;
  // Judged once before the first request.
  last_ping_failed_ = !database_->Ping();
  store_ok_at_ms_ = SteadyMs();
  port_ = http_->Start(settings_.listen_host, settings_.listen_port);
  if (port_ == 0) {
    log::Error(kOwner, "cannot listen on " + settings_.listen_host + ":" + std::to_string(settings_.listen_port));
    return 0;
  }
  started_ = true;
  mailer_->Start();
  if (events_) events_->Start();
  stopping_ = false;
  maintenance_ = std::thread([this] {
    // Expired and revoked tokens and old sent mail go once an hour (and once at start).
    std::unique_lock lock(maintenance_mu_);
    while (!stopping_) {
      lock.unlock();
      try {
        const auto removed = accounts_->PruneExpired(now_()) + outbox_->PruneSent(now_());
        if (removed > 0) log::Info(kOwner, "pruned " + std::to_string(removed) + " expired records");
      } catch (const StorageError& e) {
        log::Warn(kOwner, std::string("pruning failed: ") + e.what());
      }
      lock.lock();
      maintenance_cv_.wait_for(lock, std::chrono::hours(1), [this] { return stopping_; });
    }
  });
  health_ = std::thread([this] {
    std::unique_lock lock(maintenance_mu_);
    while (!maintenance_cv_.wait_for(lock, std::chrono::milliseconds(kPingEveryMs), [this] { return stopping_; })) {
      lock.unlock();
      ping_started_at_ms_ = SteadyMs();
      const bool ok = database_->Ping();
      const bool writable = database_->Writable();
      if (store_writable_.exchange(writable) != writable)
        log::Warn(kOwner, writable ? "the store takes writes again" : "the store cannot write (no space)");
      const bool was_failed = last_ping_failed_.exchange(!ok);
      if (ok) store_ok_at_ms_ = SteadyMs();
      ping_started_at_ms_ = 0;
      if (ok == was_failed) log::Warn(kOwner, ok ? "the store answers again" : "the store does not answer");
      lock.lock();
    }
  });
  log::Info(kOwner, "listening on " + settings_.listen_host + ":" + std::to_string(port_));
  return port_;
}

void GameServer::Stop() {
  if (!started_) return;
  started_ = false;
  http_->Stop();
  {
    std::lock_guard lock(maintenance_mu_);
    stopping_ = true;
  }
  maintenance_cv_.notify_all();
  if (maintenance_.joinable()) maintenance_.join();
  if (health_.joinable()) health_.join();
  mailer_->Stop();
  if (events_) events_->Stop();
  log::Info(kOwner, "stopped");
}

void GameServer::Guarded(const Request& req, Response& res, bool uses_store, const std::function<void()>& h) {
  const bool is_auth = IsAuthPath(req.path);
  const auto unavailable = [&] {
    SendJson(res, 503, is_auth ? AuthErrorJson({AuthErrorKind::Failure, "STORAGE_UNAVAILABLE"}) : ErrorBody("STORAGE_UNAVAILABLE"));
    res.SetHeader("Retry-After", "1");
  };
  if (uses_store && !StoreAvailable()) return unavailable();
  try {
    h();
  } catch (const StorageUnavailable&) {
    // Not logged per request: the health monitor reports the store going and coming back.
    unavailable();
  } catch (const StorageError& e) {
    log::Error(kOwner, std::string("storage failure on ") + req.path + ": " + e.what());
    SendJson(res, 500, is_auth ? AuthErrorJson({AuthErrorKind::Failure, "Internal error"}) : ErrorBody("INTERNAL"));
  }
}

void GameServer::LogAnswer(const Request& req, const Response& res, std::chrono::steady_clock::time_point started) const {
  if (!settings_.log_requests) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // Path only: query strings and bodies may carry tokens.
  log::Info("Http", req.method + " " + req.path + " " + std::to_string(res.status) + " " + std::to_string(ms.count()) + "ms");
}

// Every route: the address limit, timing and failures of the store as a 500 with JSON; a store
// out of reach (or known to be away, for routes that use it) as a 503 to retry shortly.
std::function<void(const Request&, Response&)> GameServer::Wrap(Handler h, bool uses_store) {
  return [this, uses_store, h = std::move(h)](const Request& req, Response& res) {
    const auto started = std::chrono::steady_clock::now();
    const std::string address = ClientAddress(req);
    Guarded(req, res, uses_store, [&] { h(req, res, address); });
    LogAnswer(req, res, started);
  };
}

BearerCaller GameServer::Caller(const Request& req) { return BearerOf(*auth_, req); }

void GameServer::InstallRoutes() {
  auto route = [this](Handler h, bool uses_store = true) { return Wrap(std::move(h), uses_store); };

  // The address limits, on the I/O thread before a request takes a place on any lane: a flood
  // from one client is refused without queueing ahead of anybody.
  http_->SetAdmission([this](const Request& req, Response& res) {
    if (req.path == "/healthz") return true;
    const std::string group = AddressGroup(ClientAddress(req));
    const bool is_auth = IsAuthPath(req.path);
    const std::int64_t now = now_();
    auto decision = limiter_.Take("addr:" + group, settings_.rates.per_address, now);
    if (decision.allowed && is_auth && req.method == "POST")
      decision = limiter_.Take("auth:" + group, settings_.rates.auth_per_address, now);
    if (decision.allowed) return true;
    if (is_auth) SendAuthError(res, {AuthErrorKind::TooManyRequests, "Too many requests", decision.retry_after_ms});
    else SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", decision.retry_after_ms}}));
    return false;
  });

  http_->SetErrorFiller([](const Request& req, int status, Response& res) {
    std::string code = status == 404   ? "NOT_FOUND"
                       : status == 413 ? "PAYLOAD_TOO_LARGE"
                       : status == 415 ? "UNSUPPORTED_MEDIA_TYPE"
                       : status == 431 ? "HEADERS_TOO_LARGE"
                       : status == 503 ? "BUSY"
                       : status >= 500 ? "INTERNAL"
                                       : "INVALID_REQUEST";
    SendJson(res, status, IsAuthPath(req.path) ? AuthErrorJson({AuthErrorKind::Failure, code}) : ErrorBody(code));
  });

  // From the health monitor's judgement: answered at once, also while the store hangs.
  // A store that answers but cannot write (its disk is full) is unhealthy too: a balancer then
  // sends the writes elsewhere, while this server still serves reads.
  http_->Get("/healthz", route([this](const Request&, Response& res, const std::string&) {
               if (!StoreAvailable()) SendJson(res, 503, ErrorBody("STORAGE_UNAVAILABLE"));
               else if (!store_writable_.load()) SendJson(res, 503, ErrorBody("STORAGE_CANNOT_WRITE"));
               else return SendJson(res, 200, R"({"success":true,"status":"ok"})");
               res.SetHeader("Retry-After", "1");
             }, false), http::Lane::Io);

  // Neither touches the store: answered on the I/O thread without a hand-over.
  http_->Get("/time", route([this](const Request& req, Response& res, const std::string&) {
               Json j = {{"unixtime", now_() / 1000}, {"countryCode", CountryOf(req)}, {"success", true}};
               SendJson(res, 200, Dump(j));
             }, false), http::Lane::Io);

  http_->Get("/config", route([this](const Request&, Response& res, const std::string&) {
               SendJson(res, 200, config_.Answer());
             }, false), http::Lane::Io);

  RegisterAuthRoutes(*this, *auth_, limiter_, settings_, now_);

  // The cloud functions, each registered by its feature.
  RegisterFunctionRoute(*this, functions_, limiter_, settings_.rates.functions_per_account, now_);

  RegisterAnalyticsRoute(*this, analytics_.get(), limiter_, settings_, now_, analytics_in_flight_);

}

}  // namespace orv::server
