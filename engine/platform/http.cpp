/*
 * Runs HTTP requests over libcurl, either asynchronously on one multi handle that a per-frame poll
 * drives, or blocking through Send. Start wraps a request in a Transfer, which checks it and
 * builds its easy handle, and files it under a fresh id. Poll then lets curl move data into the
 * Transfer's response, collects what has ended, turns each result into an HttpResponse and runs
 * its callback. A request that is refused still gets an id and reports through its callback on a
 * later poll, so Start itself runs no callback.
 */
#include "engine/platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace orv {
namespace {

// call_once also makes concurrent first callers wait until libcurl is ready, which matters because
// both the client's constructor and Send come through here.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Touches only A to Z, so the result does not depend on the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// RFC 9110 token characters.
bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// CR or LF would end the header line and begin another, and NUL would cut the text short where it
// is passed on as a C string. The explicit length 3 keeps the NUL in the searched set.
bool IsSafeValue(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Upper case only: "PUT" passes, while "put" and the empty string do not.
bool IsMethod(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool HasHttpScheme(std::string_view url) {
  auto starts = [&](std::string_view p) { return url.size() >= p.size() && EqualsIgnoreCase(url.substr(0, p.size()), p); };
  return starts("http://") || starts("https://");
}

// Rounds up so that a tiny positive time does not become 0: 0.0004 s gives 1 ms. Zero, negative
// and NaN give 0, which libcurl reads as no limit for the whole transfer and as its own default
// for connecting. The cap keeps the result within a 32-bit long.
long Millis(double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<long>(std::min(std::ceil(seconds * 1000.0), 2147483647.0));
}

// One transfer: the request it was made from (curl reads the body from it), what came back, and
// the easy handle that carries it.
struct Transfer {
  // The key in the client's running map, which lets Poll get from a curl handle back to the map
  // entry.
  HttpClient::RequestId id = 0;
  HttpRequest request;
  HttpCallback callback;
  CURL* easy = nullptr;
  // libcurl keeps only the pointer to this list, so it has to live as long as the handle uses it.
  curl_slist* header_list = nullptr;
  HttpResponse response;
  char error_buffer[CURL_ERROR_SIZE] = {};
  bool body_too_large = false;

  Transfer() = default;
  // The easy handle holds this object's address and that of error_buffer, so a Transfer must stay
  // where it was prepared.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // The handle goes first because it still refers to the header list. One that was added to a
  // multi handle must have been removed from it before this runs.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (header_list) curl_slist_free_all(header_list);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    const size_t cap = t->request.options.max_response_bytes;
    // A cap of 0 means no limit, and a body of exactly the cap is accepted: with a cap of 10 and 8
    // bytes held, a chunk of 2 is kept and one of 3 aborts. The flag lets Finish name the real
    // cause instead of a write error.
    if (cap != 0 && t->response.body.size() + n > cap) {
      t->body_too_large = true;
      return 0;  // makes libcurl abort the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
      t->response.headers.clear();  // a new answer (after a redirect or an interim 1xx) begins
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      // Repeated names stay separate entries in order of arrival. The status line and the blank
      // line that ends the headers add none.
      t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
  }

  // Builds the easy handle; the reason when the request cannot be sent.
  std::optional<std::string> Prepare() {
    // An early return may leave a partly built list or handle behind; the destructor frees either.
    const HttpRequest& r = request;
    if (!IsMethod(r.method)) return "invalid method";
    if (!HasHttpScheme(r.url)) return "unsupported URL: only http and https are allowed";
    bool has_expect = false;
    for (const auto& [name, value] : r.headers) {
      if (!IsToken(name) || !IsSafeValue(value)) return "invalid header '" + name + "'";
      if (EqualsIgnoreCase(name, "Expect")) has_expect = true;
      // "Name;" is libcurl's way of sending a header with an empty value ("Name:" would drop it).
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      // On failure the append returns null and leaves the old list intact, so header_list is
      // replaced only on success and can still be freed.
      curl_slist* next = curl_slist_append(header_list, line.c_str());
      if (!next) return "out of memory";
      header_list = next;
    }
    if (!has_expect) {
      // No "Expect: 100-continue" round trip before larger bodies.
      curl_slist* next = curl_slist_append(header_list, "Expect:");
      if (!next) return "out of memory";
      header_list = next;
    }
    easy = curl_easy_init();
    if (!easy) return "cannot create a transfer";
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // HasHttpScheme sees only the first URL; the redirect setting holds later hops to the same two
    // schemes.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.options.follow_redirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.options.connect_timeout_seconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(r.options.timeout_seconds));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvantis");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    // Poll reads this pointer back to find the Transfer of a finished handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (r.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      // Tells libcurl to expect no body; changing only the method word to HEAD would leave it
      // waiting for one.
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      // A POST comes here even with an empty body, since setting the post fields is what makes it
      // a POST. The explicit size lets the body contain NUL bytes, and libcurl does not copy the
      // data, so request.body must stay unchanged until the transfer ends.
      if (r.method == "POST" || !r.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
      }
      // Replaces only the method word: a PUT with a body is sent like a POST, a DELETE without one
      // like a GET.
      if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    return std::nullopt;
  }

  // Turns the finished transfer into the outcome the caller sees.
  HttpResponse Finish(CURLcode code) {
    // Moves the collected response out, so this works once per transfer.
    HttpResponse out = std::move(response);
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      // libcurl takes some status lines that carry no three-digit code ("HTTP/2 1"): no answer.
      if (status >= 100 && status <= 999) {
        out.answered = true;
        out.status = status;
        out.error.clear();
        return out;
      }
      // Falls through to the failure path below, as if curl had reported the error itself.
      code = CURLE_WEIRD_SERVER_REPLY;
    }
    // A failure drops whatever had arrived, so a caller never sees a partial body as an answer.
    out.answered = false;
    out.status = 0;
    out.body.clear();
    out.headers.clear();
    out.error = curl_easy_strerror(code);
    if (body_too_large) {
      out.error = "answer larger than " + std::to_string(request.options.max_response_bytes) + " bytes";
    } else if (error_buffer[0]) {
      out.error += std::string(": ") + error_buffer;
    }
    return out;
  }
};

HttpResponse NoAnswer(std::string reason) {
  HttpResponse r;
  r.error = std::move(reason);
  return r;
}

// Exceptions stop here, so one failing callback does not keep Poll from delivering the others.
void RunCallback(const HttpCallback& callback, HttpResponse response) {
  if (!callback) return;
  try {
    callback(std::move(response));
  } catch (const std::exception& e) {
    log::Error("Http", std::string("a completion callback threw: ") + e.what());
  } catch (...) {
    log::Error("Http", "a completion callback threw a non-standard exception");
  }
}

}  // namespace

// Ignores case and gives the first match when a name occurs more than once.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (EqualsIgnoreCase(n, name)) return v;
  }
  return std::nullopt;
}

