#pragma once
// Work handed back to the main thread: worker results, HTTP completions, callbacks of services
// that answer on their own threads. The frame loop pumps it once per frame before updates.
#include <cstddef>
#include <functional>

namespace orv {

// Thread-safe; the function runs on the main thread during the next PumpMainThread().
void PostToMainThread(std::function<void()> fn);

// Runs everything posted so far (not what those functions post in turn: that waits a frame),
// then every registered poller (the HTTP client polls its transfers here). Main thread only.
void PumpMainThread();

// A function called on every pump, e.g. a transfer poller. Returns an id for RemoveFramePoller.
// Main thread only. A poller may add or remove pollers, itself included, while it runs; one added
// during a pump first runs on the next pump.
int AddFramePoller(std::function<void()> poller);
void RemoveFramePoller(int id);

// A function posted or a poller that throws is logged ("[MainThread] ...") and the pump goes on.

// Number of functions posted and not yet run (diagnostics and tests).
std::size_t PendingMainThreadWork();

// For tools and tests that have no frame loop: pumps (sleeping 1 ms between pumps) until `done`
// answers true after a pump, or the timeout passes. Returns the last answer of `done`.
bool PumpMainThreadUntil(const std::function<bool()>& done, double timeout_seconds);

}  // namespace orv
