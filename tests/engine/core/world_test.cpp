// The component registry behind the frame's walks and the typed finds: it keeps finding each
// component (to switch its updates, to unregister it) after its gaps close, after the handle
// slots of destroyed objects are taken again, and after a reset empties it.
#include <algorithm>

#include "tests/engine/core/core_fixture.h"

namespace orv::testing {
namespace {

class Tagged : public Component {
 public:
  explicit Tagged(int n) : n(n) {}
  void Update() override { Journal().push_back(std::to_string(n)); }
  int n;
};

class RegistryTest : public CoreTest {
 protected:
  // One object with one component per number, created in that order.
  std::vector<Tagged*> Make(int from, int to) {
    std::vector<Tagged*> out;
    for (int n = from; n < to; ++n) out.push_back(GameObject::Create("o")->AddComponent<Tagged>(n));
    return out;
  }
  // The numbers updated in one frame, in walk order.
  std::vector<int> Updated() {
    Journal().clear();
    driver.RunFrames(1);
    std::vector<int> out;
    for (const std::string& line : TakeJournal()) out.push_back(std::stoi(line));
    return out;
  }
  static std::vector<int> Found() {
    std::vector<int> out;
    for (Tagged* t : FindObjectsOfType<Tagged>(true)) out.push_back(t->n);
    return out;
  }
  static std::vector<int> Range(int from, int to, int step = 1) {
    std::vector<int> out;
    for (int n = from; n < to; n += step) out.push_back(n);
    return out;
  }
};

TEST_F(RegistryTest, ComponentsStayFoundThroughCompactionsReusedHandlesAndResets) {
  for (int round = 0; round < 2; ++round) {
    // The second round starts after a reset dropped the registry of the first.
    if (round == 1) Engine::Reset();
    std::vector<Tagged*> all = Make(0, 40);
    ASSERT_EQ(Updated(), Range(0, 40)) << round;
    // Half of them gone closes the gaps: every survivor moves.
    for (int n = 0; n < 40; n += 2) Destroy(all[static_cast<std::size_t>(n)]->gameObject());
    driver.RunFrames(1);
    ASSERT_EQ(Found(), Range(1, 40, 2)) << round;
    // New objects take the destroyed ones' handle slots; the moved ones still switch off, and
    // new and moved ones alike leave the registry when destroyed.
    std::vector<Tagged*> more = Make(40, 60);
    for (int n = 1; n < 40; n += 4) all[static_cast<std::size_t>(n)]->setEnabled(false);
    for (int i = 0; i < 20; i += 2) more[static_cast<std::size_t>(i)]->setEnabled(false);
    std::vector<int> want;
    for (int n = 3; n < 40; n += 4) want.push_back(n);
    for (int n = 41; n < 60; n += 2) want.push_back(n);
    EXPECT_EQ(Updated(), want) << round;
    for (int n = 3; n < 40; n += 4) Destroy(all[static_cast<std::size_t>(n)]->gameObject());
    for (int i = 1; i < 20; i += 2) Destroy(more[static_cast<std::size_t>(i)]->gameObject());
    driver.RunFrames(1);
    want.clear();
    for (int n = 1; n < 40; n += 4) want.push_back(n);
    for (int n = 40; n < 60; n += 2) want.push_back(n);
    EXPECT_EQ(Found(), want) << round;
    EXPECT_EQ(Updated(), std::vector<int>{}) << round;
    for (int n = 1; n < 40; n += 4) all[static_cast<std::size_t>(n)]->setEnabled(true);
    EXPECT_EQ(Updated(), Range(1, 40, 4)) << round;
  }
}

}  // namespace
}  // namespace orv::testing
