#pragma once
// Work handed back to the main thread: worker results, HTTP completions, callbacks of services
// that answer on their own threads. The frame loop pumps it once per frame before updates.
#include <functional>

namespace orv {

// Thread-safe; the function runs on the main thread during the next PumpMainThread().
void PostToMainThread(std::function<void()> fn);

// Runs everything posted so far (not what those functions post in turn: that waits a frame),
// then every registered poller (the HTTP client polls its transfers here). Main thread only.
void PumpMainThread();

// A function called on every pump, e.g. a transfer poller. Returns an id for RemoveFramePoller.
int AddFramePoller(std::function<void()> poller);
void RemoveFramePoller(int id);

}  // namespace orv
