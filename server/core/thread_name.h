#pragma once
// Names the calling thread (at most 15 characters are kept), so that profiles, `top -H` and the
// load benchmark's per-thread figures tell the server's threads apart.
#include <pthread.h>

#include <string>

namespace orv::server {

inline void NameThisThread(const std::string& name) {
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace orv::server
