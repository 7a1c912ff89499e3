// The stack's closes as scripts over scripted popups: each case opens a few popups, runs its
// closes (some from inside a popup's clean-up or a completion) and checks the order of events.
// Every completion handed to a close must appear exactly once.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/ui/popup_stack.h"

namespace orv::gameui {
namespace {

// Runs closes and shows against a PopupStack whose popups and hooks write to one shared log, then
// compares that log with the expected order. World owns the log, the stack and the popups; a
// FakePopup reports its hide or kill there, and World::Done makes completions that do the same. A
// script changes a popup's flags or its on_hide callback to start further requests while a close
// is running, which is where the order matters most.
struct World;

class FakePopup final : public StackedPopup {
 public:
  FakePopup(World& w, std::string n) : world(w), name(std::move(n)) {}
  bool Alive() const override { return alive; }
  bool ClosesOnlyByInstance() const override { return instance_only; }
  void Hide(Action done) override;
  void Kill() override;

  World& world;
  std::string name;
  bool alive = true;
  bool instance_only = false;
  bool async = false;       // the hide completes only when `finish` runs
  bool double_done = false; // a faulty hide that calls back twice
  std::function<void()> on_hide;
  Action finish;
};

// The hooks capture this World's address, so it must stay where it was built. The log is declared
// before the stack and therefore outlives it on destruction.
struct World {
  std::vector<std::string> log;
  int dark_hides = 0;
  std::vector<std::string> notes;
  PopupStack stack{Hooks()};
  // Shares ownership of the popups, so a script can still use one after the stack has let go of
  // it. Opening the same name again replaces the entry.
  std::map<std::string, std::shared_ptr<FakePopup>> popups;

  PopupStack::Hooks Hooks() {
    PopupStack::Hooks h;
    h.now = [] { return 0.0; };
    h.hide_dark = [this] { log.push_back("dark off"); };
    h.log = [this](const std::string& line) { notes.push_back(line); };
    return h;
  }
  FakePopup& Open(const std::string& name) {
    auto p = std::make_shared<FakePopup>(*this, name);
    popups[name] = p;
    stack.Push(p);
    return *p;
  }
  Action Done(const std::string& what) {
    return [this, what] { log.push_back("done " + what); };
  }
};

void FakePopup::Hide(Action done) {
  world.log.push_back("hide " + name);
  // Runs while the popup is still alive and before done, so a request made here reaches the stack
  // in the middle of a close.
  if (on_hide) on_hide();
  if (async) {
    // Keeps done for later: the popup stays alive and its close stays unfinished until the script
    // calls finish.
    finish = [this, done] {
      alive = false;
      done();
    };
    return;
  }
  alive = false;
  done();
  if (double_done) done();
}

// Unlike Hide, this runs no completion and no on_hide.
void FakePopup::Kill() {
  world.log.push_back("kill " + name);
  alive = false;
}

struct Script {
  std::string name;
  std::function<void(World&)> run;
  std::vector<std::string> expected;
};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " | ") + x;
  return s;
}

