/*
 * Builds the proof-of-delivery PDF of one job from its database row and its extra legs.
 * CREATEDELIVERYPDF turns the caller's report settings into options, writeDeliveryPdf settles the
 * file's path, and writeTo reads the job, lays out bands, prints them to page files and turns
 * those into the PDF. Images pass through pngOf, which puts converted copies in a scratch folder
 * that lasts as long as writeTo runs. A missing image leaves a gap in the page, while other
 * failures go through failed, which logs and returns the reason.
 */
#include "accounts/periodend/delivery_pdf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "accounts/periodend/period_end_sql.h"
#include "dictionary/library/glo.h"
#include "platform/base/clock_time.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/file_name_parts.h"
#include "platform/report/pdf_output.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_layout.h"
#include "services/documents/job_file_subfolder.h"
#include "services/settings/folders.h"
#include "services/settings/settings_access.h"

namespace fs = std::filesystem;

namespace vok::periodend {

namespace {

using report::Band;
using report::Font;

const Font kLabel{"Courier New", 9};
const Font kValue{"Arial", 9};
const Font kTitle{"Arial", 16, true};

// A folder of the run's own for the images turned into PNG (the page drawer reads
// PNG), removed with the run.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vokpod-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern holds the real name afterwards. If it
    // fails, path_ stays empty and pngOf can still use PNG files but converts nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// `file` as a PNG the page drawer can read: a PNG as it is, a JPEG or GIF converted into
// the scratch folder; empty when it does not exist or cannot be read.
std::string pngOf(const std::string& file, const ScratchFolder& scratch, int n) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return {};
  std::string ext = fs::path(file).extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The type is judged by the extension alone, in lower case, so "LOGO.PNG" is returned as it is.
  if (ext == ".png") return file;
  if (scratch.path().empty()) return {};
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(file.c_str(), &error);
  if (!image) {
    if (error) g_error_free(error);
    return {};
  }
  // n keeps the copies apart, since the bands hold file paths until they are printed. writeTo
  // counts up for each image: the logo is 1, the delivery signature 2, the first leg 3.
  const std::string out = scratch.path() + "/image" + std::to_string(n) + ".png";
  const bool saved = gdk_pixbuf_save(image, out.c_str(), "png", &error, nullptr);
  if (error) g_error_free(error);
  g_object_unref(image);
  return saved ? out : std::string();
}

// The signature a device left for stop `position` of the job: "<job>_<ppp>.jpg", else
// ".gif", in the job's sub-folder of the signature folder.
std::string signatureFile(const std::string& folder, std::uint32_t job, int position) {
  char pos[8];
  // Three digits with leading zeros: job 1234 at stop 2 gives "1234_002", tried as .jpg first and
  // then as .gif.
  std::snprintf(pos, sizeof pos, "%03d", position);
  const std::string base = folder + "/" + JobFileSubfolder(job) + "/" + std::to_string(job) + "_" + pos;
  std::error_code ec;
  for (const char* ext : {".jpg", ".gif"})
    if (fs::is_regular_file(base + ext, ec)) return base + ext;
  return {};
}

// stopAt fills the place, date and time. The name, goods condition and signature are set by
// writeTo for the delivery and the legs; the pick-up leaves them blank.
struct Stop {
  std::string loc;
  std::string det[4];
  Date date;
  Time time;
  std::string podName, goodsCond;
  std::string signature;  // PNG or empty
};

// The place and time of a stop from the columns named `side` ("FR_" or "TO_") LOC, DET1-4,
// DATE and TIME.
Stop stopAt(db::Statement& st, const std::string& side) {
  Stop s;
  s.loc = textAt(st, side + "LOC");
  for (int i = 0; i < 4; ++i) s.det[i] = textAt(st, side + "DET" + std::to_string(i + 1));
  s.date = dateAt(st, side + "DATE");
  s.time = Time::fromSql(db::textOf(st, side + "TIME").value_or(""));
  return s;
}

// "Job Leg": the place and its lines, when it was reached, the signature and the name.
void addStop(Band& b, double y, const Stop& s, const std::string& heading) {
  // Offsets count from y: the place at 14, four lines at 28 to 64, times and name at 80, goods
  // condition at 94. The signature spans 14 to 74 and so clears the name. In the job band the
  // pick-up at 150 has its last row at 244, above the delivery at 255, whose own last row at 349
  // fits the height of 360.
  b.text(0, y, heading, Font{"Arial", 10, true});
  b.text(0, y + 14, s.loc, kValue, 260);
  for (int i = 0; i < 4; ++i) b.text(0, y + 28 + 12 * i, s.det[i], kValue, 260);
  b.text(0, y + 80, "Here At:", kLabel);
  b.text(60, y + 80, formatTime(s.time, "@t1b"), kValue, 50);
  b.text(120, y + 80, formatDate(s.date, "@d6b"), kValue, 80);
  b.text(300, y, "Signature", kLabel);
  if (!s.signature.empty()) b.image(300, y + 14, 200, 60, s.signature);
  b.text(300, y + 80, "Name: " + s.podName, kValue, 220);
  b.text(300, y + 94, s.goodsCond, kValue, 220);
}

void logFailure(std::uint32_t job, const std::string& why) {
  std::cerr << "CreateDeliveryPDF: job " << job << ": " << why << std::endl;
}

DeliveryPdfResult failed(std::uint32_t job, std::string why) {
  // Logged first, because the text is moved into the result below.
  logFailure(job, why);
  DeliveryPdfResult r;
  r.error = std::move(why);
  return r;
}

DeliveryPdfResult writeTo(std::uint32_t jobNo, const std::string& path, const DeliveryPdfOptions& o) {
  db::Statement st;
  if (!st.run(
          "SELECT JOB_NO, SERVICE, CLIENT_CODE, JOB_DATE, ITEMS, WEIGHT, REFERENCE, CUBIC, ORDER_NO, FR_LOC, "
          "FR_DET1, FR_DET2, FR_DET3, FR_DET4, FR_DATE, FR_TIME, TO_LOC, TO_DET1, TO_DET2, TO_DET3, TO_DET4, "
          "TO_DATE, TO_TIME, POD_NAME, GOODS_COND FROM inv WHERE JOB_NO = ?",
          {static_cast<long long>(jobNo)}))
    return failed(jobNo, "SQL Syntax Error: " + db::plainReason(st.error()));
  if (!st.fetch()) return failed(jobNo, "no such job");

  // Must outlive the printing and the PDF step, because the bands refer to the converted images by
  // path.
  ScratchFolder scratch;
  int images = 0;
  std::string logo = clip(o.logo);
  if (logo.empty()) logo = clip(GET_SYSTABLE_VALUE("Job Milestone Default Logo"));
  logo = pngOf(logo, scratch, ++images);
  const std::string signatures = clip(GET_FOLDER_NAME("Job Signature Folder"));

  Band job;
  job.name = "JOB";
  job.height = 360;
  job.text(0, 0, "Completed Job POD", kTitle, 523, report::Align::Centre);
  // The same logo goes in both top corners; the right one ends at 403 + 120 = 523, the title's
  // width.
  if (!logo.empty()) job.image(0, 0, 120, 50, logo).image(403, 0, 120, 50, logo);
  const struct {
    const char* label;
    std::string value;
  } details[] = {
      {"Job Number:", std::to_string(db::integerOf(st, "JOB_NO").value_or(0))},  // no digit grouping
      {"Service .....:", textAt(st, "SERVICE")},
      {"Client Code:", textAt(st, "CLIENT_CODE")},
      {"Job Date  :", formatDate(dateAt(st, "JOB_DATE"), "@d6")},
      {"Items/Parcels:", format(db::textOf(st, "ITEMS").value_or("0"), "@n4b")},
      {"Weight ......:", format(db::textOf(st, "WEIGHT").value_or("0"), "@n8.1b")},
      {"Reference :", textAt(st, "REFERENCE")},
      {"Cubice Metres:", format(db::textOf(st, "CUBIC").value_or("0"), "@n7.3b")},
      {"Order No..:", textAt(st, "ORDER_NO")},
  };
  for (std::size_t i = 0; i < std::size(details); ++i) {
    // Two columns filled row by row: entries 0 and 1 share y = 70, and entry 8 stands alone on the
    // left at 70 + 14 * 4 = 126.
    const double x = i % 2 == 0 ? 0 : 270, y = 70 + 14 * static_cast<double>(i / 2);
    job.text(x, y, details[i].label, kLabel).text(x + 100, y, clip(details[i].value), kValue, 150);
  }
  Stop pickup = stopAt(st, "FR_"), delivery = stopAt(st, "TO_");
  delivery.podName = textAt(st, "POD_NAME");
  delivery.goodsCond = textAt(st, "GOODS_COND");
  // The main delivery is stop 2 in the signature file names; an extra leg uses its own POSITION.
  delivery.signature = pngOf(signatureFile(signatures, jobNo, 2), scratch, ++images);
  addStop(job, 150, pickup, "Job Leg");
  addStop(job, 255, delivery, "Job Leg");

  std::vector<Band> legs;
  // st is used again here, which gives up the job's row, so everything needed from that row has
  // been copied into the band by now.
  if (!st.run("SELECT POSITION, TO_LOC, TO_DET1, TO_DET2, TO_DET3, TO_DET4, TO_DATE, TO_TIME, POD_NAME, "
              "GOODS_COND "
              "FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
              {static_cast<long long>(jobNo)}))
    return failed(jobNo, "SQL Syntax Error: " + db::plainReason(st.error()));
  while (st.fetch()) {
    Stop leg = stopAt(st, "TO_");
    leg.podName = textAt(st, "POD_NAME");
    leg.goodsCond = textAt(st, "GOODS_COND");
    leg.signature =
        pngOf(signatureFile(signatures, jobNo, static_cast<int>(db::integerOf(st, "POSITION").value_or(0))),
              scratch, ++images);
    Band b;
    b.name = "LEG";
    b.height = 112;
    addStop(b, 0, leg, "Job Leg");
    legs.push_back(std::move(b));
  }

  report::ReportLayout layout;
  report::ReportEngine engine(layout);
  bool printed = engine.print(job);
  // Once one band fails, the && keeps the remaining ones from being printed.
  for (const Band& b : legs) printed = printed && engine.print(b);
  if (!printed || !engine.finish()) return failed(jobNo, "the pages could not be written");

  report::PdfOutput pdf;
  pdf.initReport(false, path, fs::path(path).parent_path().string(), 0);
  pdf.setPaper(256, report::PaperUnits::Point, layout.paperWidth, layout.paperHeight, false);
  pdf.setCompression(1, 1, 0, 65535, 75, 65535, 65535);
  pdf.setAuthor(o.author);
  pdf.setTitle(o.title);
  pdf.setSubject(o.subject);
  pdf.setCreator(o.creator);
  pdf.setKeywords("", true);
  pdf.enableLinkAnalyzer(1);
  pdf.setSpecVersion(21, 1);
  pdf.setPageLayout(0);
  pdf.setPageMode(0);
  pdf.setViewerPreferences(32);
  pdf.setRunApplication(false, false, "");
  const bool written = pdf.generatePdf(engine.pageFiles());
  // The reason is copied before kill ends the PDF output. The page files are discarded after
  // generatePdf, which needs them as its input.
  const std::string why = pdf.lastError();
  pdf.kill();
  engine.discard();
  if (!written) return failed(jobNo, "the PDF could not be written: " + why);
  DeliveryPdfResult r;
  r.written = true;
  r.path = path;
  return r;
}

}  // namespace

