// The report engine: bands laid out into pages, page breaks, group breaks with totals,
// the auxiliary bands, page files and their markers.
#include "platform/report/report_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/decimal.h"
#include "platform/base/picture.h"
#include "platform/report/client_range.h"
#include "platform/report/page_file.h"
#include "platform/report/page_markers.h"
#include "tests/report/report_test_support.h"

using namespace vok;
using namespace vok::report;

namespace {

// Checks how bands become pages, how page files are written and read back, how markers are taken
// from them and how a client range is filled in. The engine tests share one small layout whose
// bands read the fields of TestReport: a test sets the fields, prints bands by name, calls finish
// and then reads the page files the engine lists. The files are read while the engine still
// exists, because destroying it removes their folder. This height serves both the bands and the
// check that no row reaches the footer.
constexpr double kRow = 14;

// Header 40pt, footer 20pt, A4 with half-inch margins: 50 detail rows fit on a page.
struct TestReport {
  std::string client;
  Decimal amount;
  Decimal groupTotal, reportTotal;
  ReportLayout layout;

  // The binding and the lambdas refer to this very object, so it has to stay where it is and
  // outlive the engine that prints from it.
  TestReport() {
    layout.header.height = 40;
    layout.header.text(0, 0, "Test Report", Font{"Arial", 14, true})
        .text(400, 0, "Page")
        .pageNumber(440, 0, 40);
    layout.header.line(0, 30, 520, 30);
    layout.footer.height = 20;
    layout.footer.text(0, 4, "end of page", Font{"Arial", 8});
    Band detail;
    detail.name = "DETAIL";
    detail.height = kRow;
    detail.value(0, 0, 100, ui::Binding::local(client), "")
        .computed(
            300, 0, 80, [this] { return format(amount, "@n12.2"); }, {}, Align::Right);
    layout.add(detail);
    Band head;
    head.name = "GROUPHEAD";
    head.height = kRow;
    head.computed(
        0, 0, 200, [this] { return "Client " + client; }, Font{"Arial", 10, true});
    layout.add(head);
    Band total;
    total.name = "GROUPTOTAL";
    total.height = kRow;
    // The picture pads to 12 characters, so 472.50 comes out as six blanks and six characters; the
    // expected texts below count those blanks.
    total.computed(0, 0, 200, [this] { return "Total " + format(groupTotal, "@n12.2"); });
    layout.add(total);
    Band reportTotals;
    reportTotals.name = "REPORTTOTALS";
    reportTotals.height = kRow;
    reportTotals.computed(0, 0, 200, [this] { return "Report total " + format(reportTotal, "@n12.2"); });
    layout.add(reportTotals);
    layout.add(Band::blankLine());
    layout.add(Band::underline(0, 520));
    layout.add(Band::startNewPage());
    layout.add(Band::continueNote(0, 520));
  }
};

std::vector<Page> readPages(const ReportEngine& engine) {
  std::vector<Page> pages;
  for (const auto& f : engine.pageFiles()) {
    Page p;
    EXPECT_TRUE(readPageFile(f, p)) << f;
    pages.push_back(p);
  }
  return pages;
}

std::vector<std::string> texts(const Page& page) {
  std::vector<std::string> out;
  for (const auto& r : page.records)
    if (r.kind == RecordKind::Text) out.push_back(r.text);
  return out;
}

// Compares whole texts, not parts: a search for 1 finds the page number and not C1.
bool hasText(const Page& page, const std::string& text) {
  for (const auto& t : texts(page))
    if (t == text) return true;
  return false;
}

}  // namespace

