#pragma once
// What a player who spends every credit on weapons does at one look at the weapon list: the
// unlock row's first affordable card taken, then levels bought cheapest first while any pays.
// Shared by the programs that play the run headless, so they all buy as the list lets a player.
namespace orv::weapons {

void BuyAffordableWeapons();

}  // namespace orv::weapons
