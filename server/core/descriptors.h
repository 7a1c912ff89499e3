#pragma once
// The process's budget of open files: every connection costs one, and running out makes accept
// fail for everyone, so the connection limit is fitted to it at start.
#include <cstddef>

namespace orv::server {

struct DescriptorBudget {
  std::size_t limit = 0;   // the soft limit on open files, after raising it
  std::size_t in_use = 0;  // descriptors open when asked
  bool raised = false;     // the soft limit was raised towards the hard one
};

// Raises the soft limit on open files to the hard limit (allowed without privileges) and
// reports it with the descriptors open now.
DescriptorBudget RaiseDescriptorLimit();

// The connections that fit beside what is open and `reserve` more descriptors (the store's
// files and connections, mail, the configuration file); at least 1.
std::size_t ConnectionsThatFit(const DescriptorBudget& budget, std::size_t reserve);

}  // namespace orv::server
