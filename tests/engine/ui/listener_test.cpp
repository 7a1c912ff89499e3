// Button and pointer listeners that go before what they listen to.
#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::UiTest;

// Listens to a control on another object, in OnEnable, and never disconnects.
class Hud : public Component {
 public:
  Hud(Button* button, PointerListener* pointer) : button_(button), pointer_(pointer) {}
  // Both lambdas capture this, so neither may run once the component is gone. Each connection is
  // therefore made with the listener known to it: Listen is called on the component, and Connect
  // is given it as the owner.
  void OnEnable() override {
    if (Button* b = button_.get()) Listen(b->onClick, [this] { heard.push_back(name() + " click"); });
    if (PointerListener* p = pointer_.get())
      p->onClick.Connect(this, [this](PointerEventData&) { heard.push_back(name() + " tap"); });
  }
  // Shared by all instances, so the entries show the order across listeners; the test clears it
  // before each round.
  static inline std::vector<std::string> heard;

 private:
  Ref<Button> button_;
  Ref<PointerListener> pointer_;
};

TEST_F(UiTest, ControlListenersEndWithTheirListener) {
  Canvas* canvas = MakeCanvas();
  EventSystem* es = EventSystem::Ensure();
  // Keeps real input out, leaving the pointer calls made below.
  es->readInput = false;
  Image* bimg = MakeImage("button", canvas, {100, 60}, {-100, 0});
  auto* button = bimg->gameObject()->AddComponent<Button>();
  Image* pimg = MakeImage("panel", canvas, {100, 60}, {100, 0});
  auto* pointer = pimg->gameObject()->AddComponent<PointerListener>();
  Hud::heard.clear();
  GameObject::Create("kept")->AddComponent<Hud>(button, pointer);
  GameObject* gone = GameObject::Create("gone");
  gone->AddComponent<Hud>(button, pointer);
  driver.RunFrames(1);
  // A press and a release at the same point, which together make a click.
  auto tap = [&](Vec2 at) {
    es->ProcessPointer(0, at, true, true, false);
    es->ProcessPointer(0, at, false, false, true);
  };
  // The canvas centre is at (240, 360), so these two points hit the button and the panel.
  tap({240 - 100, 360});
  tap({240 + 100, 360});
  EXPECT_EQ(Hud::heard, (std::vector<std::string>{"kept click", "gone click", "kept tap", "gone tap"}));
  Hud::heard.clear();
  Destroy(gone);
  driver.RunFrames(1);
  tap({240 - 100, 360});
  tap({240 + 100, 360});
  // Press raises the click without a pointer, which accounts for the third entry.
  button->Press();
  EXPECT_EQ(Hud::heard, (std::vector<std::string>{"kept click", "kept tap", "kept click"}));
  // The dead listener's connection must be removed, not merely passed over when the event fires.
  EXPECT_EQ(button->onClick.size(), 1u);
  EXPECT_EQ(pointer->onClick.size(), 1u);
}

}  // namespace
}  // namespace orv::ui
