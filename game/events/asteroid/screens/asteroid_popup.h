#pragma once
// The base of the asteroid event's own popups: the event frame (panel, title, corner close, the fit
// to short and narrow screens), the run it shows, a value table and a column of cards, and one
// redraw a frame after any change of the run (gems, boosts, shop, collector, statistics) plus one a
// second for the countdowns.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/asteroid/asteroid_event.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/framework/views/event_popup.h"

namespace orv::events {

class AsteroidPopup : public EventPopup {
 public:
  struct Row {
    Ref<ui::Label> Header, Value;
  };
  struct Card {
    Ref<GameObject> Root;
    Ref<ui::Label> Name, Description, Detail;
    Ref<ui::Button> Button;
    Ref<ui::Label> ButtonText;
  };
  std::vector<Row> Rows;
  std::vector<Card> Cards;

  AsteroidPopup() { Mode = EventModeId::Asteroid; }
  // The running event (null outside the game and the scenarios).
  static AsteroidEvent* Event();
  static AsteroidRun* Run();

  void Init(Action on_complete) override;
  void Update() override;
  // Lays the popup out for its room's shape before the frame's fit.
  void LateUpdate() override;
  void OnDestroy() override;
  // Redraws from the run now.
  virtual void Render() = 0;
  // The panel's rectangle (the title's parent).
  ui::RectTransform* PanelRect() const;

 protected:
  // Rows of header and value from `top` down the panel, `height` each.
  void BuildTable(kit::ImageElement& panel, float top, int count, float height = 52);
  // Cards from `top` down the panel, or into a scrolling list when `scroll` is set.
  void BuildCards(kit::ImageElement& panel, float top, float bottom, int count, float height, bool scroll,
                  kit::Accent accent);
  void ShowRows(const std::vector<InfoRow>& rows);
  void ShowCard(std::size_t i, const std::string& name, const std::string& description,
                const std::string& detail, const std::string& button, bool interactable);
  // Called at the first frame and whenever the room turns wide (landscape) or tall: a popup with a
  // wide arrangement of its own moves its parts here, so it fits a short screen without shrinking
  // its text.
  virtual void LayOut(bool wide) { (void)wide; }
  // Another subsystem's warning toast, with the key's text.
  static void Toast(const std::string& key) { Warn(key); }
  bool per_second_ = false;

 private:
  void Subscribe();
  std::vector<Connection> changed_;
  bool dirty_ = false;
  std::int64_t shown_second_ = -1;
  int shape_ = -1;  // 1 wide, 0 tall, -1 not laid out yet
};

}  // namespace orv::events
