// The delivery PDF, headless: the job band with the delivery signature (a GIF), one band
// per extra leg with its own signature (a JPEG) or none, the default logo, the file name
// the job-event service gives, and a missing job writing nothing.
#include "accounts/periodend/delivery_pdf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary/library/glo.h"
#include "services/settings/settings_access.h"
#include "tests/report/report_test_support.h"
#include "tests/support/dictionary_db.h"
#include "tests/ui/table_rows.h"

using namespace vok;
using namespace vok::periodend;
namespace fs = std::filesystem;

// Writes delivery PDFs into a scratch folder and inspects them with command-line PDF tools, for
// their text, their document information and the number of images drawn. The fixture builds one
// job with two extra legs, the signature files and a logo, and points the settings at those
// folders, so the writer finds its images through the same settings it would otherwise use. Images
// are checked by count alone, so a test that removes a leg or the logo has to expect fewer.
static auto* const deliveryPdfTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("periodend_delivery_pdf"));

namespace {

// A one-pixel GIF, as the devices send their signatures.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                              0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                              0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                              0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Returns nothing because ASSERT_TRUE can only be used in a void function. A failed save ends this
// helper but not the SetUp that called it.
void writeImage(const fs::path& file, const char* type) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 8);
  // A new pixbuf's pixels are not initialised, so they are filled before saving. The colour is
  // given as RGBA, and its last byte has no effect on an image without alpha.
  gdk_pixbuf_fill(p, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(p, file.c_str(), type, nullptr, nullptr));
  g_object_unref(p);
}

// The images drawn in `pdf` (soft masks not counted), from pdfimages' list.
int imagesIn(const std::string& pdf) {
  std::istringstream lines(test::runTool({"pdfimages", "-list", pdf}).output);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string page, num, type;
    // The tool's heading and ruler lines do not start with a page number and drop out here. The
    // third column tells an image from a soft mask. page[0] is read only after all three words
    // were extracted, so page is not empty.
    if (words >> page >> num >> type && std::isdigit(static_cast<unsigned char>(page[0])) && type == "image")
      ++n;
  }
  return n;
}

class DeliveryPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("vok_pod_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Signatures lie in folders named after the job number's leading digits: 1234567 is looked up
    // under 1, then 234.
    fs::create_directories(root / "signatures" / "1" / "234");
    test::emptyTables({"INV", "INV_FOJ", "SYSTABLE"});
    SET_SYSTABLE_VALUE("Job Signature Folder", (root / "signatures").string());
    writeImage(root / "logo.jpg", "jpeg");
    SET_SYSTABLE_VALUE("Job Milestone Default Logo", (root / "logo.jpg").string());
    // Binary mode keeps the image bytes exactly as they are. The suffix 002 marks the job's own
    // delivery.
    std::ofstream(root / "signatures/1/234/1234567_002.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
    writeImage(root / "signatures/1/234/1234567_003.jpg", "jpeg");
    test::exec(
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, SERVICE, JOB_DATE, ITEMS, WEIGHT, REFERENCE, FR_LOC, FR_DET1, "
        "TO_LOC, TO_DET1, TO_DATE, TO_TIME, POD_NAME, GOODS_COND) VALUES (1234567, 'ACME', 'STD', "
        "'2026-04-01', "
        "3, 12.5, 'PO-77', 'SYDNEY', '1 Pick St', 'MELBOURNE', '2 Drop Rd', '2026-04-02', '14:30:00', 'J "
        "SMITH', "
        "'Good order')");
    // A leg's signature file ends in its POSITION as three digits. Position 3 finds
    // 1234567_003.jpg, while position 4 has no file and must print without a signature.
    test::exec(
        "INSERT INTO inv_foj (JOB_NO, POSITION, TO_LOC, TO_DET1, POD_NAME) VALUES (1234567, 3, 'GEELONG', '3 "
        "Leg "
        "Ln', 'A JONES'), (1234567, 4, 'BALLARAT', '4 Far Way', 'B BROWN')");
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(DeliveryPdf, JobAndLegsWithTheirSignaturesAndTheDefaultLogo) {
  // The out folder does not exist yet, as SetUp creates only the signature folders, so the writer
  // has to make it.
  auto r = writeDeliveryPdf(1234567, (root / "out").string(), {.fileName = "DELIVERY_1.pdf"});
  ASSERT_TRUE(r.written) << r.error;
  EXPECT_EQ(r.path, (root / "out" / "DELIVERY_1.pdf").string());
  EXPECT_TRUE(test::qpdfChecks(r.path));
  const std::string text = test::pdfText(r.path);
  // Stored values are looked for in their printed form: the date 2026-04-02 as 02/04/2026 and the
  // time 14:30:00 as 14:30.
  for (const char* shown :
       {"Completed Job POD", "Job Number:", "1234567", "PO-77", "1 Pick St", "2 Drop Rd", "14:30",
        "02/04/2026", "Name: J SMITH", "Good order", "GEELONG", "Name: A JONES", "BALLARAT", "Name: B BROWN"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  // Two logos, the delivery's GIF and the first leg's JPEG; the second leg has none.
  EXPECT_EQ(imagesIn(r.path), 4);
}

TEST_F(DeliveryPdf, CalledAsTheJobEventServiceCallsIt) {
  // With the legs gone and the logo setting cleared, the delivery's signature is the one image
  // left to count.
  test::exec("DELETE FROM inv_foj");
  SET_SYSTABLE_VALUE("Job Milestone Default Logo", "");
  report::ReportOutput output;
  output.folder = (root / "milestones").string();
  // Here the file name is a full path that already contains the folder, unlike the bare name in
  // the test above, and the PDF must still land at exactly that path.
  output.fileName = (root / "milestones" / "DELIVERY_20260402143000_1234567.pdf").string();
  output.title = "POD";
  output.subject = "POD";
  output.author = "VOK";
  output.creator = "VOK";
  CREATEDELIVERYPDF(1234567, "", output);
  const std::string file = (root / "milestones" / "DELIVERY_20260402143000_1234567.pdf").string();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(test::pdfInfo(file).find("POD"), std::string::npos);
  EXPECT_NE(test::pdfText(file).find("Completed Job POD"), std::string::npos);
  EXPECT_EQ(imagesIn(file), 1);  // the delivery's signature
}

TEST_F(DeliveryPdf, MissingJobOrUnsafeNameWritesNothing) {
  auto r = writeDeliveryPdf(999, (root / "out").string(), {.fileName = "x.pdf"});
  EXPECT_FALSE(r.written);
  EXPECT_EQ(r.error, "no such job");
  // The name climbs out of the output folder. Both places are checked below: the parent, where it
  // points, and the folder itself, where it would land if only its last part were used.
  r = writeDeliveryPdf(1234567, (root / "out").string(), {.fileName = "../x.pdf"});
  EXPECT_FALSE(r.written);
  EXPECT_FALSE(fs::exists(root / "x.pdf"));
  EXPECT_FALSE(fs::exists(root / "out" / "x.pdf"));
}

}  // namespace
