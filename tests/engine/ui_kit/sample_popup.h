#pragma once
// The small popup the kit suites build: a title, a line of body text with icons and two buttons,
// on a popup layer above a HUD with a few bright elements for the backdrop to dim.
#include "engine/ui/kit/kit.h"

namespace orv::ui::kit::testing {

struct SamplePopup {
  Canvas* hud = nullptr;
  Canvas* layer = nullptr;
  PopupElement popup;
  ButtonElement later, upgrade;
  LabelElement body;
  int later_clicks = 0, upgrade_clicks = 0;
};

inline void BuildSamplePopup(SamplePopup& s) {
  InstallIconSheet();
  s.hud = MakeCanvas(CanvasPreset::Hud);
  // A HUD strip with a credits readout, so the dimming shows over something bright.
  auto bar = Box(s.hud, Theme::Current().palette.raised, "Top Bar").Dock(RectTransform::Edge::Top, 120);
  Label(bar, SpriteTag(kIconCredits) + " 12,480", TextStyle::Number)
      .Dock(RectTransform::Edge::Left, 360, 24)
      .Align(HAlign::Left)
      .Color(Theme::Current().palette.credits);
  Box(s.hud, Theme::Current().palette.credits, "Gold Block").Anchor({0.5f, 0}).Size(720, 200).Pos(0, 0);

  s.layer = MakeCanvas(CanvasPreset::Popup);
  s.popup = Popup(s.layer, "Drill Upgrade", {600, 460});
  s.body = Label(s.popup.body(), "Drills dig " + SpriteTag(kIconEnergy) + " twice as fast for the next hour.",
                 TextStyle::Body)
               .Wrap()
               .Align(HAlign::Center);
  Label(s.popup.body(), "Cost: " + SpriteTag(kIconCredits) + " 1,200", TextStyle::Number)
      .Color(Theme::Current().palette.credits);
  s.later = Button(s.popup.buttons(), "Later", Accent::Action, ButtonKind::Secondary).OnClick([&s] { ++s.later_clicks; });
  s.upgrade = Button(s.popup.buttons(), "Upgrade", Accent::Action).OnClick([&s] { ++s.upgrade_clicks; });
  s.popup.Show();
}

}  // namespace orv::ui::kit::testing
