#pragma once
// Asynchronous HTTP over libcurl's multi interface. Transfers advance when the client's frame
// poller runs inside PumpMainThread(), and every completion callback runs there, on the main thread;
// the client starts no thread of its own. A transfer either gets an answer (any status code, with
// its body) or the distinct "no answer" outcome: the name did not resolve, the connection was
// refused or failed, a timeout passed, or the transfer broke off.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpOptions {
  // Seconds; a value of 0 or less leaves the limit to libcurl (no total limit, 300 s to connect).
  double connect_timeout_seconds = 10.0;
  double timeout_seconds = 30.0;  // the whole transfer, connecting included
  bool follow_redirects = false;
  // A longer answer body is abandoned as no answer, so a hostile or broken peer cannot exhaust
  // memory; 0 means no limit.
  std::size_t max_response_bytes = 32u << 20;
};

struct HttpRequest {
  std::string method = "GET";  // upper-case letters only: "GET", "POST", "PUT", "DELETE", "HEAD", ...
  std::string url;             // http:// or https:// only
  std::string body;
  HttpHeaders headers;
  HttpOptions options;
};

struct HttpResponse {
  bool answered = false;  // false: no answer (see above); status and body are then 0 and empty
  long status = 0;
  std::string body;
  std::string error;      // why there was no answer
  HttpHeaders headers;    // response headers of the final answer, in the order received

  // The first header of that name (compared ignoring ASCII case), or nullopt.
  std::optional<std::string> Header(std::string_view name) const;
};

using HttpCallback = std::function<void(HttpResponse)>;

// Main thread only (Send excepted). TLS peers are verified; only http and https are spoken.
// A request whose method, URL scheme or headers are unusable (a header name that is not a token,
// a line break or NUL in a value) is not sent: it completes as no answer with the reason.
class HttpClient {
 public:
  using RequestId = std::uint64_t;  // 0 is never a request

  HttpClient();
  // Abandons every pending transfer; their callbacks never run.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  RequestId Post(std::string url, std::string body, HttpHeaders headers, HttpOptions options, HttpCallback callback);
  RequestId Get(std::string url, HttpHeaders headers, HttpOptions options, HttpCallback callback);
  RequestId Start(HttpRequest request, HttpCallback callback);

  // Stops a pending transfer; its callback never runs. False when the id is not pending.
  bool Cancel(RequestId id);
  // Transfers started and not yet completed or cancelled.
  std::size_t pending() const;

  // Advances the transfers and runs the callbacks of those that finished. The frame poller calls
  // it once per pump; a callback may start or cancel requests.
  void Poll();

  // Blocking transfer for tools, tests and worker threads; thread-safe.
  static HttpResponse Send(const HttpRequest& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide client.
HttpClient& Http();

}  // namespace orv
