/*
 * Checks the logger's line format, its switch and minimum level, and how lines reach the installed
 * sink, including from several threads and from inside the sink itself. The fixture's sink records
 * level and line pairs, so a test logs and then compares what arrived. Switch, level and sink
 * outlast a test, so they are set before each one and put back after it.
 */
#include "engine/platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv::log {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnabled(true);
    SetMinimumLevel(Level::Info);
    SetSink([this](Level level, const std::string& line) { lines.emplace_back(level, line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    SetSink(nullptr);
    SetEnabled(true);
    SetMinimumLevel(Level::Info);
  }
  std::vector<std::pair<Level, std::string>> lines;
};

TEST_F(LogTest, LinesCarryTheOwnerInBrackets) {
  Info("CloudSave", "upload started");
  Warn("Ads", "no fill");
  Error("Tournament", "join refused");
  // An empty message still keeps the bracketed owner and the space after it, while an empty owner
  // drops both.
  Write(Level::Warning, "SolarEvent", "");
  Info("", "bare message");
  Logger account("Account");
  account.Warn("link failed");
  const std::vector<std::pair<Level, std::string>> want = {
      {Level::Info, "[CloudSave] upload started"},
      {Level::Warning, "[Ads] no fill"},
      {Level::Error, "[Tournament] join refused"},
      {Level::Warning, "[SolarEvent] "},
      {Level::Info, "bare message"},
      {Level::Warning, "[Account] link failed"},
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(FormatLine("Loc", "x"), "[Loc] x");
}

TEST_F(LogTest, SwitchedOffOrBelowTheLevelNothingIsWritten) {
  SetEnabled(false);
  EXPECT_FALSE(Enabled());
  Error("CloudSave", "hidden");
  EXPECT_TRUE(lines.empty());
  SetEnabled(true);
  // The minimum is inclusive: at Warning, a warning still passes and only Info is dropped.
  SetMinimumLevel(Level::Warning);
  Info("CloudSave", "dropped");
  Warn("CloudSave", "kept");
  Error("CloudSave", "kept too");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, "[CloudSave] kept");
  EXPECT_EQ(lines[1].first, Level::Error);
}

TEST_F(LogTest, ConcurrentWritersDeliverWholeLinesOneAtATime) {
  constexpr int kThreads = 8, kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::string owner = "T";
      owner += std::to_string(t);
      for (int i = 0; i < kPerThread; ++i) Info(owner, "line " + std::to_string(i));
    });
  }
  for (auto& th : threads) th.join();
  // The sink appends without a lock of its own: calls must never overlap.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread));
  std::vector<int> next(kThreads, 0);
  for (const auto& [level, line] : lines) {
    const int t = line[2] - '0';
    std::string want = "[T";
    want.append(std::to_string(t)).append("] line ").append(std::to_string(next[t]));
    ASSERT_EQ(line, want);
    ++next[t];  // each writer's lines arrive in its own order
  }
}

TEST_F(LogTest, ASinkMayLogAndReplaceItself) {
  std::vector<std::string> second;
  // "nested" is logged before the replacement, so it belongs to this sink; only "after" reaches
  // the second one.
  SetSink([&](Level, const std::string& line) {
    lines.emplace_back(Level::Info, line);
    if (line == "[A] first") {
      Info("A", "nested");  // re-entrant: no deadlock
      SetSink([&](Level, const std::string& l) { second.push_back(l); });
    }
  });
  Info("A", "first");
  Info("A", "after");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, "[A] first");
  EXPECT_EQ(lines[1].second, "[A] nested");
  EXPECT_EQ(second, (std::vector<std::string>{"[A] after"}));
}

}  // namespace
}  // namespace orv::log
