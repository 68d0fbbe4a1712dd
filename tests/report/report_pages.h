#pragma once
// What the accounting report tests share: the pages a report shows in its preview, read
// back from its page files as lines of text (the texts of one line left to right,
// separated by " | "), and the printer, counting pages.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/report/output_hooks.h"
#include "platform/report/page_file.h"
#include "platform/report/pdf_draw.h"
#include "platform/ui/window.h"
#include "tests/report/report_test_support.h"
#include "tests/ui/ui_test_support.h"

namespace vok::test {

using PageLines = std::vector<std::string>;

inline std::string trimmed(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The lines of a page file; `ys`, when given, gets the top of each line.
inline PageLines pageLines(const std::string& file, std::vector<double>* ys = nullptr) {
  report::Page page;
  PageLines lines;
  if (!report::readPageFile(file, page)) return lines;
  std::map<long, std::vector<std::pair<double, std::string>>> rows;
  for (const auto& r : page.records)
    if (r.kind == report::RecordKind::Text && !r.text.empty())
      rows[std::lround(r.y)].emplace_back(r.x, trimmed(r.text));
  for (auto& [y, texts] : rows) {
    std::sort(texts.begin(), texts.end());
    std::string line;
    for (const auto& t : texts) line += (line.empty() ? "" : " | ") + t.second;
    lines.push_back(line);
    if (ys) ys->push_back(static_cast<double>(y));
  }
  return lines;
}

// The text printed right of `label` on the label's line of `page` (a figure at its
// place beside its caption), or a note that no line holds the label.
inline std::string figureBeside(const PageLines& page, const std::string& label) {
  for (const std::string& line : page) {
    const std::string cells = " | " + line + " | ";
    const std::size_t at = cells.find(" | " + label + " | ");
    if (at == std::string::npos) continue;
    const std::size_t from = at + label.size() + 6;
    return cells.substr(from, cells.find(" | ", from) - from);
  }
  return "(no line with \"" + label + "\")";
}

inline std::string joined(const PageLines& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// Installs a preview and a printer for the report tests: the preview reads every page
// (and, with VOK_REPORT_LOOK set to a folder, keeps a PDF of each report there) and
// answers `confirm`.
class ReportCapture {
 public:
  explicit ReportCapture(bool confirm = true) : confirm_(confirm) {
    report::setPreviewHook([this](const std::vector<std::string>& files, const std::string& title) {
      ++previews;
      previewed_ = files;
      take(files, title);
      return confirm_;
    });
    report::setPrintHook([this](const std::vector<std::string>& files, const std::string& title) {
      ++prints;
      if (files != previewed_) take(files, title);  // a confirmed preview took them already
      printedPages += static_cast<int>(files.size());
      return true;
    });
  }
  ~ReportCapture() {
    report::setPreviewHook(nullptr);
    report::setPrintHook(nullptr);
  }
  // Pages of every report shown, in order.
  std::vector<PageLines> pages;
  std::vector<std::vector<double>> lineTops;  // per page, the top of each line
  std::vector<std::string> titles;
  std::vector<std::size_t> jobStart;  // per report shown, the index of its first page
  int previews = 0, prints = 0, printedPages = 0;

  std::string text() const {
    std::string all;
    for (const auto& p : pages) all += joined(p) + "\f\n";
    return all;
  }
  // The line of all pages that holds `what` ("" when none).
  std::string lineWith(const std::string& what) const {
    for (const auto& p : pages)
      for (const auto& l : p)
        if (l.find(what) != std::string::npos) return l;
    return {};
  }

 private:
  void take(const std::vector<std::string>& files, const std::string& title) {
    titles.push_back(title);
    jobStart.push_back(pages.size());
    for (const auto& f : files) {
      lineTops.emplace_back();
      pages.push_back(pageLines(f, &lineTops.back()));
    }
    if (const char* look = std::getenv("VOK_REPORT_LOOK")) {
      std::string name = title;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      report::drawPagesToPdf(files, (std::filesystem::path(look) / (name + ".pdf")).string());
    }
  }
  bool confirm_;
  std::vector<std::string> previewed_;
};

}  // namespace vok::test
