/*
 * Exercises the stack of popups behind the static PopupFactory calls. InstallIfMissing has to run
 * first, since the factory forwards to the replaceable hooks in Installed. The tests then count
 * callbacks and open popups to check closing order and hook ownership.
 */
#include "engine/ui/rect_transform.h"
#include "game/shell/shell_popup_layer.h"
#include "tests/game/shell/shell_fixture.h"

namespace orv::testing {
namespace {

class PopupLayerTest : public ShellTest {
 protected:
  static Template Named(const std::string& name) {
    // Captures the name by value, so the template can still run after the argument is gone.
    return [name] { return ui::CreateUiObject(name); };
  }
};

TEST_F(PopupLayerTest, ShowsStackedPopupsAndRunsEachCompletionOnce) {
  ShellPopupLayer::InstallIfMissing();
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  int first = 0, second = 0, closed = 0;
  PopupFactory::ShowPopup("A", Named("A"), false, [&] { ++first; });
  PopupFactory::ShowPopup("B", Named("B"), false, [&] { ++second; });
  EXPECT_TRUE(PopupFactory::IsPopupActive());
  EXPECT_EQ(ShellPopupLayer::Instance()->openCount(), 2);
  // Closes B alone, the last shown; A stays open with its completion pending.
  PopupFactory::CloseActivePopup(true, [&] { ++closed; });
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(closed, 1);
  PopupFactory::ShowPopup("C", Named("C"), true);  // closes A first
  EXPECT_EQ(first, 1);
  EXPECT_EQ(ShellPopupLayer::Instance()->openCount(), 1);
  PopupFactory::CloseAllPopups([&] { ++closed; });
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(PopupFactory::IsPopupActive());
  // C was shown without a completion, so a sum above 2 means A's or B's ran again.
  EXPECT_EQ(first + second, 2) << "each completion ran exactly once";
}

TEST_F(PopupLayerTest, AStackInstalledLaterIsNeitherReplacedNorClearedByTheLayer) {
  ShellPopupLayer::InstallIfMissing();
  int shown = 0;
  PopupFactory::Installed.show_popup = [&](const std::string&, Template, bool, PopupFactory::Callback) { ++shown; };
  ShellPopupLayer::InstallIfMissing();
  PopupFactory::ShowPopup("X", Named("X"), false);
  EXPECT_EQ(shown, 1);
  // Destroyed at once, so the layer's teardown has run before the hook is checked.
  DestroyImmediate(ShellPopupLayer::Instance()->gameObject());
  EXPECT_TRUE(PopupFactory::Installed.show_popup);
}

}  // namespace
}  // namespace orv::testing
