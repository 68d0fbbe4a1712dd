// The report-to-PDF output: names, paper, the written file checked by qpdf and read
// back by poppler's tools, split output, part documents, cancel and failed writes.
#include "platform/report/pdf_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/report/file_name_parts.h"
#include "platform/report/pdf_edit.h"
#include "platform/report/report_engine.h"
#include "tests/report/report_test_support.h"

using namespace vok;
using namespace vok::report;
namespace fs = std::filesystem;

namespace {

// Writes `n` page files, each with its number and some body text.
std::vector<std::string> makePages(const test::ScratchFolder& dir, int n, double width = 595.276,
                                   double height = 841.890) {
  std::vector<std::string> files;
  for (int i = 1; i <= n; ++i) {
    // The default size is A4 in points. Tests that need another size, such as 700 x 900, pass it,
    // and the page file carries it to the output when no paper is set.
    Page p;
    p.width = width;
    p.height = height;
    // These texts and font names are looked up again in WritesARealCheckedPdf through pdftotext
    // and pdffonts, so a change here has to be matched there. The marker number tells the pages
    // apart in the finished file.
    p.text(50, 50, "Statement for ACME Freight", Font{"Arial", 16, true});
    p.text(50, 80, "Page marker " + std::to_string(i), Font{"Times New Roman", 11});
    p.text(50, 100, "Courier line 1234.56", Font{"Courier New", 10});
    p.text(300, 120, "Amount 99.00", Font{"Arial", 10}, 200, Align::Right);
    p.text(50, 140, "See www.example.com for terms", Font{"Arial", 10});
    p.line(50, 160, 545, 160, 1);
    p.box(50, 170, 200, 40, 0xDDDDDD, 0.5);
    // Numbering starts at 1 in every call, so a second call in the same folder uses the same names
    // again: 25 pages followed by 100 pages share page1.vpg to page25.vpg.
    std::string f = dir / ("page" + std::to_string(i) + ".vpg");
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a vector.
    EXPECT_TRUE(writePageFile(p, f));
    files.push_back(f);
  }
  return files;
}

// Records the last reported page and asks for a stop once that page reaches the limit. With a
// limit of 2, cancelled() answers false until pageDrawn(2, ...) has come in. The count is kept
// between runs, so each run needs a fresh object. With a limit above the page count it acts as a
// plain recorder.
class CancelAfter : public PdfProgress {
 public:
  explicit CancelAfter(int pages) : pages_(pages) {}
  void pageDrawn(int page, int of) override {
    drawn = page;
    total = of;
  }
  bool cancelled() override { return drawn >= pages_; }
  int drawn = 0, total = 0;

 private:
  int pages_;
};

}  // namespace

TEST(FileNameParts, SplitsAndRefuses) {
  FileNameParts f;
  // The result is a set of bits naming the parts found. With true as second argument the last
  // piece is read as a folder and gains its slash; without it the same "/pdf" splits into the
  // folder "/" and the name "pdf".
  EXPECT_EQ(f.setFullPath("/pdf", true), FileNameParts::Directory);
  EXPECT_EQ(f.directory(), "/pdf/");
  EXPECT_EQ(f.setFullPath("/pdf"), FileNameParts::Directory | FileNameParts::Name);
  EXPECT_EQ(f.name(), "pdf");
  EXPECT_EQ(f.setFullPath("report.txt"), FileNameParts::Name | FileNameParts::Ext);
  EXPECT_EQ(f.ext(), ".txt");
  EXPECT_EQ(f.setFullPath("/x/*.pdf") & FileNameParts::Wildcard, FileNameParts::Wildcard);
  // The setters answer 0 when they accept a part and 255 when they refuse it. An extension needs
  // its dot, and a folder has to start from the root or with "./", so the bare "reports/" is
  // refused.
  EXPECT_EQ(f.setExt("pdf"), 255);
  EXPECT_EQ(f.ext(), ".pdf");
  EXPECT_EQ(f.setExt(".txt"), 0);
  EXPECT_EQ(f.setDirectory("reports/"), 255);
  EXPECT_EQ(f.setDirectory("./reports/"), 0);
  EXPECT_EQ(f.setDirectory("/reports/"), 0);
  EXPECT_EQ(f.setDrive("CC"), 255);
  EXPECT_EQ(f.setDrive(""), 0);
  EXPECT_FALSE(f.hasDrive());
  EXPECT_EQ(f.setFullPath("../.."), FileNameParts::Directory);  // never a name
}

