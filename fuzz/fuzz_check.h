#pragma once
// What a fuzz target asserts: a broken property aborts with its location, so libFuzzer keeps the
// input as a crash, the same as a sanitizer report. Active in every build type.
#include <cstdio>
#include <cstdlib>

#define ORV_FUZZ_CHECK(cond)                                                             \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
