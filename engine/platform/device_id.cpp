#include "engine/platform/device_id.h"

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"

namespace orv {

std::string DeviceId(PreferenceStore& store) {
  std::string id = store.GetString(kDeviceIdKey);
  if (!id.empty()) return id;
  id = NewGuid();
  store.SetString(kDeviceIdKey, id);
  // Flushed at once: the id handed out must be the one read after a crash.
  if (!store.Save()) log::Warn("DeviceId", "could not flush the new device id");
  return id;
}

std::string DeviceId() { return DeviceId(Prefs()); }

}  // namespace orv
