/*
 * Passes each line to the installed sink, or to standard error without one.
 */
#include "platform/net/net_log.h"

#include <iostream>
#include <mutex>

namespace vok::net {

namespace {
std::mutex mutex;
std::function<void(std::string_view)> sink;
}  // namespace

void setNetLog(std::function<void(std::string_view)> log) {
  std::lock_guard lock(mutex);
  sink = std::move(log);
}

void netLog(std::string_view line) {
  // The sink runs under the lock, so lines cannot interleave and the sink must not call netLog()
  // itself.
  std::lock_guard lock(mutex);
  if (sink)
    sink(line);
  else
    std::cerr << "net: " << line << '\n';
}

}  // namespace vok::net
