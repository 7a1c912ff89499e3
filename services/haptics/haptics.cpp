/*
 * Holds the process-wide haptics service and its default, which plays nothing and records what it
 * was asked to play. Requests pass through Record, which appends them in order and counts those
 * made outside Initialize and Release. A platform replaces the default with SetService.
 */
#include "services/haptics/haptics.h"

#include <algorithm>

namespace orv::haptics {

std::string_view KindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return "selection";
    case HapticKind::Success: return "success";
    case HapticKind::Warning: return "warning";
    case HapticKind::Failure: return "failure";
    case HapticKind::LightImpact: return "light";
    case HapticKind::MediumImpact: return "medium";
    case HapticKind::HeavyImpact: return "heavy";
  }
  return "unknown";
}

void RecordingHaptics::Initialize() {
  initialized_ = true;
  ++initialize_count_;
}

// Only a release that follows an Initialize is counted, so calling it twice in a row adds one.
void RecordingHaptics::Release() {
  if (initialized_) ++release_count_;
  initialized_ = false;
}

void RecordingHaptics::Record(HapticEvent e) {
  if (!initialized_) ++uninitialized_requests_;
  events_.push_back(e);
}

void RecordingHaptics::Haptic(HapticKind kind) { Record({HapticEvent::Type::Haptic, kind, 0, 0}); }

// Amplitude 0 is recorded as 1 and 300 as 255. A duration of zero or less leaves no trace, not
// even in the uninitialized count.
void RecordingHaptics::Vibrate(int milliseconds, int amplitude) {
  if (milliseconds <= 0) return;  // nothing a device would play
  Record({HapticEvent::Type::Timed, HapticKind::Selection, milliseconds, std::clamp(amplitude, 1, kMaxAmplitude)});
}

void RecordingHaptics::VibrateDefault() { Record({HapticEvent::Type::Default, HapticKind::Selection, 0, 0}); }

int RecordingHaptics::Count(HapticEvent::Type type) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const HapticEvent& e) { return e.type == type; }));
}

int RecordingHaptics::Count(HapticKind kind) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const HapticEvent& e) {
    return e.type == HapticEvent::Type::Haptic && e.kind == kind;
  }));
}

namespace {
std::unique_ptr<HapticsService>& Slot() {
  static std::unique_ptr<HapticsService> service = std::make_unique<RecordingHaptics>();
  return service;
}
}  // namespace

HapticsService& Service() { return *Slot(); }

// The previous service is destroyed, so references obtained from Service() must not be kept across
// this call. Null brings back a fresh recorder.
void SetService(std::unique_ptr<HapticsService> service) {
  Slot() = service ? std::move(service) : std::make_unique<RecordingHaptics>();
}

}  // namespace orv::haptics
