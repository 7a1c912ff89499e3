#pragma once
// Screen-space pop-ups on the HUD canvas over every paid cell: "+N CR" for credits, "+N EN" for
// energy. They show what the reward router actually paid (after the multiplier stack, gold
// multiplier and skill factors), so they agree with the wallet and with the floating texts. A
// frame shows at most MaxPerFrame pop-ups; further payments of that frame add into the frame's
// last pop-up of their kind, a payment whose pop-up would overlap a young one of its kind adds
// into it, one that would land on an older pop-up starts a line under it (or adds into it where
// no line is free), and at most MaxLive of a kind are on screen (more add into the youngest), so
// ten weapons firing at once read as a few separate numbers, never as one blob. While the world's
// floating texts show over the cells, the pop-ups rise in the room under them. They show only in
// the part of the screen their camera draws into (the run's view), as the planet does, so none
// draws over the bars or the weapon list beside the view.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/bignum.h"
#include "game/mining/planet_frame.h"

namespace orv {
class Camera;
namespace ui {
class Label;
class RectTransform;
}  // namespace ui
}  // namespace orv

namespace orv::run {

class RewardRouter;

class CreditPopupSpawner final : public Component {
 public:
  Color PlainColor{1, 0.85f, 0.3f, 1};
  std::string Format = "+{0} CR";
  std::string EventFormat = "+{0} SCR";
  Vec2 Offset{0, 20};
  Color GoldColor{1, 0.95f, 0.45f, 1};
  std::string GoldFormat = "+{0} CR";
  std::string EventGoldFormat = "+{0} SCR";
  Color EnergyColor{0.5f, 0.85f, 1, 1};
  std::string EnergyFormat;  // empty: the language's energy text ("+{0} EN" in English)
  int MaxPerFrame = 6;
  // A payment whose pop-up would overlap (within MergeBox, canvas units, centre to centre) one of
  // its kind at most MergeWindow seconds old adds into it.
  Vec2 MergeBox{260, 48};
  float MergeWindow = 0.25f;
  int MaxLive = 5;
  float FontSize = 30;
  float Life = 0.9f;
  float Rise = 70;  // canvas units over the life
  // The world's floating texts tell the same payment over the cell; a pop-up keeps this far
  // under their lowest edge for its whole rise, so the two never meet.
  float TextGap = 8;

  // The y (canvas units) where a pop-up of `height` that rises `rise` starts so that its top at
  // the end of the rise stays `gap` under `text_floor`, the floating texts' lowest edge.
  static float StartUnderTexts(float text_floor, float height, float rise, float gap) {
    return text_floor - gap - rise - height / 2;
  }

  // The rectangle the pop-ups live in (null: this object's own) and the camera that projects
  // cells (null: the main camera).
  ui::RectTransform* Parent = nullptr;
  Camera* ViewCamera = nullptr;

  // Follows one planet's payments; binding the same router again changes nothing.
  void Bind(const PlanetFrame* frame, RewardRouter* router);
  void Unbind();

  struct Popup {
    ui::Label* Label = nullptr;
    ui::RectTransform* Rect = nullptr;  // the label's
    BigDouble Amount;
    std::string Format;
    float Age = 0;
    bool Energy = false;
    int Kind = 0;
    bool Live = false;
    Vec2 At{};
    // Payments merged into it since its text was last written.
    bool TextStale = false;
  };
  const std::vector<Popup>& Popups() const { return popups_; }
  int LiveCount() const;

  void Step(float dt);
  // Writes the text of every pop-up that payments were merged into: a blast merges hundreds of
  // payments in one frame, and the text is notated once for all of them, in LateUpdate (and before
  // the next step, for payments made later in the frame).
  void FlushTexts();
  // Clips the pop-ups' rectangle to the part of the screen the camera draws into (a mask on the
  // rectangle, added once); done every late frame, so the clip follows the camera's viewport.
  void ClipToView();
  // The mask's padding (left, bottom, right, top) that leaves of `rect` only the view between
  // `view_min` and `view_max` (all in the rectangle's own units); never negative.
  static Vec4 ViewPadding(const Rect& rect, Vec2 view_min, Vec2 view_max);
  void Update() override;
  void LateUpdate() override {
    FlushTexts();
    ClipToView();
  }
  void OnDestroy() override { Unbind(); }

 private:
  // kind: 0 plain, 1 gold, 2 energy.
  void Show(int x, int y, const BigDouble& amount, const std::string& format, const Color& colour, int kind);
  // What projects a cell into the pop-ups' rectangle, looked up once per payment.
  struct View {
    const Camera* Cam = nullptr;
    ui::RectTransform* Parent = nullptr;
    const Camera* UiCam = nullptr;
  };
  std::optional<View> CurrentView() const;
  // A world point in the pop-ups' rectangle, as ui::ScreenPointToLocalPointInRectangle places it
  // but with the rectangle's inverse kept: that inverts the matrix on every call, two calls a
  // payment, and the rectangle hardly ever moves.
  bool Place(const View& view, Vec2 world, Vec2* local);
  const Matrix4x4& ParentInverse(const Transform& parent);
  static void Merge(Popup& p, const BigDouble& amount) {
    p.Amount += amount;
    p.TextStale = true;
  }

  const PlanetFrame* frame_ = nullptr;
  RewardRouter* router_ = nullptr;
  Connection credit_link_, energy_link_;
  std::vector<Popup> popups_;
  std::int64_t frame_of_count_ = -1;
  int shown_this_frame_ = 0;
  int last_credit_ = -1, last_energy_ = -1;
  // The parent's world matrix the inverse was worked out from: the same bits, the same inverse.
  bool inverse_valid_ = false;
  Matrix4x4 inverse_of_{}, inverse_{};
};

}  // namespace orv::run
