/*
 * Holds one process-wide sink behind a mutex; every line goes to it or, without one, to standard
 * error.
 */
#include "services/mail/mail_log.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace vok::mail {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
MailLogSink& currentSink() {
  static MailLogSink sink;
  return sink;
}
}  // namespace

MailLogSink setMailLogSink(MailLogSink sink) {
  std::lock_guard lock(sinkMutex());
  return std::exchange(currentSink(), std::move(sink));
}

void logMailLine(std::string_view line) {
  // The sink runs under this lock, so it must not log or install a sink itself.
  std::lock_guard lock(sinkMutex());
  if (currentSink())
    currentSink()(line);
  else
    std::clog << line << '\n';
}

}  // namespace vok::mail
