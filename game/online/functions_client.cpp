/*
 * Runs an authorised POST as a chain of callbacks: SendAuthedPost gets a token, Post picks the
 * host and reduces the status to ok or unauthorized, and Send builds the HTTP request for the
 * transport. A shared Request carries the name, body, limits and completion through the chain. The
 * callbacks use this client's endpoints, token source and transport, so the client must still
 * exist when an answer arrives.
 */
#include "game/online/functions_client.h"

#include <algorithm>
#include <memory>

namespace orv::online {
namespace {

// ASCII only, so the URL does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string EndpointResolver::GetFunctionUrl(const FunctionEndpoints& e, const std::string& name) {
  std::string url = e.primary_template;
  const auto at = url.find("{name}");
  // 6 is the length of "{name}"; only the first one is replaced, and a template without it is used
  // as it stands.
  if (at != std::string::npos) url.replace(at, 6, Lower(name));
  return url;
}

std::string EndpointResolver::GetIpv4FunctionUrl(const FunctionEndpoints& e, const std::string& name) {
  return e.alternate_base + "/" + Lower(name);
}

struct FunctionsClient::Request {
  std::string name;
  std::string body;
  Completion done;
  int timeout = TIMEOUT_SECONDS;
  bool ipv4 = false;
};

FunctionsClient::FunctionsClient(FunctionEndpoints endpoints, TokenSource tokens, Transport transport)
    : endpoints_(std::move(endpoints)), tokens_(std::move(tokens)), transport_(std::move(transport)) {
  if (!transport_) {
    transport_ = [](HttpRequest req, HttpCallback cb) { Http().Start(std::move(req), std::move(cb)); };
  }
}

void FunctionsClient::SendAuthedPost(const std::string& function_name, std::optional<std::string> json_body,
                                     Completion on_complete, int timeout_seconds, bool via_ipv4_host) {
  auto r = std::make_shared<Request>();
  r->name = function_name;
  // An absent body becomes an empty JSON object, to suit the content type Send declares; a given
  // empty string goes out unchanged.
  r->body = json_body ? std::move(*json_body) : std::string("{}");
  r->done = std::move(on_complete);
  r->timeout = timeout_seconds;
  r->ipv4 = via_ipv4_host;
  auto finish = [r](bool ok, std::optional<std::string> text) {
    // Emptying r->done before the call turns a repeated finish into a no-op.
    if (auto cb = std::exchange(r->done, nullptr)) cb(ok, std::move(text));
  };
  if (!tokens_) {
    finish(false, std::nullopt);
    return;
  }
  tokens_(false, [this, r, finish](std::optional<std::string> token) {
    if (!token || token->empty()) {
      finish(false, std::nullopt);
      return;
    }
    Post(r, *token, [this, r, finish](bool ok, bool unauthorized, std::optional<std::string> first) {
      if (!unauthorized) {
        finish(ok, std::move(first));
        return;
      }
      // true asks for a refreshed token; if none comes, the caller still gets the body of the 401
      // answer.
      tokens_(true, [this, r, finish, first](std::optional<std::string> fresh) {
        if (!fresh || fresh->empty()) {
          finish(false, first);
          return;
        }
        // The retry is final: a second 401 is a failure, never a third POST.
        Post(r, *fresh, [finish](bool ok2, bool, std::optional<std::string> second) { finish(ok2, std::move(second)); });
      });
    });
  });
}

void FunctionsClient::Post(std::shared_ptr<Request> r, const std::string& token,
                           std::function<void(bool, bool, std::optional<std::string>)> done) {
  auto primary = [this, r, token, done]() {
    Send(EndpointResolver::GetFunctionUrl(endpoints_, r->name), r, token,
         [done](bool answered, long status, std::optional<std::string> text) {
           if (!answered) done(false, false, std::nullopt);
           else done(status == 200, status == 401, std::move(text));
         });
  };
  if (!r->ipv4) {
    primary();
    return;
  }
  Send(EndpointResolver::GetIpv4FunctionUrl(endpoints_, r->name), r, token,
       [done, primary](bool answered, long status, std::optional<std::string> text) {
         // These statuses count as the function's own answer; any other, or no answer, goes to the
         // primary host. A 500 from the alternate host therefore leads to a second POST of the
         // same body, and the retry after a 401 starts at the alternate host again.
         if (answered && (status == 200 || status == 400 || status == 401)) {
           done(status == 200, status == 401, std::move(text));
           return;
         }
         primary();
       });
}

void FunctionsClient::Send(const std::string& url, const std::shared_ptr<Request>& r, const std::string& token,
                           std::function<void(bool, long, std::optional<std::string>)> done) {
  HttpRequest req;
  req.method = "POST";
  req.url = url;
  req.body = r->body;
  req.headers = {{"Content-Type", "application/json; charset=UTF-8"}, {"Authorization", "Bearer " + token}};
  // Connecting gets at most 10 s: a limit of 30 gives 10 and 30, a limit of 5 gives 5 and 5. Each
  // POST starts with the full limit anew.
  req.options.connect_timeout_seconds = std::min(r->timeout, 10);
  req.options.timeout_seconds = r->timeout;
  transport_(std::move(req), [done](HttpResponse resp) {
    if (!resp.answered) done(false, 0, std::nullopt);
    else done(true, resp.status, std::move(resp.body));
  });
}

}  // namespace orv::online
