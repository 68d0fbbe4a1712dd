/*
 * Hands a document to the installed opener or, while none is set, to one spawning opener that all
 * threads share; the installed pointer is atomic because threads share it too.
 */
#include "platform/ui/document_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>

extern char** environ;

namespace vok::ui {

namespace {
std::atomic<DocumentOpener*> installed{nullptr};
}

bool SpawnOpener::open(const std::filesystem::path& document) {
  std::string program = program_;
  std::string path = document.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  // Looks the program up on PATH; success means only that it started, not that the document was
  // shown.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener when it ends, without holding up the window.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void setDocumentOpener(DocumentOpener* opener) { installed.store(opener); }

bool openDocument(const std::filesystem::path& document) {
  static SpawnOpener xdg;
  DocumentOpener* o = installed.load();
  return (o ? *o : static_cast<DocumentOpener&>(xdg)).open(document);
}

}  // namespace vok::ui
