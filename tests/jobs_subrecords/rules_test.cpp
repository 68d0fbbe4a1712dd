// The rules of the job's smaller records that need no window: the picture folder and
// which files are a job's, the cubic arithmetic and conversion factor, the container
// tracking filter, the partner values text and the truck registration look-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/inv_cont.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_misc.h"
#include "dictionary/tables/service.h"
#include "jobs/subrecords/container_filter.h"
#include "jobs/subrecords/cubic_arithmetic.h"
#include "jobs/subrecords/cubic_factor.h"
#include "jobs/subrecords/job_pictures.h"
#include "jobs/subrecords/partner_values.h"
#include "jobs/subrecords/truck_registration.h"
#include "platform/db/statement.h"
#include "services/documents/job_file_subfolder.h"
#include "services/settings/settings_access.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::jobs;

// Calls the rule functions directly, without windows, mostly through tables of cases that pair an
// input with its expected result. The picture tests build a temporary folder tree, and the cubic
// factor, container, partner and truck tests empty their tables and insert known rows before
// calling the rule. Seed rows include near misses, such as another job's files or lines, so that a
// rule which matches too much fails. `SCOPED_TRACE` names the case in a failure message, as the
// loops share their assertions.
static auto* const rulesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("subrecord_rules"));

namespace {

// A failed `ASSERT_TRUE` leaves only this helper, so the calling test is marked as failed but goes
// on with whatever rows it has.
void exec(const std::string& sql, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql, params)) << sql << ": " << c.lastError().describe();
}

