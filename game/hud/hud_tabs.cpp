/*
 * Holds the rules that features attach to tabs and to placed objects, all in one shared table.
 * Each registration stores its rule under a fresh id and returns a handle that removes it by that
 * id. Answers are not cached: a query copies the rules it needs out of the table and runs them on
 * the spot, so they may change the table meanwhile. Owners raise the change signal when an answer
 * may differ; it is separate from the table and survives a reset.
 */
#include "game/hud/hud_tabs.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/log.h"

namespace orv::gameui {

namespace {

bool InRange(TabIds tab) {
  const auto i = static_cast<int>(tab);
  return i >= 0 && i < kTabCount;
}
std::size_t IndexOf(TabIds tab) { return static_cast<std::size_t>(tab); }

struct ObjectReveal {
  Ref<GameObject> object;
  std::function<bool()> revealed;
};

// Every entry by the id its handle names, so a handle that outlives a reset removes nothing.
struct Tables final : detail::SignalCore {
  template <class T>
  struct Held {
    T value{};
    std::uint64_t id = 0;
  };
  std::array<std::vector<Held<HudTabBadge>>, kTabCount> badges;
  std::array<std::vector<Held<std::function<bool()>>>, kTabCount> pointers;
  std::array<Held<std::function<bool()>>, kTabCount> reveals{};
  std::vector<Held<ObjectReveal>> objects;
  // Set by a tab's first badge and left set when that badge's handle ends; only a fresh table
  // clears it.
  std::array<bool, kTabCount> badged{};

  template <class T>
  static void Drop(std::vector<Held<T>>& v, std::uint64_t which) {
    std::erase_if(v, [which](const Held<T>& h) { return h.id == which; });
  }
  // An id does not tell which kind of entry it belongs to, so every list is searched.
  void DisconnectId(std::uint64_t which) override {
    if (which == 0) return;
    for (auto& v : badges) Drop(v, which);
    for (auto& v : pointers) Drop(v, which);
    for (auto& r : reveals)
      if (r.id == which) r = {};
    Drop(objects, which);
  }
  bool ConnectedId(std::uint64_t which) const override {
    // Free reveal places carry id 0, so without this test an empty handle would match one and read
    // as connected.
    if (which == 0) return false;
    auto in = [which](const auto& v) {
      for (const auto& h : v)
        if (h.id == which) return true;
      return false;
    };
    for (const auto& v : badges)
      if (in(v)) return true;
    for (const auto& v : pointers)
      if (in(v)) return true;
    for (const auto& r : reveals)
      if (r.id == which) return true;
    return in(objects);
  }
};

// Built on first use and never freed: handles may end during static destruction.
std::shared_ptr<Tables>& Table() {
  static auto* table = new std::shared_ptr<Tables>(std::make_shared<Tables>());
  return *table;
}

// Names the table current at this moment, so it must be called before anything can replace the
// table the entry went into.
HookHandle HandleOf(std::uint64_t id) { return HookHandle(Connection(std::weak_ptr<detail::SignalCore>(Table()), id)); }

}  // namespace

HookHandle HudTabs::Badge(TabIds tab, HudTabBadge badge) {
  if (!InRange(tab) || tab == TabIds::Mine || !badge.shown) {
    log::Error("HudTabs", "a badge needs a tab other than the main one and a rule; refused");
    return {};
  }
  auto& t = *Table();
  const std::uint64_t id = detail::NextConnectionId();
  t.badges[IndexOf(tab)].push_back({std::move(badge), id});
  t.badged[IndexOf(tab)] = true;
  return HandleOf(id);
}

HookHandle HudTabs::Pointer(TabIds tab, std::function<bool()> wanted) {
  if (!InRange(tab) || tab == TabIds::Mine || !wanted) {
    log::Error("HudTabs", "a pointer needs a tab other than the main one and a rule; refused");
    return {};
  }
  const std::uint64_t id = detail::NextConnectionId();
  Table()->pointers[IndexOf(tab)].push_back({std::move(wanted), id});
  return HandleOf(id);
}

HookHandle HudTabs::Reveal(TabIds tab, std::function<bool()> revealed) {
  if (!InRange(tab) || tab == TabIds::Mine || !revealed) {
    log::Error("HudTabs", "a reveal needs a tab other than the main one and a rule; refused");
    return {};
  }
  auto& held = Table()->reveals[IndexOf(tab)];
  if (held.id != 0) {
    log::Error("HudTabs", "the reveal of tab " + std::to_string(IndexOf(tab)) + " is held already; refused");
    return {};
  }
  held = {std::move(revealed), detail::NextConnectionId()};
  return HandleOf(held.id);
}

HookHandle HudTabs::RevealObject(const Ref<GameObject>& object, std::function<bool()> revealed) {
  if (!object || !revealed) return {};
  const std::uint64_t id = detail::NextConnectionId();
  Table()->objects.push_back({{object, std::move(revealed)}, id});
  return HandleOf(id);
}

bool HudTabs::BadgeShown(TabIds tab) {
  // The reveal is asked first: while the tab is held back, none of its badge rules run.
  if (!InRange(tab) || !Revealed(tab)) return false;
  // A copy: a rule may register or drop entries.
  const auto badges = Table()->badges[IndexOf(tab)];
  // Stops at the first rule that holds, so later rules may not be asked. A badge dropped by an
  // earlier rule in this pass is still in the copy and can still be asked.
  for (const auto& b : badges)
    if (b.value.shown()) return true;
  return false;
}

bool HudTabs::HasBadges(TabIds tab) { return InRange(tab) && Table()->badged[IndexOf(tab)]; }

bool HudTabs::PointerWanted(TabIds tab) {
  if (!InRange(tab)) return false;
  // Copied for the same reason as the badges. The tab's reveal plays no part here, so a pointer
  // can be wanted on a tab that is held back.
  const auto pointers = Table()->pointers[IndexOf(tab)];
  for (const auto& p : pointers)
    if (p.value()) return true;
  return false;
}

bool HudTabs::HasReveal(TabIds tab) { return InRange(tab) && Table()->reveals[IndexOf(tab)].id != 0; }

bool HudTabs::Revealed(TabIds tab) {
  if (!HasReveal(tab)) return true;
  // The copy keeps the rule alive while it runs, even if it ends its own handle.
  const auto rule = Table()->reveals[IndexOf(tab)].value;
  return rule();
}

void HudTabs::ApplyObjectReveals() {
  const auto objects = Table()->objects;
  // An object that no longer exists is skipped and its rule is not asked; the entry stays until
  // its handle ends.
  for (const auto& o : objects)
    if (GameObject* go = o.value.object.get()) {
      const bool on = o.value.revealed();
      if (go->activeSelf() != on) go->SetActive(on);
    }
}

void HudTabs::Opened(TabIds tab) {
  if (!InRange(tab)) return;
  // A badge may end its own handle when visited, which would shift the live list under the loop.
  const auto badges = Table()->badges[IndexOf(tab)];
  for (const auto& b : badges)
    if (b.value.opened) b.value.opened();
}

Signal<>& HudTabs::ChangedSignal() {
  static auto* signal = new Signal<>();
  return *signal;
}

// Handles from before point weakly at the old table, so ending them later leaves new entries
// alone.
void HudTabs::Reset() { Table() = std::make_shared<Tables>(); }

}  // namespace orv::gameui
