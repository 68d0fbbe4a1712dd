// xjobgate: the older client XML job import. Each file in a client's import folder
// holds job records; every cycle books them, one transaction per file.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" sets the cycle (60).
#include "integration/library/older_xml_import.h"
#include "integration/library/service_runner.h"
#include "platform/core/heap_tuning.h"

namespace {

class Xjobgate final : public vok::integration::ImportService {
 public:
  bool open() override {
    import_.open();
    return true;
  }
  void cycle(vok::service::CycleSteps& steps) override {
    steps.run("import", [&] {
      if (!import_.cycle([&] { return steps.stopping(); }))
        import_.logLine("The database cannot be reached; the files left wait for the next cycle");
    });
  }
  void logLine(const std::string& text) override { import_.logLine(text); }
  std::string logFileName() const override { return import_.screen.logFileName; }
  std::string displayText() const override { return import_.screen.status + "\n" + import_.screen.scroll; }
  void setSettleSeconds(int seconds) override { import_.intake.setQuietSeconds(seconds); }

 private:
  vok::integration::OlderXmlImport import_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  vok::integration::ImportProgram program;
  program.identity = {"VOK_Job_Import", "VOK Job Import", "VOK Job Import"};
  program.captionPrefix = "VOK XML Jobs Interface started at ";
  return vok::integration::runImportProgram(program, argc, argv, [] { return std::make_unique<Xjobgate>(); });
}
