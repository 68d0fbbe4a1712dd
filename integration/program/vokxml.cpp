// vokxml: the client XML job import. Each client whose client row names an import
// folder drops job files there; every cycle books or updates their jobs.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" (at least 10) sets the cycle.
#include "integration/library/client_xml_import.h"
#include "integration/library/import_programs.h"
#include "integration/library/service_runner.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const vok::integration::ImportProgram program = vok::integration::clientImportProgram();
  return vok::service::runShowingWindows(program.identity, argc, argv, [&] {
    return vok::integration::runImportProgram(program, argc, argv, [] {
      return std::make_unique<vok::integration::FolderImportService<vok::integration::ClientXmlImport>>();
    });
  });
}
