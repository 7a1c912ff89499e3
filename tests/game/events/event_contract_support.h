#pragma once
// What the event modes' contract suites share: a functions client over the real transport to the
// test server with a session's token, the wait on the main thread's answers, and a claim waited for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/http.h"
#include "engine/platform/main_thread.h"
#include "game/events/framework/event_system.h"
#include "game/online/functions_client.h"
#include "tests/server/test_server.h"

namespace orv::events::testing {

// `token` is read at each call, so a session swapped later is used.
inline std::unique_ptr<online::FunctionsClient> ServerFunctions(server::testing::TestServer& server, HttpClient& http,
                                                                std::function<std::string()> token) {
  online::FunctionEndpoints ep;
  ep.primary_template = server.base_url() + "/functions/{name}";
  ep.alternate_base = server.base_url() + "/functions";
  return std::make_unique<online::FunctionsClient>(
      ep, [token](bool, std::function<void(std::optional<std::string>)> cb) { cb(token()); },
      [&http](HttpRequest r, HttpCallback cb) { http.Start(std::move(r), std::move(cb)); });
}

inline bool Until(const std::function<bool()>& done) { return PumpMainThreadUntil(done, 20); }

inline void ClaimAndWait(EventSystem& sys, bool& granted, ClaimReply& reply) {
  bool done = false;
  sys.Claim([&](const ClaimReply& r, bool g) {
    reply = r;
    granted = g;
    done = true;
  });
  ASSERT_TRUE(Until([&] { return done; }));
}

}  // namespace orv::events::testing
