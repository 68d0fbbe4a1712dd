#pragma once
// The words of a PDF page with their boxes (pdftotext -bbox), and checks of where a
// layout put them: places in thousandths of an inch from the left edge of the printable
// area, as the layouts state them.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/report/report_pages.h"

namespace vok::test {

inline constexpr double kPointsPerThou = 0.072;

struct PdfWord {
  std::string text;
  double x = 0, y = 0, right = 0;  // left edge, top, right edge, in points
};

inline std::vector<PdfWord> pdfWords(const std::string& pdf, int page = 1) {
  const std::string p = std::to_string(page);
  const std::string html = runTool({"pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"}).output;
  static const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<PdfWord> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return out;
}

// The first word `text`, or nullptr.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// Some word `text` has its left edge at `thou` (within a point and a half) from `left`.
inline ::testing::AssertionResult wordStandsAt(const std::vector<PdfWord>& words, const std::string& text,
                                               double thou, double left) {
  const double want = left + thou * kPointsPerThou;
  std::string seen;
  for (const PdfWord& w : words) {
    if (w.text != text) continue;
    if (std::fabs(w.x - want) <= 1.5) return ::testing::AssertionSuccess();
    seen += " " + std::to_string(w.x);
  }
  return ::testing::AssertionFailure() << '"' << text << "\" not at " << want << " pt; found at:" << seen;
}

}  // namespace vok::test
