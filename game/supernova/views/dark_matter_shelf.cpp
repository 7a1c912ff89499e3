// The supernova layer's shelf of the Shop tab's page: the dark-matter pack's card among the paid
// offers, while the layer offers one.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/monetisation/views/store_shelves.h"
#include "game/mining/sector_progress.h"
#include "game/supernova/views/dark_matter_pack_card.h"

namespace orv {
namespace {

using monetisation::DarkMatterPackCardUI;
using monetisation::StoreShelfParts;

class DarkMatterShelf final : public monetisation::StoreShelfView {
 public:
  explicit DarkMatterShelf(const StoreShelfParts& parts) : relayout_(parts.relayout) {
    monetisation::OfferElementUI* dm =
        parts.add_offer(DarkMatterPackCardUI::ProductOf(false), "", "", ui::kit::Theme::Current().palette.action);
    card_ = Ref<DarkMatterPackCardUI>(dm->gameObject()->AddComponent<DarkMatterPackCardUI>());
    card_->Offer = Ref<monetisation::OfferElementUI>(dm);
  }

  void Init() override {
    if (!card_) return;
    card_->Init();
    GameObject* owner = card_->gameObject();
    subs_.emplace_back(card_->Changed.Connect(owner, [this] {
      if (relayout_) relayout_();
    }));
    // A new galaxy can open the supernova layer.
    subs_.emplace_back(run::SectorProgress::GalaxyChanged().Connect(owner, [this] {
      if (card_) card_->Refresh();
    }));
  }

 private:
  Ref<DarkMatterPackCardUI> card_;
  std::function<void()> relayout_;
  std::vector<ScopedConnection> subs_;
};

const monetisation::StoreShelfRegistration kDarkMatterPack({
    .place = monetisation::StoreShelfPlace::PaidOffers,
    .build = [](const StoreShelfParts& parts) -> std::unique_ptr<monetisation::StoreShelfView> {
      if (!parts.add_offer) return nullptr;
      return std::make_unique<DarkMatterShelf>(parts);
    },
});

}  // namespace
}  // namespace orv
