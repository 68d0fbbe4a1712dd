/*
 * Keeps one process-wide jobs file exporter behind a mutex; setting replaces it, and the getter
 * returns a copy the caller can use after the lock is released.
 */
#include <mutex>

#include "accounts/invoicing/invoicing.h"

namespace vok::invoicing {

namespace {
std::mutex exportLock;
ClientJobsFileExport& installed() {
  static ClientJobsFileExport exporter;
  return exporter;
}
}  // namespace

void setClientJobsFileExport(ClientJobsFileExport exporter) {
  std::lock_guard lock(exportLock);
  installed() = std::move(exporter);
}

ClientJobsFileExport clientJobsFileHook() {
  std::lock_guard lock(exportLock);
  return installed();
}

}  // namespace vok::invoicing