TEST(PopupStackScript, ClosesAndCompletionsInOrder) {
  const Script scripts[] = {
      {"a completion that closes the next popup",
       [](World& w) {
         w.Open("A");
         w.Open("B");
         // The completion runs after B is off the stack and its hide is over, so the inner close
         // of A runs at once, up to its own "dark off". B's close then finds the stack empty too,
         // hence the second one.
         w.stack.CloseActive(true, [&w] {
           w.log.push_back("done B");
           w.stack.CloseActive(true, w.Done("A"));
         });
       },
       // Each close that leaves nothing open switches the backdrop off.
       {"hide B", "done B", "hide A", "done A", "dark off", "dark off"}},
      {"a close asked for inside a popup's clean-up waits for that close",
       [](World& w) {
         w.Open("A");
         // B's hide is still running here, so this request is held back and applies to A once
         // "done B" is logged.
         w.Open("B").on_hide = [&w] { w.stack.CloseActive(true, w.Done("from clean-up")); };
         w.stack.CloseActive(true, w.Done("B"));
       },
       {"hide B", "done B", "hide A", "done from clean-up", "dark off"}},
      {"a close asked for while a hide is still running follows when it completes",
       [](World& w) {
         w.Open("A");
         FakePopup& b = w.Open("B");
         b.async = true;
         w.stack.CloseActive(true, w.Done("B"));
         w.stack.CloseActive(true, w.Done("A"));
         // Shows that the second close has not touched A yet: B's hide ends when finish is called
         // below.
         w.log.push_back(w.stack.closing() ? "still closing" : "not closing");
         b.finish();
       },
       {"hide B", "still closing", "done B", "hide A", "done A", "dark off"}},
      {"a show with close of the open popup asked for during a close opens after it",
       [](World& w) {
         w.Open("A");
         // The show waits for B's close, then closes A and opens C. No "dark off" is logged, so
         // the backdrop stays on for C.
         w.Open("B").on_hide = [&w] { w.stack.ExecuteShow([&w] { w.Open("C"); w.log.push_back("open C"); }, true); };
         w.stack.CloseActive(true, w.Done("B"));
       },
       {"hide B", "done B", "hide A", "open C"}},
      {"close all keeps its continuation when it starts inside a close",
       [](World& w) {
         w.Open("A");
         w.Open("B");
         // Asked for during C's hide, it starts after "done C" and takes B before A, with its
         // continuation run once after both hides.
         w.Open("C").on_hide = [&w] { w.stack.CloseAll(w.Done("all")); };
         w.stack.CloseActive(true, w.Done("C"));
       },
       {"hide C", "done C", "hide B", "hide A", "done all", "dark off", "dark off"}},
      {"self-closing popups are left by generic closes",
       [](World& w) {
         w.Open("Ad").instance_only = true;
         // Skips the popup but still runs the completion, so a caller waiting on it can go on.
         // Closing by pointer is what hides "Ad".
         w.stack.CloseActive(true, w.Done("top"));
         w.stack.CloseAll(w.Done("all"));
         w.stack.Close(w.popups["Ad"].get(), w.Done("Ad"));
       },
       {"done top", "done all", "hide Ad", "done Ad", "dark off"}},
      {"closing one popup inside another's close removes it as well",
       [](World& w) {
         w.Open("A");
         // A close by instance of another popup is not held back: A is hidden and completed inside
         // B's hide, and "dark off" comes before "done B".
         w.Open("B").on_hide = [&w] { w.stack.Close(w.popups["A"].get(), w.Done("A")); };
         w.stack.CloseActive(false, w.Done("B"));
       },
       {"hide B", "hide A", "done A", "dark off", "done B"}},
      {"a popup not on the stack only runs the completion",
       [](World& w) {
         // Never pushed, so Close must not call its Hide; the null pointer below is treated alike.
         FakePopup stray(w, "stray");
         w.stack.Close(&stray, w.Done("stray"));
         w.stack.Close(nullptr, w.Done("none"));
       },
       {"done stray", "done none"}},
      {"a hide that calls back twice still completes once",
       [](World& w) {
         w.Open("A").double_done = true;
         w.stack.CloseActive(true, w.Done("A"));
       },
       {"hide A", "done A", "dark off"}},
      {"a destroyed top is pruned and the next one closes",
       [](World& w) {
         w.Open("A");
         // Simulates a popup destroyed from outside: the close drops B without a "hide B" and goes
         // on to A.
         w.Open("B").alive = false;
         w.log.push_back(w.stack.Active() ? "active" : "no active");
         w.stack.CloseActive(true, w.Done("A"));
       },
       {"no active", "hide A", "done A", "dark off"}},
      {"a reset kills top first and drops waiting closes without completions",
       [](World& w) {
         w.Open("A");
         FakePopup& b = w.Open("B");
         b.async = true;
         w.stack.CloseActive(true, w.Done("B"));
         w.stack.CloseActive(true, w.Done("A"));
         // B left the stack when its hide began, so A alone is killed. Neither B's completion nor
         // the waiting close's runs.
         w.stack.Reset();
         w.log.push_back(w.stack.IsShowing() ? "showing" : "empty");
       },
       {"hide B", "kill A", "empty"}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // A fresh World for each script keeps popups and log lines from leaking into the next one.
    World w;
    s.run(w);
    EXPECT_EQ(Joined(w.log), Joined(s.expected));
  }
}

TEST(PopupStack, DeferredRequestsAreLogged) {
  World w;
  w.Open("A");
  w.Open("B").on_hide = [&w] { w.stack.ExecuteShow([] {}, true); };
  w.stack.CloseActive(true, {});
  ASSERT_FALSE(w.notes.empty());
  EXPECT_NE(w.notes.front().find("opens after that close"), std::string::npos);
  // The held-back request was carried out when the close ended and does not stay in the waiting
  // list.
  EXPECT_EQ(w.stack.deferredCloses(), 0u);
}

TEST(PopupStack, FailedOpenDiscardsWhatItPushed) {
  World w;
  w.Open("A");
  const std::size_t before = w.stack.size();
  w.Open("B");
  w.Open("C");
  // Takes the size from before the open and kills what lies above it, top first, without hides or
  // "dark off". With 1 passed, C and B go and A stays active.
  w.stack.DiscardAbove(before);
  EXPECT_EQ(Joined(w.log), "kill C | kill B");
  ASSERT_EQ(w.stack.size(), 1u);
  EXPECT_EQ(w.stack.Active(), w.popups["A"].get());
}

}  // namespace
}  // namespace orv::gameui
