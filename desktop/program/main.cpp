// voksql: the desktop program. With "--script <file>" its frame is driven by the steps
// of that file (headless); otherwise by the renderer linked in, when there is one, and
// headless without one (every window closes at once and message windows take their
// default answer). With "--grab <folder>" (renderer builds) it tours every menu item
// of the frame and saves pictures of what each opens there (platform/qt/grab_tour.h).
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/program/renderer.h"
#include "desktop/script/script_file.h"
#include "desktop/startup/desktop_program.h"
#include "platform/core/heap_tuning.h"
#include "platform/ui/scripted_event_source.h"

namespace {

std::string variable(const char* name, const char* otherwise = "") {
  const char* v = std::getenv(name);
  return v && *v ? v : otherwise;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  std::vector<std::string> line(argv, argv + argc);
  std::shared_ptr<vok::ui::ScriptedEventSource> script;
  vok::desktop::RendererOptions options;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] != "--script" && line[i] != "--grab") continue;
    if (i + 1 >= line.size()) {
      std::cerr << "voksql: " << line[i] << " needs a " << (line[i] == "--grab" ? "folder" : "file") << "\n";
      return 2;
    }
    if (line[i] == "--grab") {
      options.grabFolder = line[++i];
      // The tour logs in as the first administrator the person set up.
      options.grabLogin = variable("VOK_ADMIN_LOGIN", "admin");
      options.grabPassword = variable("VOK_ADMIN_PASSWORD");
      continue;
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
  }
  if (!script)
    return vok::desktop::runWithRenderer(
        argc, argv,
        [&line](const vok::ui::SourceFactory& sources) { return vok::desktop::runDesktop(line, sources); },
        options);
  // The script drives the frame's thread; threads started from the menu run headless.
  auto taken = std::make_shared<std::atomic<bool>>(false);
  vok::ui::SourceFactory sources = [script, taken]() -> std::shared_ptr<vok::ui::EventSource> {
    return taken->exchange(true) ? nullptr : script;
  };
  int code = vok::desktop::runDesktop(line, sources);
  for (const std::string& p : script->problems()) std::cerr << "voksql script: " << p << "\n";
  return code;
}
