// xjobgate: the older client XML job import. Each file in a client's import folder
// holds job records; every cycle books them, one transaction per file.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" sets the cycle (60).
#include "integration/library/import_programs.h"
#include "integration/library/older_xml_import.h"
#include "integration/library/service_runner.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const vok::integration::ImportProgram program = vok::integration::olderImportProgram();
  return vok::service::runShowingWindows(program.identity, argc, argv, [&] {
    return vok::integration::runImportProgram(program, argc, argv, [] {
      return std::make_unique<vok::integration::FolderImportService<vok::integration::OlderXmlImport>>();
    });
  });
}
