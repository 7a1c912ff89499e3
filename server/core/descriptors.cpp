/*
 * Raises the process's limit on open files, counts the descriptors in use through /proc, and
 * derives from both how many connections fit.
 */
#include "server/core/descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

namespace orv::server {

namespace {

std::size_t CountOpen() {
  std::size_t n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n > 0 ? n - 1 : 0;  // the directory's own descriptor
  }
  // Without a readable /proc the count is 0, so the budget shows nothing in use.
  return 0;
}

}  // namespace

DescriptorBudget RaiseDescriptorLimit() {
  DescriptorBudget b;
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0) {
    if (rl.rlim_cur != RLIM_INFINITY && (rl.rlim_max == RLIM_INFINITY || rl.rlim_cur < rl.rlim_max)) {
      rlimit raised = rl;
      // An unlimited hard limit still has the kernel's nr_open above it: try a generous value.
      raised.rlim_cur = rl.rlim_max == RLIM_INFINITY ? 1 << 20 : rl.rlim_max;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        // Only a successful call updates rl; after a refusal the old soft limit is reported.
        rl = raised;
        b.raised = true;
      }
    }
    b.limit = rl.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20 : static_cast<std::size_t>(rl.rlim_cur);
  }
  b.in_use = CountOpen();
  return b;
}

std::size_t ConnectionsThatFit(const DescriptorBudget& budget, std::size_t reserve) {
  const std::size_t taken = budget.in_use + reserve;
  // Comparing first keeps the unsigned subtraction from wrapping. A limit of 1024 with 120 taken
  // gives 904; a limit of 64 gives 1.
  return budget.limit > taken ? budget.limit - taken : 1;
}

}  // namespace orv::server
