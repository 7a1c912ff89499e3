#pragma once
// The exotic weapons popup: this week's weapon with the time left, its five stars (each selectable
// to preview that star's build), what the selected star gives, the shard progress toward the next
// star or mastery step, a live preview of the weapon firing (two side by side for an evolution still
// to choose), the evolution offer, which opens the evolution popup, and the calendar of coming weeks.
#include <array>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/graphic.h"
#include "game/state/records.h"
#include "game/supernova/exotic/views/exotic_preview_stage.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::exotic {

class ExoticWeaponsPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static constexpr int kStars = 5;
  static Template MakeTemplate();

  Ref<ui::Button> CloseButton, CalendarButton, EvolveButton;
  Ref<ui::Label> TitleText, WeaponNameText, TimeText, StateText, DescriptionText, DamageText, ProgressLabelText,
      ProgressAmountText, SourceText, LeftOptionText, RightOptionText;
  Ref<ui::Image> ProgressFill;
  Ref<GameObject> SingleRoot, SplitRoot;
  Ref<ui::RawImage> PreviewSingle, PreviewLeft, PreviewRight;
  std::array<Ref<ui::Button>, kStars> StarButtons;
  std::array<Ref<ui::Image>, kStars> StarImages, StarFrames, EvolutionMarks;
  // The store's offers: the exotic pack, then the epic one, then the three shard packs.
  Ref<GameObject> PackRoot, ShardPacksRoot;
  Ref<ui::Label> PackNameText, PackDescriptionText, PackPriceText;
  Ref<ui::Button> PackBuyButton;
  std::array<Ref<ui::Label>, 3> ShardPackNameTexts, ShardPackPriceTexts;
  std::array<Ref<ui::Button>, 3> ShardPackBuyButtons;

  void Init(Action on_complete) override;
  void Update() override;
  void OnDestroy() override;

  AttackKind Weapon() const { return weapon_; }
  std::int32_t SelectedStar() const { return star_; }
  void SelectStar(std::int32_t star);
  ExoticPreviewStage* Stage(int i) const { return stages_[static_cast<std::size_t>(i)].get(); }
  // The panel's height for the parts of its foot now shown, in the layout now used or the given one.
  float PanelHeight() const;
  float PanelHeight(bool wide) const;
  // Whether the two columns of a landscape screen are in use.
  bool Wide() const { return wide_; }

  Ref<ui::RectTransform> Panel;
  Ref<gameui::PopupPanelFit> Fit;

 private:
  void ShowWeapon(AttackKind kind);
  void RefreshAll();
  void RefreshTime();
  void RefreshStars();
  void RefreshInfo();
  void RefreshProgress();
  void RefreshPreview();
  void RefreshPacks();
  void BuyPack();
  void ClearPreview();
  void OnChanged();
  void OpenEvolution();
  void OpenEvolutionOf(AttackKind weapon);
  void FitFoot();
  // A part that moves between the one column and the two: its placement in each.
  struct Part {
    Ref<ui::RectTransform> rect;
    Vec2 tall_pos, tall_size, wide_pos, wide_size;
  };
  void AddPart(ui::RectTransform* r, Vec2 wide_pos, Vec2 wide_size);
  // Picks the layout for the room; true when it changed.
  bool ApplyShape();
  ExoticPreviewStage* Show(ui::RawImage* image, std::int32_t star, std::int32_t evo1, std::int32_t evo2, int slot);

  void OfferEvolution();
  AttackKind weapon_ = AttackKind::GravityClaw, choice_weapon_ = AttackKind::GravityClaw;
  float foot_top_ = 0, offer_height_ = 0, evolve_height_ = 0, foot_pad_ = 0;
  // The two columns: where the left one ends under its stars, and how far the right one's parts
  // rise from their tall places.
  float wide_left_end_ = 0, wide_shift_ = 0;
  bool wide_ = false;
  std::vector<Part> parts_;
  std::int32_t star_ = 1, owned_ = 0, shown_key_ = -1;
  float next_tick_ = 0, offer_at_ = -1;
  bool subscribed_ = false, choice_open_ = false;
  std::array<Ref<ExoticPreviewStage>, 2> stages_;
};

}  // namespace orv::exotic
