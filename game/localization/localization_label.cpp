// The parts of Loc that write into labels.
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/localization/loc_arabic.h"
#include "game/localization/localization.h"

namespace orv {

void Loc::SetText(ui::Label& label, std::string_view text) {
  EnsureLoaded();
  if (CurrentLanguage().IsRightToLeft && LocArabic::ContainsArabic(text)) {
    if (!label.isRightToLeft()) label.setRightToLeft(true);
    label.setText(LocArabic::Prepare(text));
    return;
  }
  if (label.isRightToLeft()) label.setRightToLeft(false);
  // The label's own upper-case style uses the invariant mapping, which keeps i and ı as I.
  if (label.HasStyle(ui::kStyleUpperCase) && Language() == "tr") {
    label.setText(UpperOutsideTags(text, CasingCulture()));
    return;
  }
  label.setText(text);
}

namespace {
// Whether a label of the current language draws `text` right to left (Arabic in Arabic).
bool RightToLeft(std::string_view text) {
  return Loc::CurrentLanguage().IsRightToLeft && LocArabic::ContainsArabic(text);
}

void SetDirection(ui::WorldLabel& label, bool rtl) {
  if (label.block().settings.right_to_left == rtl) return;
  label.block().settings.right_to_left = rtl;
  label.block().Invalidate();
}
}  // namespace

void Loc::SetText(ui::WorldLabel& label, std::string_view text) {
  const bool rtl = RightToLeft(text);
  SetDirection(label, rtl);
  label.setText(rtl ? LocArabic::Prepare(text) : std::string(text));
}

void Loc::SetPlainText(ui::Label& label, std::string_view text) {
  const bool rtl = RightToLeft(text);
  if (label.isRightToLeft() != rtl) label.setRightToLeft(rtl);
  label.SetPlainText(rtl ? LocArabic::Prepare(text) : std::string(text));
}

void Loc::SetPlainText(ui::WorldLabel& label, std::string_view text) {
  const bool rtl = RightToLeft(text);
  SetDirection(label, rtl);
  label.SetPlainText(rtl ? LocArabic::Prepare(text) : std::string(text));
}

void Loc::SetPlaceholder(ui::InputField& field, std::string_view key) {
  if (auto* label = dynamic_cast<ui::Label*>(field.placeholder())) Set(*label, key);
}

void Loc::SetPrice(ui::Label& label, std::string_view price, std::string_view currency_code) {
  const ui::Font* font = label.font() ? label.font().get() : ui::fonts::Default().get();
  SetText(label, PriceForFont(price, currency_code, font));
}

}  // namespace orv
