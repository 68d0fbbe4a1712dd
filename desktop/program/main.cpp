// voksql: the desktop program. With "--script <file>" its frame is driven by the steps
// of that file (headless); otherwise by the renderer linked in, when there is one, and
// headless without one (every window closes at once and message windows take their
// default answer).
#include <atomic>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/program/renderer.h"
#include "desktop/program/script_file.h"
#include "desktop/startup/desktop_program.h"
#include "platform/ui/scripted_event_source.h"

int main(int argc, char** argv) {
  std::vector<std::string> line(argv, argv + argc);
  vok::ui::SourceFactory sources = vok::desktop::rendererSourceFactory();
  std::shared_ptr<vok::ui::ScriptedEventSource> script;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != "--script") continue;
    if (i + 1 >= line.size()) {
      std::cerr << "voksql: --script needs a file\n";
      return 2;
    }
    std::ifstream in(line[i + 1]);
    if (!in) {
      std::cerr << "voksql: cannot read " << line[i + 1] << "\n";
      return 2;
    }
    script = std::make_shared<vok::ui::ScriptedEventSource>();
    std::string problem;
    if (!vok::desktop::readScript(in, *script, problem)) {
      std::cerr << "voksql: " << line[i + 1] << ", " << problem << "\n";
      return 2;
    }
    // The script drives the frame's thread; threads started from the menu run headless.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    sources = [script, taken]() -> std::shared_ptr<vok::ui::EventSource> {
      return taken->exchange(true) ? nullptr : script;
    };
  }
  int code = vok::desktop::runDesktop(line, sources);
  if (script)
    for (const std::string& p : script->problems()) std::cerr << "voksql script: " << p << "\n";
  return code;
}
