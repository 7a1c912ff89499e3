/*
 * Builds the stores and services over one database, hangs their HTTP routes on the front, and runs
 * them between Start and Stop. A request first passes the address limits, then goes to the lane
 * its route names, where Guarded turns store exceptions into JSON answers and LogAnswer records
 * the result. A health thread pings the database and leaves its verdict in shared members, which
 * StoreAvailable reads so that a hanging store is refused early. Function and analytics handlers
 * may hand their answer to a completion that is sent after the handler has returned. The
 * constructor wires everything and installs the routes; Start opens the port, and Stop closes the
 * front before it ends the threads behind it.
 */
#include "server/http/game_server.h"

#include <chrono>
#include <functional>
#include <map>

#include "engine/platform/log.h"
#include "server/analytics/analytics_intake.h"
#include "server/core/address_group.h"
#include "server/http/body_json.h"

namespace orv::server {
namespace {

constexpr const char* kOwner = "Server";
constexpr const char* kJson = "application/json";

// Compact text on one line. The replace handler puts U+FFFD where a string holds invalid UTF-8;
// the default handler would throw out of the code that is building the answer.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

using http::Request;
using http::Response;

// Returns void, so a handler can answer and leave in one statement: return SendJson(...).
void SendJson(Response& res, int status, std::string body) { res.Set(status, std::move(body), kJson); }

// rfind from position 0 can match at the start alone, so this is a prefix test and not a search:
// "/auth/v1/token" passes, "/x/auth/" does not. It decides which of the two error shapes a path
// gets.
bool IsAuthPath(const std::string& path) { return path.rfind("/auth/", 0) == 0; }

Json UserJson(const UserRecord& u) {
  Json providers = Json::array();
  // The inner pair becomes an object, giving [{"providerId":"password"}]; an anonymous account
  // keeps the empty array.
  if (!u.anonymous()) providers.push_back({{"providerId", "password"}});
  return {{"uid", u.uid},
          {"email", u.email},
          {"isAnonymous", u.anonymous()},
          {"providers", std::move(providers)},
          {"disabled", u.disabled},
          {"createdAtMs", u.created_ms}};
}

// The code and the number come from the table entry of the failure's kind, the message from the
// failure itself. retryAfterMs appears only when there is a wait to report, so clients must treat
// it as optional.
std::string AuthErrorJson(const AuthFailure& f) {
  const auto& info = AuthErrorInfoOf(f.kind);
  Json j = {{"success", false},
            {"error", std::string(info.code)},
            {"errorKind", static_cast<int>(info.kind)},
            {"message", f.message}};
  if (f.retry_after_ms > 0) j["retryAfterMs"] = f.retry_after_ms;
  return Dump(j);
}

// Status and body are read from the same table entry, so they agree. A caller that needs another
// status pairs AuthErrorJson with SendJson itself.
void SendAuthError(Response& res, const AuthFailure& f) {
  SendJson(res, AuthErrorInfoOf(f.kind).http_status, AuthErrorJson(f));
}

void SendSession(Response& res, const AuthSession& s) {
  SendJson(res, 200,
           Dump({{"success", true},
                 {"uid", s.user.uid},
                 {"idToken", s.id_token},
                 {"refreshToken", s.refresh_token},
                 {"expiresIn", s.expires_in},
                 {"user", UserJson(s.user)}}));
}

// The body as a JSON object; an empty body is the empty object.
std::optional<Json> BodyObject(const Request& req) { return http::ParseBodyObject(req.body); }

// A missing member and one of another type both read as the empty string: {"email":5} is handled
// like {}. The operations therefore get text in either case and judge emptiness themselves.
std::string StringMember(const Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Both kinds of quote are escaped as well, so the result can stand inside an attribute: a"b
// becomes a&quot;b and cannot end value="...".
std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The title is escaped here, but inner is inserted as markup. Callers must run HtmlEscape over
// whatever part of inner comes from a request or an error message.
void SendHtml(Response& res, int status, const std::string& title, const std::string& inner) {
  // The page holds a secret token: no caching, no framing, no referrer, no scripts.
  res.SetHeader("Cache-Control", "no-store");
  res.SetHeader("Referrer-Policy", "no-referrer");
  res.SetHeader("X-Frame-Options", "DENY");
  // style-src is opened for the inline style block below, and form-action has to be named because
  // it does not fall back to default-src.
  res.SetHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  res.Set(status, "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                  "content=\"width=device-width\"><title>" +
                      HtmlEscape(title) +
                      "</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;padding:0 1em}"
                      "input{display:block;width:100%;margin:.5em 0;padding:.4em}</style></head><body><h1>" +
                      HtmlEscape(title) + "</h1>" + inner + "</body></html>",
          "text/html; charset=utf-8");
}

// Translates the settings' names into the front's lanes: the analytics settings size the bulk
// lane, the hashing settings the cpu lane.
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
  // The budget for all bodies together is raised to at least one body of the largest allowed size.
  // With a total of 1 MB and a body limit of 4 MB it becomes 4 MB; otherwise a body within its own
  // limit could exceed the total.
  l.max_bodies_bytes = std::max(s.max_bodies_bytes, s.max_body_bytes);
  l.header_timeout_ms = s.header_timeout_ms;
  l.body_timeout_ms = s.body_timeout_ms;
  l.idle_timeout_ms = s.idle_timeout_ms;
  return l;
}

// Monotonic time for measuring the pings, so a change of the wall clock cannot make the store look
// stale. The values mean something only as differences; timestamps for tokens and records come
// from now_.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pause between the end of one ping and the start of the next, so a slow ping delays its
// successor and does not overlap it.
constexpr std::int64_t kPingEveryMs = 200;
// A ping in flight this long means the store does not answer; a ping this old, that the
// monitor itself is stuck.
constexpr std::int64_t kPingSlowMs = 500;
constexpr std::int64_t kPingStaleMs = 2000;

}  // namespace

namespace {

// No path means the built-in schedule. A path that cannot be loaded throws instead of falling back
// to it, so a mistyped file name does not quietly run the default events.
events::EventsConfig LoadEventSchedule(const std::string& path) {
  if (path.empty()) return events::EventsConfig::Defaults();
  std::string error;
  auto c = events::LoadEventsConfig(path, &error);
  if (!c) throw StorageError("event schedule " + path + ": " + error);
  return *c;
}

// nullopt means that no catalogue was configured, which differs from one that failed to load: that
// throws with the loader's own message.
std::optional<store::ProductCatalogue> LoadProducts(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string error;
  auto c = store::ProductCatalogue::Load(path, &error);
  if (!c) throw StorageError("store products " + path + ": " + error);
  return c;
}

}  // namespace

// The order of the body matters: services are given dereferenced stores (*outbox_, *accounts_), so
// each pointer must be filled before the service that uses it is built. A database passed in is
// used as it is; otherwise one is opened from the settings.
GameServer::GameServer(ServerSettings settings, NowMs now, std::unique_ptr<Database> database,
                       std::unique_ptr<SqlDb> events_db)
    : settings_(std::move(settings)),
      now_(std::move(now)),
      database_(database ? std::move(database) : OpenDatabase(settings_.database)),
      config_(settings_.config_file),
      http_(std::make_unique<http::Front>(FrontLimits(settings_))) {
  // The accounts', the outbox's, the saves' and the profiles' stores share one handle: their
  // statements are short, and each handle holds connections of its own.
  std::shared_ptr<SqlDb> features = database_->OpenSqlDb(8);
  // Each store owns its own SharedSqlDb wrapper, built on the same shared_ptr.
  accounts_ = std::make_unique<AccountStore>(std::make_unique<SharedSqlDb>(features), database_->OpenAnalyticsDbs(1));
  outbox_ = std::make_unique<MailStore>(std::make_unique<SharedSqlDb>(features));
  saves_ = std::make_unique<CloudSaveStore>(std::make_unique<SharedSqlDb>(features), database_->SaveWriter());
  profile_store_ = std::make_unique<ProfileStore>(std::make_unique<SharedSqlDb>(features));
  mailer_ = std::make_unique<Mailer>(*outbox_, settings_.mail, now_);
  auth_ = std::make_unique<AuthService>(*accounts_, settings_, limiter_, *mailer_, now_);
  // The callback gives the save functions a way to have auth_ forget a user. It reaches auth_
  // through this when it is called, so auth_ must still exist then.
  cloud_save_ = std::make_unique<CloudSaveFunctions>(*saves_, *accounts_, settings_, limiter_,
                                                     [this](const std::string& uid) { auth_->ForgetUser(uid); });
  // Registration fills the registry that the /functions/ route consults on each call, which is why
  // features can register before the route exists.
  cloud_save_->RegisterWith(functions_);
  profiles_ = std::make_unique<ProfileFunctions>(*profile_store_);
  profiles_->RegisterWith(functions_);
  // Loaded outside the try below: a bad schedule file stops construction, while a database that
  // cannot be opened for events merely leaves those features out.
  auto schedule = LoadEventSchedule(settings_.events_file);
  if (!events_db) {
    try {
      // 16: on PostgreSQL a submit makes several reads, each a round trip holding a connection.
      events_db = database_->OpenSqlDb(16);
    } catch (const StorageError& e) {
      // The server goes on without events, purchases and analytics. Their functions stay
      // unregistered, so calls hear UNKNOWN_FUNCTION, and /analytics answers 503 because
      // analytics_ is null.
      log::Warn(kOwner, std::string("no event functions: ") + e.what());
    }
  }
  if (events_db) {
    // Made shared because the event store, the purchase store and, without files of its own, the
    // analytics store build their wrappers on it.
    std::shared_ptr<SqlDb> db = std::move(events_db);
    events_ = std::make_unique<EventEngine>(std::make_unique<EventStore>(std::make_unique<SharedSqlDb>(db)), *profile_store_,
                                            std::move(schedule), now_);
    events_->RegisterWith(functions_);
    purchase_store_ = std::make_unique<PurchaseStore>(std::make_unique<SharedSqlDb>(db));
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
  // Comes last because the routes bind a reference to *auth_, which must be in place by now.
  InstallRoutes();
}

// Destroying a std::thread that is still joinable ends the process, so the threads are joined here
// if the owner has not called Stop. After an earlier Stop this does nothing.
GameServer::~GameServer() { Stop(); }

namespace {

// Plain equality with each listed entry: an address written in another form does not match.
bool IsTrustedProxy(const ServerSettings& settings, const std::string& address) {
  for (const auto& p : settings.trusted_proxies)
    if (p == address) return true;
  return false;
}

}  // namespace

// The forwarding header counts only when the connection itself comes from a listed proxy, because
// otherwise a client could write the address it likes. The result feeds the address limits and the
// sign-in groups.
std::string ClientAddressOf(const ServerSettings& settings, const Request& req) {
  if (settings.client_ip_header.empty() || !IsTrustedProxy(settings, req.remote_addr)) return req.remote_addr;
  const std::string chain = req.Header(settings.client_ip_header);
  if (chain.empty()) return req.remote_addr;
  // The right-most address that is not one of our proxies is the first one nobody we trust
  // could have forged.
  std::vector<std::string> hops;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing comma ends cleanly: start then equals the size,
  // substr gives an empty hop, and the blank test below drops it.
  while (start <= chain.size()) {
    const auto comma = chain.find(',', start);
    std::string hop = chain.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Blanks around a hop are cut by first and last position: in " A " both are 1, so the length
    // is 1 - 1 + 1 = 1. A hop of blanks alone finds no position and is left out.
    const auto b = hop.find_first_not_of(' ');
    const auto e = hop.find_last_not_of(' ');
    if (b != std::string::npos) hops.push_back(hop.substr(b, e - b + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // With the chain "A, B" and B a listed proxy, the walk from the right passes over B and returns
  // A. A hop longer than 64 characters is not used; the connection's own address takes its place,
  // which keeps the limiter's keys short.
  for (auto it = hops.rbegin(); it != hops.rend(); ++it)
    if (!IsTrustedProxy(settings, *it)) return it->size() <= 64 ? *it : req.remote_addr;
  // Reached when the chain held nothing but listed proxies or blanks.
  return req.remote_addr;
}

// Believes the header under the same condition as the client address, and falls back to the
// default country for whatever is not two ASCII letters.
std::string CountryOf(const ServerSettings& settings, const Request& req) {
  if (settings.country_header.empty() || !IsTrustedProxy(settings, req.remote_addr)) return settings.default_country;
  std::string c = req.Header(settings.country_header);
  if (c.size() != 2) return settings.default_country;
  for (char& ch : c) {
    // Upper-cased before the check, so "de" is accepted and returned as "DE", while "D1" fails on
    // its second character.
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return settings.default_country;
  }
  return c;
}

std::string GameServer::ClientAddress(const Request& req) const { return ClientAddressOf(settings_, req); }
// The server:: qualifier is needed: inside the class the plain name finds this member, which hides
// the free function with the same name.
std::string GameServer::CountryOf(const Request& req) const { return server::CountryOf(settings_, req); }

// Judges from what the health thread last recorded and does not touch the database, so it returns
// at once even while a ping hangs.
bool GameServer::StoreAvailable() const {
  const std::int64_t now = SteadyMs();
  const std::int64_t in_flight = ping_started_at_ms_.load();
  // Zero means that no ping is running. One begun at 1000 makes the store unavailable from 1501
  // on, long before the ping itself returns.
  if (in_flight != 0 && now - in_flight > kPingSlowMs) return false;
  return !last_ping_failed_.load() && now - store_ok_at_ms_.load() <= kPingStaleMs;
}

// Returns the port, or 0 when it could not listen. Calling it again while the server runs returns
// the same port and starts nothing.
int GameServer::Start() {
  if (started_) return port_;
  // Judged once before the first request.
  last_ping_failed_ = !database_->Ping();
  // Stamped whatever the ping said: a failed one is already covered by last_ping_failed_, and a
  // good one would look stale without a time beside it.
  store_ok_at_ms_ = SteadyMs();
  port_ = http_->Start(settings_.listen_host, settings_.listen_port);
  // started_ is still false and no thread exists yet, so a later Stop or the destructor has
  // nothing to undo.
  if (port_ == 0) {
    log::Error(kOwner, "cannot listen on " + settings_.listen_host + ":" + std::to_string(settings_.listen_port));
    return 0;
  }
  started_ = true;
  mailer_->Start();
  if (events_) events_->Start();
  // Reset before the threads are created; left over from an earlier Stop, it would make both of
  // them leave at once.
  stopping_ = false;
  maintenance_ = std::thread([this] {
    // Expired and revoked tokens and old sent mail go once an hour (and once at start).
    std::unique_lock lock(maintenance_mu_);
    while (!stopping_) {
      // Released while pruning, because the health thread and Stop use the same mutex: a slow
      // prune holding it would hold up the pings and the shutdown.
      lock.unlock();
      try {
        const auto removed = accounts_->PruneExpired(now_()) + outbox_->PruneSent(now_());
        if (removed > 0) log::Info(kOwner, "pruned " + std::to_string(removed) + " expired records");
      } catch (const StorageError& e) {
        // A failing store costs this round and the next one tries again. Left uncaught, the
        // exception would leave the thread's function and end the process.
        log::Warn(kOwner, std::string("pruning failed: ") + e.what());
      }
      lock.lock();
      // The predicate is tested before sleeping, so a stop that came during the pruning is seen at
      // once, and a spurious wake-up does not start an early round.
      maintenance_cv_.wait_for(lock, std::chrono::hours(1), [this] { return stopping_; });
    }
  });
  health_ = std::thread([this] {
    std::unique_lock lock(maintenance_mu_);
    // wait_for returns the predicate's value: false after the pause means ping again, true means
    // the server is stopping. The first ping here comes one pause after Start's own.
    while (!maintenance_cv_.wait_for(lock, std::chrono::milliseconds(kPingEveryMs), [this] { return stopping_; })) {
      lock.unlock();
      // Stamped before the call, because this thread can be stuck inside Ping: the stamp is how
      // others learn that it hangs.
      ping_started_at_ms_ = SteadyMs();
      const bool ok = database_->Ping();
      const bool was_failed = last_ping_failed_.exchange(!ok);
      if (ok) store_ok_at_ms_ = SteadyMs();
      // Cleared after the outcome is stored. StoreAvailable reads this member first, so when it
      // sees 0 from here it also sees this ping's result; cleared earlier, the end of a hanging
      // ping could briefly show the old good verdict.
      ping_started_at_ms_ = 0;
      // True only when the state changed: a good ping after a failed one, or a failed one after a
      // good one. A store that stays away is therefore logged once and not five times a second.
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
  // The front goes first, so that requests stop arriving before the mailer and the event engine
  // they use are stopped.
  http_->Stop();
  {
    std::lock_guard lock(maintenance_mu_);
    // Set under the mutex the threads wait with. Otherwise a thread could test the predicate, miss
    // the notification before it sleeps, and keep the join below waiting for up to an hour.
    stopping_ = true;
  }
  maintenance_cv_.notify_all();
  if (maintenance_.joinable()) maintenance_.join();
  if (health_.joinable()) health_.join();
  mailer_->Stop();
  if (events_) events_->Stop();
  log::Info(kOwner, "stopped");
}

// Runs h and overwrites res with an error when the store fails; exceptions that are not the
// store's pass through to the caller. uses_store asks for the early refusal, and work that has
// already begun passes false so that its real outcome is reported.
void GameServer::Guarded(const Request& req, Response& res, bool uses_store, const std::function<void()>& h) {
  const bool is_auth = IsAuthPath(req.path);
  const auto unavailable = [&] {
    SendJson(res, 503, is_auth ? AuthErrorJson({AuthErrorKind::Failure, "STORAGE_UNAVAILABLE"}) : ErrorBody("STORAGE_UNAVAILABLE"));
    res.SetHeader("Retry-After", "1");
  };
  // Refused before h runs, so requests do not pile up on their lane waiting for a store known to
  // be away.
  if (uses_store && !StoreAvailable()) return unavailable();
  try {
    h();
  } catch (const StorageUnavailable&) {
    // Not logged per request: the health monitor reports the store going and coming back.
    unavailable();
  } catch (const StorageError& e) {
    // The exception's text goes to the log alone; the client hears a general failure.
    log::Error(kOwner, std::string("storage failure on ") + req.path + ": " + e.what());
    SendJson(res, 500, is_auth ? AuthErrorJson({AuthErrorKind::Failure, "Internal error"}) : ErrorBody("INTERNAL"));
  }
}

// The time runs from the moment the handler began, so waiting for a place on a lane is not part of
// it.
void GameServer::LogAnswer(const Request& req, const Response& res, std::chrono::steady_clock::time_point started) const {
  if (!settings_.log_requests) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // Path only: query strings and bodies may carry tokens.
  log::Info("Http", req.method + " " + req.path + " " + std::to_string(res.status) + " " + std::to_string(ms.count()) + "ms");
}

// A function's answer sent through the front's completion: from the handler, from the store's
// writer once a write committed, or from the function's lane when the rest must wait on the store.
class GameServer::FunctionAnswer final : public FunctionCompletion {
 public:
  FunctionAnswer(GameServer& server, const Request& req, std::shared_ptr<http::Completion> done,
                 std::chrono::steady_clock::time_point started)
      : server_(server), req_(req), done_(std::move(done)), started_(started) {}

  void Send(FunctionReply reply) override {
    Response res;
    SendJson(res, reply.status, std::move(reply.body));
    Send(std::move(res));
  }
  // Also used directly by the function route, for the answers it builds itself: refusals, store
  // failures and the replies of synchronous handlers.
  void Send(Response res) {
    // Logged before sending: once the answer is sent, the front may let go of the request that
    // req_ refers to, and res has been moved away.
    server_.LogAnswer(req_, res, started_);
    done_->Send(std::move(res));
  }

  void Resume(std::function<FunctionReply()> rest) override {
    // Captures the server and the start time instead of this, so the rest does not depend on this
    // object still being alive; the request comes from the front as an argument.
    done_->Resume([&server = server_, started = started_, rest = std::move(rest)](const Request& req, Response& res) {
      // No early refusal here: the function has already begun, so rest runs and its own exceptions
      // decide the answer.
      server.Guarded(req, res, false, [&] {
        FunctionReply reply = rest();
        SendJson(res, reply.status, std::move(reply.body));
      });
      server.LogAnswer(req, res, started);
    });
  }

 private:
  GameServer& server_;
  const Request& req_;  // the front keeps it until the answer is sent
  std::shared_ptr<http::Completion> done_;
  std::chrono::steady_clock::time_point started_;
};

void GameServer::InstallRoutes() {
  using Handler = std::function<void(const Request&, Response&, const std::string& address)>;

  // Every route: the address limit, timing and failures of the store as a 500 with JSON; a store
  // out of reach (or known to be away, for routes that use it) as a 503 to retry shortly.
  auto route = [this](Handler h, bool uses_store = true) {
    // Wraps a handler in timing, the client's address, Guarded and the log line. h is owned by the
    // returned closure, since the routes outlive this method.
    return [this, uses_store, h = std::move(h)](const Request& req, Response& res) {
      const auto started = std::chrono::steady_clock::now();
      const std::string address = ClientAddress(req);
      Guarded(req, res, uses_store, [&] { h(req, res, address); });
      LogAnswer(req, res, started);
    };
  };

  // The address limits, on the I/O thread before a request takes a place on any lane: a flood
  // from one client is refused without queueing ahead of anybody.
  http_->SetAdmission([this](const Request& req, Response& res) {
    // Let through without taking from a bucket, so frequent health probes are not refused and do
    // not use up their address's allowance.
    if (req.path == "/healthz") return true;
    const std::string group = AddressGroup(ClientAddress(req));
    const bool is_auth = IsAuthPath(req.path);
    const std::int64_t now = now_();
    // The limiter is shared by several limits, and the prefix in the key keeps their buckets apart
    // for the same address group or account.
    auto decision = limiter_.Take("addr:" + group, settings_.rates.per_address, now);
    // POSTs under /auth/ must pass a second bucket. It is touched only after the first agreed, so
    // a request already refused does not drain it; the GET of the reset page counts in the first
    // alone.
    if (decision.allowed && is_auth && req.method == "POST")
      decision = limiter_.Take("auth:" + group, settings_.rates.auth_per_address, now);
    if (decision.allowed) return true;
    if (is_auth) SendAuthError(res, {AuthErrorKind::TooManyRequests, "Too many requests", decision.retry_after_ms});
    else SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", decision.retry_after_ms}}));
    return false;
  });

  // Gives the front's own error answers the same JSON shapes as the handlers'.
  http_->SetErrorFiller([](const Request& req, int status, Response& res) {
    // The first match wins, so 503 has to stand before the test for 500 and above: it becomes
    // BUSY, while 502 becomes INTERNAL. Client errors not listed, such as 405, end as
    // INVALID_REQUEST.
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
  http_->Get("/healthz", route([this](const Request&, Response& res, const std::string&) {
               if (StoreAvailable()) return SendJson(res, 200, R"({"success":true,"status":"ok"})");
               SendJson(res, 503, ErrorBody("STORAGE_UNAVAILABLE"));
               res.SetHeader("Retry-After", "1");
             }, false), http::Lane::Io);

  // Neither touches the store: answered on the I/O thread without a hand-over.
  http_->Get("/time", route([this](const Request& req, Response& res, const std::string&) {
               // now_ counts milliseconds and the answer is in whole seconds: 1500 gives 1.
               Json j = {{"unixtime", now_() / 1000}, {"countryCode", CountryOf(req)}, {"success", true}};
               SendJson(res, 200, Dump(j));
             }, false), http::Lane::Io);

  http_->Get("/config", route([this](const Request&, Response& res, const std::string&) {
               SendJson(res, 200, config_.Answer());
             }, false), http::Lane::Io);

  // --- authentication ---
  using AuthOp = std::function<void(const Request&, Response&, const Json& body, const std::string& address)>;
  // Shared, because the route's handler below keeps a copy of the pointer and the table must
  // outlive this method.
  auto ops = std::make_shared<std::map<std::string, AuthOp>>();
  // The operations capture this reference, so auth_ must not be replaced while the routes exist.
  auto& a = *auth_;

  // Calls that create accounts take a second, slower bucket per address.
  auto signup_allowed = [this](Response& res, const std::string& address) {
    // Taken before the email and password are looked at, so a sign-up that is then refused counts
    // too.
    if (const auto d = limiter_.Take("signup:" + AddressGroup(address), settings_.rates.signup_per_address, now_());
        !d.allowed) {
      SendAuthError(res, {AuthErrorKind::TooManyRequests, "Too many new accounts from this address", d.retry_after_ms});
      return false;
    }
    return true;
  };
  // The caller of a bearer call, or an answer already sent.
  auto caller = [this](const Request& req, Response& res) -> std::optional<UserRecord> {
    // An empty result means that res already holds the refusal; the operation must then return
    // without writing to it.
    const auto v = auth_->Verify(BearerToken(req));
    switch (v.status) {
      case VerifiedCaller::Status::Valid:
        return v.user;
      case VerifiedCaller::Status::BadToken:
        // The 401 is given here explicitly instead of being taken from the kind's table entry.
        SendJson(res, 401, AuthErrorJson({AuthErrorKind::InvalidToken, "The id token is not valid"}));
        return std::nullopt;
      case VerifiedCaller::Status::Disabled:
        SendAuthError(res, {AuthErrorKind::UserDisabled, "The account is disabled"});
        return std::nullopt;
      // Covers a deleted account, and whatever other status has no case of its own.
      default:
        SendAuthError(res, {AuthErrorKind::UserNotFound, "No such user"});
        return std::nullopt;
    }
  };

  (*ops)["signUpAnonymous"] = [&a, signup_allowed](const Request&, Response& res, const Json&, const std::string& addr) {
    if (!signup_allowed(res, addr)) return;
    auto r = a.SignUpAnonymous();
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["signUp"] = [&a, signup_allowed](const Request&, Response& res, const Json& b, const std::string& addr) {
    if (!signup_allowed(res, addr)) return;
    auto r = a.SignUpWithEmail(StringMember(b, "email"), StringMember(b, "password"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["signIn"] = [&a](const Request&, Response& res, const Json& b, const std::string& addr) {
    // Grouped with the same argument as in the lane choice below, so that the two describe a
    // client's place in the same way.
    auto r = a.SignInWithEmail(StringMember(b, "email"), StringMember(b, "password"), AddressGroup(addr, 24));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["link"] = [&a, caller](const Request& req, Response& res, const Json& b, const std::string&) {
    auto u = caller(req, res);
    if (!u) return;
    // The account to link is the one named by the token; the body supplies just the new
    // credentials.
    auto r = a.LinkEmail(u->uid, StringMember(b, "email"), StringMember(b, "password"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["token"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    auto r = a.Refresh(StringMember(b, "refreshToken"));
    r.ok() ? SendSession(res, *r.value) : SendAuthError(res, r.error);
  };
  (*ops)["lookup"] = [&a, caller](const Request& req, Response& res, const Json&, const std::string&) {
    auto u = caller(req, res);
    if (!u) return;
    // Read again by uid instead of answering with the record the token check returned.
    auto r = a.Lookup(u->uid);
    if (!r.ok()) return SendAuthError(res, r.error);
    SendJson(res, 200, Dump({{"success", true}, {"user", UserJson(*r.value)}}));
  };
  (*ops)["sendPasswordReset"] = [&a](const Request&, Response& res, const Json& b, const std::string& addr) {
    auto r = a.SendPasswordReset(StringMember(b, "email"), AddressGroup(addr, 24));
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };
  (*ops)["resetPassword"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    auto r = a.ResetPassword(StringMember(b, "token"), StringMember(b, "newPassword"));
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };
  (*ops)["signOut"] = [&a](const Request&, Response& res, const Json& b, const std::string&) {
    // No outcome is examined: the client hears success for an unknown or missing token as well.
    a.SignOut(StringMember(b, "refreshToken"));
    SendJson(res, 200, R"({"success":true})");
  };
  (*ops)["deleteAccount"] = [&a, caller](const Request& req, Response& res, const Json&, const std::string&) {
    auto u = caller(req, res);
    if (!u) return;
    auto r = a.DeleteAccount(u->uid);
    r.ok() ? SendJson(res, 200, R"({"success":true})") : SendAuthError(res, r.error);
  };

  constexpr std::string_view kAuthPrefix = "/auth/v1/";
  http::Route auth_route;
  auth_route.method = "POST";
  auth_route.path = std::string(kAuthPrefix);
  auth_route.prefix = true;
  // The operations that hash a password run on the hashing pool, so a crowd of sign-ins can
  // hold only those threads.
  // A sign-in from where the account signed in lately takes the pool's reserved share.
  auth_route.lane = [this, kAuthPrefix](const Request& req) {
    // The view starts right after the prefix, which the route's match guarantees to be there.
    const std::string_view op = std::string_view(req.path).substr(kAuthPrefix.size());
    // The body is parsed here just to choose a lane, and again by the handler, so the size limit
    // bounds the extra work. A larger sign-in still runs, on the ordinary hashing lane.
    if (op == "signIn" && req.body.size() <= 4096) {
      // Only a preference: no password is checked here. Text that does not parse falls through to
      // the ordinary lane, and the handler gives the error.
      if (const auto b = ParseJson(req.body); b && b->is_object() &&
                                              auth_->SignedInLately(StringMember(*b, "email"), AddressGroup(ClientAddress(req), 24)))
        return http::Lane::CpuFirst;
    }
    return op == "signUp" || op == "signIn" || op == "link" || op == "resetPassword" ? http::Lane::Cpu
                                                                                    : http::Lane::Worker;
  };
  // The body's 1000 ms and the header's 1 second state the same wait in two units; change them
  // together.
  auth_route.busy = [](const Request&, Response& res) {
    constexpr std::int64_t kRetryMs = 1000;
    SendAuthError(res, {AuthErrorKind::TooManyRequests, "The server is busy; try again shortly", kRetryMs});
    res.SetHeader("Retry-After", "1");
  };
  auth_route.handler = route([this, ops, kAuthPrefix](const Request& req, Response& res, const std::string& addr) {
    const std::string op = req.path.substr(kAuthPrefix.size());
    const auto it = ops->find(op);
    // Operation names are matched with their exact case, unlike function names.
    if (it == ops->end()) return SendJson(res, 400, AuthErrorJson({AuthErrorKind::Failure, "Unknown operation"}));
    // The reset page posts a form; everything else posts JSON.
    const bool form = req.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    // Here both outcomes are pages, since a person in a browser reads them. A form sent to another
    // operation goes on to the JSON reader below.
    if (form && it->first == "resetPassword") {
      auto r = auth_->ResetPassword(req.Param("token"), req.Param("newPassword"));
      if (r.ok()) return SendHtml(res, 200, "Password changed", "<p>Your new password is set. Sign in with it in the game.</p>");
      return SendHtml(res, AuthErrorInfoOf(r.error.kind).http_status, "Password not changed",
                      "<p>" + HtmlEscape(r.error.message) + "</p>");
    }
    // An empty body counts as {}, so operations that take no members, such as signUpAnonymous, can
    // be posted without one.
    const auto body = BodyObject(req);
    if (!body) return SendJson(res, 400, AuthErrorJson({AuthErrorKind::Failure, "The body must be a JSON object"}));
    it->second(req, res, *body, addr);
  });
  http_->Add(std::move(auth_route));

  http_->Get("/auth/v1/resetPassword", route([](const Request& req, Response& res, const std::string&) {
               const std::string token = req.Param("token");
               // Tests the length alone; whether the token is good comes out when the form is
               // posted.
               if (token.empty() || token.size() > 512)
                 return SendHtml(res, 400, "Reset link not valid", "<p>Ask for a new reset mail in the game.</p>");
               SendHtml(res, 200, "Choose a new password",
                        "<form method=\"post\" action=\"/auth/v1/resetPassword\">"
                        "<input type=\"hidden\" name=\"token\" value=\"" + HtmlEscape(token) + "\">"
                        "<label>New password<input type=\"password\" name=\"newPassword\" minlength=\"" +
                            std::to_string(AuthService::kMinPasswordChars) +
                            "\" required autocomplete=\"new-password\"></label>"
                            "<input type=\"submit\" value=\"Set password\"></form>");
             }));

  // --- cloud functions ---
  constexpr std::string_view kFunctionsPrefix = "/functions/";
  http::Route fn_route;
  fn_route.method = "POST";
  fn_route.path = std::string(kFunctionsPrefix);
  fn_route.prefix = true;
  // Each function runs on the lane it was registered with: one that waits for a durable write
  // (a save's group commit, an event submit) on the writer lane, where that wait holds no worker.
  fn_route.lane = [this, kFunctionsPrefix](const Request& req) {
    // An unknown name gets the worker lane, and the handler turns it down there.
    return functions_.LaneOf(req.path.substr(kFunctionsPrefix.size()));
  };
  // A function registered as asynchronous answers through its completion, possibly from the
  // store's writer after the handler thread has gone back to its lane.
  fn_route.async_handler = [this, kFunctionsPrefix](const Request& req, std::shared_ptr<http::Completion> done) {
    const auto started = std::chrono::steady_clock::now();
    auto answer = std::make_shared<FunctionAnswer>(*this, req, std::move(done), started);
    Response res;
    // Tells who answers: false means this handler sends res at the end, true means the
    // asynchronous function answers through its completion.
    bool handed = false;
    Guarded(req, res, true, [&] {
      const std::string_view name = std::string_view(req.path).substr(kFunctionsPrefix.size());
      // A further slash makes it a path and not a name, so "a/b" ends here before a token is
      // checked.
      if (name.empty() || name.find('/') != std::string_view::npos) return SendJson(res, 404, ErrorBody("NOT_FOUND"));
      const auto v = auth_->Verify(BearerToken(req));
      // A deleted account is told apart with 410; other failures, a disabled account among them,
      // share the 401.
      if (v.status == VerifiedCaller::Status::Deleted) return SendJson(res, 410, ErrorBody("ACCOUNT_DELETED"));
      if (v.status != VerifiedCaller::Status::Valid) return SendJson(res, 401, ErrorBody("UNAUTHORIZED"));
      // One reading of the clock serves both the limit and the call.
      const std::int64_t now = now_();
      // Taken before the name is looked up and the body is read, so calls to unknown functions and
      // unreadable bodies use up the account's allowance too.
      if (const auto d = limiter_.Take("fn:" + v.user.uid, settings_.rates.functions_per_account, now); !d.allowed)
        return SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", d.retry_after_ms}}));
      const auto entry = functions_.Find(name);
      if (!entry) return SendJson(res, 404, ErrorBody("UNKNOWN_FUNCTION"));
      auto body = BodyObject(req);
      if (!body) {
        // The function may have its own answer for text the reader refused; without one the
        // general 400 follows.
        if (entry->unreadable)
          if (auto own = entry->unreadable(req.body)) return SendJson(res, own->status, own->body);
        return SendJson(res, 400, ErrorBody("INVALID_REQUEST", "The body must be a JSON object"));
      }
      const std::string address = ClientAddress(req);
      FunctionCall call{v.user.uid, &v.user, &*body, address, now, v.claims.session};
      if (entry->async) {
        entry->async(call, answer);
        handed = true;  // not when it threw: then `res` holds the failure's answer
        return;
      }
      const FunctionReply reply = entry->handler(call);
      SendJson(res, reply.status, reply.body);
    });
    // Covers the refusals above, store failures caught by Guarded and synchronous replies.
    if (!handed) answer->Send(std::move(res));
  };
  http_->Add(std::move(fn_route));

  // --- analytics: batches of the game's events, stored per account ---
  // Checked on a lane of their own, then handed to the store: the batch's committer answers it
  // once its commit is done (the handler's own thread when it found the file's writer idle), so no
  // handler thread waits for another's commit. Batches handed over and not yet
  // committed are bounded (a stalled store fills that bound, then batches hear 503 at once).
  constexpr std::size_t kMaxAnalyticsBodyBytes = 256 * 1024;
  http::Route analytics_route;
  analytics_route.method = "POST";
  analytics_route.path = "/analytics";
  analytics_route.lane = [](const Request&) { return http::Lane::Bulk; };
  analytics_route.async_handler = [this, kMaxAnalyticsBodyBytes](const Request& req, std::shared_ptr<http::Completion> done) {
    const auto started = std::chrono::steady_clock::now();
    Response res;
    // Set once the store has taken the batch; from then on its callback owns the answer and the
    // place in the queue.
    bool handed = false;
    Guarded(req, res, true, [&] {
      if (!analytics_) return SendJson(res, 503, ErrorBody("ANALYTICS_UNAVAILABLE"));
      const auto v = auth_->Verify(BearerToken(req));
      if (v.status == VerifiedCaller::Status::Deleted) return SendJson(res, 410, ErrorBody("ACCOUNT_DELETED"));
      if (v.status != VerifiedCaller::Status::Valid) return SendJson(res, 401, ErrorBody("UNAUTHORIZED"));
      const std::int64_t now = now_();
      if (const auto d = limiter_.Take("analytics:" + v.user.uid, settings_.rates.analytics_per_account, now);
          !d.allowed) {
        // Rounded up to whole seconds, so that a client obeying the header does not come back
        // early: 1500 ms gives (1500 + 999) / 1000 = 2, and 1000 ms gives 1.
        res.SetHeader("Retry-After", std::to_string((d.retry_after_ms + 999) / 1000));
        return SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", d.retry_after_ms}}));
      }
      if (req.body.size() > kMaxAnalyticsBodyBytes) return SendJson(res, 413, ErrorBody("BATCH_TOO_LARGE"));
      AnalyticsBatch batch = AnalyticsIntake::Read(req.body);
      // The order matters: an oversized batch carries its text in error too, so it must be picked
      // out before the general test for an error.
      if (batch.not_json) return SendJson(res, 400, ErrorBody("INVALID_REQUEST", "The body must be a JSON object"));
      if (batch.too_large) return SendJson(res, 413, ErrorBody("BATCH_TOO_LARGE", batch.error));
      if (!batch.error.empty()) return SendJson(res, 400, ErrorBody("INVALID_EVENT", batch.error));
      // Taken only below the bound: an add undone after it would make a batch beside it see a
      // full queue that was not.
      const auto bound = static_cast<std::size_t>(settings_.analytics_queue);
      // A failed exchange reloads in_flight, so the bound is tested again with the fresh value.
      // With a bound of 2 and two threads both reading 1, one sets 2 and the other rereads 2 and
      // answers 503.
      std::size_t in_flight = analytics_in_flight_.load();
      do {
        if (in_flight >= bound) {
          SendJson(res, 503, ErrorBody("BUSY"));
          return res.SetHeader("Retry-After", "1");
        }
      } while (!analytics_in_flight_.compare_exchange_weak(in_flight, in_flight + 1));
      const std::size_t count = batch.count;
      // Written here rather than by the batch's committer, which may be the file's one writer.
      std::string stored = Dump({{"success", true}, {"stored", count}});
      try {
        // The callback copies done instead of moving it, because this handler still needs it for
        // its own answer if the call throws. It may refer to req, which the front keeps until the
        // answer is sent.
        analytics_->AppendThen(
            v.user.uid, std::move(batch.events_json), static_cast<std::int64_t>(count), now,
            [this, &req, done, stored = std::move(stored), started](std::exception_ptr error) mutable {
              // Gives the place back first, whether the commit succeeded or failed; missing it on
              // one path would shrink the queue for good.
              --analytics_in_flight_;
              Response answer;
              Guarded(req, answer, false, [&] {
                // Rethrown inside Guarded so that a failed commit gets the same 503 or 500 as a
                // failure in a handler.
                if (error) std::rethrow_exception(error);
                SendJson(answer, 200, std::move(stored));
              });
              LogAnswer(req, answer, started);
              done->Send(std::move(answer));
            });
      } catch (...) {
        // The place taken above is returned here, and the rethrown exception reaches the outer
        // Guarded, which writes the error into res.
        --analytics_in_flight_;  // not handed over
        throw;
      }
      handed = true;  // the committer answers from here (maybe already has), also a failed batch
    });
    // Nothing may touch req or done's answer after this point, since the callback may already have
    // sent it from another thread.
    if (handed) return;
    LogAnswer(req, res, started);
    done->Send(std::move(res));
  };
  http_->Add(std::move(analytics_route));
}

}  // namespace orv::server
