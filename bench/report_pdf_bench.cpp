// Pages per second writing a 500-page report to PDF through the report's PDF output
// (page files read back, drawn with cairo and Pango, finished, optimised and checked
// with qpdf) against cairo drawing the same display lists straight from memory into one
// PDF; and the file size per page. Run by hand on a release build:
//   bench_report_pdf [pages]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/heap_tuning.h"
#include "platform/report/page_file.h"
#include "platform/report/pdf_draw.h"
#include "platform/report/pdf_edit.h"
#include "platform/report/pdf_output.h"

using namespace vok::report;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A listing page: a header, 50 rows of six columns, a rule every ten rows.
Page listingPage(int pageNo) {
  Page p;
  p.text(36, 36, "Invoices Billed Between 01/11/2026 and 30/11/2026", Font{"Arial", 12, true});
  p.text(480, 36, "Page " + std::to_string(pageNo), Font{"Arial", 9}, 80, Align::Right);
  p.line(36, 56, 559, 56, 1);
  for (int r = 0; r < 50; ++r) {
    double y = 64 + r * 14.5;
    int job = pageNo * 50 + r;
    p.text(36, y, std::to_string(100000 + job), Font{"Arial", 8});
    p.text(90, y, "ACME" + std::to_string(job % 97), Font{"Arial", 8});
    p.text(150, y, "12/11/2026", Font{"Arial", 8});
    p.text(210, y, "Sydney to Parramatta, 3 items", Font{"Arial", 8});
    p.text(400, y, std::to_string(job % 1000) + ".50", Font{"Arial", 8}, 70, Align::Right);
    p.text(480, y, std::to_string(job % 100) + ".05", Font{"Courier New", 8}, 70, Align::Right);
    if (r % 10 == 9) p.line(36, y + 13, 559, y + 13, 0.25);
  }
  return p;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  int pages = argc > 1 ? std::atoi(argv[1]) : 500;
  std::string dir = (fs::temp_directory_path() / "vok_report_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  std::vector<Page> memory;
  std::vector<std::string> files;
  for (int i = 1; i <= pages; ++i) {
    memory.push_back(listingPage(i));
    files.push_back(dir + "/page" + std::to_string(i) + ".vpg");
    if (!writePageFile(memory.back(), files.back())) return 1;
  }

  auto start = Clock::now();
  PdfDrawer drawer;
  if (!drawer.open(dir + "/direct.pdf")) return 1;
  for (const Page& p : memory) drawer.addPage(p);
  if (!drawer.close()) return 1;
  double direct = seconds(start);

  start = Clock::now();
  if (!drawPagesToPdf(files, dir + "/fromfiles.pdf")) return 1;
  double fromFiles = seconds(start);

  start = Clock::now();
  {
    PdfEdit edit;
    if (edit.read(dir + "/fromfiles.pdf") != 0 || edit.optimise() != 0 ||
        edit.write(dir + "/finished.pdf") != 0)
      return 1;
  }
  double finishing = seconds(start);

  start = Clock::now();
  PdfOutput pdf;
  pdf.init("report", dir, false, 0);
  pdf.setPaper(9, PaperUnits::None, 0, 0);
  pdf.setTitle("Invoices Billed");
  pdf.enableLinkAnalyzer(1);
  pdf.setSpecVersion(21, 1);
  pdf.setViewerPreferences(32);
  if (!pdf.generatePdf(files)) {
    std::fprintf(stderr, "generatePdf failed: %s\n", pdf.lastError().c_str());
    return 1;
  }
  double output = seconds(start);

  auto size = [&](const std::string& f) { return static_cast<double>(fs::file_size(dir + "/" + f)) / pages; };
  auto pageFileSize = static_cast<double>(fs::file_size(files.front()));
  std::printf("pages: %d\n", pages);
  std::printf("cairo direct:      %8.1f pages/s  %7.0f bytes/page\n", pages / direct, size("direct.pdf"));
  std::printf("cairo from files:  %8.1f pages/s\n", pages / fromFiles);
  std::printf("qpdf finishing:    %8.1f pages/s\n", pages / finishing);
  std::printf("report PDF output: %8.1f pages/s  %7.0f bytes/page\n", pages / output, size("report.pdf"));
  std::printf("ratio (output time / direct time): %.2f\n", output / direct);
  std::printf("page file: %.0f bytes/page\n", pageFileSize);
  fs::remove_all(dir);
  return 0;
}
