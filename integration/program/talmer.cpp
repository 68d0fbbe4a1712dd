// talmer: the customer transfer by hand. With "--script <file>" its frame is driven by
// the steps of that file (headless); otherwise by the renderer linked in, when there is
// one.
#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/script/script_file.h"
#include "integration/program/talmer_renderer.h"
#include "integration/talmer/talmer_windows.h"
#include "platform/core/heap_tuning.h"
#include "platform/ui/scripted_event_source.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  std::vector<std::string> line(argv, argv + argc);
  std::shared_ptr<vok::ui::ScriptedEventSource> script;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != "--script") continue;
    std::ifstream in(i + 1 < line.size() ? line[i + 1] : std::string());
    if (!in) {
      std::cerr << "talmer: --script needs a file it can read\n";
      return 2;
    }
    script = std::make_shared<vok::ui::ScriptedEventSource>();
    std::string problem;
    if (!vok::desktop::readScript(in, *script, problem)) {
      std::cerr << "talmer: " << line[i + 1] << ", " << problem << "\n";
      return 2;
    }
  }
  if (!script) return vok::integration::runTalmerWithRenderer(argc, argv, vok::integration::runTalmer);
  // The script drives the frame's thread; windows started from the menu run headless.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  const int code = vok::integration::runTalmer([script, taken]() -> std::shared_ptr<vok::ui::EventSource> {
    return taken->exchange(true) ? nullptr : script;
  });
  for (const std::string& p : script->problems()) std::cerr << "talmer script: " << p << "\n";
  return script->problems().empty() ? code : 1;
}
