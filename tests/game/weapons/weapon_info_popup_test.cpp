// The weapon info popup on every phone shape, landscape included: its title, close button and
// first rows stay on screen (the rows scroll when the panel is short) and no text is drawn below
// the readable size.
#include <gtest/gtest.h>

#include <string>

#include "../state/state_fixture.h"
#include "engine/core/core.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/localization/localization.h"
#include "game/weapons/ui/weapon_info_popup.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using weapons::WeaponInfoPopup;

// These tests open the popup on a headless scene of a chosen size, let frames pass so that the
// layout settles, and then measure where its parts and texts ended up. Each opening resets the
// scene first, so a popup or canvas from an earlier opening must not be used afterwards. The
// engine is reset before the state fixture is torn down.
class WeaponInfoPopupTest : public StateTest {
 protected:
  void TearDown() override {
    Engine::Reset();
    StateTest::TearDown();
  }
  // The popup on a fresh scene of `width` x `height`, laid out.
  static WeaponInfoPopup* Open(int width, int height, ui::Canvas** canvas_out = nullptr) {
    test_support::ResetHeadlessUiScene(width, height);
    ui::fonts::EnsureSystemFonts();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup);
    // MakeTemplate returns a builder, and the second pair of brackets runs it to make the object.
    GameObject* go = WeaponInfoPopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* popup = go->GetComponent<WeaponInfoPopup>();
    popup->Init({});
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    if (canvas_out) *canvas_out = canvas;
    return popup;
  }
};

TEST_F(WeaponInfoPopupTest, TitleRowsAndCloseFitEveryPhoneShapeWithReadableText) {
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    ui::Canvas* canvas = nullptr;
    WeaponInfoPopup* popup = Open(shape.width, shape.height, &canvas);
    GameObject* go = popup->gameObject();
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    // The parts have different component types, so each is cast to the common base to share one
    // list.
    for (const Component* c : {static_cast<const Component*>(popup->TitleText.get()),
                               static_cast<const Component*>(popup->CloseButton.get()),
                               static_cast<const Component*>(popup->LevelText.get())})
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(c->gameObject()), shape)) << c->gameObject()->name() << " at " << at;
    // The panel is looked up by name and used without a null check, so renaming that child breaks
    // this line.
    auto* panel = ui::RectTransform::On(go->transform()->Find("Panel")->gameObject());
    EXPECT_TRUE(test_support::OnScreen(panel, shape)) << "the panel at " << at;
    EXPECT_GE(test_support::SmallestTextSize(go, canvas->transform()), 20.f) << at;
  }
}

TEST_F(WeaponInfoPopupTest, ALongRowHeadingShrinksOnOneLineInsideItsRow) {
  WeaponInfoPopup* popup = Open(720, 1280);
  // The last heading has no spaces to break at. The escapes take exactly four digits, so the
  // letter c after the first one is not read as part of it.
  const char* headings[] = {"Damage per hit", "N\u00e4chster Meilenstein bei Level", "\u6b21\u306e\u30de\u30a4\u30eb\u30b9\u30c8\u30fc\u30f3\u30ec\u30d9\u30eb\u307e\u3067"};
  for (const char* text : headings) {
    ui::Label* head = popup->DamageHeaderText.get();
    ASSERT_NE(head, nullptr);
    Loc::SetText(*head, text);
    // The layout is read only after frames have run with the new text.
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    const ui::TextLayout& lay = head->CurrentLayout();
    // Wrapping could also make a long heading fit, so the single line is checked apart from the
    // fit and the width.
    EXPECT_EQ(lay.lines.size(), 1u) << text << ": a second line runs out of the row";
    EXPECT_TRUE(lay.fits) << text;
    EXPECT_LE(lay.width, head->rectTransform()->rect().width + 0.5f) << text << ": runs into the value";
  }
}

}  // namespace
}  // namespace orv::test
