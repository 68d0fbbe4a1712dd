// Pages per second writing a 500-page report to PDF through the report's PDF output
// (page files read back, drawn with cairo and Pango, finished with the document's
// settings and checked with qpdf) against cairo drawing the same display lists straight
// from memory into one PDF; and the file size per page. The two run in turn, three
// times each a round (the best kept: the processors are shared with other work), so
// both see the same machine; each round's ratio is printed, then their spread and
// whether every round is within the bound. Run by hand on a release build, pinned
// to quiet cores:
//   taskset -c 4-7 bench_report_pdf [pages] [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/rounds.h"
#include "platform/core/heap_tuning.h"
#include "platform/report/page_file.h"
#include "platform/report/pdf_draw.h"
#include "platform/report/pdf_edit.h"
#include "platform/report/pdf_output.h"

using namespace vok::report;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBound = 1.5;  // the output's time against cairo's alone
constexpr int kTries = 3;       // runs of each side in a round, the best kept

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

// The bare side: cairo drawing the display lists from memory.
bool drawDirect(const std::vector<Page>& pages, const std::string& path) {
  PdfDrawer drawer;
  if (!drawer.open(path)) return false;
  for (const Page& p : pages) drawer.addPage(p);
  return drawer.close();
}

// Our side: the report's PDF output with the settings every report gives it.
bool writeReportPdf(const std::vector<std::string>& files, const std::string& dir) {
  PdfOutput pdf;
  pdf.init("report", dir, false, 0);
  pdf.setPaper(9, PaperUnits::None, 0, 0);
  pdf.setCompression(1, 1, 0, 65535, 75, 65535, 65535);
  pdf.setTitle("Invoices Billed");
  pdf.enableLinkAnalyzer(1);
  pdf.setSpecVersion(21, 1);
  pdf.setPageLayout(0);
  pdf.setPageMode(0);
  pdf.setViewerPreferences(32);
  if (pdf.generatePdf(files)) return true;
  std::fprintf(stderr, "generatePdf failed: %s\n", pdf.lastError().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  int pages = argc > 1 ? std::atoi(argv[1]) : 500;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (pages < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: bench_report_pdf [pages] [rounds]\n");
    return 2;
  }
  std::string dir = (fs::temp_directory_path() / "vok_report_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  std::vector<Page> memory;
  std::vector<std::string> files;
  for (int i = 1; i <= pages; ++i) {
    memory.push_back(listingPage(i));
    files.push_back(dir + "/page" + std::to_string(i) + ".vpg");
    if (!writePageFile(memory.back(), files.back())) return 1;
  }

  std::printf("pages: %d, rounds: %d of cairo direct, then the report's PDF output (best of %d each)\n",
              pages, rounds, kTries);
  vok::bench::Rounds ratios("report PDF output time / cairo direct time", kBound);
  for (int round = 1; round <= rounds; ++round) {
    double direct = 1e9, output = 1e9;
    for (int attempt = 0; attempt < kTries; ++attempt) {
      auto start = Clock::now();
      if (!drawDirect(memory, dir + "/direct.pdf")) return 1;
      direct = std::min(direct, seconds(start));
      start = Clock::now();
      if (!writeReportPdf(files, dir)) return 1;
      output = std::min(output, seconds(start));
    }
    ratios.record(output / direct);
    std::printf("round %d: cairo direct %7.1f pages/s   report PDF output %7.1f pages/s   ratio %.2f\n",
                round, pages / direct, pages / output, output / direct);
  }

  // Where the output's time goes, once: drawing from the page files, and qpdf reading and
  // writing the drawn file as the finishing pass does for a report without finishing
  // options.
  auto start = Clock::now();
  if (!drawPagesToPdf(files, dir + "/fromfiles.pdf")) return 1;
  double fromFiles = seconds(start);
  start = Clock::now();
  {
    PdfEdit edit;
    if (edit.read(dir + "/fromfiles.pdf") != 0 || edit.optimise(PdfEdit::Resources::AsDrawn) != 0 ||
        edit.write(dir + "/finished.pdf") != 0)
      return 1;
  }
  double finishing = seconds(start);

  auto size = [&](const std::string& f) { return static_cast<double>(fs::file_size(dir + "/" + f)) / pages; };
  std::printf("cairo from files:  %8.1f pages/s\n", pages / fromFiles);
  std::printf("qpdf finishing:    %8.1f pages/s\n", pages / finishing);
  std::printf(
      "file size: cairo direct %.0f bytes/page, report PDF output %.0f bytes/page, page file %.0f bytes\n",
      size("direct.pdf"), size("report.pdf"), static_cast<double>(fs::file_size(files.front())));

  ratios.report();
  fs::remove_all(dir);
  return 0;
}
