// The PDF editing operations on real files: merge, document information, viewer
// settings, bookmarks, annotations and links, overlay, watermarks, security, optimise,
// and a signature verified with OpenSSL (and poppler's pdfsig).
#include "platform/report/pdf_edit.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/report/pdf_draw.h"
#include "platform/report/pdf_output.h"
#include "platform/report/pdf_signature.h"
#include "tests/report/report_test_support.h"

using namespace vok;
using namespace vok::report;
namespace fs = std::filesystem;

namespace {

// A PDF of `n` pages, each showing "<label> page k".
std::string makePdf(const test::ScratchFolder& dir, const std::string& label, int n, double x = 50) {
  std::vector<std::string> pages;
  for (int i = 1; i <= n; ++i) {
    Page p;
    // Each page has its text 20 units further down than the one before. A caller can set x to keep
    // the texts of two files apart when they are laid over each other.
    p.text(x, 60 + 20 * i, label + " page " + std::to_string(i), {});
    pages.push_back(dir / (label + std::to_string(i) + ".vpg"));
    // EXPECT is used because a fatal ASSERT needs a function that returns nothing, and this one
    // returns the path.
    EXPECT_TRUE(writePageFile(p, pages.back()));
  }
  std::string pdf = dir / (label + ".pdf");
  EXPECT_TRUE(drawPagesToPdf(pages, pdf));
  return pdf;
}

// Rewrites the file in qpdf's plain form, with streams uncompressed and no object streams, so that
// dictionary entries can be found by a simple text search. The result goes to standard output; the
// file itself stays as it is.
std::string qdf(const std::string& file, const std::string& password = {}) {
  std::vector<std::string> args{"qpdf", "--qdf", "--object-streams=disable"};
  if (!password.empty()) args.push_back("--password=" + password);
  args.insert(args.end(), {file, "-"});
  return test::runTool(args).output;
}

// Gives the text of a single page, counted from 1, by using it as both the first and the last
// page.
std::string pageText(const std::string& file, int page) {
  return test::runTool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), file, "-"})
      .output;
}

// A self-signed certificate and key, as PEM files and as a PFX.
struct Signer {
  std::string cert, key, pfx;
  // Creates a new key and certificate for each test, so no key needs to be stored with the tests.
  // The three paths are set first because the body writes to them.
  Signer(const test::ScratchFolder& dir)
      : cert(dir / "cert.pem"), key(dir / "key.pem"), pfx(dir / "signer.pfx") {
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    // Valid from now for 3600 seconds. As it is made anew each time, it cannot run out between
    // test runs.
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    // This name belongs to the certificate and must not be freed separately. The entry added to it
    // is what the signature checks later return as "/CN=ACME Freight".
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("ACME Freight"), -1, -1, 0);
    // Issuer and subject are the same name, which makes it self-signed. The signing comes last,
    // because it covers the fields set before it.
    X509_set_issuer_name(x, name);
    X509_sign(x, pkey, EVP_sha256());
    FILE* f = fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    fclose(f);
    f = fopen(key.c_str(), "w");
    // Without a cipher the key is written unencrypted, so signing from the PEM files needs no
    // password.
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    // The PFX is protected by the password "secret", which the signature test has to give. The
    // zeros leave the algorithms and iteration counts to the library's defaults.
    PKCS12* p12 = PKCS12_create("secret", "signer", pkey, x, nullptr, 0, 0, 0, 0, 0);
    f = fopen(pfx.c_str(), "wb");
    i2d_PKCS12_fp(f, p12);
    fclose(f);
    PKCS12_free(p12);
    X509_free(x);
    EVP_PKEY_free(pkey);
  }
};

}  // namespace

