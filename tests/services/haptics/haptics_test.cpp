/*
 * Drives RecordingHaptics directly and through the service slot, then compares its log and
 * counters with the calls made. SetService takes the object by unique_ptr, so the slot test keeps
 * a raw pointer to look inside it afterwards.
 */
#include "services/haptics/haptics.h"

#include <gtest/gtest.h>

namespace orv::haptics {
namespace {

using Type = HapticEvent::Type;

TEST(RecordingHaptics, RecordsRequestsInOrderAndClampsTheAmplitude) {
  RecordingHaptics h;
  h.Initialize();
  h.Haptic(HapticKind::Success);
  h.Vibrate(20, 120);
  h.Vibrate(30, 999);
  h.Vibrate(30, 0);
  h.Vibrate(0, 120);  // not a vibration at all
  h.VibrateDefault();
  // Six requests leave five events: 999 is held at kMaxAmplitude, 0 is raised to 1, and the
  // zero-length call is dropped.
  const std::vector<HapticEvent> want = {
      {Type::Haptic, HapticKind::Success, 0, 0},
      {Type::Timed, HapticKind::Selection, 20, 120},
      {Type::Timed, HapticKind::Selection, 30, kMaxAmplitude},
      {Type::Timed, HapticKind::Selection, 30, 1},
      {Type::Default, HapticKind::Selection, 0, 0},
  };
  EXPECT_EQ(h.events(), want);
  EXPECT_EQ(h.Count(Type::Timed), 3);
  EXPECT_EQ(h.Count(HapticKind::Success), 1);
  EXPECT_EQ(h.uninitialized_requests(), 0);
}

TEST(RecordingHaptics, CountsRequestsOutsideTheInitialisedSpan) {
  RecordingHaptics h;
  h.Haptic(HapticKind::LightImpact);
  h.Initialize();
  h.Haptic(HapticKind::LightImpact);
  h.Release();
  h.Release();  // a second release gives nothing back
  h.VibrateDefault();
  // The impact before Initialize and the default vibration after Release are the two counted, yet
  // both are still logged, hence three events.
  EXPECT_EQ(h.uninitialized_requests(), 2);
  EXPECT_EQ(h.initialize_count(), 1);
  EXPECT_EQ(h.release_count(), 1);
  EXPECT_EQ(h.events().size(), 3u);
}

TEST(HapticsServiceSlot, ResettingWithNothingRestoresAStandIn) {
  auto own = std::make_unique<RecordingHaptics>();
  RecordingHaptics* raw = own.get();
  SetService(std::move(own));
  Service().Haptic(HapticKind::HeavyImpact);
  EXPECT_EQ(raw->Count(HapticKind::HeavyImpact), 1);
  SetService(nullptr);
  EXPECT_NE(dynamic_cast<RecordingHaptics*>(&Service()), nullptr);
}

}  // namespace
}  // namespace orv::haptics
