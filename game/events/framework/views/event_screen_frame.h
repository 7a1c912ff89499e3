#pragma once
// The frame around a mode's scene and the HUD strip on it. The frame is the scene's own canvas,
// kept just below the popups, its content inside the device's safe area (re-applied when it
// changes), with the mode's rows on its weapon page above the tab bar. The strip shows what the
// mode counts: a title, a bar with its text, the rank, the running boost timers, and a home button
// while the camera is away from the own place. A mode gives the strip its look and its counters;
// the values are read again every 0.25 s of unscaled time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"

namespace orv::ui {
class Canvas;
}

namespace orv::events {

// One timer under the strip's panel, shown while it runs.
struct EventHudBoost {
  std::string name;                                // the label's object name
  std::function<double()> seconds_left;            // shown while above 0
  std::function<std::string(double seconds)> text;  // what it reads while shown
  // "x2  29:59": a multiplier and its time left.
  static EventHudBoost Timed(std::string name, std::function<double()> multiplier, std::function<double()> seconds_left);
};

// What the strip shows, each read on a refresh; a missing one leaves its text as it is.
struct EventHudCounters {
  std::function<std::string()> title;
  std::function<double()> fill;  // the bar's share, clamped to [0, 1]
  std::function<std::string()> bar_text;
  std::function<std::int32_t()> rank;  // 0 or less reads "-"
  std::vector<EventHudBoost> boosts{};  // laid side by side, in this order
  // The scene: whether one is up, whether its camera rests at home, the flight home.
  std::function<bool()> has_scene, is_home;
  std::function<void()> go_home;
};

// The mode's look of the strip.
struct EventHudLook {
  std::string panel = "EventPanel", track = "EventTrack";  // object names of the panel and the bar's track
  Color fill{1, 1, 1, 1};
  bool fill_starts_full = false;  // the bar's share before the first refresh
  std::string home_key;          // the home button's text key; empty: no home button
};

class EventHudStrip : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.25f;
  // The boost timers' place under the panel: the first at kBoostX, each next kBoostPitch on.
  static constexpr float kBoostX = 24, kBoostPitch = 206, kBoostY = -170;
  // The panel at the top left: its inset from the corner and its width (what stands at the top
  // right keeps clear of PanelRight).
  static constexpr float kPanelInset = 12, kPanelWidth = 420, PanelRight = kPanelInset + kPanelWidth;
  Ref<ui::Label> PlanetText, HomeText, EnergyText, RankText;
  // The first two boost timers (the x2 and x5 boosts of an idle mode); all of them in BoostTexts.
  Ref<ui::Label> BoostX2Text, BoostX5Text;
  std::vector<Ref<ui::Label>> BoostTexts;
  Ref<ui::RectTransform> EnergyFill;
  Ref<ui::Button> HomeButton;
  // The unscaled clock (tests set it); absent: the engine's.
  std::function<double()> clock;

  // Lays the strip over this object (filling its parent) and writes the texts.
  void Build(const EventHudLook& look, EventHudCounters counters);
  void GoHome();
  void Update() override;
  // Writes the texts now.
  void Refresh();

 private:
  double Now() const;
  EventHudCounters counters_;
  std::string home_key_;
  double next_refresh_ = 0;
  int home_shown_ = -1;
};

// The objects' names of a mode's frame.
struct EventScreenNames {
  std::string canvas, safe_area, hud, page;
};

class EventScreenFrame : public Component {
 public:
  // The share of the screen's height the weapon page (the mode's rows) reaches up to, from above
  // the tab bar: the scene keeps the rest in every shape.
  static constexpr float kWeaponPageShare = 0.42f;
  // Room the page keeps for its rows at the least: two rows (92 units and a gap of 6), so on a
  // short landscape screen the row under the first (the unlock row) shows whole.
  static constexpr float kWeaponPageRowsRoom = 2 * 92 + 6;
  // The page's padding: the tab bar (112) and its margin below, the rows' inset around them.
  static constexpr float kWeaponPageBottom = 112 + 8, kWeaponPageInset = 12;
  // The share of a safe area of `size` (canvas units) the page reaches up to; with the height of
  // the rows it holds (`rows_height` >= 0), no higher than they need, so few rows leave no empty band.
  static float WeaponPageTop(Vec2 size, float rows_height = -1);

