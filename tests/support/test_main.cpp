// The main of every test program. Each suite and each test runs inside a slot-journal scope, so
// the call slots a test (or its suite's set-up) assigns or installs are back as they were when it
// ends: the next test, in whatever order it runs, starts from the program's own state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/slot_journal.h"

namespace {

class SlotScopes final : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override { orv::slot_journal::OpenScope(); }
  // After the fixture is destroyed: what its teardown and destructor change is put back too.
  void OnTestStart(const ::testing::TestInfo&) override { orv::slot_journal::OpenScope(); }
  void OnTestEnd(const ::testing::TestInfo&) override { orv::slot_journal::CloseScope(); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { orv::slot_journal::CloseScope(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new SlotScopes);
  return RUN_ALL_TESTS();
}