// Owns a folder tree for one test and deletes it on leaving scope; the process id in the name
// keeps test programs running side by side apart.
class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() / ("vok_pictures_" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left, since stray files would show
    // up in the listings.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  // Creates the parent folders first because opening a file for writing does not. The content is a
  // single character, as the tests look only at names.
  void file(const std::string& relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

// The folder is the job's millions, then its thousands: 1234567 gives 1/234. The second part is
// padded to three digits when there are millions (1000000 gives 1/000) but not below that (4567
// gives 0/4). Jobs under 1000 share 0/0.
TEST(PictureFolder, SubFolderOfAJob) {
  struct Case {
    std::uint32_t job;
    const char* folder;
  };
  for (Case c : {Case{1234567, "1/234"}, Case{1000000, "1/000"}, Case{123456, "0/123"}, Case{4567, "0/4"},
                 Case{1000, "0/1"}, Case{999, "0/0"}, Case{99, "0/0"}, Case{0, "0/0"}}) {
    SCOPED_TRACE(c.job);
    EXPECT_EQ(JobFileSubfolder(c.job), c.folder);
  }
}

TEST(PictureFolder, OnlyTheJobsOwnFilesAreListed) {
  TempFolder root;
  for (const char* f : {"0/0/99.gif", "0/0/99_2.jpg", "0/0/99.txt", "0/0/99sig.GIF", "0/0/990.gif",
                        "0/0/990.jpg", "0/0/9.gif", "0/0/99notes.TXT"})
    root.file(f);
  // The name would match job 99, so its absence from the lists shows that folders are skipped.
  std::filesystem::create_directories(root.str() + "/0/0/99dir");

  auto signatures = listJobPictures(root.str(), 99, PictureKind::Signatures);
  EXPECT_EQ(signatures.folder, root.str() + "/0/0");
  // "txt" is compared exactly, so an upper-case ".TXT" is listed as the rule says.
  EXPECT_EQ(signatures.names, (std::vector<std::string>{"99.gif", "99_2.jpg", "99notes.TXT", "99sig.GIF"}));
  // From the same folder, images keep only the .jpg file, whereas signatures also take it along
  // with the .gif files.
  auto images = listJobPictures(root.str(), 99, PictureKind::Images);
  EXPECT_EQ(images.names, (std::vector<std::string>{"99_2.jpg"}));

  EXPECT_TRUE(listJobPictures(root.str(), 1234567, PictureKind::Images).names.empty());  // no folder
  EXPECT_TRUE(listJobPictures("", 99, PictureKind::Images).names.empty());

  // A path is given only for a name in the listing passed in. 99.gif exists on disk but is not in
  // the images listing, so it is refused just like a name that climbs out of the folder.
  EXPECT_EQ(picturePath(images, "99_2.jpg"), root.str() + "/0/0/99_2.jpg");
  for (const char* outside : {"990.jpg", "../../etc/passwd", "/etc/passwd", "99.gif", ""}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(picturePath(images, outside));
  }
}

TEST(PictureFolder, RootsComeFromTheirSettings) {
  // The trailing slash and blank are dropped, so that appending /0/0 to the root gives a single
  // separator.
  SET_SYSTABLE_VALUE("Job Signature Folder", "/srv/signatures/ ");
  SET_SYSTABLE_VALUE("Job Images Folder", "/srv/images");
  EXPECT_EQ(pictureRoot(PictureKind::Signatures), "/srv/signatures");
  EXPECT_EQ(pictureRoot(PictureKind::Images), "/srv/images");
}

// Count times the three sides in centimetres, divided by 1,000,000 and rounded to three decimals:
// 2 x 120 x 80 x 100 = 1,920,000 gives 1.920. The product of four 32767s is far above 2^53, beyond
// which a double cannot hold every whole number, so floating point would lose the last digits.
TEST(CubicArithmetic, CubicMetresAreExactForLargeProducts) {
  struct Case {
    std::int64_t count, length, width, height;
    const char* cubic;
  };
  for (Case c :
       {Case{2, 120, 80, 100, "1.920"}, Case{200, 250, 250, 250, "3125.000"}, Case{2, 40, 30, 50, "0.120"},
        Case{1, 10, 10, 5, "0.001"},  // 0.0005 rounds half away from zero
        Case{1, 10, 10, 4, "0.000"}, Case{32767, 32767, 32767, 32767, "1152780773560.812"}}) {
    SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.length));
    EXPECT_EQ(cubicMetres(c.count, c.length, c.width, c.height).toString(), c.cubic);
  }
  // The arguments are total digits and decimals: 7 and 3 leave four digits before the point,
  // enough for 3125.000, while 5 and 3 end at 99.999.
  EXPECT_TRUE(fitsField(cubicMetres(200, 250, 250, 250), 7, 3));
  EXPECT_FALSE(fitsField(cubicMetres(200, 250, 250, 250), 5, 3));
  EXPECT_TRUE(fitsField(*Decimal::parse("99.999"), 5, 3));
  EXPECT_FALSE(fitsField(*Decimal::parse("100.000"), 5, 3));
}

// A quantity of 0 counts as 1. For 2 pieces of 50 x 40 x 30 the volume is 0.120, and times the
// factor 250 the weight is 30.0. A factor of 0 still gives a line, with weight 0.0, but a side of
// zero or less or a negative quantity gives no result.
TEST(CubicArithmetic, DimensionLines) {
  struct Case {
    std::int16_t qty, height, length, width;
    int factor;
    std::optional<std::string> result;  // quantity/cubic/weight
  };
  for (const Case& c : {Case{2, 50, 40, 30, 250, "2/0.120/30.0"}, Case{0, 50, 40, 30, 250, "1/0.060/15.0"},
                        Case{1, 33, 33, 33, 333, "1/0.036/12.0"},  // the kept 0.036 is what is weighed
                        Case{1, 50, 40, 30, 0, "1/0.060/0.0"}, Case{2, 0, 40, 30, 250, std::nullopt},
                        Case{2, 50, 0, 30, 250, std::nullopt}, Case{2, 50, 40, -3, 250, std::nullopt},
                        Case{-1, 50, 40, 30, 250, std::nullopt}}) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.qty, c.height, c.length, c.width, c.factor}));
    auto r = dimensionLine(c.qty, c.height, c.length, c.width, c.factor);
    // Has to stop the test on a mismatch, because the comparison below reads `c.result` whenever
    // `r` is set.
    ASSERT_EQ(r.has_value(), c.result.has_value());
    if (r) {
      EXPECT_EQ(
          std::to_string(r->quantity) + "/" + r->cubicMetres.toString() + "/" + r->cubicWeight.toString(),
          *c.result);
    }
  }
}