  // The frame as a `Screen` on a new canvas under `parent` (none: the root), with a `Hud` strip:
  // `rows` fills the weapon page (false: the page is hidden), then `build_hud` lays the strip.
  template <class Screen, class Hud>
  static Screen* Build(Transform* parent, const EventScreenNames& names, const std::function<bool(Transform* rows)>& rows,
                       const std::function<void(Hud&)>& build_hud) {
    GameObject* canvas = NewCanvas(parent, names);
    auto* screen = canvas->AddComponent<Screen>();
    EventScreenFrame* frame = screen;
    Hud* hud = GameObject::Create(names.hud, frame->LaySafeArea(names)->transform())->template AddComponent<Hud>();
    frame->LayPage(names, rows);
    build_hud(*hud);
    frame->Finish(hud);
    return screen;
  }

  // The same laid into `area` (the safe area of a canvas a scene made): no canvas of its own.
  template <class Screen, class Hud>
  static Screen* BuildInto(GameObject* area, const EventScreenNames& names, const std::function<bool(Transform* rows)>& rows,
                           const std::function<void(Hud&)>& build_hud) {
    GameObject* holder = NewArea(area, names);
    auto* screen = holder->AddComponent<Screen>();
    EventScreenFrame* frame = screen;
    frame->safe_ = holder;
    frame->AdoptCanvas();
    Hud* hud = GameObject::Create(names.hud, holder->transform())->template AddComponent<Hud>();
    frame->LayPage(names, rows);
    build_hud(*hud);
    frame->Finish(hud);
    return screen;
  }

  // The minimap's place in a safe area of `size` whose page reaches up to the share `page_top`,
  // anchored and pivoted at `anchor`: on a tall screen in the top right corner with `tall_side`;
  // on a wide one beside the page's rows above the tab bar, out of the scene's view (which starts
  // at the page's top), at most `side` and centred on the page's height. `page_right` is the room
  // the page leaves at its right for it.
  static constexpr float kMinimapEdge = 16;
  struct MinimapPlace {
    Vec2 anchor, pos;
    float size = 0, page_right = 16;
  };
  static MinimapPlace MinimapPlaceFor(Vec2 size, float page_top, float side, float tall_side);
  // Keeps `map` (laid under the safe area, or an area of the same rectangle) in its place from now
  // on, at most `side` square.
  void HoldMinimap(ui::RectTransform* map, float side);

  void LateUpdate() override;
  // How far up the screen the weapon page reaches, as a share of the screen's height (0 while the
  // page is hidden): a scene keeps its view above it.
  float PageTopOnScreen() const;
  // This canvas draws one order below the popups' canvas, so every popup covers it.
  void PlaceUnder(const ui::Canvas* popup_canvas);
  ui::Canvas* Canvas() const { return canvas_.get(); }
  GameObject* SafeArea() const { return safe_.get(); }
  EventHudStrip* Strip() const { return hud_.get(); }

 protected:
  // The weapon page's rectangle and the share of the safe area it reaches up to.
  ui::RectTransform* Page() const { return page_.get(); }
  float PageTop() const { return page_top_; }
  // The page from now on no higher than rows of this height need (below 0: its full share).
  void FitPageTo(float rows_height) { rows_height_ = rows_height; }
  // The minimap's side on a tall safe area `width` wide, `side` at most (the frame's: all of it).
  virtual float TallMinimapSide(float width, float side) const { return side; }

 private:
  static GameObject* NewCanvas(Transform* parent, const EventScreenNames& names);
  static GameObject* NewArea(GameObject* area, const EventScreenNames& names);
  // The canvas the area lies in, for the page's place on the screen (its order stays the scene's).
  void AdoptCanvas();
  bool own_canvas_ = true;
  GameObject* LaySafeArea(const EventScreenNames& names);
  void LayPage(const EventScreenNames& names, const std::function<bool(Transform* rows)>& rows);
  void Finish(EventHudStrip* hud);
  Ref<ui::Canvas> canvas_;
  Ref<GameObject> safe_;
  Ref<EventHudStrip> hud_;
  Ref<ui::RectTransform> page_;
  float page_top_ = kWeaponPageShare;
  float rows_height_ = -1;
  Ref<ui::RectTransform> minimap_;
  float minimap_side_ = 0;
  Vec2 minimap_laid_for_{-1, -1};
  float minimap_page_top_ = -1;
  bool minimap_shown_ = false;
  void PlaceMinimap(Vec2 size);
};

}  // namespace orv::events
