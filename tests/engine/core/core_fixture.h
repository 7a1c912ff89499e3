#pragma once
// Shared helpers of the engine-core suites: a fresh engine per test and a component that
// records its lifecycle calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/platform/log.h"

namespace orv::testing {

// Lines like "A:Awake", in call order.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Journal().clear();
    log::SetSink([this](log::Level, const std::string& line) { log_lines.push_back(line); });
  }
  void TearDown() override {
    Engine::Reset();
    log::SetSink(nullptr);
  }
  bool Logged(const std::string& fragment) const {
    for (const auto& l : log_lines)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }

  FixedStepDriver driver{0.1};
  std::vector<std::string> log_lines;
};

// Records every lifecycle call as "<tag>:<Call>" into the journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Unfocus"); }
  void OnApplicationQuit() override { Note("Quit"); }
  const std::string& tag() const { return tag_; }

 protected:
  void Note(const std::string& what) { Journal().push_back(tag_ + ":" + what); }

 private:
  std::string tag_;
};

inline std::vector<std::string> TakeJournal() {
  std::vector<std::string> out;
  out.swap(Journal());
  return out;
}

// Keeps only the lines containing `fragment` (one tag, or one kind of call).
inline std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& fragment) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.find(fragment) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace orv::testing
