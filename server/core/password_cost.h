#pragma once
// The cost of a password hash (argon2id), as the operator's settings give it.
#include <cstddef>
#include <cstdint>

namespace orv::server {

struct PasswordCost {
  std::uint64_t ops_limit;
  std::size_t mem_limit;  // bytes

  // libsodium's interactive limits for argon2id (2 passes, 64 MiB; checked against the library
  // where hashes are made).
  static constexpr PasswordCost Interactive() { return {2, std::size_t{64} << 20}; }
  // libsodium's minimum: for tests and benchmarks only.
  static constexpr PasswordCost Minimum() { return {1, 8192}; }
};

}  // namespace orv::server
