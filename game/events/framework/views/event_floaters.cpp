/*
 * Runs a fixed pool of rising texts and builds the toast pill. Float only claims a free slot and
 * records its world point; the next Step projects that point, finds the text a free place and
 * applies the fade. Slots are reused through their alive flag, so Build has to come first: with an
 * empty pool Float returns false.
 */
#include "game/events/framework/views/event_floaters.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace orv::events {

namespace kit = ui::kit;

void EventFloaters::Build(kit::Parent parent, int pool) {
  if (!floaters_.empty()) return;
  for (int i = 0; i < pool; ++i) {
    Floater f;
    f.text = kit::Label(parent, "", kit::TextStyle::Number).Anchor({0.5f, 0.5f}).Size(300, 40).Align(ui::HAlign::Center);
    f.text.object()->SetActive(false);
    floaters_.push_back(f);
  }
}

bool EventFloaters::Float(Vec3 world, const std::string& text, Color colour) {
  for (Floater& f : floaters_) {
    if (f.alive) continue;
    f.alive = true;
    f.t = 0;
    f.world = world;
    f.color = colour;
    // Lift and placed are reset because the slot may still hold those of its previous text.
    f.lift = 0;
    f.placed = false;
    f.text.Text(text).Color(colour);
    if (GameObject* go = f.text.object()) go->SetActive(true);
    return true;
  }
  return false;
}

void EventFloaters::StopAll() {
  for (Floater& f : floaters_) {
    f.alive = false;
    if (GameObject* go = f.text.object()) go->SetActive(false);
  }
}

int EventFloaters::Live() const {
  return static_cast<int>(std::count_if(floaters_.begin(), floaters_.end(), [](const Floater& f) { return f.alive; }));
}

float EventFloaters::Alpha(float t, float seconds) {
  // With a life of 2 s the fade starts at 1.1 s, and at 1.55 s the alpha is 0.5.
  return 1 - std::clamp((t - 0.55f * seconds) / (0.45f * seconds), 0.0f, 1.0f);
}

void EventFloaters::Step(float dt, Camera* cam, ui::RectTransform* root, float seconds, float rise) {
  if (!cam || !root) return;
  // The texts' boxes this frame, of the floaters already placed, to keep a new one off them.
  struct Box {
    Vec2 centre, half;
  };
  std::vector<Box> boxes;
  std::vector<Floater*> fresh;
  const auto box_of = [](Floater& f, Vec2 at) {
    ui::Label* l = f.text.label();
    const float width = l ? l->preferredWidth() : 0;
    const float height = l ? l->preferredHeight() : 0;
    return Box{at, {0.5f * (width > 0 ? width : 300), 0.5f * (height > 0 ? height : 40)}};
  };
  for (Floater& f : floaters_) {
    if (!f.alive) continue;
    f.t += dt;
    GameObject* go = f.text.object();
    // Checked before the divisions by `seconds` below, so a life of zero ends here.
    if (f.t >= seconds) {
      f.alive = false;
      if (go) go->SetActive(false);
      continue;
    }
    Vec2 local;
    // The HUD canvas draws as a screen overlay: no camera for its side of the conversion.
    if (!ui::ScreenPointToLocalPointInRectangle(root, ui::WorldToScreenPoint(cam, f.world), nullptr, &local)) continue;
    const Vec2 at{local.x, local.y + f.lift + rise * f.t / seconds};
    // New texts wait for a second pass, since placed ones later in the pool have not added their
    // boxes yet.
    if (!f.placed) {
      f.text.Pos(at.x, at.y);
      fresh.push_back(&f);
      continue;
    }
    f.text.Pos(at.x, at.y);
    f.text.Color(f.color.WithAlpha(Alpha(f.t, seconds)));
    boxes.push_back(box_of(f, at));
  }
  // Oldest first, each new one goes up a line at a time until it covers none (a full pool at most).
  for (Floater* f : fresh) {
    const ui::RectTransform* rt = f->text.rect();
    Box b = box_of(*f, rt ? rt->anchoredPosition() : Vec2{});
    // One full height is enough to clear an equal text at the same point: at 40 units high the
    // centres end 40 apart, and the strict comparison counts touching boxes as clear.
    const float step = 2 * b.half.y;
    for (std::size_t tries = 0; tries < floaters_.size(); ++tries) {
      const bool covers = std::any_of(boxes.begin(), boxes.end(), [&b](const Box& o) {
        return std::abs(o.centre.x - b.centre.x) < o.half.x + b.half.x && std::abs(o.centre.y - b.centre.y) < o.half.y + b.half.y;
      });
      if (!covers) break;
      // Kept on the floater because later frames rebuild its position from the projected point
      // plus this lift.
      f->lift += step;
      b.centre.y += step;
    }
    f->placed = true;
    f->text.Pos(b.centre.x, b.centre.y);
    f->text.Color(f->color.WithAlpha(Alpha(f->t, seconds)));
    // Added at once so that the next new text of this frame also avoids it.
    boxes.push_back(b);
  }
}

gameui::MilestoneToastUI* BuildEventToast(kit::Parent parent, const char* name, float y) {
  // The HUD's toast widget in its pill, fading on the game's time like the main run's.
  const kit::Theme& th = kit::Theme::Current();
  auto holder = kit::Rect(parent, name).Fill();
  auto box = kit::Image(holder, th.PillSprite(), th.palette.panel.WithAlpha(0.94f), "Message").Anchor({0.5f, 0})
                 .Size(620, 84).Raycast(false);
  auto text = kit::Label(box, "", kit::TextStyle::Body).Fill(ui::Padding{28, 28, 0, 0}).Align(ui::HAlign::Center);
  auto* toast = holder.object()->AddComponent<gameui::MilestoneToastUI>();
  toast->MessageRectTransform = box.rect();
  toast->CanvasGroup = box.object()->AddComponent<ui::CanvasGroup>();
  toast->Text = text.label();
  // Both heights are equal, so the toast stays at `y` whether the strip is shown or hidden.
  toast->YWhenStripShown = toast->YWhenStripHidden = y;
  toast->HideImmediate();
  return toast;
}

}  // namespace orv::events
