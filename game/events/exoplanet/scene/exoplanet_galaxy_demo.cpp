/*
 * Fills a bucket with made-up members by formula from the rank, without random numbers, so equal
 * options and configuration give an equal bucket. The constructor gives out seats in rank order
 * and keeps the player's row apart from the others. Each setter raises the revision along with its
 * change, while advancing the clock does not.
 */
#include "game/events/exoplanet/scene/exoplanet_galaxy_demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::events {
namespace {

const char* const kFirst[] = {"Nova", "Orbit", "Quasar", "Comet", "Astra", "Vega", "Lyra", "Rigel", "Sol", "Zenith",
                              "Pulsar", "Nebula", "Cosmo", "Halo", "Ion", "Kepler"};
const char* const kSecond[] = {"Rider", "Miner", "Pilot", "Hunter", "Drifter", "Seeker", "Ranger", "Voyager", "Max",
                               "Kid", "Fox", "Wolf", "42", "99", "X", "Prime"};

// Points of the member at a rank: a steep head of the bucket and a long tail.
double PointsAt(std::int32_t rank) { return std::floor(48000.0 * std::pow(0.94, rank - 1) + 40); }

}  // namespace

ExoplanetGalaxyDemo::ExoplanetGalaxyDemo(const ExoplanetEventConfig* config, Options options)
    : config_(config), options_(options) {
  // Settled before the rank, since clamping to 1..bucket_ needs an upper bound of at least 1.
  bucket_ = std::max(options_.members, 1);
  options_.own_rank = std::clamp(options_.own_rank, 1, bucket_);
  const std::int32_t count = std::max(config_->GeneratorCount(), 1);
  std::int32_t seat = 0;
  for (std::int32_t rank = 1; rank <= bucket_; ++rank) {
    if (rank == options_.own_rank) {
      own_.key = "me-uid";
      own_.name = "You";
      own_.seat = seat++;
      own_.points = PointsAt(rank);
      own_.joined_at = 1'800'000'000;
      own_.planets = options_.planets;
      continue;
    }
    ExoplanetMemberView m;
    m.key = "uid-" + std::to_string(rank);
    // 7 and 5 share no factor with 16, so 16 ranks in a row use each word once: rank 3 takes
    // indices 5 and 15, "VegaPrime".
    const auto i = static_cast<std::size_t>(rank * 7 % 16), j = static_cast<std::size_t>(rank * 5 % 16);
    m.name = rank % 23 == 0 ? std::string() : std::string(kFirst[i]) + kSecond[j];
    m.seat = seat++;
    m.points = PointsAt(rank);
    m.joined_at = 1'800'000'000 + rank * 60;
    // One orbit fewer per dozen ranks: with 5 generators, ranks 1 to 12 have 5 and rank 13 has 4.
    // Odd ranks leave one orbit empty if they have several.
    m.orbits = std::clamp(count - (rank - 1) / 12, 1, count);
    m.planets = std::clamp(m.orbits - rank % 2, 1, m.orbits);
    others_.push_back(std::move(m));
  }
}

// Stays above zero, even for an unknown planet, so that callers can divide by it.
double ExoplanetGalaxyDemo::BaseCycleSeconds(std::int32_t planet) const {
  const ExoplanetGeneratorDef* g = config_->Generator(planet);
  return g ? std::max(g->CycleSeconds, 0.01) : 1;
}

std::string ExoplanetGalaxyDemo::FormatCredits(double amount) const {
  char buf[32];
  if (amount >= 1e6) std::snprintf(buf, sizeof buf, "%.2fM ECR", amount / 1e6);
  else if (amount >= 1e3) std::snprintf(buf, sizeof buf, "%.2fK ECR", amount / 1e3);
  else std::snprintf(buf, sizeof buf, "%.0f ECR", amount);
  return buf;
}

// The last rank stays as it was; only the points move.
void ExoplanetGalaxyDemo::SetOwnPoints(double points) {
  own_.points = points;
  ++revision_;
}

double ExoplanetGalaxyDemo::PointsForRank(std::int32_t rank) const {
  // Between the member now at that rank and the one above it.
  return rank <= 1 ? PointsAt(1) + 1000 : (PointsAt(rank - 1) + PointsAt(rank)) / 2;
}

void ExoplanetGalaxyDemo::SetOrbits(std::int32_t orbits) {
  options_.orbits = orbits;
  ++revision_;
}

void ExoplanetGalaxyDemo::SetPlanets(std::int32_t planets) {
  options_.planets = planets;
  own_.planets = planets;
  ++revision_;
}

void ExoplanetGalaxyDemo::SetBoard(bool loaded) {
  options_.board = loaded;
  ++revision_;
}

}  // namespace orv::events
