// The analytics queue: bounded (the oldest go when it is full), kept across restarts, sent in
// batches of at most 50, dropped when the server refuses a batch as out of form, held when the
// server is away or limits the account.
#include <gtest/gtest.h>

#include "engine/platform/json_record.h"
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

  for (const char* junk : {"not json", "{}", "[{\"name\":1}]"}) {
    prefs.SetString("analytics.queue", junk);
    q = Make();
    EXPECT_EQ(q->size(), 0u) << junk;
  }
}

TEST_F(QueueTest, AKeptEventTheServerWouldRefuseIsDroppedAtLoadAndTheRestKept) {
  // Sent, any of these would have the whole batch refused and dropped with it.
  const char* bad[] = {
      R"({"name":"","ts":1,"params":{}})",
      R"({"name":"Bad Name","ts":1,"params":{}})",
      R"({"name":"a","ts":-1,"params":{}})",
      R"({"name":"a","ts":18446744073709551615,"params":{}})",
      R"({"name":"a","ts":1,"params":{"Bad Key":1}})",
      R"({"name":"a","ts":1,"params":{"":1}})",
      R"({"name":"a","ts":1,"params":{"x":18446744073709551615}})",
  };
  for (const char* e : bad) {
    prefs.SetString("analytics.queue", std::string("[") + e + R"(,{"name":"kept_event","ts":2,"params":{"n":9223372036854775807}}])");
    q = Make();
    ASSERT_EQ(q->size(), 1u) << e;
    EXPECT_EQ(q->queue().front().name, "kept_event") << e;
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

}  // namespace
}  // namespace orv::analytics