// The client's own factor wins: ACME on ROAD gets 333, not 250. A client factor of 0 counts as
// none, so ZERO falls back to the 250 of the service. ACME on SEA gets 150 although SEA has no
// service row, while NONE on SEA finds neither and gets 0. Trailing blanks in either code make no
// difference.
TEST(CubicArithmetic, ClientFactorBeforeServiceFactor) {
  test::emptyTables({"SERVICE", "CUSTCUBCONV"});
  exec("INSERT INTO service (SERVICE, CUB_CONV) VALUES ('ROAD', 250), ('AIR', 200)");
  exec(
      "INSERT INTO custcubconv (CLIENT_CODE, SERVICE, CUB_CONV) VALUES ('ACME', 'ROAD', 333), ('ZERO', "
      "'ROAD', 0), "
      "('ACME', 'SEA', 150), ('O''BRIEN', 'AIR', 180)");
  struct Case {
    const char* client;
    const char* service;
    int factor;
  };
  for (Case c : {Case{"ACME", "ROAD", 333}, Case{"ZERO", "ROAD", 250}, Case{"NONE", "ROAD", 250},
                 Case{"ACME      ", "ROAD      ", 333}, Case{"ACME", "SEA", 150}, Case{"NONE", "SEA", 0},
                 Case{"O'BRIEN", "AIR", 180}, Case{"x' OR '1'='1", "ROAD", 250}}) {
    SCOPED_TRACE(std::string(c.client) + "/" + c.service);
    EXPECT_EQ(cubicConversionFactor(c.client, c.service), c.factor);
  }
}

// `buildContainerFilter` writes the missing end back into the selection: with only To, From
// becomes 2001-01-01; with only From, To becomes the given today, 2010-03-15. With neither, both
// stay empty.
TEST(ContainerFilter, AOneEndedWindowGetsItsOtherEnd) {
  const Date today = Date::fromYmd(2010, 3, 15);
  struct Case {
    const char* name;
    ContainerSelection selection;
    const char* from;  // the window's dates afterwards
    const char* to;
  };
  const std::vector<Case> cases = {
      {"start values", {}, "", ""},
      {"only To", {"ALL", "ALL", false, false, {}, Date::fromYmd(2010, 3, 31)}, "2001-01-01", "2010-03-31"},
      {"only From", {"ALL", "ALL", true, true, Date::fromYmd(2010, 2, 1), {}}, "2010-02-01", "2010-03-15"},
  };
  // Each case is copied because the call changes its selection and the table is const.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    (void)buildContainerFilter(c.selection, today);
    EXPECT_EQ(c.selection.availableFrom.toSql(), c.from);
    EXPECT_EQ(c.selection.availableTo.toSql(), c.to);
  }
}