TEST(ReportEngine, PagesFollowTheRowsPrinted) {
  struct Case {
    int rows;
    int pages;
  };
  // Page counts around the limit of 50 rows: 50 fill one page, 51 need a second, and 120 split
  // into 50, 50 and 20. No rows give no page, not even one with a header.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{50, 1}, Case{51, 2}, Case{120, 3}}) {
    SCOPED_TRACE(c.rows);
    TestReport report;
    ReportEngine engine(report.layout);
    for (int i = 1; i <= c.rows; ++i) {
      report.client = "C" + std::to_string(i);
      report.amount = Decimal(i);
      ASSERT_TRUE(engine.print("DETAIL"));
    }
    ASSERT_TRUE(engine.finish());
    ASSERT_EQ(static_cast<int>(engine.pageFiles().size()), c.pages);
    auto pages = readPages(engine);
    int rowsSeen = 0;
    // Lowest point a row may reach: about 842 - 36 - 20 = 786. Rows start at 36 + 40 = 76, so row
    // 50 ends at 776, while a row 51 would end at 790.
    double limit = report.layout.pageHeight() - report.layout.marginBottom - report.layout.footer.height;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_TRUE(hasText(pages[p], "Test Report"));
      EXPECT_TRUE(hasText(pages[p], std::to_string(p + 1)));  // the page number
      EXPECT_TRUE(hasText(pages[p], "end of page"));
      for (const auto& r : pages[p].records) {
        if (r.kind != RecordKind::Text || r.text.rfind("C", 0) != 0) continue;
        ++rowsSeen;
        EXPECT_LE(r.y + kRow, limit + 0.001) << r.text << " runs into the footer";
      }
    }
    EXPECT_EQ(rowsSeen, c.rows);
    if (c.rows) {  // the rows keep their order across pages
      // Index 3 because the header's three texts, the title, the caption and the page number, come
      // first.
      EXPECT_EQ(texts(pages.front())[3], "C1");
      EXPECT_TRUE(hasText(pages.back(), "C" + std::to_string(c.rows)));
    }
  }
}

TEST(ReportEngine, GroupBreaksCarryTheirTotalsAcrossAPageEnd) {
  TestReport report;
  ReportEngine engine(report.layout);
  GroupBreak byClient(engine, "GROUPHEAD", "GROUPTOTAL", [&] { report.groupTotal = Decimal(0); });
  // Three clients of 30 rows each: the second group runs over the end of page 1.
  for (int g = 0; g < 3; ++g) {
    for (int i = 1; i <= 30; ++i) {
      report.client = std::string(1, static_cast<char>('A' + g));
      // This must come before the amount is added: on a new client it closes the old group with
      // its total, and the reset keeps B from starting at A's 472.50. The client is already the
      // new one, which the group header needs and the total band does not show.
      byClient.take(report.client);
      report.amount = Decimal::parse(std::to_string(i) + ".25").value();
      report.groupTotal = report.groupTotal + report.amount;
      report.reportTotal = report.reportTotal + report.amount;
      ASSERT_TRUE(engine.print("DETAIL"));
    }
  }
  // Prints the last group's total, which no following client would trigger, so it must precede the
  // report total.
  byClient.finish();
  ASSERT_TRUE(engine.print("REPORTTOTALS"));
  ASSERT_TRUE(engine.finish());
  auto pages = readPages(engine);
  // Each group takes 32 rows with its header and total, which makes 97 with the report total. Page
  // 1 holds A's 32, B's header and 17 of its rows; page 2 holds B's other 13 and its total, C's 32
  // and the report total, 47 rows.
  ASSERT_EQ(pages.size(), 2u);
  // 30 rows of n.25: 465 + 7.50 = 472.50 per client.
  EXPECT_TRUE(hasText(pages[0], "Client A"));
  EXPECT_TRUE(hasText(pages[0], "Total       472.50"));
  EXPECT_TRUE(hasText(pages[0], "Client B"));
  EXPECT_FALSE(hasText(pages[1], "Client B"));  // a group header prints once
  EXPECT_EQ(test::countOf(pages[1].records.empty() ? "" : [&] {
              std::string all;
              for (auto& t : texts(pages[1])) all += t + "\n";
              return all;
            }(),
                    "Total       472.50"),
            2);  // B's total (the group that crossed the page end) and C's
  EXPECT_TRUE(hasText(pages[1], "Report total     1,417.50"));
}

