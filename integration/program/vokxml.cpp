// vokxml: the client XML job import. Each client whose client row names an import
// folder drops job files there; every cycle books or updates their jobs.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" (at least 10) sets the cycle.
#include "integration/library/client_xml_import.h"
#include "integration/library/service_runner.h"
#include "platform/core/heap_tuning.h"

namespace {

class VokXml final : public vok::integration::ImportService {
 public:
  bool open() override {
    import_.open();
    return true;
  }
  void cycle(vok::service::CycleSteps& steps) override {
    steps.run("import", [&] {
      if (!import_.cycle([&] { return steps.stopping(); }))
        import_.log.Append("The database cannot be reached; the files left wait for the next cycle");
    });
  }
  void logLine(const std::string& text) override { import_.log.Append(text); }
  std::string logFileName() const override { return import_.screen.logFileName; }
  std::string displayText() const override { return import_.screen.status + "\n" + import_.screen.scroll; }
  void setSettleSeconds(int seconds) override { import_.intake.setQuietSeconds(seconds); }

 private:
  vok::integration::ClientXmlImport import_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  vok::integration::ImportProgram program;
  program.identity = {"vok_xml_server", "vok xml server", "vok xml server"};
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  program.defaultSeconds = 60;
  program.leastSeconds = 10;
  program.initialiseApp = true;
  return vok::integration::runImportProgram(program, argc, argv, [] { return std::make_unique<VokXml>(); });
}
