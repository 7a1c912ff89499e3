#pragma once
// The Shop tab's page as the review scenarios open it: over the HUD with the store's prices, 180
// gems and the x2 booster running, scrolled to `scroll` (1 the top, 0 the end). For the shop's
// own scenarios and those of the features whose shelves it shows.
namespace orv::monetisation {

void OpenStore(float scroll);

}  // namespace orv::monetisation
