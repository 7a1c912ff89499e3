#pragma once
// A stable identifier of this installation: a random GUID made on first use and kept in the
// preference store under "device_id", so it survives restarts (not a reinstall, which clears the
// store). It identifies an install, not a person, and is not a secret.
#include <string>

namespace orv {

class PreferenceStore;

inline constexpr const char* kDeviceIdKey = "device_id";

// The id kept in `store`; when none is kept (absent or empty) a new GUID is stored and flushed.
std::string DeviceId(PreferenceStore& store);
// The same on the process-wide store, Prefs().
std::string DeviceId();

}  // namespace orv
