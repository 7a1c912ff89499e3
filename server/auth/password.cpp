/*
 * Hashes and checks passwords through libsodium's argon2id string functions. The constructor
 * settles the cost and prepares the dummy hash, and the other methods only read them.
 */
#include "server/auth/password.h"

#include <sodium.h>

#include <stdexcept>

namespace orv::server {

// Ties the constants of PasswordCost to the libsodium being built against: if the two differ, the
// build stops.
static_assert(PasswordCost::Interactive().ops_limit == crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE &&
              PasswordCost::Interactive().mem_limit == crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);
static_assert(PasswordCost::Minimum().ops_limit == crypto_pwhash_argon2id_OPSLIMIT_MIN &&
              PasswordCost::Minimum().mem_limit == crypto_pwhash_argon2id_MEMLIMIT_MIN);

PasswordHasher::PasswordHasher(PasswordCost cost) : cost_(cost) {
  // A repeated initialisation returns 1, so several hashers can exist; only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  if (cost_.ops_limit < crypto_pwhash_argon2id_OPSLIMIT_MIN) cost_.ops_limit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
  if (cost_.mem_limit < crypto_pwhash_argon2id_MEMLIMIT_MIN) cost_.mem_limit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
  // Must follow the raising of the limits above, so that the dummy hash costs as much to verify as
  // a real one.
  dummy_hash_ = Hash("orvantis-dummy-password");
}

std::string PasswordHasher::Hash(std::string_view password) const {
  char out[crypto_pwhash_argon2id_STRBYTES];
  if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), cost_.ops_limit, cost_.mem_limit) != 0)
    return {};
  return out;
}

bool PasswordHasher::Verify(std::string_view stored_hash, std::string_view password) const {
  // STRBYTES counts the terminating zero, so text of that length or more cannot have come from
  // Hash.
  if (stored_hash.empty() || stored_hash.size() >= crypto_pwhash_argon2id_STRBYTES) return false;
  const std::string terminated(stored_hash);
  return crypto_pwhash_argon2id_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::VerifyDummy(std::string_view password) const { (void)Verify(dummy_hash_, password); }

bool PasswordHasher::NeedsRehash(std::string_view stored_hash) const {
  // libsodium reads up to a zero byte, which a string_view does not promise. Text it cannot parse
  // gives a nonzero result too and so reports true.
  const std::string terminated(stored_hash);
  return crypto_pwhash_argon2id_str_needs_rehash(terminated.c_str(), cost_.ops_limit, cost_.mem_limit) != 0;
}

}  // namespace orv::server
