/*
 * Replaces what the functions client and the save controller reach outside themselves, so that a
 * test decides how each step ends. Each Bind returns lambdas that hold a pointer to its fake, so
 * the fake must stay in place for as long as they can be called. Requests queue until the test
 * answers them, while tokens and prepared saves are delivered inside the call, and so are hashes
 * unless they are held.
 */
#pragma once
// A scripted transport for the cloud-function client, and a local save held in memory.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/http.h"
#include "game/online/cloud_save_controller.h"
#include "game/online/functions_client.h"
#include "wire/save/save_payload.h"

namespace orv::online::testing {

// Requests wait until the test answers them, oldest first.
struct FakeTransport {
  struct Pending {
    HttpRequest request;
    HttpCallback callback;
  };
  std::deque<Pending> pending;
  std::vector<HttpRequest> sent;

  FunctionsClient::Transport Bind() {
    return [this](HttpRequest r, HttpCallback cb) {
      // Copied first, because the next line moves `r` away. `sent` keeps requests after they are
      // answered.
      sent.push_back(r);
      pending.push_back({std::move(r), std::move(cb)});
    };
  }
  void Answer(long status, std::string body) {
    ASSERT_FALSE(pending.empty());
    auto p = std::move(pending.front());
    // Removed before the callback runs, so a callback that sends again finds this request already
    // gone from the queue.
    pending.pop_front();
    HttpResponse resp;
    resp.answered = true;
    resp.status = status;
    resp.body = std::move(body);
    p.callback(std::move(resp));
  }
  void NoAnswer() {
    ASSERT_FALSE(pending.empty());
    auto p = std::move(pending.front());
    pending.pop_front();
    p.callback(HttpResponse{});
  }
  std::string Header(const HttpRequest& r, const std::string& name) const {
    for (const auto& [k, v] : r.headers)
      if (k == name) return v;
    return {};
  }
};

// Tokens "t1", "t2", ... (each forced refresh gives the next); `fail_refresh` makes refreshes fail.
struct FakeTokens {
  int issued = 1;
  bool fail_refresh = false;
  std::optional<std::string> first = std::string("t1");
  FunctionsClient::TokenSource Bind() {
    return [this](bool force, std::function<void(std::optional<std::string>)> cb) {
      // An unforced call gives `first` even after a refresh. The first forced one gives "t2", as
      // `issued` goes from 1 to 2 before use.
      if (!force) return cb(first);
      if (fail_refresh) return cb(std::nullopt);
      cb("t" + std::to_string(++issued));
    };
  }
};

// The local save as a snapshot in memory, encoded with the real payload codec.
struct MemorySave {
  LocalSaveSnapshot live;
  bool fresh = false;
  std::optional<std::string> payload_override;  // what the encoder hands back instead
  bool encode_fails = false;
  int applied = 0, wiped = 0, prepared = 0, captured = 0;
  CloudSaveSummary summary;
  // Hashes frozen when asked for and, while `hold_hashes`, delivered by RunHeldHashes.
  bool hold_hashes = false;
  std::vector<std::function<void()>> held_hashes;
  void RunHeldHashes() {
    // Taken into a local list so that a callback asking for another hash joins the next batch
    // instead of growing the vector being looped over.
    auto held = std::move(held_hashes);
    held_hashes.clear();
    for (auto& deliver : held) deliver();
  }

  CloudSaveController::SaveAccess Bind() {
    CloudSaveController::SaveAccess a;
    a.capture = [this](bool) {
      ++captured;
      return live;
    };
    a.hash_async = [this](std::function<void(std::string)> done) {
      auto deliver = [hash = SavePayload::Hash(live), done = std::move(done)] { done(hash); };
      if (hold_hashes) held_hashes.push_back(std::move(deliver));
      else deliver();
    };
    a.hash = [](const LocalSaveSnapshot& s) { return SavePayload::Hash(s); };
    a.prepare_async = [this](std::string unchanged_if, std::function<void(LocalSave::Prepared)> done) {
      const LocalSaveSnapshot& s = live;
      LocalSave::Prepared p;
      p.hash = SavePayload::Hash(s);
      p.unchanged = !unchanged_if.empty() && p.hash == unchanged_if;
      ++prepared;
      // An override replaces the payload only; `p.hash` still describes `live`. With an unchanged
      // save or `encode_fails`, the payload keeps its default.
      if (!p.unchanged && !encode_fails) p.payload = payload_override ? *payload_override : SavePayload::Encode(s);
      done(std::move(p));
    };
    a.decode = [](std::string_view p) { return SavePayload::Decode(p); };
    // Replaces `live` alone; `summary` stays as it was last set.
    a.apply = [this](const LocalSaveSnapshot& s) {
      live = s;
      ++applied;
    };
    a.wipe = [this] {
      live = {};
      ++wiped;
    };
    a.is_definitely_fresh = [this] { return fresh; };
    a.current_summary = [this] { return summary; };
    return a;
  }
  // Drops any other entries: Progress(3) leaves one entry holding 3 and a summary with planet 4.
  void Progress(int planets) {
    live.Entries = {LocalSaveEntry::Int("orvantis.planets", planets)};
    summary.planetsCleared = planets;
    summary.planet = planets + 1;
  }
  int Planets() const { return live.Entries.empty() ? 0 : live.Entries[0].IntValue; }
};

}  // namespace orv::online::testing