TEST(FileNameParts, NamesFromDataStayInTheirFolder) {
  struct Case {
    std::string data, safe;
  };
  // Separators and other unsuitable characters become underscores and leading dots are dropped.
  // "../../etc/passwd" first gives ".._.._etc_passwd" and then "_.._etc_passwd". A value of dots
  // alone ends up empty, so callers have to expect an empty part.
  for (const Case& c : {Case{"ACME", "ACME"}, Case{"../../etc/passwd", "_.._etc_passwd"}, Case{"..", ""},
                        Case{"A/B\\C", "A_B_C"}, Case{"Stmt 01/02/2026", "Stmt 01_02_2026"},
                        Case{"x\ny\"$(rm)", "x_y__(rm)"}})
    EXPECT_EQ(safeFileNamePart(c.data), c.safe) << c.data;
  std::string path;
  EXPECT_TRUE(fileInFolder("/srv/pdf", "inv-ACME.pdf", path));
  EXPECT_EQ(path, "/srv/pdf/inv-ACME.pdf");
  // The folder may come with or without its closing slash; the joined path has exactly one either
  // way.
  EXPECT_TRUE(fileInFolder("/srv/pdf/", "inv.pdf", path));
  EXPECT_EQ(path, "/srv/pdf/inv.pdf");
  // The last name is built with an explicit length of 3, because a plain literal would end at the
  // zero byte and test "a" instead. The backslash is refused too, although Linux allows it in a
  // file name.
  for (std::string bad :
       std::vector<std::string>{"", ".", "..", "../x.pdf", "a/b.pdf", "a\\b.pdf", std::string("a\0b", 3)})
    EXPECT_FALSE(fileInFolder("/srv/pdf", bad, path)) << bad;
}

TEST(PdfOutput, FormsTheOutputName) {
  PdfOutput pdf;
  pdf.init("report", "/srv/pdf", false, 0);
  EXPECT_EQ(pdf.fileName(), "/srv/pdf/report.pdf");
  // Each case closes the output before the next one opens it, since an open output keeps its first
  // settings, as the end of this test shows for initReport.
  pdf.kill();
  pdf.init("/out/report.txt", "/srv/pdf", false, 0);
  EXPECT_EQ(pdf.fileName(), "/out/report.txt");  // keeps its folder and extension
  pdf.kill();
  // A leading "./" ties the name to the current folder and the output folder is not used, unlike
  // "2026/report" below, which has no such prefix and goes under the output folder.
  pdf.init("./report", "/srv/pdf", false, 0);  // relative to the current folder
  EXPECT_EQ(pdf.fileName(), (fs::current_path() / "report.pdf").string());
  pdf.kill();
  pdf.init("report", "pdf", false, 0);  // a relative folder: below the current one
  EXPECT_EQ(pdf.fileName(), (fs::current_path() / "pdf" / "report.pdf").string());
  pdf.kill();
  pdf.init("2026/report", "/srv/pdf", false, 0);  // a folder below the output folder
  EXPECT_EQ(pdf.fileName(), "/srv/pdf/2026/report.pdf");
  pdf.kill();
  pdf.init("   ", "/srv/pdf", false, 0);
  EXPECT_EQ(pdf.fileName(), "");
  EXPECT_FALSE(pdf.generatePdf({"/no/such/page.vpg"}));  // a blank name writes nothing
  pdf.kill();
  pdf.init("r", "  ", false, 0);  // a blank folder: the temporary folder
  EXPECT_EQ(pdf.folderName(), fs::temp_directory_path().string());
  pdf.kill();
  // A second open before kill changes nothing.
  pdf.initReport(false, "first", "/a", 0);
  pdf.initReport(true, "second", "/b", 0);
  // Name, folder and orientation all stay those of the first call; the second one asked for
  // landscape and did not get it.
  EXPECT_EQ(pdf.fileName(), "/a/first.pdf");
  EXPECT_FALSE(pdf.landscape());
}

