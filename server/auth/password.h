#pragma once
// Password hashes: argon2id in libsodium's self-describing string form, so the cost of every
// stored hash travels with it and can be raised later without a migration.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/password_cost.h"

namespace orv::server {

class PasswordHasher {
 public:
  explicit PasswordHasher(PasswordCost cost);

  // Empty on failure (out of memory).
  std::string Hash(std::string_view password) const;
  bool Verify(std::string_view stored_hash, std::string_view password) const;
  // Spends the time of one verification, so that an unknown account answers as slowly as a
  // known one with a wrong password.
  void VerifyDummy(std::string_view password) const;
  // Whether a stored hash was made with other limits than the current ones.
  bool NeedsRehash(std::string_view stored_hash) const;

 private:
  PasswordCost cost_;
  std::string dummy_hash_;
};

}  // namespace orv::server
