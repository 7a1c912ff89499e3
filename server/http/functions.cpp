#include "server/http/functions.h"

#include <chrono>

#include "server/http/routes.h"

#include <stdexcept>

namespace orv::server {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void FunctionRegistry::Register(const std::string& name, FunctionHandler handler, http::Lane lane,
                                UnreadableHandler unreadable) {
  Put(name, FunctionEntry{std::move(handler), nullptr, lane, std::move(unreadable)});
}

void FunctionRegistry::RegisterAsync(const std::string& name, AsyncFunctionHandler handler, http::Lane lane) {
  Put(name, FunctionEntry{nullptr, std::move(handler), lane});
}

void FunctionRegistry::Put(const std::string& name, FunctionEntry entry) {
  if (name.size() > kMaxNameBytes) throw std::invalid_argument("function name too long: " + name);
  auto e = std::make_shared<const FunctionEntry>(std::move(entry));
  std::lock_guard lock(mu_);
  entries_[LowerAscii(name)] = std::move(e);
}

namespace {

// Function names are short: lower-cased on the stack, no allocation per call.
bool LowerShort(std::string_view name, char (&out)[FunctionRegistry::kMaxNameBytes], std::string_view& lowered) {
  if (name.size() > sizeof(out)) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lowered = std::string_view(out, name.size());
  return true;
}

}  // namespace

std::shared_ptr<const FunctionEntry> FunctionRegistry::Find(std::string_view name) const {
  char buf[kMaxNameBytes];
  std::string_view key;
  if (!LowerShort(name, buf, key)) return nullptr;  // no registered name is this long
  std::lock_guard lock(mu_);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

http::Lane FunctionRegistry::LaneOf(std::string_view name) const {
  const auto e = Find(name);
  return e ? e->lane : http::Lane::Worker;
}

std::string ErrorBody(const std::string& code, const std::string& message) {
  Json j = {{"success", false}, {"error", code}};
  if (!message.empty()) j["message"] = message;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

using http::Request;
using http::Response;

// A function's answer sent through the front's completion: from the handler, from the store's
// writer once a write committed, or from the function's lane when the rest must wait on the store.
class FunctionAnswer final : public FunctionCompletion {
 public:
  FunctionAnswer(RouteHost& server, const Request& req, std::shared_ptr<http::Completion> done,
                 std::chrono::steady_clock::time_point started)
      : server_(server), req_(req), done_(std::move(done)), started_(started) {}

  void Send(FunctionReply reply) override {
    Response res;
    SendJson(res, reply.status, std::move(reply.body));
    Send(std::move(res));
  }
  void Send(Response res) {
    server_.LogAnswer(req_, res, started_);
    done_->Send(std::move(res));
  }

  void Resume(std::function<FunctionReply()> rest) override {
    done_->Resume([&server = server_, started = started_, rest = std::move(rest)](const Request& req, Response& res) {
      server.Guarded(req, res, false, [&] {
        FunctionReply reply = rest();
        SendJson(res, reply.status, std::move(reply.body));
      });
      server.LogAnswer(req, res, started);
    });
  }

 private:
  RouteHost& server_;
  const Request& req_;  // the front keeps it until the answer is sent
  std::shared_ptr<http::Completion> done_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

void RegisterFunctionRoute(RouteHost& host, FunctionRegistry& functions, RateLimiter& limiter, BucketRule rule,
                           NowMs now) {
  constexpr std::string_view kFunctionsPrefix = "/functions/";
  http::Route fn_route;
  fn_route.method = "POST";
  fn_route.path = std::string(kFunctionsPrefix);
  fn_route.prefix = true;
  // Each function runs on the lane it was registered with: one that waits for a durable write
  // (a save's group commit, an event submit) on the writer lane, where that wait holds no worker.
  fn_route.lane = [&functions, kFunctionsPrefix](const Request& req) {
    return functions.LaneOf(req.path.substr(kFunctionsPrefix.size()));
  };
  // A function registered as asynchronous answers through its completion, possibly from the
  // store's writer after the handler thread has gone back to its lane.
  fn_route.async_handler = [&host, &functions, &limiter, rule, now, kFunctionsPrefix](const Request& req,
                                                                                  std::shared_ptr<http::Completion> done) {
    const auto started = std::chrono::steady_clock::now();
    auto answer = std::make_shared<FunctionAnswer>(host, req, std::move(done), started);
    Response res;
    bool handed = false;
    host.Guarded(req, res, true, [&] {
      const std::string_view name = std::string_view(req.path).substr(kFunctionsPrefix.size());
      if (name.empty() || name.find('/') != std::string_view::npos) return SendJson(res, 404, ErrorBody("NOT_FOUND"));
      const BearerCaller v = host.Caller(req);
      if (v.status == BearerCaller::Status::Deleted) return SendJson(res, 410, ErrorBody("ACCOUNT_DELETED"));
      if (v.status != BearerCaller::Status::Valid) return SendJson(res, 401, ErrorBody("UNAUTHORIZED"));
      const std::int64_t at = now();
      if (const auto d = limiter.Take("fn:" + v.user.uid, rule, at); !d.allowed)
        return SendJson(res, 429, Dump({{"success", false}, {"error", "RATE_LIMITED"}, {"retryAfterMs", d.retry_after_ms}}));
      const auto entry = functions.Find(name);
      if (!entry) return SendJson(res, 404, ErrorBody("UNKNOWN_FUNCTION"));
      auto body = BodyObject(req);
      if (!body) {
        if (entry->unreadable)
          if (auto own = entry->unreadable(req.body)) return SendJson(res, own->status, own->body);
        return SendJson(res, 400, ErrorBody("INVALID_REQUEST", "The body must be a JSON object"));
      }
      const std::string address = host.ClientAddress(req);
      FunctionCall call{v.user.uid, &v.user, &*body, address, at, v.session};
      if (entry->async) {
        entry->async(call, answer);
        handed = true;  // not when it threw: then `res` holds the failure's answer
        return;
      }
      const FunctionReply reply = entry->handler(call);
      SendJson(res, reply.status, reply.body);
    });
    if (!handed) answer->Send(std::move(res));
  };
  host.front().Add(std::move(fn_route));

}

}  // namespace orv::server