TEST(ReportEngine, AuxiliaryBandsBreakAndRule) {
  TestReport report;
  ReportEngine engine(report.layout);
  report.client = "X";
  engine.print("DETAIL");
  engine.print("UNDERLINE");
  engine.print("BLANKLINE");
  engine.print("STARTNEWPAGE");
  engine.print("DETAIL");
  engine.print("CONTINUE");
  // CONTINUE has ended page 2, but the number stays 2 because no further band has opened another
  // page.
  EXPECT_EQ(engine.pageNumber(), 2);
  EXPECT_FALSE(engine.print("NOSUCHBAND"));
  engine.finish();
  auto pages = readPages(engine);
  ASSERT_EQ(pages.size(), 2u);  // CONTINUE ends page 2; nothing follows, so no page 3
  int lines = 0;
  for (const auto& r : pages[0].records) lines += r.kind == RecordKind::Line;
  EXPECT_EQ(lines, 2);  // the header's rule and the underline
  EXPECT_TRUE(hasText(pages[1], "Continued on next page"));
}

TEST(PageFile, RoundTripKeepsEveryRecord) {
  test::ScratchFolder dir;
  Page page;
  page.width = 841.89;
  page.height = 595.276;
  page.landscape = true;
  page.text(10, 20, "Größe: 10 €", Font{"Courier New", 9, true, true, true}, 100, Align::Centre);
  page.line(1, 2, 3, 4, 0.75);
  page.box(5, 6, 7, 8, 0xEEEEEE, 0);
  page.image(9, 10, 11, 12, "/tmp/logo.png");
  ASSERT_TRUE(writePageFile(page, dir / "p.vpg"));
  Page back;
  ASSERT_TRUE(readPageFile(dir / "p.vpg", back));
  EXPECT_EQ(back.width, page.width);
  EXPECT_TRUE(back.landscape);
  ASSERT_EQ(back.records.size(), 4u);
  const auto& t = back.records[0];
  EXPECT_EQ(t.text, "Größe: 10 €");
  EXPECT_EQ(t.font.name, "Courier New");
  EXPECT_TRUE(t.font.bold && t.font.italic && t.font.underline);
  EXPECT_EQ(t.align, Align::Centre);
  // The second pair given to line is its end point, while the record keeps the extent: 3 - 1 = 2.
  EXPECT_EQ(back.records[1].w, 2);
  EXPECT_EQ(back.records[2].fill, 0xEEEEEEu);
  EXPECT_EQ(back.records[3].text, "/tmp/logo.png");
  // Not a page file, cut short, or missing: refused, and the page left empty.
  std::string whole = test::readAll(dir / "p.vpg");
  for (std::string bad : {std::string("GIF89a....."), whole.substr(0, whole.size() - 3), std::string()}) {
    std::ofstream(dir / "bad.vpg", std::ios::binary) << bad;
    Page p;
    // Gives the failed read something to clear; on a page that was empty already the check below
    // would prove nothing.
    p.text(0, 0, "left over", {});
    EXPECT_FALSE(readPageFile(dir / "bad.vpg", p));
    EXPECT_TRUE(p.records.empty());
  }
  Page none;
  EXPECT_FALSE(readPageFile(dir / "missing.vpg", none));
}

