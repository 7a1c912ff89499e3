#pragma once
// The device's haptics facility: typed haptics (selection, success, warning, failure and three
// impact weights), a timed vibration at an amplitude, and the plain vibration. A phone build
// installs the platform's facility; here the recording stand-in keeps the bookkeeping a device
// would, so the game's feedback logic is complete and testable.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orv::haptics {

enum class HapticKind {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
};
std::string_view KindName(HapticKind kind);

inline constexpr int kMaxAmplitude = 255;

class HapticsService {
 public:
  virtual ~HapticsService() = default;
  // Where the platform needs it before the first haptic; release gives the facility back.
  virtual void Initialize() = 0;
  virtual void Release() = 0;
  // The typed haptic, never replaced by a plain vibration on devices without it.
  virtual void Haptic(HapticKind kind) = 0;
  // A vibration of `milliseconds` at `amplitude` in 1..kMaxAmplitude (clamped).
  virtual void Vibrate(int milliseconds, int amplitude) = 0;
  // The device's default vibration.
  virtual void VibrateDefault() = 0;
};

// One request the stand-in received.
struct HapticEvent {
  enum class Type { Haptic, Timed, Default };
  Type type = Type::Default;
  HapticKind kind = HapticKind::Selection;  // for Haptic
  int milliseconds = 0;                     // for Timed
  int amplitude = 0;                        // for Timed
  bool operator==(const HapticEvent&) const = default;
};

// Records what a device would have played, in order. Requests made while the facility is not
// initialised are still played (phones initialise lazily) but counted apart.
class RecordingHaptics final : public HapticsService {
 public:
  void Initialize() override;
  void Release() override;
  void Haptic(HapticKind kind) override;
  void Vibrate(int milliseconds, int amplitude) override;
  void VibrateDefault() override;

  bool initialized() const { return initialized_; }
  int initialize_count() const { return initialize_count_; }
  int release_count() const { return release_count_; }
  int uninitialized_requests() const { return uninitialized_requests_; }
  const std::vector<HapticEvent>& events() const { return events_; }
  int Count(HapticEvent::Type type) const;
  int Count(HapticKind kind) const;
  void ClearEvents() { events_.clear(); }

 private:
  void Record(HapticEvent e);
  bool initialized_ = false;
  int initialize_count_ = 0;
  int release_count_ = 0;
  int uninitialized_requests_ = 0;
  std::vector<HapticEvent> events_;
};

// The process-wide facility; the recording stand-in until a platform installs its own.
HapticsService& Service();
void SetService(std::unique_ptr<HapticsService> service);

}  // namespace orv::haptics
