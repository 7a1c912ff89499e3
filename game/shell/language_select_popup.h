#pragma once
// Language selection: the list of the thirteen languages (each in its own name, with a flag), and
// the switch that stores the choice, loads its table and rebuilds the game screen by reloading the
// gameplay scene so every text is written again in the new language.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "game/localization/localization.h"
#include "game/ui/popup.h"
#include "game/ui/popup_kind.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv {

namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

struct LanguageSwitch {
  static constexpr const char* kSceneName = "GameplayScene";
  // Switches to `code` (any case of a listed code). Nothing at all happens for an unsupported code
  // or the current language; returns whether a switch started.
  static bool Apply(std::string_view code);
};

// One row of the list.
class LanguageItemUI final : public Component {
 public:
  Ref<ui::Button> Button;
  Ref<ui::Label> NameText;
  Ref<ui::Image> BackgroundImage;
  SpritePtr UnselectedSprite, SelectedSprite;
  Ref<ui::Image> FlagImage;  // optional

  const std::string& Code() const { return code_; }
  bool selected() const { return selected_; }

  void Setup(const Loc::LanguageInfo& language, SpritePtr flag, bool selected,
             std::function<void(const std::string&)> on_clicked);
  void SetSelected(bool selected);

 private:
  std::string code_;
  bool selected_ = false;
  std::function<void(const std::string&)> on_clicked_;
};

class LanguageSelectPopup final : public gameui::Popup {
 public:
  static constexpr const char* kPopupName = "LanguageSelectPopup";
  struct LanguageFlag {
    std::string Code;
    SpritePtr Flag;
  };

  // Shows the list through the popup factory; `on_closed` runs when it closes (not on a switch,
  // which reloads the scene instead).
  static void Open(std::function<void()> on_closed = {});
  // The popup's tree (the factory's template), not yet initialised.
  static Template MakeTemplate();
  // The factory's template, where none is installed; the canvas keeps it.
  static void InstallTemplate(gameui::GamePopupController& popups);
  static const gameui::PopupKind Kind;
  // The row template.
  static Template MakeItemTemplate();

  Ref<ui::Label> TitleText;
  Ref<ui::Button> CloseButton;
  Ref<Transform> ItemContainer;
  Template ItemPrefab;
  std::vector<LanguageFlag> Flags;

  // Stores the completion and builds the rows.
  void Init(Action on_complete) override;
  void OnItemClicked(const std::string& code);
  // Closes through the popup stack, unless a switch has started.
  void Close();
  bool OnDarkImageClicked() override { return !applying_ && closeOnClickDark; }

  const std::vector<Ref<LanguageItemUI>>& items() const { return items_; }
  bool applying() const { return applying_; }

 private:
  void BuildRows();
  std::vector<Ref<LanguageItemUI>> items_;
  bool applying_ = false;
};

// The flag drawn for each listed language, in the list's order.
std::vector<LanguageSelectPopup::LanguageFlag> LanguageFlags();

}  // namespace orv
