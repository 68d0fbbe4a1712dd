// vokutil: the utilities program. With "--script <file>" its frame is driven by the
// steps of that file (headless); otherwise by the renderer linked in, when there is one.
#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/script/script_file.h"
#include "desktop/windows/desktop_windows.h"
#include "platform/core/heap_tuning.h"
#include "platform/ui/scripted_event_source.h"
#include "utilities/frame/utility_program.h"
#include "utilities/program/invoice_tools.h"
#include "utilities/program/renderer.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  std::vector<std::string> line(argv, argv + argc);
  std::shared_ptr<vok::ui::ScriptedEventSource> script;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != "--script") continue;
    if (i + 1 >= line.size()) {
      std::cerr << "vokutil: --script needs a file\n";
      return 2;
    }
    std::ifstream in(line[i + 1]);
    if (!in) {
      std::cerr << "vokutil: cannot read " << line[i + 1] << "\n";
      return 2;
    }
    script = std::make_shared<vok::ui::ScriptedEventSource>();
    std::string problem;
    if (!vok::desktop::readScript(in, *script, problem)) {
      std::cerr << "vokutil: " << line[i + 1] << ", " << problem << "\n";
      return 2;
    }
  }
  // The login kit's windows and the rights it answers; the invoice tool of vokrep.
  vok::desktop::installDesktopWindows();
  vok::utilities::registerInvoiceTools();
  int code = 0;
  if (!script) {
    code = vok::utilities::runWithRenderer(argc, argv, vok::utilities::runUtilities);
  } else {
    // The script drives the frame's thread; tools started from the menu run headless.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    code = vok::utilities::runUtilities([script, taken]() -> std::shared_ptr<vok::ui::EventSource> {
      return taken->exchange(true) ? nullptr : script;
    });
    for (const std::string& p : script->problems()) std::cerr << "vokutil script: " << p << "\n";
  }
  vok::desktop::uninstallDesktopWindows();
  return code;
}