DeliveryPdfResult writeDeliveryPdf(std::uint32_t jobNo, const std::string& folder,
                                   const DeliveryPdfOptions& o) {
  std::string name = clip(o.fileName);
  if (name.empty()) {
    const Date today = Date::today();
    const Time now = Time::now();
    name = "DELIVERY_" + formatDate(today, "@d12") + formatTime(now, "@t5").substr(0, 6) + "_" +
           std::to_string(jobNo) + ".pdf";
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string path;
  // A blank folder, or a name that fileInFolder turns down, is refused before the job is read.
  if (clip(folder).empty() || !report::fileInFolder(folder, name, path))
    return failed(jobNo, "the file name \"" + name + "\" does not fit in the folder \"" + folder + "\"");
  return writeTo(jobNo, path, o);
}

}  // namespace vok::periodend

void CREATEDELIVERYPDF(std::uint32_t jobNo, const std::string& logo,
                       const vok::report::ReportOutput& output) {
  vok::periodend::DeliveryPdfOptions o;
  o.logo = logo;
  // These four replace the defaults of DeliveryPdfOptions even when the caller's text is blank.
  o.title = vok::clip(output.title.view());
  o.subject = vok::clip(output.subject.view());
  o.author = vok::clip(output.author.view());
  o.creator = vok::clip(output.creator.view());
  const std::string file = vok::clip(output.fileName.view());
  const fs::path p(file);
  std::string folder = vok::clip(output.folder.view());
  // A folder within the file name wins over output's folder: "/a/b/pod" gives folder "/a/b" and,
  // with the extension added below, file "pod.pdf".
  if (p.has_parent_path()) folder = p.parent_path().string();
  o.fileName = p.filename().string();
  // A blank name is left blank so that writeDeliveryPdf makes its default name; ".pdf" alone would
  // prevent that.
  if (!o.fileName.empty() && fs::path(o.fileName).extension().empty()) o.fileName += ".pdf";
  (void)vok::periodend::writeDeliveryPdf(jobNo, folder, o);  // failures are logged
}
