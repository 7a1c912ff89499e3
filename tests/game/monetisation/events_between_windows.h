#pragma once
// The gates and terraform events between two windows of theirs, each over its scripted server,
// their bundles' main gems paid to the player. Kept out of the purchases' unit: the gates headers
// read colours in another JSON form than the weapons' records.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/hook.h"

namespace orv::test {

class EventsBetweenWindows {
 public:
  EventsBetweenWindows();
  ~EventsBetweenWindows();

  // One of the products the two events' stores sell.
  static bool Sells(const std::string& product);
  // The events' product owners, as their makers install them.
  HookHandles InstallProductGrants();
  // The purchases each event keeps in its record for its next run.
  std::int64_t GatesCarried();
  std::int64_t TerraformCarried();

 private:
  struct Events;
  std::unique_ptr<Events> events_;
};

}  // namespace orv::test