TEST(PdfEdit, MergesAndSetsInformationAndViewerSettings) {
  test::ScratchFolder dir;
  std::string a = makePdf(dir, "alpha", 2), b = makePdf(dir, "beta", 3);
  // Parts are joined in the order given: two alpha pages, then three beta pages, so page 3 of the
  // result is the first of beta.
  ASSERT_EQ(mergePdfFiles({a, b}, dir / "merged.pdf"), 0);
  PdfEdit doc;
  ASSERT_EQ(doc.read(dir / "merged.pdf"), 0);
  EXPECT_EQ(doc.pageCount(), 5);
  EXPECT_NE(pageText(dir / "merged.pdf", 3).find("beta page 1"), std::string::npos);
  // The umlaut checks that text outside ASCII comes back unchanged in the document information.
  EXPECT_EQ(doc.setInfo(InfoItem::Title, "Rechnung für ACME"), 0);
  EXPECT_EQ(doc.setInfo(InfoItem::Keywords, "invoice, freight"), 0);
  EXPECT_EQ(doc.setVersion(23), 0);
  // A value outside the known range is refused and leaves the earlier setting alone: the written
  // file still shows version 1.7. The page layout below behaves the same way.
  EXPECT_EQ(doc.setVersion(99), -1);
  EXPECT_EQ(doc.setPageLayout(1), 0);
  EXPECT_EQ(doc.setPageLayout(9), -1);
  EXPECT_EQ(doc.setPageMode(1), 0);
  // The preferences are bits that can be combined; these two give the two viewer entries looked
  // for in the written file.
  EXPECT_EQ(doc.setViewerPreferences(32 | 8), 0);
  ASSERT_EQ(doc.write(dir / "out.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "out.pdf"));
  std::string info = test::pdfInfo(dir / "out.pdf");
  EXPECT_NE(info.find("Title:           Rechnung für ACME"), std::string::npos) << info;
  EXPECT_NE(info.find("Keywords:        invoice, freight"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.7"), std::string::npos) << info;
  std::string q = qdf(dir / "out.pdf");
  EXPECT_NE(q.find("/PageLayout /OneColumn"), std::string::npos);
  EXPECT_NE(q.find("/PageMode /UseOutlines"), std::string::npos);
  EXPECT_NE(q.find("/FitWindow true"), std::string::npos);
  EXPECT_NE(q.find("/DisplayDocTitle true"), std::string::npos);
  // One part is copied as it is; no parts, or an unreadable one, fail.
  ASSERT_EQ(mergePdfFiles({a}, dir / "one.pdf"), 0);
  // Byte for byte the same, so a single part does not pass through a rewrite.
  EXPECT_EQ(test::readAll(dir / "one.pdf"), test::readAll(a));
  EXPECT_EQ(mergePdfFiles({}, dir / "none.pdf"), -1);
  std::ofstream(dir / "junk.pdf") << "junk";
  EXPECT_EQ(mergePdfFiles({a, dir / "junk.pdf"}, dir / "bad.pdf"), -1);
  // The first part was readable, yet the failed merge must not leave a file with just that.
  EXPECT_FALSE(fs::exists(dir / "bad.pdf"));
  // Without a document every operation refuses.
  PdfEdit empty;
  EXPECT_EQ(empty.setInfo(InfoItem::Title, "x"), -1);
  EXPECT_EQ(empty.write(dir / "x.pdf"), -1);
  EXPECT_EQ(empty.read(dir / "junk.pdf"), -1);
}

TEST(PdfEdit, BookmarksFormATree) {
  test::ScratchFolder dir;
  std::string a = makePdf(dir, "doc", 3);
  PdfEdit doc;
  ASSERT_EQ(doc.read(a), 0);
  // The second value is the level: the two entries at level 2 hang under the level 1 entry before
  // them, and Totals starts a new one at the top. The page comes after the colour, and -1 means
  // the last page, here page 3.
  ASSERT_EQ(doc.setBookmarks({{"Clients", 1, true, 0, 0, 1},
                              {"ACME", 2, false, 2, 0xFF0000, 2},
                              {"BETA", 2, false, 0, 0, -1},
                              {"Totals", 1, false, 0, 0, 3, 1}}),
            0);
  ASSERT_EQ(doc.write(dir / "bm.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "bm.pdf"));
  std::string outline = test::runTool({"qpdf", "--json", "--json-key=outlines", dir / "bm.pdf"}).output;
  // Two at the top; ACME and BETA under Clients, on pages 2 and 3 (0-based 1 and 2).
  EXPECT_NE(outline.find("\"title\": \"Clients\""), std::string::npos) << outline;
  EXPECT_NE(outline.find("\"destpageposfrom1\": 2"), std::string::npos) << outline;
  // The kids list must open between Clients and Totals. Finding the titles alone would also accept
  // a flat list.
  std::size_t clients = outline.find("\"title\": \"Clients\""), acme = outline.find("\"title\": \"ACME\""),
              totals = outline.find("\"title\": \"Totals\"");
  EXPECT_LT(acme, totals);
  EXPECT_NE(outline.substr(clients, totals - clients).find("\"kids\": ["), std::string::npos);
  // Setting none removes them all.
  PdfEdit again;
  // Reading the written file again shows that bookmarks already stored in a document are removed,
  // not just those set in memory.
  ASSERT_EQ(again.read(dir / "bm.pdf"), 0);
  ASSERT_EQ(again.setBookmarks({}), 0);
  ASSERT_EQ(again.write(dir / "nobm.pdf"), 0);
  EXPECT_EQ(qdf(dir / "nobm.pdf").find("/Outlines"), std::string::npos);
}

TEST(PdfEdit, AnnotationsAndLinks) {
  test::ScratchFolder dir;
  PdfEdit doc;
  ASSERT_EQ(doc.read(makePdf(dir, "doc", 2)), 0);
  // The later annotations are copies of this one with a few fields changed, so they share its
  // rectangle and, unless set, its page. Bottom is smaller than top, as PDF measures upwards from
  // the foot of the page.
  AnnotationEntry link;
  link.kind = AnnotKind::Link;
  link.url = "https://example.com/track?job=12";
  link.left = 50;
  link.bottom = 700;
  link.right = 200;
  link.top = 720;
  EXPECT_EQ(doc.addAnnotation(link), 0);
  AnnotationEntry note = link;
  note.kind = AnnotKind::TextNote;
  // A page of -1 is accepted, while 0 and numbers past the last page are refused further down.
  note.page = -1;
  note.contents = "Checked by accounts";
  EXPECT_EQ(doc.addAnnotation(note), 0);
  AnnotationEntry go = link;
  go.kind = AnnotKind::GoTo;
  go.targetPage = 2;
  EXPECT_EQ(doc.addAnnotation(go), 0);
  AnnotationEntry line = link;
  line.kind = AnnotKind::Line;
  line.startX = 50;
  line.startY = 50;
  line.endX = 300;
  line.endY = 50;
  EXPECT_EQ(doc.addAnnotation(line), 0);
  AnnotationEntry launch = link;
  launch.kind = AnnotKind::Launch;
  launch.launchFile = "terms.pdf";
  EXPECT_EQ(doc.addAnnotation(launch), 0);
  AnnotationEntry off = link;
  off.page = 0;
  EXPECT_EQ(doc.addAnnotation(off), -1);
  // The document has two pages, so page 7 does not exist.
  off.page = 7;
  EXPECT_EQ(doc.addAnnotation(off), -1);
  AnnotationEntry threeD = link;
  // A kind that is not supported is refused, and the annotations added before it are still
  // written.
  threeD.kind = AnnotKind::ThreeD;
  EXPECT_EQ(doc.addAnnotation(threeD), -1);
  ASSERT_EQ(doc.write(dir / "annots.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "annots.pdf"));
  std::string q = qdf(dir / "annots.pdf");
  EXPECT_NE(q.find("/URI (https://example.com/track?job=12)"), std::string::npos);
  EXPECT_NE(q.find("/Contents (Checked by accounts)"), std::string::npos);
  // The web link, the jump to page 2 and the launch are all link annotations that differ in their
  // action, hence three. The refused entries add none.
  EXPECT_EQ(test::countOf(q, "/Subtype /Link"), 3);
  EXPECT_EQ(test::countOf(q, "/Subtype /Line"), 1);
  EXPECT_EQ(test::countOf(q, "/S /Launch"), 1);
}

TEST(PdfEdit, OverlayPlacesPagesByPattern) {
  // The arguments are the document's pages, the overlay's pages and the pattern. Each pair is a
  // document page and the overlay page laid on it, counted from 1. Pattern 2 starts the overlay
  // again: five pages over two give 1, 2, 1, 2, 1.
  EXPECT_EQ(overlayPlacements(5, 2, 2),
            (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}}));
  // Pattern 1 repeats the last overlay page once the others are used up, so pages 3 and 4 both get
  // page 2.
  EXPECT_EQ(overlayPlacements(4, 2, 1), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 2}, {4, 2}}));
  // Pattern 0 uses each overlay page once and leaves the remaining document pages bare.
  EXPECT_EQ(overlayPlacements(4, 2, 0), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
  EXPECT_EQ(overlayPlacements(2, 3, 2),
            (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));  // enough: page for page
  // An unknown pattern gives no placements, just as an empty document does.
  EXPECT_TRUE(overlayPlacements(3, 1, 7).empty());
  EXPECT_TRUE(overlayPlacements(0, 1, 0).empty());

  test::ScratchFolder dir;
  // The letterhead text starts at 300 and the body text at 50, so they stand side by side and can
  // both be read back from the same page.
  std::string doc = makePdf(dir, "body", 5), form = makePdf(dir, "letterhead", 2, 300);
  PdfEdit e;
  ASSERT_EQ(e.read(doc), 0);
  ASSERT_EQ(e.overlay(form, "", 2), 0);
  ASSERT_EQ(e.write(dir / "overlaid.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "overlaid.pdf"));
  // The same pairs as the first placement above, now checked in the text of a real file. Both
  // texts must be there, so the overlay adds to the page and does not replace it.
  for (auto [page, from] : {std::pair{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}}) {
    std::string text = pageText(dir / "overlaid.pdf", page);
    EXPECT_NE(text.find("letterhead page " + std::to_string(from)), std::string::npos) << page << ":\n"
                                                                                       << text;
    EXPECT_NE(text.find("body page " + std::to_string(page)), std::string::npos) << page;
  }
  EXPECT_EQ(e.overlay(dir / "missing.pdf", "", 0), -1);
  // The overlay file is good here, so it is the pattern alone that gets the call refused.
  EXPECT_EQ(e.overlay(form, "", 5), -1);
}

TEST(PdfEdit, WatermarksOnEveryPageOrOne) {
  test::ScratchFolder dir;
  PdfEdit e;
  ASSERT_EQ(e.read(makePdf(dir, "doc", 3)), 0);
  WatermarkEntry all;
  all.text = "CONFIDENTIAL";
  // Set level so that the text can be read back in one piece; text extraction may break up slanted
  // words.
  all.angle = 0;
  ASSERT_EQ(e.addWatermark(all), 0);
  WatermarkEntry last = all;
  last.text = "LASTPAGE";
  // Page -1 means the last page, here page 3.
  last.page = -1;
  last.background = true;
  ASSERT_EQ(e.addWatermark(last), 0);
  WatermarkEntry image = all;
  // For an image the text field holds the path of the picture. The missing file is refused, and
  // the two watermarks added before it remain in the document.
  image.image = true;
  image.text = dir / "missing.png";
  EXPECT_EQ(e.addWatermark(image), -1);
  ASSERT_EQ(e.write(dir / "wm.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "wm.pdf"));
  for (int p = 1; p <= 3; ++p) {
    std::string text = pageText(dir / "wm.pdf", p);
    EXPECT_NE(text.find("CONFIDENTIAL"), std::string::npos) << p;
    // Compares two truth values, so the text must be on page 3 and must be absent from pages 1 and
    // 2.
    EXPECT_EQ(text.find("LASTPAGE") != std::string::npos, p == 3) << p;
    EXPECT_NE(text.find("doc page " + std::to_string(p)), std::string::npos) << p;
  }
}

TEST(PdfEdit, SecurityWithPasswordsAndPermissions) {
  test::ScratchFolder dir;
  std::string doc = makePdf(dir, "doc", 1);
  struct Case {
    int level;
    std::string encryption;
  };
  // Each level stands for a stronger security handler, recognised by the revision that qpdf
  // reports: 2, 4 and 6.
  for (const Case& c : {Case{1, "R = 2"}, Case{2, "R = 4"}, Case{3, "R = 6"}}) {
    SCOPED_TRACE(c.level);
    PdfEdit e;
    ASSERT_EQ(e.read(doc), 0);
    // The permissions are combined bits. What counts is the result qpdf shows below: printing is
    // allowed, other changes are not.
    ASSERT_EQ(e.setSecurity({c.level, "user", "owner", 4 | 16}), 0);
    std::string out = dir / ("sec" + std::to_string(c.level) + ".pdf");
    ASSERT_EQ(e.write(out), 0);
    EXPECT_TRUE(test::qpdfChecks(out, "owner"));
    std::string shown = test::runTool({"qpdf", "--show-encryption", "--password=owner", out}).output;
    EXPECT_NE(shown.find(c.encryption), std::string::npos) << shown;
    EXPECT_NE(shown.find("print low resolution: allowed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("modify other: not allowed"), std::string::npos) << shown;
    EXPECT_NE(test::runTool({"pdftotext", out, "-"}).exitCode, 0);  // needs the password
    EXPECT_NE(test::pdfText(out, "user").find("doc page 1"), std::string::npos);
    PdfEdit reread;
    // The failed read does not spoil the object: the same one can read the file once it is given
    // the password.
    EXPECT_EQ(reread.read(out), -1);
    EXPECT_EQ(reread.read(out, "user"), 0);
  }
  PdfEdit e;
  ASSERT_EQ(e.read(doc), 0);
  // Levels end at 3, so this is refused when it is set, before anything is written.
  EXPECT_EQ(e.setSecurity({4, "", "", 0}), -1);
}

TEST(PdfEdit, OptimiseKeepsTheDocument) {
  test::ScratchFolder dir;
  std::string a = makePdf(dir, "a", 4), b = makePdf(dir, "b", 4);
  PdfEdit e;
  ASSERT_EQ(e.read(a), 0);
  PdfEdit other;
  ASSERT_EQ(other.read(b), 0);
  // Four pages of each file make the eight counted below. The document being added is read into an
  // object of its own first.
  ASSERT_EQ(e.appendPages(other), 0);
  ASSERT_EQ(e.optimise(), 0);
  ASSERT_EQ(e.write(dir / "opt.pdf"), 0);
  EXPECT_TRUE(test::qpdfChecks(dir / "opt.pdf"));
  // Each page shows " page " once, so the count is the number of pages that kept their text.
  EXPECT_EQ(test::countOf(test::runTool({"pdftotext", dir / "opt.pdf", "-"}).output, " page "), 8);
  // Object streams show that the objects were packed together. The type entry stands outside the
  // compressed data, so it can be found in the raw bytes.
  EXPECT_NE(test::readAll(dir / "opt.pdf").find("/Type /ObjStm"), std::string::npos);
}

namespace {

// A page naming two fonts and showing text in one: what another producer may write.
std::string pageWithAnUnusedFont(const test::ScratchFolder& dir) {
  std::string path = dir / "unused-font.pdf";
  // The stream length 33 is the exact size of the content line from BT to ET and must follow any
  // change to it. There is no cross-reference table, so a reader has to find the objects by
  // scanning the file.
  std::ofstream(path)
      << "%PDF-1.4\n"
         "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
         "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n"
         "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R\n"
         "  /Resources <</Font <</F1 5 0 R /F2 6 0 R>> >> >> endobj\n"
         "4 0 obj <</Length 33>> stream\nBT /F1 12 Tf 20 100 Td (Hi) Tj ET\nendstream endobj\n"
         "5 0 obj <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>> endobj\n"
         "6 0 obj <</Type /Font /Subtype /Type1 /BaseFont /Courier>> endobj\n"
         "trailer <</Root 1 0 R /Size 7>>\n%%EOF\n";
  return path;
}

}  // namespace

TEST(PdfEdit, OptimisePrunesResourcesNoPageUsesUnlessAsDrawn) {
  test::ScratchFolder dir;
  std::string foreign = pageWithAnUnusedFont(dir);
  // The same file goes through both modes. F2, the Courier font, is named but not used, so pruning
  // must drop it, while AsDrawn leaves the resources alone.
  for (auto [resources, out, courierKept] :
       {std::tuple{PdfEdit::Resources::Prune, dir / "pruned.pdf", false},
        std::tuple{PdfEdit::Resources::AsDrawn, dir / "asdrawn.pdf", true}}) {
    PdfEdit e;
    ASSERT_EQ(e.read(foreign), 0);
    ASSERT_EQ(e.optimise(resources), 0);
    ASSERT_EQ(e.write(out), 0);
    EXPECT_TRUE(test::qpdfChecks(out));
    EXPECT_EQ(qdf(out).find("/Courier") != std::string::npos, courierKept) << out;
    // The font that is in use must survive in both modes.
    EXPECT_NE(qdf(out).find("/Helvetica"), std::string::npos);
  }

  // Drawn pages name only the fonts they show (the second page here one of three), so
  // pruning them finds nothing to take away.
  std::vector<std::string> pages;
  for (int n = 1; n <= 2; ++n) {
    Page p;
    p.text(40, 40, "Arial on every page", Font{"Arial", 10});
    // Page 1 shows three fonts and page 2 just one, so a list of fonts shared by all pages would
    // give pruning something to remove.
    if (n == 1) {
      p.text(40, 60, "Courier", Font{"Courier New", 10});
      p.text(40, 80, "Bold", Font{"Arial", 10, true});
    }
    pages.push_back(dir / ("drawn" + std::to_string(n) + ".vpg"));
    ASSERT_TRUE(writePageFile(p, pages.back()));
  }
  ASSERT_TRUE(drawPagesToPdf(pages, dir / "drawn.pdf"));
  std::string asDrawn, pruned;
  // Each mode is paired with the string that receives its result, so the two can be compared after
  // the loop. The file is read afresh each time, because optimise changes the document in memory.
  for (auto [resources, text] :
       {std::pair{PdfEdit::Resources::AsDrawn, &asDrawn}, std::pair{PdfEdit::Resources::Prune, &pruned}}) {
    PdfEdit e;
    ASSERT_EQ(e.read(dir / "drawn.pdf"), 0);
    ASSERT_EQ(e.optimise(resources), 0);
    ASSERT_EQ(e.write(dir / "drawn-out.pdf"), 0);
    *text = qdf(dir / "drawn-out.pdf");
  }
  // Makes sure that fonts really are named this way; without it the equal counts below could both
  // be zero.
  EXPECT_NE(asDrawn.find("/f-2-0"), std::string::npos);
  EXPECT_EQ(test::countOf(pruned, "/f-"), test::countOf(asDrawn, "/f-"));
}

TEST(PdfEdit, SignatureVerifiesWithOpenSsl) {
  test::ScratchFolder dir;
  Signer signer(dir);
  std::string doc = makePdf(dir, "doc", 2);
  struct Case {
    int source;
    std::string out;
  };
  // Source 1 signs with the certificate and key as PEM files, source 2 with the PFX. All the paths
  // are filled in for both, and the source decides which are used.
  for (const Case& c : {Case{1, dir / "signed-pem.pdf"}, Case{2, dir / "signed-pfx.pdf"}}) {
    SCOPED_TRACE(c.source);
    PdfEdit e;
    ASSERT_EQ(e.read(doc), 0);
    SignatureSettings s;
    s.source = c.source;
    s.certFile = signer.cert;
    s.keyFile = signer.key;
    s.pfxFile = signer.pfx;
    s.password = c.source == 2 ? "secret" : "";
    s.reason = "Invoice issued";
    s.location = "Sydney";
    s.left = 400;
    s.bottom = 40;
    s.right = 560;
    s.top = 80;
    ASSERT_EQ(e.setSignature(s), 0);
    // The signing happens here and not in setSignature, so problems with the key or its password
    // come out as a failed write.
    ASSERT_EQ(e.write(c.out), 0) << e.lastError();
    EXPECT_TRUE(test::qpdfChecks(c.out));
    std::string error;
    // Gives the signer's name when the signature holds and an empty string when it does not.
    EXPECT_EQ(verifyPdfSignature(c.out, error), "/CN=ACME Freight") << error;
    // A second check with a separate tool, which also confirms that the signature covers the whole
    // document.
    std::string sig = test::runTool({"pdfsig", c.out}).output;
    EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
    EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
    // One changed byte in the signed range breaks it.
    std::string bytes = test::readAll(c.out);
    // Page text is usually compressed and so not found in the raw bytes; a fixed position near the
    // start is used then.
    std::size_t at = bytes.find("doc page");
    if (at == std::string::npos) at = 200;
    // Flipping one bit is certain to change the byte, whatever its value, and keeps the file the
    // same length.
    bytes[at] ^= 1;
    std::ofstream(dir / "tampered.pdf", std::ios::binary) << bytes;
    EXPECT_EQ(verifyPdfSignature(dir / "tampered.pdf", error), "");
  }
  // A wrong PFX password: nothing is written.
  PdfEdit e;
  ASSERT_EQ(e.read(doc), 0);
  SignatureSettings bad;
  bad.source = 2;
  bad.pfxFile = signer.pfx;
  bad.password = "wrong";
  // Accepted, since the password is not tried until the file is written.
  ASSERT_EQ(e.setSignature(bad), 0);
  EXPECT_EQ(e.write(dir / "unsigned.pdf"), -1);
  EXPECT_FALSE(fs::exists(dir / "unsigned.pdf"));
  // The document has two pages, so a signature on page 9 is refused at once.
  bad.page = 9;
  EXPECT_EQ(e.setSignature(bad), -1);
}

TEST(PdfEdit, FinishingOptionsThroughTheOutputComponent) {
  test::ScratchFolder dir;
  Signer signer(dir);
  std::vector<std::string> pages;
  for (int i = 1; i <= 2; ++i) {
    Page p;
    p.text(50, 50, "Report page " + std::to_string(i), {});
    pages.push_back(dir / ("r" + std::to_string(i) + ".vpg"));
    ASSERT_TRUE(writePageFile(p, pages.back()));
  }
  std::string overlayPdf = makePdf(dir, "form", 1);
  PdfOutput pdf;
  // The name and the folder together give the path checked below, finished.pdf in the scratch
  // folder.
  pdf.init("finished", dir.path().string(), false, 0);
  pdf.setTitle("Finished");
  pdf.bookmarks = {BookmarkEntry{"Start", 1, true, 0, 0, 1}};
  WatermarkEntry w;
  w.text = "COPY";
  w.angle = 0;
  // The finishing options are just stored in the object here. They are carried out by generatePdf,
  // and they stay set for the later calls.
  pdf.watermarks = {w};
  AnnotationEntry note;
  note.kind = AnnotKind::TextNote;
  note.page = 2;
  note.contents = "Second page";
  note.left = 10;
  note.top = 30;
  note.right = 30;
  note.bottom = 10;
  pdf.annotations = {note};
  // The form has one page and the report two, so the pattern decides what page 2 gets.
  pdf.doOverlay = true;
  pdf.overlayFile = overlayPdf;
  pdf.overlayPattern = 1;
  pdf.signature.source = 1;
  pdf.signature.certFile = signer.cert;
  pdf.signature.keyFile = signer.key;
  ASSERT_TRUE(pdf.generatePdf(pages)) << pdf.lastError();
  std::string file = dir / "finished.pdf";
  EXPECT_TRUE(test::qpdfChecks(file));
  // Page 2 must carry the watermark, the overlay and its own text together, so no step wipes out
  // the work of another.
  std::string page2 = pageText(file, 2);
  EXPECT_NE(page2.find("COPY"), std::string::npos);
  EXPECT_NE(page2.find("form page 1"), std::string::npos);  // the last overlay page repeats
  EXPECT_NE(page2.find("Report page 2"), std::string::npos);
  std::string error;
  // The signature has to hold over the final file, so nothing may alter the signed bytes after it
  // is made.
  EXPECT_EQ(verifyPdfSignature(file, error), "/CN=ACME Freight") << error;
  std::string q = qdf(file);
  EXPECT_NE(q.find("/Title (Start)"), std::string::npos);
  EXPECT_NE(q.find("/Contents (Second page)"), std::string::npos);

  // With security the file needs its password, still reads back, and the signature
  // (left unencrypted by the writer) still verifies.
  pdf.securityLevel = 3;
  pdf.userPassword = "u";
  pdf.ownerPassword = "o";
  pdf.permissions = 4;
  // The same object writes the same file again, with all the earlier options still set and the
  // security added.
  ASSERT_TRUE(pdf.generatePdf(pages)) << pdf.lastError();
  EXPECT_TRUE(test::qpdfChecks(file, "o"));
  EXPECT_NE(test::pdfText(file, "u").find("Report page 1"), std::string::npos);
  EXPECT_EQ(verifyPdfSignature(file, error), "/CN=ACME Freight") << error;
  // The tool needs the user password to open the encrypted file before it can check the signature.
  std::string sig = test::runTool({"pdfsig", "-upw", "u", file}).output;
  EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
  // Only a user password: the written file is still checked (and so written).
  pdf.signature.source = 0;
  pdf.ownerPassword = "";
  ASSERT_TRUE(pdf.generatePdf(pages)) << pdf.lastError();
  EXPECT_TRUE(test::qpdfChecks(file, "u"));
}
