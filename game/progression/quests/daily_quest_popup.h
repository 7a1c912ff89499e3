#pragma once
// The quest screens: the HUD button with its badge, the popup with the daily and achievement
// tabs on recycled-row lists, one row component per daily task (also the complete-all bonus) and
// per achievement, and the texts they show. The popup opens through the popup factory
// (installed by InstallQuestScreens).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "engine/render/sprite.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/quests/quest_config.h"
#include "game/hud/hud_icons.h"
#include "game/ui/popup.h"

namespace orv {
namespace widgets {
class NotificationUI;
class VirtualScrollList;
}  // namespace widgets
namespace gameui {
class GameplayUI;
class GamePopupController;
}
}  // namespace orv

namespace orv::progression {

class QuestFormat {
 public:
  using Keys = std::pair<std::string, std::string>;
  using KeyCache = std::unordered_map<std::string, Keys>;
  static inline KeyCache DailyKeys;
  static inline KeyCache AchievementKeys;

  static std::string DailyName(const DailyQuestDef& def);
  static std::string DailyDescription(const DailyQuestDef& def);
  static std::string AchievementName(const AchievementDef& def, const AchievementTierDef& tier);
  static std::string AchievementDescription(const AchievementDef& def, const AchievementTierDef& tier);
  // "12/300": the shown value never passes the target.
  static std::string Progress(double current, double target);
  static float Fraction(double current, double target);
  static std::string Amount(double value);
  static std::string ThresholdArg(const std::string& metric_key, double threshold);
  static const Keys& KeysOf(KeyCache& cache, const std::string& prefix, const std::string& id);
};

class QuestReward {
 public:
  // The reward followed by the gem icon ("25<sprite=1>").
  static std::string GemText(std::int32_t reward, ui::Label* label);
};

class DailyQuestElementUI final : public Component {
 public:
  Ref<ui::Image> BackgroundImage;
  SpritePtr BackgroundClaimableSprite, BackgroundDisabledSprite;
  Ref<ui::Label> NameText, DescriptionText, ProgressText, ClaimButtonText;
  Ref<ui::Button> ClaimButton;
  Ref<ui::Image> ClaimButtonImage;
  SpritePtr ClaimableSprite, DisabledSprite;
  Ref<widgets::NotificationUI> Notification;
  Ref<ui::RectTransform> ProgressFill;
  Ref<GameObject> ClaimedMark;

  void Bind(const std::string& task_id);
  void OnClaimClicked();
  const std::string& taskId() const { return task_id_; }

 private:
  std::string task_id_;
};

class AchievementElementUI final : public Component {
 public:
  Ref<ui::Image> BackgroundImage;
  SpritePtr BackgroundClaimableSprite, BackgroundDisabledSprite;
  Ref<ui::Label> NameText, DescriptionText, ProgressText, ClaimButtonText;
  Ref<ui::Button> ClaimButton;
  Ref<ui::Image> ClaimButtonImage;
  SpritePtr ClaimableSprite, DisabledSprite;
  Ref<widgets::NotificationUI> Notification;
  Ref<ui::RectTransform> ProgressFill;
  Ref<GameObject> CompletedMark;
  std::vector<Ref<ui::Image>> Dots;
  Color DoneColor{0.3f, 0.8f, 1, 1};
  Color NotDoneColor{0.35f, 0.35f, 0.4f, 1};
  Color CurrentColor{0.35f, 0.35f, 0.4f, 1};

  void Bind(const AchievementDef* def);
  void OnClaimClicked();
  const std::string& groupId() const { return group_id_; }

 private:
  std::string group_id_;
};

class DailyQuestPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  enum class Tab : std::int32_t { Daily = 0, Achievements = 1 };
  // Raised whenever a quest popup object goes away.
  static inline Signal<> Closed;

  static Template MakeTemplate();

  Ref<ui::Button> DailyTabButton, AchievementsTabButton;
  Ref<ui::Image> DailyTabBackground, AchievementsTabBackground;
  SpritePtr DailyTabSelectedSprite, DailyTabUnselectedSprite, AchievementsTabSelectedSprite,
      AchievementsTabUnselectedSprite;
  Ref<widgets::NotificationUI> DailyTabNotification, AchievementsTabNotification;
  Ref<widgets::VirtualScrollList> DailyList, AchievementsList;
  Ref<GameObject> DailyRoot, AchievementsRoot;
  Ref<DailyQuestElementUI> CompleteAllElement;
  Ref<ui::Button> CloseButton;
  Ref<ui::Label> TitleText, DailyTabButtonText, AchievementsTabButtonText;

  void Awake() override;
  void Init(Action on_complete) override;
  void Close();
  void SelectTab(Tab tab);
  void RefreshNotifications();
  void OnDestroy() override;

  Tab tab() const { return tab_; }
  const std::vector<std::string>& dailyIds() const { return daily_ids_; }
  const std::vector<const AchievementDef*>& achievements() const { return achievements_; }

 private:
  void SetStaticTexts();
  void BuildDailyOrder();
  void BuildAchievementOrder();
  void BindCompleteAll();
  void OnMetricsChanged();

  Tab tab_ = Tab::Daily;
  std::vector<std::string> daily_ids_;
  std::vector<const AchievementDef*> achievements_;
  bool subscribed_ = false;
  std::vector<Connection> links_;
};

class DailyQuestButtonUI final : public Component {
 public:
  Ref<ui::Button> Button;
  Ref<widgets::NotificationUI> Notification;

  void Awake() override;
  void OnEnable() override;
  void Open();
  void RefreshNotification();
};

// The HUD's quest button under `parent` (a square icon button with its badge).
DailyQuestButtonUI* BuildDailyQuestButton(Transform* parent);
// The quest button's slot in the HUD's icon column.
inline constexpr gameui::IconSlot kQuestIconSlot = gameui::IconSlot::Head1;
// Claims the slot, builds the button there and has it wait for onboarding's reveal; the handles
// end the claim. Nothing (no handles) without the HUD's column or with the slot taken.
[[nodiscard]] HookHandles PlaceQuestButton(gameui::GameplayUI* hud);

// Puts the quest popup's template into the popup factory and the quest system's hooks into the
// state library, and applies the fetched remote switch for achievements when the remote
// configuration answered (`remote`: its values); the gameplay scene calls it once.
// Sets the popup's template only where none is, kept by the canvas: screens built without the
// feature list (scenarios, tests); the feature entry installs it first with InstallQuestPopups.
void InstallQuestScreens(gameui::GameplayUI* hud, const Json* remote = nullptr);
// The quest popup's template, held by the caller's handles.
[[nodiscard]] HookHandles InstallQuestPopups(gameui::GamePopupController& popups);

}  // namespace orv::progression
