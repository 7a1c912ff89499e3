#pragma once
// The dark-matter pack's offer card: the one pack the supernova layer offers now (the plain pack,
// then the epic one), its multiplier, the dark matter buying it pays at once for past supernovas,
// and its store price; hidden while the layer is locked or both packs are owned.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/views/offer_element_ui.h"

namespace orv::monetisation {

class DarkMatterPackCardUI final : public Component {
 public:
  Ref<OfferElementUI> Offer;  // name, description, price and buy button of the shown pack
  Signal<> Changed;           // the shown pack changed (or the card hid)

  static const char* ProductOf(bool epic) { return epic ? "brasko.epicdarkmatterpack" : "brasko.darkmatterpack"; }

  // A card row under `parent`, initialised.
  static DarkMatterPackCardUI* Build(ui::kit::Parent parent, float height);
  // Once: listens to the packs, the dark matter, the store and the layer's switch.
  void Init();
  void Refresh();
  bool Showing() const { return shown_ >= 0; }
  std::int32_t ShownPack() const { return shown_; }
  void OnDestroy() override;

 private:
  bool inited_ = false;
  std::int32_t shown_ = -2;
  std::vector<ScopedConnection> subs_;
};

}  // namespace orv::monetisation
