#pragma once
// libFuzzer's initialiser for a target whose owners log every refusal: thousands of inputs a second
// would bury the fuzzer's own report. Included by one file of a target.
#include "engine/platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv::log::SetEnabled(false);
  return 0;
}
