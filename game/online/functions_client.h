#pragma once
// The one way the game calls its server's cloud functions: a function name and a JSON body go out
// as an authorised POST with the signed-in user's id token; a 401 is retried once with a refreshed
// token. The caller gets (ok, body) exactly once, on the main thread; only status 200 is ok, and
// the body of a failed answer is handed on for the caller to read its error code.
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/http.h"

namespace orv::online {

struct FunctionEndpoints {
  // "{name}" is replaced by the lower-cased function name.
  std::string primary_template = "http://127.0.0.1:8787/functions/{name}";
  // The alternate host: this base, then "/" and the lower-cased name.
  std::string alternate_base = "http://127.0.0.1:8787/functions";
};

class EndpointResolver {
 public:
  static std::string GetFunctionUrl(const FunctionEndpoints& e, const std::string& name);
  static std::string GetIpv4FunctionUrl(const FunctionEndpoints& e, const std::string& name);
};

class FunctionsClient {
 public:
  static constexpr int TIMEOUT_SECONDS = 10;
  using Completion = std::function<void(bool ok, std::optional<std::string> body)>;
  // Hands the id token (none when it could not be had) to the callback on the main thread.
  using TokenSource = std::function<void(bool force_refresh, std::function<void(std::optional<std::string>)>)>;
  // Sends one request; the callback runs on the main thread.
  using Transport = std::function<void(HttpRequest, HttpCallback)>;

  FunctionsClient(FunctionEndpoints endpoints, TokenSource tokens, Transport transport = {});

  void SendAuthedPost(const std::string& function_name, std::optional<std::string> json_body,
                      Completion on_complete, int timeout_seconds = TIMEOUT_SECONDS, bool via_ipv4_host = false);

  const FunctionEndpoints& endpoints() const { return endpoints_; }

 private:
  struct Request;
  void Post(std::shared_ptr<Request> r, const std::string& token,
            std::function<void(bool ok, bool unauthorized, std::optional<std::string> text)> done);
  void Send(const std::string& url, const std::shared_ptr<Request>& r, const std::string& token,
            std::function<void(bool answered, long status, std::optional<std::string> text)> done);

  FunctionEndpoints endpoints_;
  TokenSource tokens_;
  Transport transport_;
};

}  // namespace orv::online