TEST(PdfOutput, PaperAndDocumentSettings) {
  PdfOutput pdf;
  pdf.init("r", "/tmp", false, 0);
  // Code 9 is A4. Landscape is kept as a separate flag, so width and height still read as portrait
  // here; the swap shows up in the written page.
  pdf.setPaper(9, PaperUnits::None, 0, 0, true);
  EXPECT_NEAR(pdf.paperWidth(), 595.276, 0.001);
  EXPECT_NEAR(pdf.paperHeight(), 841.890, 0.001);
  EXPECT_TRUE(pdf.landscape());
  // Code 256 takes the size from the arguments and converts it to points: 8500 thousandths of an
  // inch are 8.5 inches, times 72 gives 612, and 11000 gives 792.
  pdf.setPaper(256, PaperUnits::ThousandthInch, 8500, 11000);
  EXPECT_NEAR(pdf.paperWidth(), 612, 0.001);
  EXPECT_NEAR(pdf.paperHeight(), 792, 0.001);
  // 210 mm / 25.4 * 72 = 595.276 points, the same width as A4 by its code.
  pdf.setPaper(256, PaperUnits::Millimetre, 210, 297);
  EXPECT_NEAR(pdf.paperWidth(), 595.276, 0.001);
  pdf.setPaper(256, PaperUnits::None, 100, 100);  // no units: the size stays
  // The code falls back to 0 although the earlier size is kept, so a code of 0 does not by itself
  // mean that no size is set.
  EXPECT_EQ(pdf.paperCode(), 0);
  EXPECT_NEAR(pdf.paperWidth(), 595.276, 0.001);
  pdf.setPaper(35, PaperUnits::None, 0, 0);  // Envelope B6 is wider than high
  EXPECT_GT(pdf.paperWidth(), pdf.paperHeight());
  pdf.setPaper(99, PaperUnits::None, 0, 0);  // not in the table: the size stays
  EXPECT_GT(pdf.paperWidth(), pdf.paperHeight());
  // Code 0 given directly clears the size, and the landscape argument is ignored with it.
  // Generation then takes the size from the page files.
  pdf.setPaper(0, PaperUnits::Point, 0, 0, true);
  EXPECT_EQ(pdf.paperWidth(), 0);
  EXPECT_FALSE(pdf.landscape());
  EXPECT_EQ(paperTable().size(), 41u);

  // Overlong texts are cut and not refused: titles at 260 characters, keywords at 1023.
  pdf.setTitle(std::string(300, 't'));
  EXPECT_EQ(pdf.title().size(), 260u);
  pdf.setAuthor("  ACME Freight  ");
  EXPECT_EQ(pdf.author(), "ACME Freight");
  // With true as second argument the author ends up empty, whatever text is passed.
  pdf.setAuthor("x", true);
  EXPECT_EQ(pdf.author(), "");
  pdf.setKeywords(std::string(2000, 'k'));
  EXPECT_EQ(pdf.keywords().size(), 1023u);
  pdf.securityLevel = 3;
  pdf.keyLength = 40;
  // The security level decides the key length here, and the 40 set in keyLength does not show
  // through: level 3 gives 256 and level 2 gives 128.
  EXPECT_EQ(pdf.securityKeyLength(), 256);
  pdf.securityLevel = 2;
  EXPECT_EQ(pdf.securityKeyLength(), 128);
  // Landscape was cleared by code 0 above, so it is switched on again first; otherwise the check
  // after kill would hold without kill doing anything.
  pdf.setPaper(9, PaperUnits::None, 0, 0, true);
  EXPECT_TRUE(pdf.landscape());
  pdf.kill();
  EXPECT_EQ(pdf.title(), "");
  EXPECT_FALSE(pdf.landscape());  // put back: a landscape report leaves no landscape behind
  EXPECT_EQ(pdf.outputNameCount(), 0);
}

