#pragma once
// The main HUD of the gameplay scene: wallet and run-progress readouts, holds that keep part of a
// reward out of a readout until its icons arrive (or count it up after a payout popup), the tab
// badges, pointers and reveals the features register (HudTabs), milestone toasts and the
// full-screen fade.
//
// Often-changing wallets (credits, energy) only mark their readout dirty; it is redrawn once,
// late in the frame. Every hold ends by itself after a fixed time, so a readout never stays wrong.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/hook.h"
#include "engine/platform/bignum.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/hud/hud_modes.h"
#include "game/hud/hud_tabs.h"
#include "game/hud/icons_ui.h"
#include "game/hud/tab_bar_ui.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/hud/minimap_ui.h"

namespace orv {
class GameController;
}
namespace orv::run {
class MiningGrid;
}

namespace orv::gameui {

// What the HUD asks of systems that are not part of it. Every hook may be unset: wallets then
// read empty. The tabs' badges, pointers and reveals are registered entries (HudTabs).
struct HudHooks {
  // The credit wallet a mode's layout shows in its own readout (GameplayUI::ModeCreditText), by
  // mode id; each mode fills its own.
  struct EventWallet {
    std::function<BigDouble()> Balance;
    std::function<std::string(const BigDouble&)> Format;
    std::function<bool()> ShopOpen;  // payouts wait while the mode's shop popup is open
  };
  static inline std::array<EventWallet, events::kMaxEventModes> Wallets{};
  // A stray id reads and writes a spare wallet that no layout shows.
  static EventWallet& Wallet(events::EventModeId m) {
    static EventWallet spare;
    const auto i = static_cast<std::size_t>(m);
    return i < Wallets.size() ? Wallets[i] : spare = {};
  }
  // One readout of an event mode's wallet on the main HUD: its glyph, tint and text now.
  struct ModeWallet {
    int glyph = 1;  // kIconGem
    Color color = Color::white();
    std::function<std::string()> text;
  };
  // Each mode answers its own wallets; the HUD's one active mode shows them in the wallet row
  // under the run strip (none answered: the row stays hidden).
  static inline events::ModeHook<std::vector<ModeWallet>(events::EventModeId)> ModeWallets{"HudHooks::ModeWallets"};
  // The event economy's gem wallet and the name of the planet it plays, read while a layout on
  // the main run is on; the mode that plays there answers them.
  static inline Hook<std::int64_t()> EventGemBalance{"HudHooks::EventGemBalance"};
  static inline Hook<std::string()> EventPlanetName{"HudHooks::EventPlanetName"};

  // Whether onboarding has revealed the boost (unset: revealed); the boost button follows it.
  static inline Hook<bool()> IsBoostVisible{"HudHooks::IsBoostVisible"};
  // Told of every layout switch (the icon column's latch and the features' widgets that follow it).
  // The mode is told by its id; its descriptor names it.
  static inline Hook<void(events::EventModeId mode, bool on)> EventLayoutChanged{"HudHooks::EventLayoutChanged"};

  // Clears every hook and drops the tabs' registered entries (HudTabs).
  static void Reset();
};

// The toast widget of a layout.
class MilestoneToastSink {
 public:
  virtual ~MilestoneToastSink() = default;
  virtual void Show(const std::string& message, bool strip_shown) = 0;
};

class GameplayUI final : public Component {
 public:
  using EventModeId = events::EventModeId;
  static inline GameplayUI* Instance = nullptr;
  // The event mode whose layout is on (none: the main run's); changed only through SetEventMode,
  // which the mode switch calls (EventModeHooks::SetHudMode).
  static inline std::optional<EventModeId> ActiveMode;
  static bool InMode(EventModeId m) { return ActiveMode == m; }
  // A mode with a screen of its own over the run's.
  static bool InOverlayMode() { return ActiveMode && HudModes::Is(*ActiveMode, HudModeEntry::Layout::Overlay); }
  // A mode whose scene shows none of the main run's HUD but what it keeps.
  static bool InHideAllMode() { return ActiveMode && HudModes::Is(*ActiveMode, HudModeEntry::Layout::HideAll); }
  // A mode that plays on the main run's planet with the event economy's readouts.
  static bool InMainRunMode() { return ActiveMode && HudModes::Is(*ActiveMode, HudModeEntry::Layout::OnMainRun); }

