/*
 * Builds rows for the device message queue by two routes and puts rows already there back to
 * unsent. The record writers load the driver into DRIVFILE, clear and fill the shared MDTXOUT
 * buffer, then add it, so the driver read, the priming and the field settings must happen in that
 * order. The operator's writers bind their values straight into an INSERT, leave that buffer alone
 * and return the statement's text with the outcome. Requeuing updates stored rows by their row id
 * and likewise bypasses the buffer.
 */
#include "jobs/despatch/devices/device_queue.h"

#include <cstdio>

#include "dictionary/library/glo.h"
#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/mdtxout.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/levels.h"
#include "platform/table/row_query.h"

namespace vok::jobs {

namespace {

using MdtRow = dict::MDTXOUT_Record;

// The clock as the operator's inserts stamp it: whole seconds.
Time clockSeconds() {
  int h = 0, m = 0, s = 0, hundredths = 0;
  Time::now().toHms(h, m, s, hundredths);
  return Time::fromHms(h, m, s);
}

// The text is built whether or not the statement ran, so a caller can quote it after a failure.
DeviceSql runStatement(std::string_view sql, const std::vector<db::Param>& params) {
  db::Statement st;
  DeviceSql out;
  out.ok = st.run(sql, params);
  out.statement = statementText(sql, params);
  return out;
}

// A record writer's row for a driver who takes device rows: the common fields, the
// driver's device id and no sent time.
bool primeForDriver(std::int16_t driver, std::string_view type, std::string_view statusText) {
  // This check also loads DRIVFILE, which is why the device id on the next line belongs to
  // `driver`. On false the MDTXOUT buffer is left as it was.
  if (!driverTakesDeviceRows(driver)) return false;
  const std::string mdtId = DRIVFILE.MDT_ID.clip();
  primeDeviceRow(driver, type);
  MDTXOUT.MDT_ID = mdtId;
  MDTXOUT.MSG_STATUS_DESCR = statusText;
  MDTXOUT.MSG_SENT_DATE = Date();
  MDTXOUT.MSG_SENT_TIME = Time();
  return true;
}

DeviceRow added() { return addDeviceRow() ? DeviceRow::Added : DeviceRow::Failed; }

DeviceRow queueJobRow(std::int16_t driver, std::string_view type, std::uint32_t jobNo, Date jobDate,
                      Time timeReady, std::string_view data) {
  // Priming comes first because it clears the whole buffer; job fields set before it would be
  // lost.
  if (!primeForDriver(driver, type, "Job not sent")) return DeviceRow::NotWanted;
  MDTXOUT.JOB_NO = jobNo;
  MDTXOUT.JOB_DATE = jobDate;
  MDTXOUT.TIME_READY = timeReady;
  MDTXOUT.MSG_DATA = clip(data);
  return added();
}

}  // namespace

void primeDeviceRow(std::int16_t driver, std::string_view type) {
  // Replacing the whole record keeps the job number, data or device id of an earlier row out of
  // this one.
  MDTXOUT = dict::MDTXOUT_Record{};
  MDTXOUT.MSG_SENT_FLAG = "N";
  MDTXOUT.MSG_TYPE = type;
  MDTXOUT.MSG_DATE_CREATED = Date::today();
  MDTXOUT.MSG_TIME_CREATED = Time::now();
  MDTXOUT.DRIVER = driver;
  MDTXOUT.SENT_BY = GLO.LOGIN_ID.view();
}

bool addDeviceRow() { return ACCESS_MDTXOUT.add() == Level::Benign; }

bool queueDeviceVersionRequest(std::int16_t driver) {
  primeDeviceRow(driver, kDeviceVersionRequest);
  return addDeviceRow();
}

table::RowRead readCurrentDriver(std::int16_t driver) {
  using Driver = dict::DRIVFILE_Record;
  return table::Rows<Driver>()
      .where(table::eq(&Driver::DRIVER_CODE, driver) && table::isNull(&Driver::END_DATE))
      .first(DRIVFILE);
}

bool driverTakesDeviceRows(std::int16_t driver) {
  // The read comes before the flag tests, so DRIVFILE is refreshed even when devices are not in
  // use.
  const bool known = readCurrentDriver(driver).found;
  return known && GLO.MDT_SYSTEM == "Y" && DRIVFILE.MDT_FLAG == "Y";
}

DeviceRow queueJobToDevice(std::int16_t driver, std::uint32_t jobNo, Date jobDate, Time timeReady,
                           std::string_view data) {
  return queueJobRow(driver, kDeviceJob, jobNo, jobDate, timeReady, data);
}

DeviceRow queueHandOverMessage(std::int16_t driver, std::uint32_t jobNo, Date jobDate, Time timeReady,
                               std::string_view message) {
  return queueJobRow(driver, kDeviceMessage, jobNo, jobDate, timeReady, message);
}

DeviceRow queueUnallocate(std::int16_t driver, std::uint32_t jobNo) {
  if (!primeForDriver(driver, kDeviceUnallocate, "Unallocate not sent")) return DeviceRow::NotWanted;
  MDTXOUT.JOB_NO = jobNo;
  return added();
}

DeviceRow queueServerWithdrawal(std::int16_t driver, std::uint32_t jobNo) {
  // The driver is read directly rather than through primeForDriver, which would also test
  // GLO.MDT_SYSTEM. That also lets a refused read be reported as Failed, apart from a driver who
  // is not found.
  const table::RowRead current = readCurrentDriver(driver);
  if (current.failed) return DeviceRow::Failed;
  if (!current.found || DRIVFILE.MDT_FLAG != "Y") return DeviceRow::NotWanted;
  const std::string mdtId = DRIVFILE.MDT_ID.clip();
  primeDeviceRow(driver, kDeviceUnallocate);
  MDTXOUT.MDT_ID = mdtId;
  MDTXOUT.MSG_STATUS_DESCR = "Unallocate not sent";
  // Replaces the login id that primeDeviceRow has just put there, so it must follow that call.
  MDTXOUT.SENT_BY = "SYSTEM";
  MDTXOUT.JOB_NO = jobNo;
  return added();
}

DeviceRow queueClearDevice(std::int16_t driver, Date clearUpTo, std::string_view option) {
  if (!primeForDriver(driver, kDeviceClear, "Clear jobs")) return DeviceRow::NotWanted;
  // A longer word is cut to 20 characters and a shorter one padded: "PartialDelete" has 13 letters
  // and gains 7 blanks. The result is stored unclipped to keep them.
  std::string data(option.substr(0, 20));
  data.resize(20, ' ');  // the option word as its 20-character field holds it
  MDTXOUT.JOB_NO = 0;
  MDTXOUT.JOB_DATE = clearUpTo;
  MDTXOUT.MSG_DATA = data;
  return added();
}

std::string statementText(std::string_view sql, const std::vector<db::Param>& params) {
  std::string out;
  std::size_t next = 0;
  for (char c : sql) {
    // Values are taken in order, one for each question mark; once they run out, further marks are
    // copied unchanged. For example, "A=? AND B=?" with 12 and the text it's gives A=12 AND
    // B='it\'s'.
    if (c != '?' || next >= params.size()) {
      out += c;
      continue;
    }
    const db::Param& p = params[next++];
    switch (p.kind()) {
      case db::Param::Kind::Null:
        out += "NULL";
        break;
      case db::Param::Kind::Integer:
        out += std::to_string(p.integer());
        break;
      case db::Param::Kind::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", p.real());
        out += buf;
        break;
      }
      case db::Param::Kind::Text:
        out += '\'';
        for (char t : p.text()) {
          if (t == '\'' || t == '\\') out += '\\';
          out += t;
        }
        out += '\'';
        break;
    }
  }
  return out;
}

