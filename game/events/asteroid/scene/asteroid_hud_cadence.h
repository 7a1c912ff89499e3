#pragma once
// When the asteroid HUD reads what is costly or noisy to read every frame, on unscaled time: the
// wallets at most ten times a second (at once when gems are held or released), the rank at most
// every 2 s and whenever board data arrives, the upgrades badge at most twice a second. Enabling
// the HUD makes everything due at once.
namespace orv::events {

class AsteroidHudCadence {
 public:
  static constexpr double kWalletSeconds = 0.1, kRankSeconds = 2, kBadgeSeconds = 0.5;

  struct Due {
    bool wallet = false, rank = false, badge = false;
  };

  void Reset() { wallet_ = rank_ = badge_ = kNever; }
  void WalletNow() { wallet_ = kNever; }
  void BoardArrived() { rank_ = kNever; }
  // What is due at `now`; each due read is scheduled its period ahead.
  Due Frame(double now);

 private:
  static constexpr double kNever = -1e300;
  static bool Take(double& next, double now, double period);
  double wallet_ = kNever, rank_ = kNever, badge_ = kNever;
};

}  // namespace orv::events