  static constexpr float GemHoldMaxSeconds = 6.0f;
  static constexpr float CreditHoldMaxSeconds = 8.0f;
  static constexpr float CreditCountUpSeconds = 1.0f;
  static constexpr float CreditPunchSeconds = 0.6f;
  static constexpr float CreditPunchUpSeconds = 0.24f;
  static constexpr float CreditPunchPeakScale = 1.12f;
  static constexpr float ReadoutPunchStrength = 0.12f, ReadoutPunchDuration = 0.16f;
  static inline const Color CreditPunchColor{229 / 255.f, 243 / 255.f, 107 / 255.f, 1};

  // A readout's scale-and-colour punch, run by the late frame on unscaled time.
  struct Punch {
    double Start = -1;  // < 0: idle
    float Duration = 0;
    bool Coloured = false;  // the credit punch: a peak and a highlight; else a short bounce
    Color Highlight, Base;
    bool Running() const { return Start >= 0; }
  };
  // Hold and count-up of a credit readout (the main one, and each mode's own).
  struct CountUp {
    BigDouble Hold;
    double HoldExpiry = 0;
    bool ReleasePending = false;
    BigDouble Start;     // the amount the running count-up started from
    double CountStart = -1;  // < 0: no count-up running
    Punch Pop;
    Color BaseColor = Color::white();
    void Kill() {
      CountStart = -1;
      Pop.Start = -1;
    }
  };

  // Labels wired by the scene; any may be absent.
  Ref<ui::Label> GemText, CreditText, EnergyText, BoostMultiplierText;
  // The event economy's readouts, swapped in by a layout on the main run.
  Ref<ui::Label> EventCreditText, EventBoostMultiplierText, EventGemText, EventPlanetText, EventCellCountText;
  Ref<ui::Label> PlanetText, GalaxyText, CellCountText;
  // A mode's own credit readout (its HudHooks::Wallet), shown while its layout is on.
  Ref<ui::Label>& ModeCreditText(EventModeId m) { return mode_credit_text_[Slot(m)]; }
  // The active mode's wallets (HudHooks::ModeWallets), one label each, redrawn when their text
  // changes.
  Ref<ui::RectTransform> ModeWalletRow;
  const std::vector<Ref<ui::Label>>& ModeWalletTexts() const { return mode_wallet_texts_; }
  Ref<TabBarUI> TabBar;
  Ref<widgets::MinimapUI> Minimap;
  // The widget down the planet view's right edge under the minimap (the boost button), placed
  // with the minimap on every phone shape.
  Ref<GameObject> SideWidget;
  Ref<IconsUI> Icons;
  MilestoneToastSink* MilestoneToast = nullptr;
  // A layout's own toast; a mode without one shows the main toast.
  MilestoneToastSink*& ModeMilestoneToast(EventModeId m) { return mode_toasts_[Slot(m)]; }
  // The strip a feature lays across the foot of the run above the tab bar (the run's layout and the
  // milestone toast make room for it while it shows).
  Ref<GameObject> BottomStrip;
  // The full-screen reveals features lay over the HUD (hidden at Init); the main screen counts as
  // covered while one shows.
  std::vector<Ref<GameObject>> RevealPanels;
  Ref<GameObject> ShowMainPageElement;
  Ref<GameObject> LevelProgressParent;
  Ref<ui::Image> LevelProgressDarkImage;
  Ref<ui::Label> LevelProgressText;

  // Time source of the holds (unscaled seconds); tests may replace it.
  static inline Hook<double()> Now{"GameplayUI::Now"};

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void Init(GameController* controller);