DeviceSql insertDeviceMessage(std::int16_t driver, std::string_view mdtId, std::string_view type,
                              std::uint32_t jobNo, std::string_view data) {
  // The bound values must stay in the order of the question marks; the flag and the two status
  // columns are literals and take none. The job number is widened because an unsigned 32-bit value
  // may not fit an int.
  return runStatement(
      "INSERT INTO mdtxout "
      "(DRIVER,MDT_ID,MSG_TYPE,MSG_DATE_CREATED,MSG_TIME_CREATED,MSG_SENT_FLAG,MSG_STATUS,"
      "MSG_STATUS_DESCR,JOB_NO,SENT_BY,MSG_DATA) VALUES (?,?,?,?,?,'N','','',?,?,?)",
      {static_cast<int>(driver), clip(mdtId), std::string(type), Date::today().toSql(),
       clockSeconds().toSql(), static_cast<long long>(jobNo), GLO.LOGIN_ID.clip(), clip(data)});
}

DeviceSql insertTimeSync(std::int16_t driver, std::string_view mdtId) {
  return runStatement(
      "INSERT INTO mdtxout "
      "(DRIVER,MDT_ID,MSG_TYPE,MSG_DATE_CREATED,MSG_TIME_CREATED,MSG_SENT_FLAG,MSG_STATUS,"
      "MSG_STATUS_DESCR,SENT_BY,MSG_DATA) VALUES (?,?,?,?,'00:00:02','N','','',?,'')",
      {static_cast<int>(driver), clip(mdtId), std::string(kDeviceTimeSync), Date::today().toSql(),
       GLO.LOGIN_ID.clip()});
}

