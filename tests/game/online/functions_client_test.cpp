/*
 * Checks how FunctionsClient builds an authorised POST, reads its outcome, renews the token and
 * falls back between two hosts. Each call goes through a fake token source and a fake transport,
 * and the test plays the server by answering the waiting request. Record() puts the completion
 * into one shared Outcome, which a test clears when it needs a fresh count.
 */
#include "game/online/functions_client.h"

#include <gtest/gtest.h>

#include "online_fakes.h"

namespace orv::online {
namespace {

using testing::FakeTokens;
using testing::FakeTransport;

struct Outcome {
  // Counted, so that a completion that runs twice or not at all shows up; an empty body means no
  // answer came, which differs from an answer without text.
  int calls = 0;
  bool ok = false;
  std::optional<std::string> body;
};

class FunctionsClientTest : public ::testing::Test {
 protected:
  // The two hosts place the name differently, the primary in the host name and the alternate in
  // the path, so a URL shows which one was used.
  FunctionsClientTest() { endpoints.alternate_base = "http://alt.test/fn"; endpoints.primary_template = "http://{name}.fn.test/"; }
  FunctionsClient Client() { return FunctionsClient(endpoints, tokens.Bind(), net.Bind()); }
  FunctionsClient::Completion Record() {
    return [this](bool ok, std::optional<std::string> body) {
      ++out.calls;
      out.ok = ok;
      out.body = std::move(body);
    };
  }
  FunctionEndpoints endpoints;
  FakeTokens tokens;
  FakeTransport net;
  Outcome out;
};

TEST_F(FunctionsClientTest, SendsAnAuthorisedPostToTheLowerCasedName) {
  auto client = Client();
  client.SendAuthedPost("saveCloudSave", std::nullopt, Record(), 30);
  ASSERT_EQ(net.sent.size(), 1u);
  const HttpRequest& r = net.sent[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "http://savecloudsave.fn.test/");
  // A call without a body still sends an empty JSON object.
  EXPECT_EQ(r.body, "{}");
  EXPECT_EQ(net.Header(r, "Authorization"), "Bearer t1");
  EXPECT_EQ(net.Header(r, "Content-Type"), "application/json; charset=UTF-8");
  // Connecting may take at most 10 s and never longer than the whole request: 30 gives 10, while
  // the 5 further down stays 5.
  EXPECT_EQ(r.options.connect_timeout_seconds, 10);
  EXPECT_EQ(r.options.timeout_seconds, 30);
  net.Answer(200, R"({"success":true})");
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.body.value_or(""), R"({"success":true})");

  client.SendAuthedPost("x", std::string("{\"a\":1}"), Record(), 5);
  EXPECT_EQ(net.sent[1].options.connect_timeout_seconds, 5);
  EXPECT_EQ(net.sent[1].options.timeout_seconds, 5);
  EXPECT_EQ(net.sent[1].body, "{\"a\":1}");
}

TEST_F(FunctionsClientTest, OutcomesByStatus) {
  struct Row {
    long status;
    bool answered;
    bool ok;
  };
  // Only 200 counts as success, not the other 2xx codes. A failed answer still hands over its
  // body, which may hold the error code.
  const Row rows[] = {{200, true, true}, {201, true, false}, {204, true, false}, {500, true, false}, {0, false, false}};
  for (const Row& row : rows) {
    out = {};
    auto client = Client();
    client.SendAuthedPost("f", "{}", Record());
    if (row.answered) net.Answer(row.status, "body");
    else net.NoAnswer();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.ok, row.ok) << row.status;
    EXPECT_EQ(out.body.has_value(), row.answered);
  }
}

TEST_F(FunctionsClientTest, MissingTokenSendsNothing) {
  // An empty token counts as none, so nothing is sent, but the caller is still told.
  tokens.first = std::string();
  auto client = Client();
  client.SendAuthedPost("f", "{}", Record());
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.ok);
  EXPECT_FALSE(out.body);
}

TEST_F(FunctionsClientTest, UnauthorisedIsRetriedOnceWithAFreshToken) {
  auto client = Client();
  client.SendAuthedPost("f", "{}", Record());
  net.Answer(401, "first");
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.Header(net.sent[1], "Authorization"), "Bearer t2");
  net.Answer(401, "second");
  // The second 401 is final; without that limit, a token the server keeps refusing would loop.
  EXPECT_EQ(net.sent.size(), 2u);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.body.value_or(""), "second");

  out = {};
  tokens.fail_refresh = true;
  client.SendAuthedPost("f", "{}", Record());
  net.Answer(401, "only");
  // Two requests from the first part and one here: with no new token there is no retry, and the
  // caller gets the first answer.
  EXPECT_EQ(net.sent.size(), 3u);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.body.value_or(""), "only");
}

TEST_F(FunctionsClientTest, AlternateHostFallsBackToPrimary) {
  auto client = Client();
  // 404 from the alternate host: the primary gets the same token, and its answer counts.
  client.SendAuthedPost("Load", "{}", Record(), 10, true);
  EXPECT_EQ(net.sent.back().url, "http://alt.test/fn/load");
  net.Answer(404, "nf");
  EXPECT_EQ(net.sent.back().url, "http://load.fn.test/");
  EXPECT_EQ(net.Header(net.sent.back(), "Authorization"), "Bearer t1");
  net.Answer(200, "ok");
  EXPECT_TRUE(out.ok);

  // No answer from the alternate host: the same.
  client.SendAuthedPost("Load", "{}", Record(), 10, true);
  net.NoAnswer();
  EXPECT_EQ(net.sent.back().url, "http://load.fn.test/");
  net.Answer(200, "ok");

  // 400 from the alternate host is final.
  const auto before = net.sent.size();
  client.SendAuthedPost("Load", "{}", Record(), 10, true);
  net.Answer(400, "bad");
  EXPECT_EQ(net.sent.size(), before + 1);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.body.value_or(""), "bad");

  // 401 from the alternate host: the refreshed retry starts at the alternate host again.
  client.SendAuthedPost("Load", "{}", Record(), 10, true);
  net.Answer(401, "u");
  EXPECT_EQ(net.sent.back().url, "http://alt.test/fn/load");
  EXPECT_EQ(net.Header(net.sent.back(), "Authorization"), "Bearer t2");
  net.Answer(200, "ok2");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.body.value_or(""), "ok2");
}

}  // namespace
}  // namespace orv::online