  // The run driver calls this after every build of the main run's planet. With an owner (the
  // planet object holding the grid) the grid is forgotten as soon as the owner is gone.
  // `minimap` carries what the map reads of the run (the ship, its hull, the rim); the planet number
  // is filled in here.
  void OnPlanetBuilt(const run::MiningGrid* grid, const Object* owner = nullptr, widgets::MinimapSource minimap = {});
  void ForgetGrid(const run::MiningGrid* grid);

  void UpdateGemUI();
  void UpdateCreditUI();
  void UpdateEnergyUI();
  void UpdateBoostUI();
  void UpdatePlanetText();
  void UpdateGalaxyText();
  void UpdateCellCountText();
  void UpdateEventGemUI();
  void UpdateModeWallets();

  void HoldGems(std::int64_t amount);
  void ReleaseGems(std::int64_t amount);
  void HoldEventGems(std::int64_t amount, float max_seconds = GemHoldMaxSeconds);
  void RefreshEventGemHold();
  void ReleaseEventGems(std::int64_t amount);
  void HoldCredits(const BigDouble& amount);
  void ReleaseCreditsAnimated();
  void HoldWarp(CountUp& c, const BigDouble& amount);
  void ReleaseWarpAnimated(CountUp& c, ui::Label* label, Color highlight);
  // The hold and count-up of a mode's own credit readout.
  CountUp& Warp(EventModeId m) { return warps_[Slot(m)]; }

  std::int64_t GemHold() const { return gem_hold_; }
  std::int64_t EventGemHold() const { return event_gem_hold_; }
  const BigDouble& CreditHold() const { return credit_.Hold; }
  bool CreditCountUpRunning() const { return credit_.CountStart >= 0; }
  bool CreditPunchRunning() const { return credit_.Pop.Running(); }

  static Vec3 IconWorldPos(ui::Label* label);
  Vec3 GemIconWorldPos() const { return IconWorldPos(GemText.get()); }
  Vec3 EventGemIconWorldPos() const { return IconWorldPos(EventGemText.get()); }
  void PunchGemReadout();

  static bool IsTabPageOpen();
  static bool IsRevealPanelActive();
  static bool IsMainScreenCovered() { return IsTabPageOpen() || IsRevealPanelActive(); }
  static bool IsAwayFromOwnPlanet() { return ActiveMode.has_value(); }

  // The registered badges (HudTabs) on the tab bar.
  void UpdateBadges();
  // The registered reveals and pointers, then the badges.
  void ApplyOnboarding();
  void OnTabChanged(TabIds tab);

  void ShowMilestoneToast(const std::string& message);

  // The full-screen fade on the game's scaled time. A fade started during another takes over the
  // earlier fade's completion: every completion handed to a fade runs exactly once, at the end of
  // the fade that finishes.
  void FadeToBlack(float duration, std::function<void()> on_complete = {});
  void FadeFromBlack(float duration, std::function<void()> on_complete = {});
  bool IsFading() const { return fade_.running; }

  // One event mode's layout, a value per mode; its objects are wired by the scene (entries may be
  // absent). Its kind is the mode's registered one (HudModeEntry::Layout): an overlay hides the
  // run's readouts and tab bar for its own; a layout on the main run keeps the run's screen and
  // swaps readouts; a hide-all layout hides everything on the canvas but what it keeps (the
  // settings button, the mode's column button, its tab bar).
  struct EventLayout {
    std::vector<Ref<GameObject>> Hide, Show;
    std::vector<Ref<GameObject>> Keep;  // HideAll: kept on the canvas
    Ref<GameObject> TabBar;             // the mode's own tab bar
    Ref<GameObject> ShowMainPage;       // the mode's show-the-weapon-list button
    std::vector<bool> SavedStates;      // own active flags of Hide, between on and off
    bool Saved = false;
  };
  // By mode id; a mode that plays on the main run's layout leaves its slot unused.
  static constexpr std::size_t kModeCount = events::kMaxEventModes;
  EventLayout& Layout(EventModeId m) { return layouts_[Slot(m)]; }
  // The kept settings button of every hide-all layout.
  Ref<GameObject> SettingsButton;