bool resendJobRows(const std::vector<std::uint32_t>& recIds) {
  // An empty list counts as success and no update is sent.
  if (recIds.empty()) return true;
  return table::updateWhere<MdtRow>(
      {table::set(&MdtRow::MSG_SENT_FLAG, "N"), table::set(&MdtRow::MSG_STATUS, ""),
       table::set(&MdtRow::MSG_STATUS_DESCR, "")},
      table::in(&MdtRow::REC_ID, recIds));
}

bool requeueChangedJob(std::uint32_t jobNo, Date jobDate, Time timeReady) {
  MdtRow first;
  // Ordering by REC_ID makes the lowest-numbered row the first. It is read into a local record, so
  // the thread's MDTXOUT buffer keeps its contents.
  if (!table::Rows<MdtRow>()
           .where(table::eq(&MdtRow::MSG_TYPE, "JOB") && table::eq(&MdtRow::JOB_NO, jobNo))
           .orderBy(&MdtRow::REC_ID)
           .first(first))
    return false;
  // Matching on the row id leaves the job's other "JOB" rows as they are. Unlike resendJobRows,
  // this does not blank the status columns.
  return table::updateWhere<MdtRow>(
      {table::set(&MdtRow::MSG_SENT_FLAG, "N"), table::set(&MdtRow::JOB_DATE, jobDate),
       table::set(&MdtRow::TIME_READY, timeReady)},
      table::eq(&MdtRow::REC_ID, first.REC_ID));
}

std::string resendLegData(char legChoice, int legNo) {
  switch (legChoice) {
    case 'A':
      return {};
    case '1':
      return "001";
    case '2':
      return "002";
    default:
      break;
  }
  // Negative numbers are treated like 0 and give the empty text.
  if (legNo <= 0) return {};
  char buf[8];
  // The remainder holds the text to three digits: 7 gives "007" and 1234 gives "234".
  std::snprintf(buf, sizeof buf, "%03d", legNo % 1000);
  return buf;
}

// Only a capital 'I' selects images; any other character, a blank included, gives the plain type.
std::string_view resendType(char dataType) { return dataType == 'I' ? kDeviceResendImages : kDeviceResend; }

}  // namespace vok::jobs