// The transfers are held by pointer, so their addresses, which curl keeps, survive changes to the
// map.
struct HttpClient::Impl {
  CURLM* multi = nullptr;
  int poller = 0;
  RequestId next_id = 1;
  std::map<RequestId, std::unique_ptr<Transfer>> running;
  // Requests refused before sending: delivered as no answer on the next poll, like any completion.
  std::map<RequestId, std::pair<HttpCallback, std::string>> refused;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
  impl_->poller = AddFramePoller([this] { Poll(); });
}

// The poller goes first because it captures this. Handles must leave the multi handle before they
// are freed, and the multi handle is cleaned up last. Callbacks still outstanding are dropped
// without being run.
HttpClient::~HttpClient() {
  RemoveFramePoller(impl_->poller);
  for (auto& [id, t] : impl_->running) curl_multi_remove_handle(impl_->multi, t->easy);
  impl_->running.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::Post(std::string url, std::string body, HttpHeaders headers, HttpOptions options,
                                       HttpCallback callback) {
  HttpRequest r;
  r.method = "POST";
  r.url = std::move(url);
  r.body = std::move(body);
  r.headers = std::move(headers);
  r.options = options;
  return Start(std::move(r), std::move(callback));
}

HttpClient::RequestId HttpClient::Get(std::string url, HttpHeaders headers, HttpOptions options,
                                      HttpCallback callback) {
  HttpRequest r;
  r.method = "GET";
  r.url = std::move(url);
  r.headers = std::move(headers);
  r.options = options;
  return Start(std::move(r), std::move(callback));
}

// The request moves into the heap-held Transfer before Prepare, because curl is given pointers
// into it. No data moves until Poll drives the multi handle.
HttpClient::RequestId HttpClient::Start(HttpRequest request, HttpCallback callback) {
  const RequestId id = impl_->next_id++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->request = std::move(request);
  t->callback = std::move(callback);
  std::optional<std::string> refusal;
  if (!impl_->multi) refusal = "no transfer engine";
  if (!refusal) refusal = t->Prepare();
  if (!refusal && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) refusal = "cannot start the transfer";
  if (refusal) {
    log::Warn("Http", "request not sent: " + *refusal);
    impl_->refused.emplace(id, std::make_pair(std::move(t->callback), std::move(*refusal)));
    return id;
  }
  impl_->running.emplace(id, std::move(t));
  return id;
}

// After true the callback will not run. The handle is detached from the multi handle before
// erasing the entry frees it.
bool HttpClient::Cancel(RequestId id) {
  if (impl_->refused.erase(id)) return true;
  auto it = impl_->running.find(id);
  if (it == impl_->running.end()) return false;
  curl_multi_remove_handle(impl_->multi, it->second->easy);
  impl_->running.erase(it);
  return true;
}

std::size_t HttpClient::pending() const { return impl_->running.size() + impl_->refused.size(); }

void HttpClient::Poll() {
  if (!impl_->refused.empty()) {
    // Taken out of the map first, because a callback may start another request that is refused;
    // that one waits for the next poll.
    auto refused = std::move(impl_->refused);
    impl_->refused.clear();
    for (auto& [id, entry] : refused) RunCallback(entry.first, NoAnswer(std::move(entry.second)));
  }
  if (impl_->running.empty()) return;
  int still_running = 0;
  curl_multi_perform(impl_->multi, &still_running);
  // Collect first: the callbacks below may start or cancel transfers.
  std::vector<std::pair<RequestId, CURLcode>> finished;
  int left = 0;
  // A message is valid only until its handle is removed, so the id and result are copied out here.
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (t) finished.emplace_back(t->id, msg->data.result);
  }
  for (const auto& [id, code] : finished) {
    auto it = impl_->running.find(id);
    if (it == impl_->running.end()) continue;  // cancelled by an earlier callback of this poll
    // Out of the map before its callback runs, so pending() no longer counts it and Cancel with
    // its id gives false.
    std::unique_ptr<Transfer> t = std::move(it->second);
    impl_->running.erase(it);
    curl_multi_remove_handle(impl_->multi, t->easy);
    HttpResponse response = t->Finish(code);
    HttpCallback callback = std::move(t->callback);
    // Frees the handle and the request before the callback, which may take long or start new
    // transfers.
    t.reset();
    RunCallback(callback, std::move(response));
  }
}

// Blocks the calling thread until the transfer ends. It uses neither the multi handle nor the
// poller, hence its own GlobalInit.
HttpResponse HttpClient::Send(const HttpRequest& request) {
  GlobalInit();
  Transfer t;
  t.request = request;
  if (auto refusal = t.Prepare()) return NoAnswer(std::move(*refusal));
  return t.Finish(curl_easy_perform(t.easy));
}

// Created on the first call, which also registers its frame poller.
HttpClient& Http() {
  static HttpClient client;
  return client;
}

}  // namespace orv