TEST(ContainerFilter, SelectsTheRightContainers) {
  // Each container name describes its row, and today is 15 March 2010 below. OPENEND has no last
  // available date, while DONE and ARRIVEDNODOCS have already reached the client.
  test::emptyTables({"INV_CONT"});
  // number, import/export, FCL/LCL, docs received, first and last available, at client
  exec(
      "INSERT INTO inv_cont (JOB_NO, CONTAINER_NO, IMP_EXP, FCL_LCL, DOCS_RECEIVED_DATE, "
      "FIRST_AVAILABLE_DATE, "
      "LAST_AVAILABLE_DATE, DATE_AT_CLIENT) VALUES "
      "(1, 'NODOCS', 'IMP', 'FCL', NULL, NULL, NULL, NULL),"
      "(1, 'ARRIVEDNODOCS', 'IMP', 'LCL', NULL, '2010-01-01', '2010-01-10', '2010-01-05'),"
      "(2, 'AVAILABLE', 'EXP', 'FCL', '2010-01-01', '2010-03-01', '2010-03-20', NULL),"
      "(2, 'LATER', 'IMP', 'FCL', '2010-01-01', '2010-04-01', '2010-04-20', NULL),"
      "(3, 'DONE', 'EXP', 'LCL', '2010-01-01', '2010-02-01', '2010-02-20', '2010-02-10'),"
      "(3, 'OPENEND', 'IMP', 'FCL', '2010-01-01', '2010-02-01', NULL, NULL),"
      "(4, 'EXPWAITING', 'EXP', 'LCL', NULL, '2010-03-01', '2010-03-30', NULL)");
  // Runs the filter on the real table, sorted by container number, so the expected names are in
  // alphabetical order. The check after the loop tells a failed read from a filter that matches
  // nothing.
  auto shown = [](const ContainerFilter& f) {
    table::Rows<dict::INV_CONT_Record> rows;
    rows.where(f).orderBy(&dict::INV_CONT_Record::CONTAINER_NO);
    std::vector<std::string> out;
    for (dict::INV_CONT_Record r{}; rows.next(r);) out.push_back(r.CONTAINER_NO.clip());
    EXPECT_FALSE(rows.failed()) << rows.error().describe();
    return out;
  };
  const Date today = Date::fromYmd(2010, 3, 15);
  using V = std::vector<std::string>;
  // The two conditions widen each other: no docs gives ARRIVEDNODOCS, EXPWAITING and NODOCS,
  // available now gives AVAILABLE, EXPWAITING and OPENEND, and the opening list is the union of
  // both. Only DONE and LATER are left out.
  EXPECT_EQ(shown(openingContainerFilter(today)),
            (V{"ARRIVEDNODOCS", "AVAILABLE", "EXPWAITING", "NODOCS", "OPENEND"}));
  struct Case {
    const char* name;
    ContainerSelection selection;
    V rows;
  };
  // The type choices narrow the result, so LCL with available now leaves just EXPWAITING. OPENEND
  // counts as available now without a last date but is not listed for a date window, and DONE is
  // missing from the window although its dates lie inside it.
  for (auto c : std::vector<Case>{
           {"both boxes as the opening clause",
            {},
            {"ARRIVEDNODOCS", "AVAILABLE", "EXPWAITING", "NODOCS", "OPENEND"}},
           {"no docs", {"ALL", "ALL", true, false, {}, {}}, {"ARRIVEDNODOCS", "EXPWAITING", "NODOCS"}},
           {"import FCL", {"IMP", "FCL", false, false, {}, {}}, {"LATER", "NODOCS", "OPENEND"}},
           {"export with no docs", {"EXP", "ALL", true, false, {}, {}}, {"EXPWAITING"}},
           {"LCL available now", {"ALL", "LCL", false, true, {}, {}}, {"EXPWAITING"}},
           {"available now", {"ALL", "ALL", false, true, {}, {}}, {"AVAILABLE", "EXPWAITING", "OPENEND"}},
           {"to 31/03/2010",
            {"ALL", "ALL", false, false, {}, Date::fromYmd(2010, 3, 31)},
            {"AVAILABLE", "EXPWAITING"}},
           {"to 31/03/2010 with both boxes",
            {"ALL", "ALL", true, true, {}, Date::fromYmd(2010, 3, 31)},
            {"AVAILABLE", "EXPWAITING"}},
           {"a typed quote stays a value", {"I'P", "ALL", false, false, {}, {}}, {}},
           {"nothing",
            {"ALL", "ALL", false, false, {}, {}},
            {"ARRIVEDNODOCS", "AVAILABLE", "DONE", "EXPWAITING", "LATER", "NODOCS", "OPENEND"}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(buildContainerFilter(c.selection, today)), c.rows);
  }
}

// Items are joined by line breaks, and the shipper and ship-to rows each get a heading after an
// empty line. A blank item is skipped, except the first of a row, which leaves an empty line:
// compare the blank in the middle of "all three" with "blank first item".
TEST(PartnerValues, TextOfTheRows) {
  // Sets the leading items and leaves the rest empty.
  auto row = [](std::string type, std::vector<std::string> items) {
    PartnerRow r{std::move(type), {}};
    for (std::size_t i = 0; i < items.size(); ++i) r.items[i] = items[i];
    return r;
  };
  struct Case {
    const char* name;
    std::vector<PartnerRow> rows;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {"none", {}, ""},
           {"all three",
            {row("QDEX", {"ref=A1", "items=2"}), row("QDEX-SH", {"name=Shipper", "", "town=Perth"}),
             row("QDEX-ST", {"name=Receiver"})},
            "ref=A1\r\nitems=2\r\n\r\nShipper Address details:\r\nname=Shipper\r\ntown=Perth\r\n\r\n"
            "Ship To Address details:\r\nname=Receiver"},
           {"blank first item",
            {row("QDEX-SH", {"", "town=Perth"})},
            "\r\n\r\nShipper Address details:\r\n\r\ntown=Perth"},
           {"trailing blanks clipped", {row("QDEX", {"a=1   ", "b=2  "})}, "a=1\r\nb=2"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(partnerValuesText(c.rows), c.text);
  }
  // Three rows with every item 199 characters long exceed the limit, and the text is cut to
  // exactly `kPartnerTextMost`.
  std::vector<PartnerRow> many;
  for (int i = 0; i < 3; ++i) {
    PartnerRow r{"QDEX", {}};
    r.items.fill(std::string(199, 'x'));
    many.push_back(r);
  }
  EXPECT_EQ(partnerValuesText(many).size(), kPartnerTextMost);
}

TEST(PartnerValues, ReadFromTheJobsRowsInRecordTypeOrder) {
  test::emptyTables({"INV_MISC"});
  // The rows go in as QDEX-ST, QDEX, QDEX-SH and must come back sorted by record type. The IMAGES
  // row of the same job and the QDEX row of job 8 must not appear.
  exec(
      "INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1, DATA2) VALUES (7, 'QDEX-ST', 'name=Receiver', ''), "
      "(7, 'QDEX', 'ref=A1', 'items=2'), (7, 'QDEX-SH', 'name=Shipper', ''), (7, 'IMAGES', '7.jpg', ''), "
      "(8, 'QDEX', 'ref=other', '')");
  auto rows = readPartnerRows(7);
  ASSERT_TRUE(rows);
  EXPECT_EQ(
      partnerValuesText(*rows),
      "ref=A1\r\nitems=2\r\n\r\nShipper Address details:\r\nname=Shipper\r\n\r\nShip To Address details:\r\n"
      "name=Receiver");
  // A job without rows gives a present but empty list.
  auto none = readPartnerRows(9);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// A registration counts only if a line of the same job has it: XYZ999 is stored for job 6, so job
// 5 gets NotCarried, and job 7 has no lines at all. Surrounding blanks and letter case are
// ignored, so " ABC123  " and "abc123" both match.
TEST(TruckRegistration, OnlyTheJobsDriverLinesCount) {
  test::emptyTables({"INV_DRIV"});
  exec("INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (5, 1, 'ABC123'), (6, 2, 'XYZ999')");
  struct Case {
    std::uint32_t job;
    const char* typed;
    RegistrationCheck result;
  };
  for (Case c :
       {Case{5, "ABC123", RegistrationCheck::Carried}, Case{5, " ABC123  ", RegistrationCheck::Carried},
        Case{5, "abc123", RegistrationCheck::Carried}, Case{5, "XYZ999", RegistrationCheck::NotCarried},
        Case{7, "ABC123", RegistrationCheck::NotCarried},
        Case{5, "x' OR '1'='1", RegistrationCheck::NotCarried}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(checkTruckRegistration(c.job, c.typed).result, c.result);
  }
}
