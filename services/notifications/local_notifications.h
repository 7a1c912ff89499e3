#pragma once
// The device's local notification service: a permission, channels, and notifications scheduled
// at an instant with an optional repeat. A phone build installs the platform's service; here the
// recording stand-in keeps the bookkeeping a device would, so the game's scheduling is complete
// and testable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::notifications {

// The service's four levels, as phones name them.
enum class Importance { None = 0, Low = 1, Default = 2, High = 3 };

struct Channel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
};

struct Notification {
  std::string title;
  std::string text;
  std::int64_t fire_at_unix = 0;        // the instant it fires, Unix seconds
  std::int64_t repeat_seconds = 0;      // 0: once
  std::string channel_id;
};

class LocalNotificationService {
 public:
  virtual ~LocalNotificationService() = default;
  virtual bool HasPermission() const = 0;
  // Asks the player; the answer arrives later (or never), so callers do not wait for it.
  virtual void RequestPermission() = 0;
  // Registering an existing channel again updates it.
  virtual void RegisterChannel(const Channel& channel) = 0;
  virtual void CancelAll() = 0;
  // An unknown channel is refused (false), as the platforms do.
  virtual bool Send(const Notification& notification) = 0;
};

// Keeps what a device would: the permission, the channels and the scheduled notifications.
class RecordingNotificationService final : public LocalNotificationService {
 public:
  // Whether a permission request is granted (the player's answer).
  bool grant_on_request = true;

  bool HasPermission() const override { return permission_; }
  void RequestPermission() override;
  void RegisterChannel(const Channel& channel) override;
  void CancelAll() override;
  bool Send(const Notification& notification) override;

  void SetPermission(bool granted) { permission_ = granted; }
  int permission_requests() const { return permission_requests_; }
  int cancel_count() const { return cancel_count_; }
  const std::vector<Channel>& channels() const { return channels_; }
  const Channel* FindChannel(const std::string& id) const;
  // Scheduled and not cancelled, in the order sent.
  const std::vector<Notification>& scheduled() const { return scheduled_; }
  // What a device would show by `unix_seconds` (with the permission), a repeating one once per
  // occurrence, in firing order.
  std::vector<Notification> DueBy(std::int64_t unix_seconds) const;

 private:
  bool permission_ = false;
  int permission_requests_ = 0;
  int cancel_count_ = 0;
  std::vector<Channel> channels_;
  std::vector<Notification> scheduled_;
};

// The process-wide service; the recording stand-in until a platform installs its own.
LocalNotificationService& Service();
void SetService(std::unique_ptr<LocalNotificationService> service);

}  // namespace orv::notifications
