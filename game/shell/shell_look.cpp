/*
 * Builds the shell's interface pieces in code. Fill and Box create a new child rectangle, while
 * SolidImage, PanelImage and Text add a component to a rectangle the caller already has, so the
 * rectangle comes first. ActionButton combines both kinds.
 */
#include "game/shell/shell_look.h"

#include "engine/render/sprite_factory.h"
#include "game/localization/localization.h"

namespace orv::shell_look {

ui::Canvas* MakeOverlayCanvas(const std::string& name, int sorting_order, Transform* parent) {
  GameObject* go = ui::CreateUiObject(name, parent);
  auto* canvas = go->AddComponent<ui::Canvas>();
  canvas->setSortingOrder(sorting_order);
  auto* scaler = go->AddComponent<ui::CanvasScaler>();
  scaler->setScaleMode(ui::ScaleMode::ScaleWithScreenSize);
  scaler->setReferenceResolution({720, 1280});
  // Width and height count equally; on a 1440 x 2560 screen both ratios are 2, so one unit covers
  // two pixels.
  scaler->setMatchWidthOrHeight(0.5f);
  return canvas;
}

ui::RectTransform* Fill(const std::string& name, Transform* parent) {
  auto* rt = ui::CreateUiObject(name, parent)->GetComponent<ui::RectTransform>();
  rt->Stretch();
  return rt;
}

ui::RectTransform* Box(const std::string& name, Transform* parent, Vec2 size, Vec2 pos) {
  auto* rt = ui::CreateUiObject(name, parent)->GetComponent<ui::RectTransform>();
  // With both anchors on the parent's centre, the size delta is the rectangle's actual size and
  // does not follow the parent's.
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

ui::Image* SolidImage(ui::RectTransform* rt, Color color) {
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  img->setColor(color);
  return img;
}

ui::Image* PanelImage(ui::RectTransform* rt) {
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  img->setSprite(SpriteFactory::Panel(24, kPanel, 2.0f, kPanelRim));
  // Slicing keeps the rounded corners at their own size when the panel is stretched.
  img->setType(ui::ImageType::Sliced);
  return img;
}

ui::Label* Text(ui::RectTransform* rt, const std::string& text, float size, Color color, bool bold) {
  auto* label = rt->gameObject()->AddComponent<ui::Label>();
  label->setFontSize(size);
  label->setColor(color);
  label->setAlignment(ui::HAlign::Center, ui::VAlign::Middle);
  label->setWordWrap(true);
  if (bold) label->setFontStyle(ui::kStyleBold);
  Loc::SetText(*label, text);
  return label;
}

ui::Button* ActionButton(const std::string& name, Transform* parent, const std::string& caption, Vec2 size,
                         Vec2 pos) {
  ui::RectTransform* rt = Box(name, parent, size, pos);
  auto* img = rt->gameObject()->AddComponent<ui::Image>();
  // The sprite is white so that the image colour set below decides the button's colour.
  img->setSprite(SpriteFactory::Panel(20, Color::white()));
  img->setType(ui::ImageType::Sliced);
  img->setColor(kCyan);
  auto* button = rt->gameObject()->AddComponent<ui::Button>();
  button->setTargetGraphic(img);
  // The caption gets a child of its own, since the button's object already carries the image.
  Text(Fill("Caption", rt->transform()), caption, kBodySize, kOnAction, true);
  return button;
}

}  // namespace orv::shell_look