  // The one layout switch: the active mode's layout goes off, `mode`'s goes on (none: the run's).
  // A mode without a layout of its own (or a stray id) changes nothing.
  void SetEventMode(std::optional<EventModeId> mode);
  // A hide-all layout's run hides and shows the whole canvas.
  void SetRunCanvasHidden(bool hidden);
  void SetMainPageHidden(bool hidden);
  void OnShowMainPageClicked() { SetMainPageHidden(false); }
  bool IsMainPageHidden() const { return main_page_hidden_; }
  void HideAllBut(const std::vector<GameObject*>& kept);

 private:
  // The cells pill tells the planet being mined: hidden while the HUD holds no grid (before the
  // first build, between planets), rather than shown empty; the multiplier beside it then takes
  // its place, so the run strip keeps no gap.
  void ShowCellCount(bool shown);
  void ShowModeWallets(std::optional<EventModeId> mode);
  std::vector<HudHooks::ModeWallet> mode_wallets_;
  std::vector<Ref<ui::Label>> mode_wallet_texts_;
  double Clock() const;
  void InstallFlyAndPopupHooks();
  static std::size_t Slot(EventModeId m) {
    const auto i = static_cast<std::size_t>(m);
    return i < kModeCount ? i : 0;
  }
  static bool HasLayout(EventModeId m) { return Slot(m) == static_cast<std::size_t>(m) && HudModes::HasLayout(m); }
  void SwitchLayout(EventModeId mode, bool active);
  void SetOverlayLayout(EventModeId mode, bool active);
  void SetMainRunLayout(EventModeId mode, bool active);
  void SetHideAllLayout(EventModeId mode, bool active);
  static void SaveAndHide(EventLayout& layout);
  static void Restore(EventLayout& layout);
  void SetCanvasEnabled(bool on);
  void TellLayout(EventModeId mode, bool on);
  void TickPunch(ui::Label* label, Punch& p, double now);
  void StartCreditPunch(ui::Label* label, CountUp& c, Color highlight, double now);
  void TickCountUp(CountUp& c, double now);
  void TickWarp(CountUp& c, ui::Label* label, Color highlight, bool shop_open, double now);
  void StartFade(float duration, bool to_black, std::function<void()> on_complete);
  void TickFade();

  const run::MiningGrid* grid_ = nullptr;
  std::optional<float> multiplier_x_;  // the multiplier pill's place beside the cells pill
  Ref<Object> grid_owner_;
  bool grid_owned_ = false;
  int total_solid_ = 0;
  int last_mined_shown_ = -1;
  // "/<total>" of the cell count, notated once per total: the broken count changes most frames.
  std::string total_text_;
  int total_text_of_ = -1;
  std::int64_t gem_hold_ = 0, event_gem_hold_ = 0;
  double gem_hold_expiry_ = 0, event_gem_hold_expiry_ = 0;
  Punch gem_punch_, event_gem_punch_;
  CountUp credit_;
  std::array<CountUp, kModeCount> warps_{};
  std::array<Ref<ui::Label>, kModeCount> mode_credit_text_{};
  std::array<MilestoneToastSink*, kModeCount> mode_toasts_{};
  double next_badge_poll_ = 0;
  bool credit_dirty_ = false, energy_dirty_ = false;
  bool main_page_hidden_ = false;
  std::array<EventLayout, kModeCount> layouts_{};
  HookHandle hud_mode_;
  std::vector<Ref<GameObject>> hidden_by_layout_;  // what a hide-all layout hid
  // What the reward fly reads of this HUD while it lives.
  std::unique_ptr<widgets::GemFlyHud> fly_hud_;
  struct Fade {
    bool running = false, to_black = false;
    float duration = 0, elapsed = 0;
    std::vector<std::function<void()>> completions;
  } fade_;
};

}  // namespace orv::gameui
