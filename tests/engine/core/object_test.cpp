// Objects, components, lifecycle, destruction and Ref liveness.
#include <functional>
#include <stdexcept>

#include "tests/engine/core/core_fixture.h"

namespace orv::testing {
namespace {

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- lifecycle order

struct LifecycleCase {
  // Also becomes the suffix of the test's name, so it must be unique and use only letters, digits
  // and underscores, as GoogleTest requires.
  const char* name;
  // The script builds its own objects and runs its own frames. Nothing is created before it, so
  // the expected list is the whole journal from the first Awake on.
  std::function<void(FixedStepDriver&)> script;
  Lines expected;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case instead of the
// raw bytes of the struct.
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class Lifecycle : public CoreTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, CallOrder) {
  GetParam().script(driver);
  EXPECT_EQ(TakeJournal(), GetParam().expected);
}

// Adds a Recorder "B" from inside its own Update, once.
class Spawner : public Recorder {
 public:
  Spawner() : Recorder("A") {}
  void Update() override {
    Recorder::Update();
    // Without the guard each Update would add another B. The flag is set before the component is
    // added, as that call already wakes the newcomer.
    if (!spawned_) {
      spawned_ = true;
      gameObject()->AddComponent<Recorder>("B");
    }
  }

 private:
  bool spawned_ = false;
};

INSTANTIATE_TEST_SUITE_P(
    Cases, Lifecycle,
    ::testing::Values(
        LifecycleCase{"active_object_two_frames",
                      [](FixedStepDriver& d) {
                        GameObject::Create("o")->AddComponent<Recorder>("A");
                        d.RunFrames(2);
                      },
                      {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:Update",
                       "A:LateUpdate"}},
        LifecycleCase{"inactive_object_wakes_when_activated",
                      [](FixedStepDriver& d) {
                        GameObject* go = GameObject::Create("o");
                        // Switched off before the component is added, so AddComponent cannot wake
                        // it and the journal stays empty up to the marker.
                        go->SetActive(false);
                        go->AddComponent<Recorder>("A");
                        d.RunFrames(1);
                        // A marker in the journal separates what happened before the activation
                        // from what it caused; nothing may stand in front of it.
                        Journal().push_back("--");
                        go->SetActive(true);
                        d.RunFrames(1);
                      },
                      {"--", "A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}},
        LifecycleCase{"disabled_component_wakes_but_never_starts",
                      [](FixedStepDriver& d) {
                        GameObject* go = GameObject::Create("o");
                        go->SetActive(false);
                        // Disabled while the object is still off. Activation then runs Awake,
                        // which does not depend on the enabled flag, but neither OnEnable nor
                        // Start.
                        go->AddComponent<Recorder>("A")->setEnabled(false);
                        go->SetActive(true);
                        d.RunFrames(2);
                      },
                      {"A:Awake"}},
        LifecycleCase{"enable_toggle_pairs_and_single_start",
                      [](FixedStepDriver& d) {
                        auto* r = GameObject::Create("o")->AddComponent<Recorder>("A");
                        d.RunFrames(1);
                        // The frame run while disabled must add no line, and enabling again brings
                        // OnEnable and the updates but no second Start.
                        r->setEnabled(false);
                        d.RunFrames(1);
                        r->setEnabled(true);
                        d.RunFrames(1);
                      },
                      {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate",
                       "A:OnDisable", "A:OnEnable", "A:Update", "A:LateUpdate"}},
        LifecycleCase{"destroy_runs_at_end_of_frame_after_updates",
                      [](FixedStepDriver& d) {
                        GameObject* go = GameObject::Create("o");
                        go->AddComponent<Recorder>("A");
                        d.RunFrames(1);
                        // Called between frames, so the object still gets a full Update and
                        // LateUpdate in the next frame before it goes. The second frame shows that
                        // no call follows OnDestroy.
                        Destroy(go);
                        Journal().push_back("--");
                        d.RunFrames(2);
                      },
                      {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "--",
                       "A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}},
        LifecycleCase{"component_added_during_update_starts_next_frame",
                      [](FixedStepDriver& d) {
                        // B wakes at once, in the middle of A's Update, but misses the rest of
                        // that frame, LateUpdate included. Its Start comes at the beginning of the
                        // next frame, ahead of all updates.
                        GameObject::Create("o")->AddComponent<Spawner>();
                        d.RunFrames(2);
                      },
                      {"A:Awake", "A:OnEnable", "A:Start", "A:Update", "B:Awake", "B:OnEnable",
                       "A:LateUpdate", "B:Start", "A:Update", "B:Update", "A:LateUpdate",
                       "B:LateUpdate"}},
        LifecycleCase{"never_woken_component_gets_no_ondestroy",
                      [](FixedStepDriver& d) {
                        GameObject* go = GameObject::Create("o");
                        go->SetActive(false);
                        go->AddComponent<Recorder>("A");
                        // The object was never active, so Awake never ran, and OnDestroy is called
                        // only for a component that was woken. The expected journal is therefore
                        // empty.
                        Destroy(go);
                        d.RunFrames(1);
                      },
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, DeactivatingParentDisablesChildrenAndKeepsTheirOwnFlags) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  GameObject* hidden = GameObject::Create("hidden", parent->transform());
  parent->AddComponent<Recorder>("P");
  child->AddComponent<Recorder>("C");
  // Switched off before H is added, so H has not been woken when the parent goes off and on below.
  hidden->SetActive(false);
  hidden->AddComponent<Recorder>("H");
  // Drops the lines written while the objects were built, so each comparison below sees only what
  // its own step caused.
  TakeJournal();

  parent->SetActive(false);
  EXPECT_EQ(TakeJournal(), (Lines{"P:OnDisable", "C:OnDisable"}));
  // The child keeps its own flag while its parent is off. That is why activating the parent is
  // enough to bring it back, and why hidden, whose own flag is off, stays out.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(TakeJournal(), (Lines{"P:OnEnable", "C:OnEnable"}));  // no second Awake
  EXPECT_FALSE(hidden->activeInHierarchy());

  // The first time this object is active in the hierarchy, so the delayed Awake runs now, directly
  // before OnEnable.
  hidden->SetActive(true);
  EXPECT_EQ(TakeJournal(), (Lines{"H:Awake", "H:OnEnable"}));
}

TEST_F(CoreTest, ReparentingUnderInactiveObjectDisables) {
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  GameObject* go = GameObject::Create("go");
  go->AddComponent<Recorder>("A");
  TakeJournal();
  // Moving under an inactive parent changes whether the object is active in the hierarchy, though
  // its own flag is untouched, and must have the same effect as a deactivation.
  go->transform()->SetParent(off->transform());
  EXPECT_EQ(TakeJournal(), Lines{"A:OnDisable"});
  // A null parent makes it a root again. Nothing above it is inactive any more, so it is enabled
  // without a call to SetActive.
  go->transform()->SetParent(nullptr);
  EXPECT_EQ(TakeJournal(), Lines{"A:OnEnable"});
}

// Start runs after every object of the frame exists: a component created first can find one
// created after it.
class Finder : public Component {
 public:
  void Awake() override { found_in_awake = FindObjectOfType<Recorder>() != nullptr; }
  void Start() override { found_in_start = FindObjectOfType<Recorder>() != nullptr; }
  bool found_in_awake = false, found_in_start = false;
};

TEST_F(CoreTest, StartSeesObjectsCreatedLaterInTheSameFrame) {
  // Its Awake runs inside AddComponent, before the recorder on the next line exists, so the search
  // there finds nothing. Start waits for the frame and finds it.
  auto* finder = GameObject::Create("finder")->AddComponent<Finder>();
  GameObject::Create("other")->AddComponent<Recorder>("R");
  driver.RunFrames(1);
  EXPECT_FALSE(finder->found_in_awake);
  EXPECT_TRUE(finder->found_in_start);
}

// ---------------------------------------------------------------- destruction and Ref

TEST_F(CoreTest, RefsReadGoneOnlyOnceDestroyed) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  // The references cover an object destroyed directly, one that goes with its parent, a component,
  // the same component through its base class, and a transform. All must read gone together.
  Ref<GameObject> rp(parent), rc(child);
  Ref<Recorder> comp(child->AddComponent<Recorder>("C"));
  Ref<Component> as_base = comp;
  Ref<Transform> tr(child->transform());

  // Only the parent is named; the child, its component and its transform have to follow.
  Destroy(parent);
  EXPECT_TRUE(rp && rc && comp && tr);  // still there until the end of the frame
  EXPECT_TRUE(parent->destroyPending());
  driver.RunFrames(1);
  for (bool alive : {rp.alive(), rc.alive(), comp.alive(), as_base.alive(), tr.alive()})
    EXPECT_FALSE(alive);
  EXPECT_EQ(comp.get(), nullptr);
  EXPECT_TRUE(comp == nullptr);

  // A new object reusing the memory or the slot does not revive an old Ref.
  GameObject* fresh = GameObject::Create("fresh");
  // The new object may occupy the place of a deleted one, so liveness cannot rest on the address
  // alone.
  EXPECT_FALSE(rp.alive());
  EXPECT_EQ(Ref<GameObject>(fresh).get(), fresh);
}

TEST_F(CoreTest, ChildrenGoWithParentParentFirst) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", root->transform());
  GameObject* leaf = GameObject::Create("leaf", mid->transform());
  root->AddComponent<Recorder>("R");
  mid->AddComponent<Recorder>("M");
  leaf->AddComponent<Recorder>("L");
  TakeJournal();
  DestroyImmediate(root);
  // Each object finishes both of its own callbacks before its children begin theirs, so a parent's
  // OnDestroy can still find its children whole.
  EXPECT_EQ(TakeJournal(), (Lines{"R:OnDisable", "R:OnDestroy", "M:OnDisable", "M:OnDestroy",
                                  "L:OnDisable", "L:OnDestroy"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
}

// Disables `target` from its own Update.
class Disabler : public Recorder {
 public:
  Disabler() : Recorder("X") {}
  void Update() override {
    Recorder::Update();
    // The target stays null until the test sets it, so the first frame leaves both components
    // enabled and started.
    if (target) target->setEnabled(false);
  }
  Component* target = nullptr;
};

// The frame's walks skip what is not enabled and started without reading it; what they call must
// follow its component through destroys, the registry's compaction and re-enables, in creation order.
TEST_F(CoreTest, UpdatesReachExactlyTheEnabledStartedComponentsInCreationOrder) {
  std::vector<GameObject*> objects;
  std::vector<Recorder*> recorders;
  for (char n : std::string("abcdefgh")) {
    objects.push_back(GameObject::Create(std::string(1, n)));
    recorders.push_back(objects.back()->AddComponent<Recorder>(std::string(1, n)));
  }
  // Runs one frame and returns the updated components as a string of their one-letter tags. The
  // journal is cleared first, so calls made between frames do not mix in.
  auto updates = [&] {
    Journal().clear();
    driver.RunFrames(1);
    std::string out;
    // A line looks like "a:Update"; the part before the colon is the tag.
    for (const std::string& line : Only(TakeJournal(), ":Update")) out += line.substr(0, line.find(':'));
    return out;
  };
  EXPECT_EQ(updates(), "abcdefgh");
  // Three of eight gone closes the registry's gaps at the end of the frame.
  Destroy(objects[1]);
  // Destroyed between frames, b, c and d still update in the next one, while f and g drop out
  // immediately because disabling and deactivating take effect at once. That gives "abcdeh" and
  // then "aeh".
  Destroy(objects[2]);
  Destroy(objects[3]);
  recorders[5]->setEnabled(false);
  objects[6]->SetActive(false);
  EXPECT_EQ(updates(), "abcdeh");  // destroyed at the end of this frame
  EXPECT_EQ(updates(), "aeh");
  // f and g return to their old places between e and h rather than at the end; only i, which is
  // new, is last. Order follows creation, not the moment of enabling.
  recorders[5]->setEnabled(true);
  objects[6]->SetActive(true);
  GameObject::Create("i")->AddComponent<Recorder>("i");
  EXPECT_EQ(updates(), "aefghi");
  // Disabled by an earlier component in the same walk: skipped in that walk and the late one.
  auto* x = GameObject::Create("x")->AddComponent<Disabler>();
  auto* j = GameObject::Create("j")->AddComponent<Recorder>("j");
  // Both must have started before the target is set; otherwise j would miss its calls for another
  // reason. x was created first, so its Update runs before j's turn.
  driver.RunFrames(1);
  Journal().clear();
  x->target = j;
  driver.RunFrames(1);
  // Neither Update nor LateUpdate of j may appear, although j was enabled when the frame began.
  EXPECT_EQ(Only(TakeJournal(), "j:"), (Lines{"j:OnDisable"}));
}

// Destroys a target during its own Update, either deferred or at once.
class Killer : public Recorder {
 public:
  Killer(Ref<GameObject> target, bool immediate) : Recorder("K"), target_(target), immediate_(immediate) {}
  void Update() override {
    Recorder::Update();
    // The Ref reads null once the victim is deleted, so in the second frame the killer does
    // nothing instead of using a dead pointer.
    if (GameObject* t = target_.get()) {
      if (immediate_) {
        DestroyImmediate(t);
      } else {
        Destroy(t);
      }
    }
  }

 private:
  Ref<GameObject> target_;
  bool immediate_;
};

TEST_F(CoreTest, DestroyDuringUpdate) {
  struct Case {
    bool immediate;
    Lines victim_calls;  // the victim's component updates after the killer's
  };
  // Starts run before the updates, so V:Start is there in both cases. Deferred destruction lets V
  // finish the frame; immediate destruction takes it out before its Update.
  for (const Case& c : {Case{false, {"V:Start", "V:Update", "V:LateUpdate", "V:OnDisable", "V:OnDestroy"}},
                        Case{true, {"V:Start", "V:OnDisable", "V:OnDestroy"}}}) {
    Engine::Reset();
    Journal().clear();
    GameObject* victim = GameObject::Create("victim");
    // Although the victim object is older, the killer's component is created before V, and updates
    // follow the creation order of components. The killer therefore acts before V's turn.
    GameObject::Create("killer")->AddComponent<Killer>(Ref<GameObject>(victim), c.immediate);
    Ref<Recorder> v(victim->AddComponent<Recorder>("V"));
    // Throws away the Awake and OnEnable lines, so the expected lists can begin with Start.
    TakeJournal();
    driver.RunFrames(2);
    EXPECT_EQ(Only(TakeJournal(), "V:"), c.victim_calls) << "immediate=" << c.immediate;
    EXPECT_FALSE(v.alive());
  }
}

// Destroys its own object from Update, and counts its OnDestroy calls.
class SelfDestroyer : public Component {
 public:
  // The count is kept outside the component, which no longer exists when the test reads it.
  explicit SelfDestroyer(int* destroyed) : destroyed_(destroyed) {}
  void Update() override {
    Destroy(gameObject());
    Destroy(gameObject());  // twice is once
    // The component itself is queued as well, although its object is already going. The two
    // requests overlap, and OnDestroy must still run a single time.
    Destroy(this);
  }
  void OnDestroy() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST_F(CoreTest, ComponentDestroyingItsOwnObject) {
  int destroyed = 0;
  GameObject* go = GameObject::Create("self");
  Ref<GameObject> r(go);
  go->AddComponent<SelfDestroyer>(&destroyed);
  // More frames than needed, so that a request left in the queue would have the chance to fire
  // again.
  driver.RunFrames(3);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(r.alive());
}

TEST_F(CoreTest, DestroyingAComponentKeepsTheObject) {
  GameObject* go = GameObject::Create("o");
  auto* a = go->AddComponent<Recorder>("A");
  go->AddComponent<Recorder>("B");
  Ref<Recorder> ra(a);
  // Passing the component, not its object, leaves the object and its other component in place. The
  // lookup by class below must then move on from A to B.
  Destroy(a);
  driver.RunFrames(1);
  EXPECT_FALSE(ra.alive());
  ASSERT_EQ(go->componentCount(), 1);
  EXPECT_EQ(go->GetComponent<Recorder>()->tag(), "B");
  EXPECT_EQ(Only(TakeJournal(), "A:").back(), "A:OnDestroy");
}

TEST_F(CoreTest, DelayedDestroyFollowsScaledTime) {
  struct Case {
    float scale;
    int frames;
    bool alive_after;
  };
  // dt is 0.1 s: a 0.5 s delay has passed after 5 frames at scale 1, not at scale 0.
  for (const Case& c : {Case{1, 4, true}, Case{1, 5, false}, Case{2, 3, false}, Case{0, 50, true}}) {
    Engine::Reset();
    Time::setTimeScale(c.scale);
    GameObject* go = GameObject::Create("o");
    Ref<GameObject> r(go);
    Destroy(go, 0.5f);
    driver.RunFrames(c.frames);
    EXPECT_EQ(r.alive(), c.alive_after) << "scale " << c.scale << " frames " << c.frames;
  }
}

TEST_F(CoreTest, ARetiredObjectGoesOffAtOnceAndIsDestroyedThreeFramesLater) {
  // Counted in frames: a paused game lets it go as well.
  for (const float scale : {1.0f, 0.0f}) {
    Engine::Reset();
    Time::setTimeScale(scale);
    GameObject* go = GameObject::Create("o");
    go->AddComponent<Recorder>("A");
    GameObject::Create("c", go->transform())->AddComponent<Recorder>("C");
    driver.RunFrames(1);
    TakeJournal();
    Ref<GameObject> r(go);
    // Two steps in one call: the object is deactivated now, which disables its child's component
    // too, and its deletion is left for a later frame.
    Retire(go);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A:OnDisable", "C:OnDisable"})) << "scale " << scale;
    // After two frames the object must still exist but stay silent. The third frame, run below,
    // deletes it, with scaled time standing still in the second pass.
    driver.RunFrames(2);
    EXPECT_TRUE(r.alive()) << "scale " << scale;
    EXPECT_TRUE(TakeJournal().empty()) << "switched off: no frame calls, no OnDestroy yet";
    driver.RunFrames(1);
    EXPECT_FALSE(r.alive()) << "scale " << scale;
    // OnDisable already ran when the object was retired, so only OnDestroy is left, parent before
    // child.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A:OnDestroy", "C:OnDestroy"})) << "scale " << scale;
  }
  // Destroyed outright meanwhile, it goes once and its retirement finds nothing left.
  Time::setTimeScale(1);
  GameObject* go = GameObject::Create("o");
  go->AddComponent<Recorder>("B");
  Ref<GameObject> r(go);
  Retire(go);
  Destroy(go);
  // The Destroy takes effect in the first of these frames, and the retirement would come due in
  // the third, so five frames cover both.
  driver.RunFrames(5);
  EXPECT_FALSE(r.alive());
  EXPECT_EQ(Only(TakeJournal(), "B:OnDestroy").size(), 1u);
}

// Tries to extend its dying object from OnDestroy.
class Reviver : public Component {
 public:
  // The results are written through pointers into the test because this component is deleted as
  // soon as its OnDestroy returns.
  Reviver(Component** added, Ref<GameObject>* child) : added_(added), child_(child) {}
  void OnDestroy() override {
    *added_ = gameObject()->AddComponent<Recorder>("late");
    // Unlike a component, a child object can still be created here. It wakes as usual, and the
    // destruction in progress must then take it along with the parent.
    GameObject* c = GameObject::Create("late child", transform());
    c->AddComponent<Recorder>("LC");
    *child_ = c;
  }

 private:
  Component** added_;
  Ref<GameObject>* child_;
};

TEST_F(CoreTest, NothingSurvivesBeingAddedToADyingObject) {
  Component* added = reinterpret_cast<Component*>(&added);  // anything but null
  Ref<GameObject> child;
  GameObject* go = GameObject::Create("o");
  go->AddComponent<Reviver>(&added, &child);
  DestroyImmediate(go);
  // It started out as a non-null value, so null here proves that AddComponent ran and refused.
  EXPECT_EQ(added, nullptr);
  EXPECT_TRUE(Logged("being destroyed"));
  EXPECT_FALSE(child.alive());  // deleted with its parent, with its callbacks
  // The late child goes through its whole life within one DestroyImmediate call: woken by its
  // creation, then disabled and destroyed with its parent.
  EXPECT_EQ(Only(TakeJournal(), "LC:"), (Lines{"LC:Awake", "LC:OnEnable", "LC:OnDisable", "LC:OnDestroy"}));
}

// Destroys something at once from one of its destroy callbacks.
class DestroysAtOnce : public Recorder {
 public:
  enum class What { Parent, Self };
  DestroysAtOnce(std::string tag, What what, bool in_on_destroy)
      : Recorder(std::move(tag)), what_(what), in_on_destroy_(in_on_destroy) {}
  void OnDisable() override {
    // The recorder's line is written before Act, because Act may delete this component.
    Recorder::OnDisable();
    if (!in_on_destroy_) Act();
  }
  void OnDestroy() override {
    Recorder::OnDestroy();
    if (in_on_destroy_) Act();
  }

 private:
  void Act() {
    // Either branch can delete this component, directly or by way of its parent object, so nothing
    // may be read after it returns.
    if (what_ == What::Self) {
      DestroyImmediate(this);
    } else if (Transform* p = transform()->parent()) {
      DestroyImmediate(p->gameObject());
    }
  }
  What what_;
  bool in_on_destroy_;
};

// The object or component under destruction is deleted by its own handler; the destruction in
// progress must notice and stop touching it (the sanitizer run catches any use after free).
TEST_F(CoreTest, DestroyHandlersThatDeleteTheirOwnTarget) {
  using What = DestroysAtOnce::What;
  struct Case {
    const char* name;
    What what;
    bool in_on_destroy;
    bool destroy_object;  // else the component alone
  };
  const Case cases[] = {
      {"child's OnDestroy destroys its parent", What::Parent, true, true},
      {"child's OnDisable destroys its parent", What::Parent, false, true},
      {"component's OnDisable destroys itself", What::Self, false, false},
      {"component's OnDestroy destroys itself", What::Self, true, false},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    Journal().clear();
    GameObject* parent = GameObject::Create("parent");
    parent->AddComponent<Recorder>("P");
    GameObject* child = GameObject::Create("child", parent->transform());
    auto* comp = child->AddComponent<DestroysAtOnce>("C", c.what, c.in_on_destroy);
    GameObject::Create("sibling", parent->transform())->AddComponent<Recorder>("S");
    // The pointers may dangle after the destroy, so the checks on life and death below go through
    // these references.
    Ref<GameObject> rp(parent), rc(child);
    Ref<Component> rcomp(comp);
    if (c.destroy_object) {
      // Destroying the child makes its callback destroy the parent, which in turn includes the
      // child that is already on its way out. The outer call must find its target gone and stop.
      DestroyImmediate(child);
    } else {
      DestroyImmediate(comp);
    }
    // Gives anything left queued by the nested destruction the chance to run, so a second
    // OnDestroy would show up in the journal.
    driver.RunFrames(2);
    const Lines journal = TakeJournal();
    EXPECT_FALSE(rcomp.alive()) << c.name;
    // The nested and the outer destruction both reach this component, yet its OnDestroy must be
    // called once.
    EXPECT_EQ(Only(journal, "C:OnDestroy").size(), 1u) << c.name;
    if (c.what == What::Parent) {
      EXPECT_FALSE(rp.alive()) << c.name;
      EXPECT_FALSE(rc.alive()) << c.name;
      EXPECT_EQ(Only(journal, "P:OnDestroy").size(), 1u) << c.name;
      // The sibling was not named in any call; it goes because its parent does, and just once.
      EXPECT_EQ(Only(journal, "S:OnDestroy").size(), 1u) << c.name;
    } else {
      EXPECT_TRUE(rc.alive()) << c.name;
      // Only the component was destroyed, so the child stays usable and its list of components
      // must be empty.
      EXPECT_EQ(child->componentCount(), 0) << c.name;
    }
  }
}

// ---------------------------------------------------------------- components and finds

class Marker : public Component {
 public:
  // The value tells the test which instance a query returned.
  explicit Marker(int v = 0) : value(v) {}
  int value;
};
class SubMarker : public Marker {
 public:
  SubMarker() : Marker(99) {}
};

TEST_F(CoreTest, ComponentQueriesSearchTheRightObjects) {
  GameObject* root = GameObject::Create("root");
  GameObject* a = GameObject::Create("a", root->transform());
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* off = GameObject::Create("off", root->transform());
  off->SetActive(false);
  b->AddComponent<Marker>(2);
  off->AddComponent<Marker>(3);
  // Added after the markers further down, so finding 1 from the root shows that a query looks at
  // the object it was asked on, not at the oldest marker.
  root->AddComponent<Marker>(1);
  b->AddComponent<SubMarker>();

  EXPECT_EQ(root->GetComponent<Marker>()->value, 1);
  EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
  // a has no marker of its own, so the search down reaches b and the search up reaches the root.
  // Both continue past an object that has nothing to offer.
  EXPECT_EQ(a->GetComponentInChildren<Marker>()->value, 2);
  EXPECT_EQ(a->GetComponentInParent<Marker>()->value, 1);
  EXPECT_EQ(b->GetComponents<Marker>().size(), 2u);  // the subclass counts
  EXPECT_EQ(b->GetComponent<SubMarker>()->value, 99);
  // The root's marker and the two on b make 3. The fourth is on the inactive object and is counted
  // only when the argument asks for inactive ones.
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 3u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 4u);
  // Without the flag an inactive object yields nothing even when it is itself the starting point.
  EXPECT_EQ(off->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(off->GetComponentInChildren<Marker>(true)->value, 3);

  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 3u);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 4u);
  EXPECT_EQ(FindObjectOfType<SubMarker>()->value, 99);
  EXPECT_EQ(GameObject::Find("b"), b);
  // Searches by name and by tag pass over inactive objects, so off cannot be found by either,
  // though it exists and has a tag.
  EXPECT_EQ(GameObject::Find("off"), nullptr);
  off->setTag("Hidden");
  b->setTag("Player");
  EXPECT_EQ(GameObject::FindWithTag("Player"), b);
  EXPECT_TRUE(b->CompareTag("Player"));
  EXPECT_EQ(GameObject::FindWithTag("Hidden"), nullptr);
}

// Finds for a final class compare the class a component was made as; they must answer what a
// dynamic_cast would, beside a non-final base and another final class of the same base.
class FinalMarker final : public Marker {
 public:
  FinalMarker() : Marker(7) {}
};
class OtherFinalMarker final : public Marker {
 public:
  OtherFinalMarker() : Marker(8) {}
};

TEST_F(CoreTest, FinalClassFindsAnswerAsADynamicCast) {
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", root->transform());
  // Added first on purpose: it comes ahead of FinalMarker, so a search for the base class must
  // return this one, and a search for FinalMarker must step over it.
  root->AddComponent<OtherFinalMarker>();
  root->AddComponent<FinalMarker>();
  child->AddComponent<Marker>(1);
  child->AddComponent<OtherFinalMarker>();

  EXPECT_EQ(root->GetComponent<FinalMarker>()->value, 7);
  EXPECT_EQ(root->GetComponent<OtherFinalMarker>()->value, 8);
  EXPECT_EQ(root->GetComponent<Marker>()->value, 8);  // the base still finds the first
  EXPECT_EQ(child->GetComponent<FinalMarker>(), nullptr);
  EXPECT_EQ(child->GetComponentInParent<FinalMarker>()->value, 7);
  const GameObject* const_root = root;
  // The class is const-qualified here; the comparison of classes must still treat it as the same
  // class.
  EXPECT_EQ(const_root->GetComponent<const FinalMarker>()->value, 7);
  EXPECT_EQ(root->GetComponentsInChildren<OtherFinalMarker>().size(), 2u);
  EXPECT_EQ(FindObjectsOfType<FinalMarker>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 4u);
  for (GameObject* go : {root, child})
    for (int i = 0; i < go->componentCount(); ++i) {
      Component* c = go->GetComponentAt(i);
      // The real dynamic_cast is the reference, tried on all components of both objects, the
      // transforms aside. It must agree on the hits and on the nulls.
      EXPECT_EQ(detail::ComponentAs<FinalMarker>(c), dynamic_cast<FinalMarker*>(c));
      EXPECT_EQ(detail::ComponentAs<OtherFinalMarker>(c), dynamic_cast<OtherFinalMarker*>(c));
    }
}

// A class that leaves Update or LateUpdate to the base is not walked for it; an override is
// called however it is declared (a private one too), in creation order with the rest.
class StartOnly : public Component {
 public:
  void Start() override { Journal().push_back("S:Start"); }
};
class UpdateOnly : public Component {
 public:
  void Update() override { Journal().push_back("U:Update"); }
};
class LateOnly : public Component {
 private:
  // Private here, yet still an override of the virtual function, so the engine can call it through
  // the base class and the check for overrides must see it.
  void LateUpdate() override { Journal().push_back("L:LateUpdate"); }
};
class InheritsRecorder : public Recorder {
 public:
  // Declares no frame call itself; both come from Recorder, so an inherited override has to count
  // as well.
  InheritsRecorder() : Recorder("I") {}
};

TEST_F(CoreTest, FrameWalksTakeOnlyTheCallsAClassOverrides) {
  // FrameCalls gives a set of bits worked out from the class alone: 0 when both calls are left to
  // Component, one bit for each that is overridden, and both joined for Recorder.
  EXPECT_EQ(detail::FrameCalls<StartOnly>(), 0);
  EXPECT_EQ(detail::FrameCalls<Marker>(), 0);
  EXPECT_EQ(detail::FrameCalls<UpdateOnly>(), detail::kCallsUpdate);
  EXPECT_EQ(detail::FrameCalls<LateOnly>(), detail::kCallsLateUpdate);
  EXPECT_EQ(detail::FrameCalls<Recorder>(), detail::kCallsUpdate | detail::kCallsLateUpdate);
  EXPECT_EQ(detail::FrameCalls<InheritsRecorder>(), detail::kCallsUpdate | detail::kCallsLateUpdate);

  GameObject* go = GameObject::Create("go");
  go->AddComponent<StartOnly>();
  go->AddComponent<LateOnly>();
  go->AddComponent<UpdateOnly>();
  go->AddComponent<InheritsRecorder>();
  EXPECT_EQ(go->GetComponent<StartOnly>()->frameCalls(), 0);
  driver.RunFrames(1);
  // The calls are grouped by phase: every Start, then every Update, then every LateUpdate. Within
  // a phase the order is that in which the components were added, and a class appears only where
  // it overrides the call.
  EXPECT_EQ(TakeJournal(), (Lines{"I:Awake", "I:OnEnable", "S:Start", "I:Start", "U:Update", "I:Update",
                                  "L:LateUpdate", "I:LateUpdate"}));
  // Disabling one component must take out only its own line; the neighbours keep their order.
  go->GetComponent<UpdateOnly>()->setEnabled(false);
  driver.RunFrames(1);
  EXPECT_EQ(TakeJournal(), (Lines{"I:Update", "L:LateUpdate", "I:LateUpdate"}));
}

TEST_F(CoreTest, LayerOutsideRangeIsRefused) {
  GameObject* go = GameObject::Create("o");
  go->setLayer(5);
  // The values next to the range on both sides and one far outside it. A refused value must leave
  // the layer at 5, neither clamped nor wrapped.
  for (int bad : {-1, 32, 1000}) {
    go->setLayer(bad);
    EXPECT_EQ(go->layer(), 5);
  }
  go->setLayer(31);
  EXPECT_EQ(go->layer(), 31);
  EXPECT_TRUE(Logged("outside 0..31"));
}

// Throws from Update every frame.
class Thrower : public Component {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(CoreTest, ExceptionInOneComponentDoesNotStopTheFrame) {
  // Created first, so it throws before R has had its turn; R's line in both frames shows that the
  // walk goes on after the exception.
  GameObject::Create("t")->AddComponent<Thrower>();
  GameObject::Create("r")->AddComponent<Recorder>("R");
  driver.RunFrames(2);
  EXPECT_EQ(Only(TakeJournal(), "R:Update").size(), 2u);
  EXPECT_TRUE(Logged("boom"));
}

// ---------------------------------------------------------------- Instantiate

// Records, in Awake, what it can already see.
class AwakeProbe : public Component {
 public:
  // What it sees is stored instead of checked here, as the component is made by the template and
  // the test can only reach it afterwards.
  void Awake() override {
    parent_name = transform()->parent() ? transform()->parent()->gameObject()->name() : "";
    child_marker = GetComponentInChildren<Marker>() != nullptr;
  }
  std::string parent_name;
  bool child_marker = false;
};

TEST_F(CoreTest, InstantiateBuildsTheWholeTreeBeforeWaking) {
  GameObject* holder = GameObject::Create("holder");
  // The template is a function that builds the tree with ordinary calls. The probe is added before
  // the gun exists, so waking it at that point would leave child_marker false.
  Template ship = [] {
    GameObject* root = GameObject::Create("ship");
    root->AddComponent<AwakeProbe>();
    GameObject* gun = GameObject::Create("gun", root->transform());
    gun->transform()->setLocalPosition({1, 0, 0});
    gun->AddComponent<Marker>(7);
    return root;
  };
  GameObject* a = Instantiate(ship, holder->transform());
  ASSERT_NE(a, nullptr);
  auto* probe = a->GetComponent<AwakeProbe>();
  // The parent passed to Instantiate is already attached when Awake runs, not set afterwards.
  EXPECT_EQ(probe->parent_name, "holder");
  EXPECT_TRUE(probe->child_marker);
  EXPECT_EQ(a->transform()->parent(), holder->transform());

  holder->transform()->setPosition({10, 0, 0});
  // The position and rotation given are in world space. The holder now stands at x = 10, so a
  // local reading would have put the ship at x = 13.
  GameObject* b = Instantiate(ship, Vec3{3, 4, 0}, 90, holder->transform());
  EXPECT_EQ(b->transform()->position(), (Vec3{3, 4, 0}));
  EXPECT_FLOAT_EQ(b->transform()->rotationZ(), 90);
  Vec3 gun = b->transform()->Find("gun")->position();
  // The gun's local (1,0,0) turned by 90 degrees is (0,1,0); added to the ship's (3,4,0) it gives
  // (3,5,0).
  EXPECT_NEAR(gun.x, 3, 1e-5);
  EXPECT_NEAR(gun.y, 5, 1e-5);

  EXPECT_EQ(InstantiateAs<Marker>(ship), nullptr);  // the root carries no Marker
  EXPECT_EQ(Instantiate(Template{}), nullptr);
  // An empty template and a builder that returns null are both answered with null instead of a
  // half-made object.
  EXPECT_EQ(Instantiate([]() -> GameObject* { return nullptr; }), nullptr);
}

// ---------------------------------------------------------------- transforms

TEST_F(CoreTest, TransformHierarchyMaths) {
  struct Case {
    Vec3 parent_pos;
    float parent_rot;
    Vec3 parent_scale;
    Vec3 child_local;
    Vec3 child_world;
  };
  // In the last case (2,1) is scaled to (2,3), turned by 180 degrees to (-2,-3), and moved by
  // (-5,5) to (-7,2). The scale comes before the rotation; swapping them would matter wherever x
  // and y scales differ.
  const Case cases[] = {
      {{0, 0, 0}, 0, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
      {{10, 0, 0}, 90, {2, 2, 1}, {1, 0, 0}, {10, 2, 0}},
      {{-5, 5, 1}, 180, {1, 3, 1}, {2, 1, 0}, {-7, 2, 1}},
  };
  for (const Case& c : cases) {
    Engine::Reset();
    GameObject* p = GameObject::Create("p");
    p->transform()->setPosition(c.parent_pos);
    p->transform()->setLocalRotationZ(c.parent_rot);
    p->transform()->setLocalScale(c.parent_scale);
    GameObject* ch = GameObject::Create("c", p->transform());
    ch->transform()->setLocalPosition(c.child_local);
    Vec3 w = ch->transform()->position();
    EXPECT_NEAR(w.x, c.child_world.x, 1e-4);
    EXPECT_NEAR(w.y, c.child_world.y, 1e-4);
    EXPECT_NEAR(w.z, c.child_world.z, 1e-4);
    // Takes the world point back to local space, which undoes the translation, the rotation and
    // the scale in turn.
    Vec3 back = p->transform()->InverseTransformPoint(w);
    EXPECT_NEAR(back.x, c.child_local.x, 1e-4);
    EXPECT_NEAR(back.y, c.child_local.y, 1e-4);
    // Setting the world position goes through the parent's inverse.
    ch->transform()->setPosition(c.parent_pos);
    EXPECT_NEAR(ch->transform()->localPosition().x, 0, 1e-4);
    EXPECT_NEAR(ch->transform()->localPosition().y, 0, 1e-4);
  }
}

TEST_F(CoreTest, ChildFollowsWhenParentMovesAfterCaching) {
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p->transform());
  GameObject* g = GameObject::Create("g", c->transform());
  g->transform()->setLocalPosition({1, 0, 0});
  EXPECT_EQ(g->transform()->position(), (Vec3{1, 0, 0}));  // caches the chain
  // The grandchild's world position was read just before, so this move has to invalidate what was
  // cached two levels down.
  p->transform()->setPosition({0, 5, 0});
  EXPECT_EQ(g->transform()->position(), (Vec3{1, 5, 0}));
  // g sits one unit along c's x axis. After the turn that axis points up, so g moves from (1,5) to
  // (0,6) without any change to its own local values.
  c->transform()->Rotate(90);
  Vec3 w = g->transform()->position();
  EXPECT_NEAR(w.x, 0, 1e-5);
  EXPECT_NEAR(w.y, 6, 1e-5);
  EXPECT_NEAR(g->transform()->rotationZ(), 90, 1e-4);
  Vec3 right = g->transform()->right();
  EXPECT_NEAR(right.x, 0, 1e-5);
  EXPECT_NEAR(right.y, 1, 1e-5);
}

// Caches of world geometry compare the count instead of the matrix: every change that can move
// the matrix moves the count, whether the chain was read between changes or not; reads and moves
// of other objects leave it.
TEST_F(CoreTest, TheWorldChangeCountMovesWithEveryChangeThatCanMoveTheMatrix) {
  struct Tree {
    GameObject *root, *mid, *leaf, *other;
  };
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
    bool moves;
  } cases[] = {
      {"its own position", [](Tree& t) { t.leaf->transform()->setLocalPosition({2, 0, 0}); }, true},
      {"its own rotation", [](Tree& t) { t.leaf->transform()->setLocalRotationZ(45); }, true},
      {"its own scale", [](Tree& t) { t.leaf->transform()->setLocalScale({2, 2, 1}); }, true},
      {"a grandparent's move", [](Tree& t) { t.root->transform()->setPosition({0, 3, 0}); }, true},
      {"a parent's rotation", [](Tree& t) { t.mid->transform()->Rotate(30); }, true},
      {"a new parent", [](Tree& t) { t.leaf->transform()->SetParent(t.other->transform(), false); }, true},
      {"a parent moved twice unread, then itself",
       [](Tree& t) {
         // No matrix is read between these three moves, so the later ones meet a chain that is
         // already out of date. The count must still differ from the one taken before.
         t.mid->transform()->setLocalPosition({1, 1, 0});
         t.mid->transform()->setLocalPosition({2, 1, 0});
         t.leaf->transform()->setLocalPosition({0, 4, 0});
       },
       true},
      {"a read of the chain", [](Tree& t) { (void)t.root->transform()->localToWorldMatrix(); }, false},
      {"another object's move", [](Tree& t) { t.other->transform()->setLocalPosition({9, 9, 0}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree t;
    t.root = GameObject::Create("root");
    t.mid = GameObject::Create("mid", t.root->transform());
    t.leaf = GameObject::Create("leaf", t.mid->transform());
    t.other = GameObject::Create("other");
    t.leaf->transform()->setLocalPosition({1, 0, 0});
    // Reading the matrix first brings the chain up to date, so the count taken next belongs to
    // this matrix.
    const Matrix4x4 before = t.leaf->transform()->localToWorldMatrix();
    const std::uint32_t count = t.leaf->transform()->worldChanges();
    c.change(t);
    // Read before the counts are compared, so that changes noted higher up the chain have been
    // worked through by then.
    const Matrix4x4 after = t.leaf->transform()->localToWorldMatrix();
    // Only a difference is required, not a step of one, so a single change may raise the count by
    // more.
    EXPECT_EQ(t.leaf->transform()->worldChanges() != count, c.moves);
    if (!c.moves) {
      // When the count stands still the matrix must be identical, since a cache that trusts the
      // count would go on using its old geometry.
      EXPECT_TRUE(before == after);
    }
  }
}

TEST_F(CoreTest, SetParentKeepsWorldOrLocalAsAsked) {
  GameObject* p = GameObject::Create("p");
  // The parent is moved, turned and scaled, so a mistake in any one of the three shows in at least
  // one of the checks.
  p->transform()->setPosition({10, 0, 0});
  p->transform()->setLocalRotationZ(90);
  p->transform()->setLocalScale({2, 2, 1});
  for (bool stays : {true, false}) {
    GameObject* c = GameObject::Create("c");
    c->transform()->setPosition({1, 1, 0});
    c->transform()->setLocalRotationZ(30);
    // With true, the local values are recomputed so that the child stays where it is in the world;
    // with false, they are kept and the child jumps with its new parent.
    c->transform()->SetParent(p->transform(), stays);
    if (stays) {
      Vec3 w = c->transform()->position();
      EXPECT_NEAR(w.x, 1, 1e-4);
      EXPECT_NEAR(w.y, 1, 1e-4);
      EXPECT_NEAR(c->transform()->rotationZ(), 30, 1e-4);
      // The parent scales by 2, so the local scale must have become one half for the overall scale
      // to stay 1.
      EXPECT_NEAR(c->transform()->lossyScale().x, 1, 1e-5);
    } else {
      EXPECT_EQ(c->transform()->localPosition(), (Vec3{1, 1, 0}));
      // The local 30 degrees now add to the parent's 90.
      EXPECT_NEAR(c->transform()->rotationZ(), 120, 1e-4);
    }
  }
}

TEST_F(CoreTest, RotationsReadBackNormalised) {
  GameObject* go = GameObject::Create("o");
  // The world rotation is read in the range from 0 up to but not including 360: -90 + 360 = 270,
  // and 725 - 720 = 5.
  for (auto [set, read] : std::vector<std::pair<float, float>>{{-90, 270}, {360, 0}, {725, 5}, {45, 45}}) {
    go->transform()->setLocalRotationZ(set);
    EXPECT_NEAR(go->transform()->localRotationZ(), set, 0);  // local keeps what was set
    EXPECT_NEAR(go->transform()->rotationZ(), read, 1e-4);
  }
}

TEST_F(CoreTest, SiblingOrderFindAndCycles) {
  GameObject* p = GameObject::Create("p");
  GameObject* a = GameObject::Create("a", p->transform());
  GameObject* b = GameObject::Create("b", p->transform());
  GameObject* c = GameObject::Create("c", p->transform());
  GameObject* deep = GameObject::Create("deep", b->transform());
  auto names = [&] {
    std::string s;
    for (int i = 0; i < p->transform()->childCount(); ++i) s += p->transform()->GetChild(i)->gameObject()->name();
    return s;
  };
  EXPECT_EQ(names(), "abc");
  c->transform()->SetAsFirstSibling();
  EXPECT_EQ(names(), "cab");
  // An index past the end is held at the last place, so c goes behind b.
  c->transform()->SetSiblingIndex(99);
  EXPECT_EQ(names(), "abc");
  // The index is the place after the move: a is taken out of "abc", leaving "bc", and put back at
  // 1, which gives "bac".
  a->transform()->SetSiblingIndex(1);
  EXPECT_EQ(names(), "bac");
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);
  EXPECT_EQ(p->transform()->GetChild(5), nullptr);

  // Find follows names separated by slashes, one level for each. A bare name is looked up among
  // the direct children only, so "deep" alone is not found from p.
  EXPECT_EQ(p->transform()->Find("b/deep"), deep->transform());
  EXPECT_EQ(p->transform()->Find("deep"), nullptr);
  EXPECT_EQ(p->transform()->Find("b/nothing"), nullptr);

  // deep is a descendant of p, so accepting this would close a loop and a walk up to the root
  // would never end. The call is refused with a log line and the tree stays as it was.
  p->transform()->SetParent(deep->transform());  // would make a cycle
  EXPECT_EQ(p->transform()->parent(), nullptr);
  EXPECT_EQ(deep->transform()->root(), p->transform());
  EXPECT_TRUE(Logged("SetParent refused"));

  // Root objects keep an order of their own within the scene.
  GameObject* q = GameObject::Create("q");
  // p is the only other root, so the new object gets index 1.
  EXPECT_EQ(q->transform()->GetSiblingIndex(), 1);
  q->transform()->SetAsFirstSibling();
  EXPECT_EQ(SceneManager::GetActiveScene()->GetRootGameObjects().front(), q);
}


// A view kept of an object's components or of its children's is told apart by the two versions:
// each change below raises exactly the versions it names, on the object and on its parent.
TEST_F(CoreTest, ComponentAndChildChangesRaiseTheVersionsOfTheirObjectAndItsParent) {
  struct Case {
    const char* what;
    std::function<void(GameObject* parent, GameObject* child, GameObject* other)> change;
    // The first flag concerns the child's own components, the second the parent's view of its
    // children's components.
    bool child_components, parent_children;
  } cases[] = {
      {"a component added", [](GameObject*, GameObject* c, GameObject*) { c->AddComponent<Recorder>("r"); }, true, true},
      {"a component destroyed", [](GameObject*, GameObject* c, GameObject*) { DestroyImmediate(c->GetComponent<Recorder>()); },
       true, true},
      {"a component destroyed at the frame's end",
       [](GameObject*, GameObject* c, GameObject*) {
         Destroy(c->GetComponent<Recorder>());
         // The lambda has no access to the fixture's driver, so it runs the frame directly; the
         // queued component is deleted within this tick.
         Engine::Tick(0.1);
       },
       true, true},
      {"the child moved away", [](GameObject*, GameObject* c, GameObject* o) { c->transform()->SetParent(o->transform()); },
       false, true},
      {"the child destroyed", [](GameObject*, GameObject* c, GameObject*) { DestroyImmediate(c); }, false, true},
      {"another child added", [](GameObject* p, GameObject*, GameObject*) { GameObject::Create("new", p->transform()); }, false,
       false},
      {"the child's sibling order", [](GameObject* p, GameObject* c, GameObject*) {
         // The new object has no components, and changing the order of siblings alters none
         // either, so neither version may move.
         GameObject::Create("new", p->transform());
         c->transform()->SetAsLastSibling();
       }, false, false},
      {"a component added elsewhere", [](GameObject*, GameObject*, GameObject* o) { o->AddComponent<Recorder>("o"); }, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    GameObject* parent = GameObject::Create("parent");
    GameObject* other = GameObject::Create("other");
    GameObject* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Recorder>("c");
    const std::uint32_t own = child->componentsVersion();
    const std::uint32_t kids = parent->childrenVersion();
    const std::uint32_t parent_own = parent->componentsVersion();
    // Two cases matter here: where the child is destroyed its version can no longer be read, and
    // the Ref is what tells the test to skip that check.
    Ref<GameObject> alive(child);
    c.change(parent, child, other);
    if (alive) {
      EXPECT_EQ(child->componentsVersion() != own, c.child_components);
    }
    EXPECT_EQ(parent->childrenVersion() != kids, c.parent_children);
    // A change on the child must never count as a change to the parent's own components, whatever
    // it does to the view of its children.
    EXPECT_EQ(parent->componentsVersion(), parent_own);
  }
}

}  // namespace
}  // namespace orv::testing
