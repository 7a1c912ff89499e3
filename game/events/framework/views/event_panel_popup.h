#pragma once
// The base of a mode's own event popups on the shared frame: a value table and a column of cards
// laid on the panel, one redraw a frame after any change the popup watches plus, when asked, one
// each whole second of the mode's clock for its countdowns, and a layout hook for the room's shape
// (wide or tall) before the frame's fit.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/layout.h"
#include "game/events/framework/views/event_popup.h"
#include "game/events/framework/views/info_row.h"

namespace orv::events {

class EventPanelPopup : public EventPopup {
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
  // Where a card's description starts under its name.
  static constexpr float kDescriptionTop = 54;
  // A shop's or an upgrade list's card: the name, two lines of description and the detail line.
  static constexpr float kListCardHeight = 168;
  // A panel holding `count` such cards from `top` down: the height a tall screen shows them all at.
  static float CardListPanelHeight(float top, int count);

  void Init(Action on_complete) override;
  void Update() override;
  // Lays the popup out for its room's shape before the frame's fit.
  void LateUpdate() override;
  void OnDestroy() override;
  // Redraws from the mode's state now.
  virtual void Render() = 0;
  // The panel's rectangle (the title's parent).
  ui::RectTransform* PanelRect() const;

 protected:
  // Connects the change signals that mark the popup for a redraw (Watch each one); called by Init
  // after every earlier connection was dropped.
  virtual void Subscribe() {}
  void Watch(Connection c) { changed_.push_back(std::move(c)); }
  void MarkDirty() { dirty_ = true; }
  // The mode's clock in whole seconds, read each frame when per_second_ is set (none: no clock).
  virtual std::optional<std::int64_t> NowSeconds() const { return std::nullopt; }

  // Rows of header and value from `top` down the panel, `height` each.
  void BuildTable(kit::ImageElement& panel, float top, int count, float height = 52);
  // Cards from `top` down the panel, or into a scrolling list when `scroll` is set: one column on
  // a tall screen, two on a wide one (the panel widens for them), so a landscape screen shows more
  // than two cards at once.
  void BuildCards(kit::ImageElement& panel, float top, float bottom, int count, float height, bool scroll,
                  kit::Accent accent);
  void ShowRows(const std::vector<InfoRow>& rows);
  void ShowCard(std::size_t i, const std::string& name, const std::string& description,
                const std::string& detail, const std::string& button, bool interactable);
  // A collector's body: `rows` of values from under the title, one offer card under them and the
  // collect button at the foot, redrawn each second; returns the button.
  ui::Button* BuildCollector(kit::ImageElement& panel, int rows);
  // Tall: the table over the offer and the collect button. Wide: the table on the left, the offer
  // and the collect button on the right, in a panel that fits a landscape screen unscaled.
  void LayOutCollector(bool wide, Vec2 tall_size, Vec2 wide_size, int rows, ui::Button* collect);
  // Called at the first frame and whenever the room turns wide (landscape) or tall: a popup with a
  // wide arrangement of its own moves its parts here, so it fits a short screen without shrinking
  // its text.
  // The default arranges a scrolling list of cards in one or two columns.
  virtual void LayOut(bool wide);
  // The scrolling list's columns for the room's shape (nothing without one).
  void LayOutCardColumns(bool wide);
  // The scrolling list's cards `height` tall (a card laid out since keeps its detail line at the foot).
  void SetCardHeight(float height);
  float CardHeight() const { return card_height_; }
  // The lines the card's description takes at its width in the list (0 without a list).
  int DescriptionLines(std::size_t card, const std::string& text);
  // Another subsystem's warning toast, with the key's text.
  static void Toast(const std::string& key) { Warn(key); }
  bool per_second_ = false;

 private:
  void Unsubscribe();
  // Two lines without a detail line; with one, what the card's height leaves above it.
  static float DescriptionHeight(const Card& c, bool detail_line);
  std::vector<Connection> changed_;
  bool dirty_ = false;
  std::int64_t shown_second_ = -1;
  int shape_ = -1;  // 1 wide, 0 tall, -1 not laid out yet
  Ref<ui::GridLayoutGroup> card_grid_;
  float card_height_ = 0, tall_width_ = 0;
};

}  // namespace orv::events