TEST(PageMarkers, SizesPagesAndTakesMarkersOut) {
  test::ScratchFolder dir;
  Page page;
  page.width = 612;
  page.height = 792;
  page.text(72, 100, "BMK1Invoice 123", {});
  page.text(72, 120, "WMK1Draft", {});
  page.text(72, 140, "Plain text", {});
  page.text(72, 160, "FILE:inv-7.pdf", {});
  ASSERT_TRUE(writePageFile(page, dir / "p1.vpg"));

  PageMarkerReader reader;
  // left and top start at 5, so the zero expected in left must have been written by the call.
  double w = 0, h = 0, left = 5, top = 5;
  // No markers registered: only the size is read, the file is left alone.
  ASSERT_EQ(reader.readPage(dir / "p1.vpg", 1, w, h, left, top), 0);
  EXPECT_EQ(w, 612);
  EXPECT_EQ(h, 792);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(reader.objectCount(), 0);
  // A given size stays.
  w = 100;
  h = 200;
  ASSERT_EQ(reader.readPage(dir / "p1.vpg", 1, w, h, left, top), 0);
  EXPECT_EQ(w, 100);

  // Both this marker and the next match BMK1Invoice 123. The first registered wins, so the text
  // left is Invoice 123 and not 1Invoice 123.
  reader.addMarker(MarkerKind::Bookmark, 7, "BMK1");
  reader.addMarker(MarkerKind::Bookmark, 8, "BMK");  // matches too, but registered later
  reader.addMarker(MarkerKind::Watermark, 1, "WMK1");
  reader.addMarker(MarkerKind::FileName, 0, "FILE:");
  w = h = 0;
  ASSERT_EQ(reader.readPage(dir / "p1.vpg", 3, w, h, left, top), 0);
  // Two of the four texts count as objects: the file name goes to lastFileName and the plain text
  // matches no marker.
  ASSERT_EQ(reader.objectCount(), 2);
  FoundMarker m;
  ASSERT_EQ(reader.getObject(1, m), 0);
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(m.user, 7);
  EXPECT_EQ(m.pageNo, 3);
  EXPECT_EQ(m.textField, "Invoice 123");
  EXPECT_EQ(m.x, 72);
  // Found positions are measured up from the bottom edge, while page texts are placed from the
  // top: 792 - 100 = 692.
  EXPECT_EQ(m.y, 792 - 100);
  EXPECT_EQ(reader.getObject(3, m), -1);
  EXPECT_EQ(reader.getObject(0, m), -1);
  EXPECT_EQ(reader.lastFileName(), "inv-7.pdf");

  // The page file itself was rewritten, each changed text keeping its length: BMK1Invoice 123
  // becomes 15 blanks, and WMK1Draft becomes Draft plus 4 blanks.
  Page after;
  ASSERT_TRUE(readPageFile(dir / "p1.vpg", after));
  EXPECT_EQ(after.records[0].text, std::string(15, ' '));           // the bookmark marker blanked
  EXPECT_EQ(after.records[1].text, "Draft" + std::string(4, ' '));  // a watermark keeps its text
  EXPECT_EQ(after.records[2].text, "Plain text");
  EXPECT_EQ(after.records[3].text, std::string(14, ' '));

  // Collecting every text leaves the file as it is.
  PageMarkerReader all;
  all.setParseAll(true);
  w = h = 0;
  ASSERT_EQ(all.readPage(dir / "p1.vpg", 1, w, h, left, top), 0);
  EXPECT_EQ(all.objectCount(), 4);
  EXPECT_EQ(all.found()[2].textField, "Plain text");
  // The earlier reader blanked this text in the file, so it is still collected here but comes out
  // empty.
  EXPECT_EQ(all.found()[0].textField, "");

  // Not a page file: -1 and the sizes untouched.
  std::ofstream(dir / "x.wmf") << "not a page";
  w = 1;
  h = 2;
  EXPECT_EQ(reader.readPage(dir / "x.wmf", 1, w, h, left, top), -1);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 2);
}

TEST(ReportEngine, DiscardRemovesThePageFolder) {
  TestReport report;
  std::string folder;
  {
    ReportEngine engine(report.layout);
    engine.print("DETAIL");
    engine.finish();
    folder = engine.pageFolder();
    ASSERT_TRUE(std::filesystem::exists(engine.pageFiles().front()));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ClientRange, BlankEndsSelectEveryClientOrOne) {
  struct Case {
    std::string from, to, wantFrom, wantTo;
  };
  // Each case is copied, because the function changes its arguments in place. Two blank ends get
  // an upper end of ten z's, a blank end after ACME means ACME alone, and a blank start before
  // BETA stays blank.
  for (Case c :
       {Case{"", "", "", "zzzzzzzzzz"}, Case{"  ", " ", "  ", "zzzzzzzzzz"}, Case{"ACME", "", "ACME", "ACME"},
        Case{"ACME", "BETA", "ACME", "BETA"}, Case{"", "BETA", "", "BETA"}}) {
    normaliseClientRange(c.from, c.to);
    EXPECT_EQ(c.from, c.wantFrom);
    EXPECT_EQ(c.to, c.wantTo);
  }
}
