// The analytics queue: bounded (the oldest go when it is full), kept across restarts, sent in
// batches of at most 50, dropped when the server refuses a batch as out of form, held when the
// server is away or limits the account.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/platform/json_record.h"
#include "engine/platform/utf.h"
#include "services/analytics/analytics_limits.h"
#include "services/analytics/queued_analytics.h"

namespace orv::analytics {
namespace {

Event Ev(int i) { return {"event_" + std::to_string(i), {{"n", std::int64_t{i}}, {"v", 0.5}, {"s", std::string("x")}}, i}; }

struct Sent {
  std::string body;
  std::function<void(long)> answer;
};

class QueueTest : public ::testing::Test {
 protected:
  MemoryPreferenceStore prefs;
  std::vector<Sent> sent;
  std::unique_ptr<QueuedAnalytics> q = Make();

  std::unique_ptr<QueuedAnalytics> Make(std::size_t capacity = 200) {
    auto made = std::make_unique<QueuedAnalytics>(&prefs, "analytics.queue", capacity);
    made->SetSender([this](std::string body, std::function<void(long)> done) { sent.push_back({body, done}); });
    return made;
  }
  std::size_t EventsIn(const Sent& s) { return (*ParseJson(s.body))["events"].size(); }
};

TEST_F(QueueTest, AFullQueueDropsItsOldestEvents) {
  q = Make(3);
  for (int i = 0; i < 5; ++i) q->LogEvent(Ev(i));
  ASSERT_EQ(q->size(), 3u);
  EXPECT_EQ(q->dropped(), 2u);
  EXPECT_EQ(q->queue().front().name, "event_2");
  EXPECT_EQ(q->queue().back().name, "event_4");
}

TEST_F(QueueTest, TheQueueSurvivesARestartAndUnreadableTextStartsEmpty) {
  for (int i = 0; i < 4; ++i) q->LogEvent(Ev(i));
  q->Persist();
  EXPECT_GE(prefs.save_count(), 1);
  q = Make();
  ASSERT_EQ(q->size(), 4u);
  EXPECT_EQ(q->queue()[3].name, "event_3");
  EXPECT_EQ(std::get<std::int64_t>(q->queue()[3].params[0].value), 3);
  EXPECT_EQ(std::get<double>(q->queue()[3].params[1].value), 0.5);
  // A queue kept under a smaller capacity keeps the newest.
  q = Make(2);
  EXPECT_EQ(q->queue().front().name, "event_2");

  // Text that is no list starts an empty queue and is set aside, not overwritten by its next save;
  // a list of nothing the server takes is an empty queue.
  for (const char* junk : {"not json", "{}", "[{\"name\":1}]"}) {
    prefs.DeleteAll();
    prefs.SetString("analytics.queue", junk);
    q = Make();
    EXPECT_EQ(q->size(), 0u) << junk;
    q->LogEvent(Ev(1));
    q->Persist();
    EXPECT_EQ(prefs.HasKey("analytics.queue.unreadable"), std::string(junk)[0] != '[') << junk;
    if (prefs.HasKey("analytics.queue.unreadable")) {
      EXPECT_EQ(prefs.GetString("analytics.queue.unreadable"), junk);
    }
  }
}

// A kept event is read member by member: a member the server would refuse (sent, it would have
// the whole batch refused and dropped with it) takes its default, the rest of the event and the
// other events are kept; an event without a name the server takes is dropped.
TEST_F(QueueTest, AKeptEventsBadMemberTakesItsDefaultAndTheRestIsKept) {
  struct Case {
    const char* stored;
    std::optional<std::int64_t> ts;  // nullopt: the event is dropped
    std::size_t params;
  };
  const Case cases[] = {
      {R"({"name":"","ts":1,"params":{}})", std::nullopt, 0},
      {R"({"name":"Bad Name","ts":1,"params":{}})", std::nullopt, 0},
      {R"({"ts":1,"params":{}})", std::nullopt, 0},
      {R"({"name":"a","ts":-1,"params":{"n":1}})", 0, 1},
      {R"({"name":"a","ts":18446744073709551615,"params":{"n":1}})", 0, 1},
      {R"({"name":"a","ts":"soon","params":{"n":1}})", 0, 1},
      {R"({"name":"a","ts":1,"params":{"Bad Key":1,"n":1}})", 1, 1},
      {R"({"name":"a","ts":1,"params":{"":1,"n":1}})", 1, 1},
      {R"({"name":"a","ts":1,"params":{"x":18446744073709551615,"n":1}})", 1, 1},
      {R"({"name":"a","ts":1,"params":{"x":[1],"n":1}})", 1, 1},
      {R"({"name":"a","ts":1,"params":[1]})", 1, 0},
      {R"({"name":"a","ts":1})", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    prefs.SetString("analytics.queue",
                    std::string("[") + c.stored + R"(,{"name":"kept_event","ts":2,"params":{"n":9223372036854775807}}])");
    q = Make();
    ASSERT_EQ(q->size(), c.ts ? 2u : 1u);
    EXPECT_EQ(q->queue().back().name, "kept_event");
    EXPECT_EQ(std::get<std::int64_t>(q->queue().back().params.at(0).value), 9223372036854775807);
    if (c.ts) {
      EXPECT_EQ(q->queue().front().name, "a");
      EXPECT_EQ(q->queue().front().ts_ms, *c.ts);
      EXPECT_EQ(q->queue().front().params.size(), c.params);
    }
    EXPECT_FALSE(prefs.HasKey("analytics.queue.unreadable")) << "a list that reads is not set aside";
  }
}

TEST_F(QueueTest, BatchesGoInFiftiesAndLeaveOnlyOnAnAnswerThatEndsThem) {
  for (int i = 0; i < 120; ++i) q->LogEvent(Ev(i));
  q->Tick(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(EventsIn(sent[0]), 50u);
  q->Tick(1);
  EXPECT_EQ(sent.size(), 1u) << "one batch at a time";
  q->LogEvent(Ev(999));  // arrives while the batch is out
  sent[0].answer(200);
  EXPECT_EQ(q->size(), 71u);
  EXPECT_EQ(q->queue().front().name, "event_50");

  q->Tick(2);  // a full batch waits for nothing
  ASSERT_EQ(sent.size(), 2u);
  sent[1].answer(400);  // out of form: never taken, dropped
  EXPECT_EQ(q->size(), 21u);

  q->Tick(3);
  EXPECT_EQ(sent.size(), 2u) << "a partial batch waits for the interval";
  q->Tick(QueuedAnalytics::kSendEveryMs + 2);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(EventsIn(sent[2]), 21u);
}

TEST_F(QueueTest, NoAnswerOrTheRateLimitHoldTheBatchAndWaitLongerEachTime) {
  for (int i = 0; i < 60; ++i) q->LogEvent(Ev(i));
  std::int64_t now = 0;
  q->Tick(now);
  std::int64_t expected_wait = 5'000;
  for (long status : {0L, 429L, 503L}) {
    sent.back().answer(status);
    EXPECT_EQ(q->size(), 60u) << status;
    q->Tick(now + expected_wait - 1);
    const auto before = sent.size();
    EXPECT_EQ(sent.size(), before);
    q->Tick(now + expected_wait);
    ASSERT_EQ(sent.size(), before + 1) << status;
    now += expected_wait;
    expected_wait *= 2;
  }
  sent.back().answer(200);
  EXPECT_EQ(q->size(), 10u);
}

TEST_F(QueueTest, DroppingTheOldestWhileABatchIsOutDoesNotDropUnsentEvents) {
  q = Make(50);
  for (int i = 0; i < 50; ++i) q->LogEvent(Ev(i));
  q->Tick(0);
  for (int i = 50; i < 55; ++i) q->LogEvent(Ev(i));  // push five of the sent events out
  sent[0].answer(200);
  ASSERT_EQ(q->size(), 5u);
  EXPECT_EQ(q->queue().front().name, "event_50");
}

// One value out of the server's limits is trimmed or dropped as the event is logged; the event and
// the others of its batch go on (a 300-character group name once cost a batch of six events).
TEST_F(QueueTest, AValueOutOfTheIntakesLimitsIsTrimmedOrDroppedAlone) {
  const std::string e_acute = "\xC3\xA9";  // two bytes
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += e_acute;
  struct Case {
    const char* what;
    Param param;
    std::optional<ParamValue> kept;  // nullopt: the parameter is dropped
  } cases[] = {
      {"300 ASCII characters", {"ab_test_group", std::string(300, 'g')}, std::string(256, 'g')},
      {"exactly the limit", {"ab_test_group", std::string(256, 'g')}, std::string(256, 'g')},
      {"300 bytes of two-byte characters, cut at a character", {"s", accents}, accents.substr(0, 256)},
      {"a cut that would split a character", {"s", std::string("x") + accents}, std::string("x") + accents.substr(0, 254)},
      {"ill-formed bytes", {"s", std::string("a\xFF" "b")}, std::string("a\xEF\xBF\xBD" "b")},
      {"a name out of form", {"Bad-Name", std::int64_t{1}}, std::nullopt},
      {"a name of 65 bytes", {std::string(65, 'n'), std::int64_t{1}}, std::nullopt},
      {"not a finite number", {"x", std::nan("")}, std::nullopt},
      {"an infinity", {"x", HUGE_VAL}, std::nullopt},
  };
  for (const Case& c : cases) {
    Event e{"session_start", {{"n", std::int64_t{1}}, c.param}, 5};
    ASSERT_TRUE(QueuedAnalytics::Conform(e)) << c.what;
    ASSERT_EQ(e.params.size(), c.kept ? 2u : 1u) << c.what;
    EXPECT_EQ(e.params[0].name, "n") << c.what;
    if (c.kept) {
      EXPECT_EQ(e.params[1].value, *c.kept) << c.what;
      if (const auto* text = std::get_if<std::string>(&e.params[1].value)) {
        EXPECT_LE(text->size(), AnalyticsLimits::kMaxTextBytes) << c.what;
        EXPECT_TRUE(utf::IsValidUtf8(*text)) << c.what;
      }
    }
  }
  Event many{"many", {}, -3};
  for (int i = 0; i < 45; ++i) many.params.push_back({"p" + std::to_string(i), std::int64_t{i}});
  ASSERT_TRUE(QueuedAnalytics::Conform(many));
  ASSERT_EQ(many.params.size(), AnalyticsLimits::kMaxParams);
  EXPECT_EQ(many.params.back().name, "p39") << "the first ones are kept";
  EXPECT_EQ(many.ts_ms, 0);

  // Through the queue: six events, one with an overlong group name, one without a wire name.
  q->LogEvent({"session_start", {{"ab_test_group", std::string(300, 'g')}}, 1});
  for (int i = 0; i < 4; ++i) q->LogEvent(Ev(i));
  q->LogEvent({"Not A Name", {}, 2});
  ASSERT_EQ(q->size(), 5u) << "only the event without a wire name is dropped";
  EXPECT_EQ(q->dropped(), 1u);
  q->Tick(100'000);
  ASSERT_EQ(sent.size(), 1u);
  const Json body = *ParseJson(sent[0].body);
  ASSERT_EQ(body["events"].size(), 5u);
  EXPECT_EQ(body["events"][0]["params"]["ab_test_group"].get<std::string>(), std::string(256, 'g'));
}

// Fifty events of forty full texts make a body far above the server's limit, which it would refuse
// whole: each batch takes as many as fit, and every event goes.
TEST_F(QueueTest, ABatchStaysWithinTheBodyLimit) {
  for (int i = 0; i < 50; ++i) {
    Event e{"fat_" + std::to_string(i), {}, i};
    for (int p = 0; p < 40; ++p) e.params.push_back({"p" + std::to_string(p), std::string(256, 'a' + p % 26)});
    q->LogEvent(std::move(e));
  }
  std::size_t events = 0;
  std::int64_t now = 100'000;
  for (int round = 0; round < 10 && q->size() > 0; ++round, now += 400'000) {
    q->Tick(now);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(round + 1));
    EXPECT_LE(sent.back().body.size(), AnalyticsLimits::kMaxBodyBytes);
    EXPECT_LT(EventsIn(sent.back()), 50u);
    events += EventsIn(sent.back());
    sent.back().answer(200);
  }
  EXPECT_EQ(events, 50u);
  EXPECT_EQ(q->size(), 0u);
  // Small events still go fifty at a time.
  for (int i = 0; i < 60; ++i) q->LogEvent(Ev(i));
  q->Tick(now);
  EXPECT_EQ(EventsIn(sent.back()), 50u);
}

}  // namespace
}  // namespace orv::analytics