TEST(PdfOutput, WritesARealCheckedPdf) {
  test::ScratchFolder dir;
  auto pages = makePages(dir, 3);
  PdfOutput pdf;
  pdf.initReport(false, "statement", dir.path().string(), 0);
  pdf.setPaper(256, PaperUnits::Point, 595.276, 841.890);
  pdf.setAuthor("ACME Freight");
  pdf.setTitle("Statement for ACME");
  pdf.setSubject("Statement");
  pdf.setCreator("VOK");
  pdf.enableLinkAnalyzer(1);
  pdf.setSpecVersion(21, 1);
  pdf.setViewerPreferences(32);
  // The limit lies far above three pages, so this object just records progress and does not stop
  // the run.
  CancelAfter progress(1000);
  ASSERT_TRUE(pdf.generatePdf(pages, &progress)) << pdf.lastError();
  EXPECT_EQ(progress.drawn, 3);
  EXPECT_EQ(progress.total, 3);
  std::string file = dir / "statement.pdf";
  ASSERT_EQ(pdf.generatedFiles(), std::vector<std::string>{file});
  EXPECT_TRUE(test::qpdfChecks(file));
  std::string text = test::pdfText(file);
  for (std::string expected : {"Statement for ACME Freight", "Page marker 1", "Page marker 3",
                               "Courier line 1234.56", "Amount 99.00"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  std::string info = test::pdfInfo(file);
  // The runs of spaces are the column padding pdfinfo prints after its labels, and they have to
  // match exactly.
  EXPECT_NE(info.find("Title:           Statement for ACME"), std::string::npos) << info;
  EXPECT_NE(info.find("Author:          ACME Freight"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.5"), std::string::npos) << info;
  // Fonts are embedded (pdffonts lists them with "emb yes").
  std::string fonts = test::runTool({"pdffonts", file}).output;
  EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
  // pdffonts prints yes or no for embedding, subsetting and the Unicode map, so this check fails
  // if one font lacks any of the three.
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
  // The web address became a link.
  std::string qdf = test::runTool({"qpdf", "--qdf", "--object-streams=disable", file, "-"}).output;
  // qpdf's QDF form with object streams disabled leaves the objects as plain text, which is what
  // makes a string search in the PDF work. Three pages with one address each give three links.
  EXPECT_EQ(test::countOf(qdf, "/URI (http://www.example.com)"), 3);
  EXPECT_NE(qdf.find("/DisplayDocTitle true"), std::string::npos);
  // One page drawn to PNG for a look.
  test::runTool({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", file, (dir / "look")});
  EXPECT_TRUE(fs::exists(dir / "look-1.png"));
  // When the variable is set, the picture is copied to the path it names, because the scratch
  // folder is not meant for keeping results.
  if (const char* keep = std::getenv("VOK_REPORT_LOOK"))
    fs::copy_file(dir / "look-1.png", keep, fs::copy_options::overwrite_existing);
}

TEST(PdfOutput, PaperSizeOrThePageFilesOwn) {
  test::ScratchFolder dir;
  auto pages = makePages(dir, 1, 700, 900);
  PdfOutput pdf;
  pdf.init("sized", dir.path().string(), false, 0);
  // With no paper set, the 700 x 900 of the page file reaches the output.
  pdf.setPaper(0, PaperUnits::None, 0, 0);
  ASSERT_TRUE(pdf.generatePdf(pages));
  EXPECT_NE(test::pdfInfo(dir / "sized.pdf").find("700 x 900 pts"), std::string::npos);
  pdf.setPaper(9, PaperUnits::None, 0, 0, true);  // A4 landscape wins over the page file
  ASSERT_TRUE(pdf.generatePdf(pages));
  EXPECT_NE(test::pdfInfo(dir / "sized.pdf").find("841.89 x 595.276 pts"), std::string::npos);
}

TEST(PdfOutput, SplitsIntoNumberedFilesAndMergesParts) {
  test::ScratchFolder dir;
  auto pages = makePages(dir, 25);
  PdfOutput pdf;
  pdf.init("inv", dir.path().string(), false, 0);
  pdf.setRunApplication(true, true, "");
  int opened = 0;
  // Replaces the opening of the finished file with a counter, so that asking for it in
  // setRunApplication starts no viewer during the test.
  PdfOutput::openFile = [&](const std::string&, const std::string&) { ++opened; };
  // The last two arguments are the pages per part and the pages per output file. 25 pages at 10
  // per file give 10, 10 and 5; the part size of 3 does not divide 10 and must not show in those
  // counts.
  ASSERT_TRUE(pdf.generatePdf(pages, nullptr, 3, 10));
  EXPECT_EQ(pdf.generatedFiles(),
            (std::vector<std::string>{dir / "inv_1.pdf", dir / "inv_2.pdf", dir / "inv_3.pdf"}));
  EXPECT_EQ(opened, 0);  // a split output is never opened
  for (auto [file, n] : {std::pair{dir / "inv_1.pdf", 10}, {dir / "inv_2.pdf", 10}, {dir / "inv_3.pdf", 5}}) {
    EXPECT_TRUE(test::qpdfChecks(file));
    PdfEdit e;
    ASSERT_EQ(e.read(file), 0);
    EXPECT_EQ(e.pageCount(), n) << file;
  }
  EXPECT_NE(test::pdfText(dir / "inv_3.pdf").find("Page marker 25"), std::string::npos);
  // Ten files: two digits.
  auto hundred = makePages(dir, 100);
  ASSERT_TRUE(pdf.generatePdf(hundred, nullptr, 0, 10));
  // 100 pages at 10 per file make ten files, so the numbers are padded to the width of the largest
  // one. The list holds the files of the latest run and no longer those of the first.
  EXPECT_EQ(pdf.generatedFiles().front(), dir / "inv_01.pdf");
  EXPECT_EQ(pdf.generatedFiles().back(), dir / "inv_10.pdf");
  // Parts of 3 pages of a 7-page file merge into one file of 7 pages.
  pdf.kill();
  pdf.init("seven", dir.path().string(), false, 0);
  pdf.setRunApplication(true, true, "");
  std::vector<std::string> seven(hundred.begin(), hundred.begin() + 7);
  // A split size of 0 means one output file. The parts hold 3, 3 and 1 pages, and because the
  // result is a single file it is opened, once.
  ASSERT_TRUE(pdf.generatePdf(seven, nullptr, 3, 0));
  PdfEdit e;
  ASSERT_EQ(e.read(dir / "seven.pdf"), 0);
  EXPECT_EQ(e.pageCount(), 7);
  EXPECT_EQ(opened, 1);
  // The hook is static and refers to a local variable of this test, so it must not outlive it.
  PdfOutput::openFile = nullptr;
}

TEST(PdfOutput, CancelAndFailedWritesLeaveNoFinishedFile) {
  test::ScratchFolder dir;
  auto pages = makePages(dir, 6);
  PdfOutput pdf;
  pdf.init("cancelled", dir.path().string(), false, 0);
  pdf.setRunApplication(true, true, "");
  int opened = 0;
  PdfOutput::openFile = [&](const std::string&, const std::string&) { ++opened; };
  // The stop is asked for after page 2 of 6, so page 3 must not be drawn and drawn stays at 2.
  CancelAfter progress(2);
  EXPECT_FALSE(pdf.generatePdf(pages, &progress));
  EXPECT_EQ(progress.drawn, 2);
  EXPECT_FALSE(fs::exists(dir / "cancelled.pdf"));
  EXPECT_TRUE(pdf.generatedFiles().empty());
  EXPECT_EQ(opened, 0);
  // An older file under the name stays as it was and is not opened as the new one.
  std::ofstream(dir / "cancelled.pdf") << "older";
  // A new object is needed because the first one still holds drawn = 2 from the run before.
  CancelAfter again(3);
  EXPECT_FALSE(pdf.generatePdf(pages, &again));
  EXPECT_EQ(test::readAll(dir / "cancelled.pdf"), "older");
  EXPECT_EQ(opened, 0);
  // No leftovers beside the output.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().extension() == ".pdf" && entry.path().filename() != "cancelled.pdf", false)
        << entry.path();
  PdfOutput::openFile = nullptr;

  // A folder that does not exist, and one that cannot be written.
  PdfOutput missing;
  missing.init("x", (dir / "no-such-folder"), false, 0);
  EXPECT_FALSE(missing.generatePdf(pages));
  EXPECT_FALSE(missing.lastError().empty());
  // Root may write to a folder regardless of its permission bits, so the check would fail for that
  // user and is skipped.
  if (geteuid() != 0) {
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    PdfOutput ro;
    ro.init("x", (dir / "ro"), false, 0);
    EXPECT_FALSE(ro.generatePdf(pages));
    EXPECT_FALSE(fs::exists(dir.path() / "ro" / "x.pdf"));
  }
  // Unreadable page files are left out; with none readable nothing is written.
  PdfOutput some;
  some.init("some", dir.path().string(), false, 0);
  std::ofstream(dir / "junk.vpg") << "junk";
  // The unreadable file sits between two good ones, which shows that reading goes on after it: two
  // pages come out of three names.
  std::vector<std::string> mixed{pages[0], dir / "junk.vpg", pages[1]};
  ASSERT_TRUE(some.generatePdf(mixed));
  PdfEdit e;
  ASSERT_EQ(e.read(dir / "some.pdf"), 0);
  EXPECT_EQ(e.pageCount(), 2);
  some.kill();
  some.init("none", dir.path().string(), false, 0);
  EXPECT_FALSE(some.generatePdf({dir / "junk.vpg"}));
  EXPECT_FALSE(fs::exists(dir / "none.pdf"));
  EXPECT_FALSE(some.generatePdf({}));
}

TEST(PdfOutput, MarkersBecomeBookmarksAnnotationsAndWatermarks) {
  test::ScratchFolder dir;
  std::vector<std::string> pages;
  for (int i = 1; i <= 3; ++i) {
    Page p;
    p.text(50, 50, "Body of page " + std::to_string(i), {});
    // The text after the marker becomes the bookmark title, so "BMK2Client 1" gives "Client 1".
    // Page 2 has no such text, which leaves markers on pages 1 and 3.
    if (i != 2) p.text(50, 100, "BMK2Client " + std::to_string(i), {});
    if (i == 2) p.text(50, 120, "WMK1COPY", {});
    if (i == 3) p.text(60, 200, "ANN1", {});
    if (i == 3) p.text(60, 220, "ANN9", {});  // no ninth annotation: ignored
    pages.push_back(dir / ("m" + std::to_string(i) + ".vpg"));
    ASSERT_TRUE(writePageFile(p, pages.back()));
  }
  PdfOutput pdf;
  pdf.init("marked", dir.path().string(), false, 0);
  // The number is the place of the entry in its list, counted from 1: BMK2 stands for the second
  // bookmark, WMK1 for the first watermark. Markers are registered before generatePdf, which reads
  // the pages.
  pdf.pageReader().addMarker(MarkerKind::Bookmark, 2, "BMK2");
  pdf.pageReader().addMarker(MarkerKind::Watermark, 1, "WMK1");
  pdf.pageReader().addMarker(MarkerKind::Annotation, 1, "ANN1");
  pdf.pageReader().addMarker(MarkerKind::Annotation, 9, "ANN9");
  // The second entry has an empty title and gets it from the text behind its marker. Its marker
  // occurs on two pages, so one entry yields two bookmarks.
  pdf.bookmarks = {BookmarkEntry{"Top", 1, true, 0, 0, 1}, BookmarkEntry{"", 2, false, 0, 0, 0}};
  WatermarkEntry w;
  w.text = "DRAFT-MARK";
  w.angle = 0;  // level text, so pdftotext reads it whole
  w.onePage = true;
  w.page = 0;  // placed only by markers
  pdf.watermarks = {w};
  AnnotationEntry note;
  note.kind = AnnotKind::TextNote;
  note.page = 0;  // placed only by markers
  note.contents = "Checked";
  note.right = 20;
  note.bottom = 20;
  pdf.annotations = {note};
  ASSERT_TRUE(pdf.generatePdf(pages)) << pdf.lastError();
  std::string file = dir / "marked.pdf";
  EXPECT_TRUE(test::qpdfChecks(file));
  std::string text = test::pdfText(file);
  EXPECT_EQ(text.find("BMK2"), std::string::npos);  // markers are taken out of the pages
  EXPECT_EQ(text.find("ANN1"), std::string::npos);
  EXPECT_NE(text.find("COPY"), std::string::npos);  // a watermark marker leaves its text
  EXPECT_EQ(test::countOf(text, "DRAFT-MARK"), 1);  // on page 2 only
  // The count above shows one occurrence in the whole file; limiting pdftotext to page 2 shows
  // that it is on the page carrying the marker.
  EXPECT_NE(test::runTool({"pdftotext", "-f", "2", "-l", "2", file, "-"}).output.find("DRAFT-MARK"),
            std::string::npos);
  std::string qdf = test::runTool({"qpdf", "--qdf", "--object-streams=disable", file, "-"}).output;
  EXPECT_NE(qdf.find("/Title (Client 1)"), std::string::npos);  // bookmark 2 on page 1 ...
  EXPECT_NE(qdf.find("/Title (Client 3)"), std::string::npos);  // ... and its copy on page 3
  EXPECT_EQ(test::countOf(qdf, "/Subtype /Text"), 1);           // ANN9 ignored
  EXPECT_NE(qdf.find("/Contents (Checked)"), std::string::npos);
}
