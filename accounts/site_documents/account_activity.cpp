/*
 * Exports the jobs of a date range as CSV or as an Excel workbook, in one of two column layouts
 * chosen by the request's variant. Reading comes first: one select fills a list of jobs, then
 * further queries for each job add equipment, extra costs, trucks and the time the delivery was
 * entered. Values are kept as ready-formatted text in a map by column name, and the writers only
 * arrange that text into columns. A column therefore depends on the same key being used when
 * reading and when writing.
 */
#include "accounts/site_documents/account_activity.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "accounts/invoicing/csv_text.h"
#include "dictionary/reads/inv_addc.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"
#include "platform/report/xlsx_sheet.h"
#include "platform/ui/message_window.h"

namespace vok::site {

using invoicing::csvField;
using invoicing::csvLine;

namespace {

// firstVariantValues() returns its values by position in this order, and kQuoted1 counts by the
// same positions, so a column added or moved here has to be changed in all three.
const std::vector<std::string> kHeadings1{"Order Receipt Date",
                                          "Order Receipt Time",
                                          "YSK Job No",
                                          "Doc rcvd time",
                                          "Doc H.over time to TCO",
                                          "B/UNIT",
                                          "IMPORT/EXPORT/LT",
                                          "Requested Delivery Date",
                                          "Requested Time",
                                          "Job Type",
                                          "Job No",
                                          "Halvik Customer",
                                          "Delivery Customer",
                                          "Pick up Point",
                                          "Delivery Point",
                                          "Equipment Type",
                                          "Equipment Qty",
                                          "Delivery status",
                                          "Date of Delivery",
                                          "Delivery Date Entered",
                                          "Time of Delivery",
                                          "POD Received",
                                          "Truck Supplier",
                                          "Cost per Truck",
                                          "Total Cost",
                                          "Demurrage/Detensions"};
// The first variant's CSV quotes these fields always (1-based).
const std::set<int> kQuoted1{7, 10, 13, 14, 15, 16, 18, 22, 23};

// These headings are also the keys by which secondVariantValues() looks up a job's values, upper
// and lower case included. A heading that no reading step fills comes out as an empty column.
const std::vector<std::string> kHeadings2{"client_code",
                                          "job_no",
                                          "reference",
                                          "service",
                                          "weight",
                                          "cubic",
                                          "items",
                                          "inv_chg",
                                          "inv_cost",
                                          "No_of_trucks",
                                          "driver_code",
                                          "fr_loc",
                                          "to_loc",
                                          "to_Det1",
                                          "job_source",
                                          "job_type",
                                          "service_type",
                                          "customs_formality",
                                          "agent_code",
                                          "notes",
                                          "driver_instr",
                                          "job_date",
                                          "date_despatched",
                                          "date_picked_up",
                                          "custom_arrival_date",
                                          "custom_cleared_date",
                                          "custom_cleared_by",
                                          "date_delivered",
                                          "pod_name",
                                          "xref_job_no",
                                          "booked_by"};

struct ActivityJob {
  std::map<std::string, std::string> f;  // text values by column name
  // Quantities summed by container type; the map keeps the types sorted, which sets their order in
  // the export.
  std::map<std::string, long> equipment;
  std::uint32_t jobNo = 0;
  Date jobDate;
  // The cost as the database gave it, kept for calculating, since the formatted text in `f` is
  // blank for zero.
  std::string inv_cost;
};

// Null and empty text both give an empty string, so a missing date leaves its cell blank.
std::string date(const std::optional<std::string>& sql) {
  return sql && !sql->empty() ? formatDate(Date::fromSql(*sql), "@d6") : std::string();
}
// Keeps hours and minutes, "14:35:20" becoming "14:35"; null or anything shorter than five
// characters gives an empty string.
std::string hhmm(const std::optional<std::string>& sql) {
  return sql && sql->size() >= 5 ? sql->substr(0, 5) : "";
}
// Amounts of the export: left-aligned, blank when zero.
const MoneyStyle kActivityAmount{.width = 15, .trimmed = true, .blankZero = true};
// Null and text that is not a number both count as zero.
Decimal dec(const std::optional<std::string>& t) {
  return Decimal::parse(t.value_or("0")).value_or(Decimal(0));
}

// Fills the truck count, driver codes, supplier names and cost per truck of one job. Rows are
// counted, not drivers: with a cost of 300.00 and rows for drivers 12, 12 and 15, the count is 3,
// the codes read "12, 12, 15", each truck costs 100.00, and driver 12 is looked up once for the
// supplier names.
void addTrucks(ActivityJob& j, const Decimal& cost) {
  db::Statement st;
  long count = 0;
  std::set<int> drivers;
  std::string codes;
  if (!st.run("SELECT DRIVER_CODE FROM inv_driv WHERE JOB_NO = ? ORDER BY DRIVER_CODE, TRUCK_REG",
              {j.jobNo})) {
    // After the message the job goes on with a count of 0, so its driver codes, suppliers and cost
    // per truck stay blank.
    ui::message("SQL error in statement selecting subcontractors for job number " + std::to_string(j.jobNo),
                "Error", Icon::Error);
  } else {
    while (st.fetch()) {
      const int code = static_cast<int>(db::integerOf(st, "DRIVER_CODE").value_or(0));
      ++count;
      codes += (codes.empty() ? "" : ", ") + std::to_string(code);
      drivers.insert(code);
    }
  }
  std::string supplier;
  for (int code : drivers) {
    db::Statement d;
    // A driver whose END_DATE lies before the job date is left out of the supplier names but still
    // counts as a truck and appears among the codes.
    if (d.run("SELECT TRADE_NAME, NAME FROM drivfile WHERE DRIVER_CODE = ? AND (END_DATE IS NULL OR END_DATE "
              ">= ?)",
              {code, j.jobDate.toSql()}) &&
        d.fetch()) {
      const std::string trade = clip(db::textOf(d, "TRADE_NAME").value_or(""));
      // The trade name is preferred, and the driver's name stands in when it is blank.
      supplier +=
          (supplier.empty() ? "" : ", ") + (trade.empty() ? clip(db::textOf(d, "NAME").value_or("")) : trade);
    }
  }
  // The cut at 60 may fall within a name; the driver codes below are likewise limited to 200.
  j.f["supplier"] = supplier.substr(0, 60);
  j.f["No_of_trucks"] = std::to_string(count);
  j.f["driver_code"] = codes.substr(0, 200);
  // Testing the count avoids dividing by zero for a job without trucks.
  j.f["cost_per_truck"] =
      count > 0 ? moneyText(cost.divide(Decimal(count), 2), kActivityAmount) : std::string();
}

// Works in two passes: the select is read to its end into memory, and only then do the queries for
// each job start. `progress` is called in the second pass with the number of jobs done.
std::vector<ActivityJob> readJobs(const ActivityRequest& r, const std::function<void(long)>& progress) {
  std::vector<ActivityJob> jobs;
  db::Statement st;
  std::string sql =
      "SELECT JOB_NO, DATE_CREATED, TIME_CREATED, DATE_DESPATCHED, TIME_DESPATCHED, JOB_TYPE, DEL_REQ_DATE, "
      "DEL_REQ_TIME, XREF_JOB_NO, CLIENT_CODE, TO_DET1, FR_LOC, TO_LOC, POD_NAME, DATE_DELIVERED, "
      "TIME_DELIVERED, "
      "INV_COST, REFERENCE, SERVICE, WEIGHT, CUBIC, ITEMS, INV_CHG, JOB_SOURCE, SERVICE_TYPE, "
      "CUSTOMS_FORMALITY, "
      "AGENT_CODE, NOTES, DRIVER_INSTR, JOB_DATE, DATE_PICKED_UP, CUSTOM_ARRIVAL_DATE, CUSTOM_CLEARED_DATE, "
      "CUSTOM_CLEARED_BY, BOOKED_BY FROM inv WHERE JOB_DATE >= ? AND JOB_DATE <= ? AND STATUS <> 'Q'";
  // The parameters must stand in the order of the question marks, so the client is appended only
  // together with its condition. The first variant ignores the client.
  std::vector<db::Param> params{r.from.toSql(), r.to.toSql()};
  if (r.variant == 2 && !clip(r.client).empty()) {
    sql += " AND CLIENT_CODE = ?";
    params.emplace_back(clip(r.client));
  }
  sql += " ORDER BY JOB_DATE, JOB_NO";
  // After the message the caller gets an empty list, the same as for a range without jobs.
  if (!st.run(sql, params)) {
    ui::message("SQL Syntax Error: " + db::plainReason(st.error()), "SQL Sytax Error");
    return jobs;
  }
  while (st.fetch()) {
    ActivityJob j;
    // Reads from the statement's current row: null becomes empty and trailing blanks are dropped.
    auto t = [&](const char* column) { return clip(db::textOf(st, column).value_or("")); };
    j.jobNo = static_cast<std::uint32_t>(db::integerOf(st, "JOB_NO").value_or(0));
    j.jobDate = Date::fromSql(db::textOf(st, "JOB_DATE").value_or(""));
    auto& f = j.f;
    f["created_date"] = date(db::textOf(st, "DATE_CREATED"));
    f["created_time"] = hhmm(db::textOf(st, "TIME_CREATED"));
    f["despatched"] = date(db::textOf(st, "DATE_DESPATCHED"));
    f["despatched_time"] = hhmm(db::textOf(st, "TIME_DESPATCHED"));
    f["job_type"] = t("JOB_TYPE");
    f["del_req_date"] = date(db::textOf(st, "DEL_REQ_DATE"));
    f["del_req_time"] = hhmm(db::textOf(st, "DEL_REQ_TIME"));
    f["xref_job_no"] = t("XREF_JOB_NO");
    f["client_code"] = t("CLIENT_CODE");
    f["to_Det1"] = t("TO_DET1");
    f["fr_loc"] = t("FR_LOC");
    f["to_loc"] = t("TO_LOC");
    f["pod_name"] = t("POD_NAME");
    f["date_delivered"] = date(db::textOf(st, "DATE_DELIVERED"));
    f["time_delivered"] = hhmm(db::textOf(st, "TIME_DELIVERED"));
    j.inv_cost = db::textOf(st, "INV_COST").value_or("0");
    f["inv_cost"] = moneyText(dec(db::textOf(st, "INV_COST")), kActivityAmount);
    f["reference"] = t("REFERENCE");
    f["service"] = t("SERVICE");
    f["weight"] = moneyText(dec(db::textOf(st, "WEIGHT")), kActivityAmount);
    f["cubic"] = moneyText(dec(db::textOf(st, "CUBIC")), kActivityAmount);
    f["items"] = std::to_string(db::integerOf(st, "ITEMS").value_or(0));
    f["inv_chg"] = moneyText(dec(db::textOf(st, "INV_CHG")), kActivityAmount);
    f["job_source"] = t("JOB_SOURCE");
    f["service_type"] = t("SERVICE_TYPE");
    f["customs_formality"] = t("CUSTOMS_FORMALITY");
    f["agent_code"] = t("AGENT_CODE");
    f["notes"] = t("NOTES");
    f["driver_instr"] = t("DRIVER_INSTR");
    f["job_date"] = date(db::textOf(st, "JOB_DATE"));
    // The second layout looks this value up under its heading, so it is stored under a second key;
    // the first one must already be set.
    f["date_despatched"] = f["despatched"];
    f["date_picked_up"] = date(db::textOf(st, "DATE_PICKED_UP"));
    f["custom_arrival_date"] = date(db::textOf(st, "CUSTOM_ARRIVAL_DATE"));
    f["custom_cleared_date"] = date(db::textOf(st, "CUSTOM_CLEARED_DATE"));
    f["custom_cleared_by"] = t("CUSTOM_CLEARED_BY");
    f["booked_by"] = db::textOf(st, "BOOKED_BY").value_or("");  // all twelve characters, as booked
    // A shorter value is padded with blanks to twelve and a longer one is cut there.
    f["booked_by"].resize(12, ' ');
    f["job_no"] = std::to_string(j.jobNo);
    jobs.push_back(std::move(j));
  }
  long done = 0;
  for (ActivityJob& j : jobs) {
    db::Statement q;
    if (q.run("SELECT CONT_TYPE, ITEMS FROM inv_detail WHERE JOB_NO = ?", {j.jobNo}))
      while (q.fetch()) {
        const std::string type = clip(db::textOf(q, "CONT_TYPE").value_or(""));
        // Detail lines of one type add up, so 2 and 3 of the same type give 5; the map starts a
        // new type at zero. Lines without a type are not counted.
        if (!type.empty()) j.equipment[type] += static_cast<long>(db::integerOf(q, "ITEMS").value_or(0));
      }
    Decimal demurrage(0);
    using Addc = dict::INV_ADDC_Record;
    // The sum may come back without a value; demurrage then stays zero, which the amount style
    // shows as blank.
    if (const auto total = table::Rows<Addc>().where(table::eq(&Addc::JOB_NO, j.jobNo)).sum(&Addc::COST_AMT))
      demurrage = *total;
    j.f["demurrage"] = moneyText(demurrage, kActivityAmount);
    addTrucks(j, dec(std::optional<std::string>(j.inv_cost)));
    j.f["entered"] = "";
    // Only the first layout has this column, and a job without a delivery date needs no lookup, so
    // the cheap tests come before the query. The newest audit entry sorts first, so a single fetch
    // gives the latest change. `q` can be used again because the equipment rows have been read by
    // now.
    if (r.variant == 1 && !j.f["date_delivered"].empty() &&
        q.run("SELECT AUD_DATE, AUD_TIME FROM inv_audit WHERE JOB_NO = ? AND FIELD_CHANGED = 'Date "
              "Delivered' ORDER "
              "BY AUD_DATE DESC, AUD_TIME DESC",
              {j.jobNo}) &&
        q.fetch())
      j.f["entered"] = date(db::textOf(q, "AUD_DATE")) + " " + hhmm(db::textOf(q, "AUD_TIME"));
    if (progress) progress(++done);
  }
  return jobs;
}

// The first variant's 26 values for one equipment entry (type and quantity).
std::vector<std::string> firstVariantValues(ActivityJob& j, const std::string& type, long qty) {
  auto& f = j.f;
  // The empty literals at positions 4, 6 and 11 hold columns that stay blank. Removing one would
  // shift every later value by a column and also move the quoting that kQuoted1 sets by position.
  return {f["created_date"],
          f["created_time"],
          f["job_no"],
          "",
          f["despatched"].empty() ? "" : f["despatched"] + " " + f["despatched_time"],
          "",
          f["job_type"],
          f["del_req_date"],
          f["del_req_time"],
          f["xref_job_no"],
          "",
          f["client_code"],
          f["to_Det1"],
          f["fr_loc"],
          f["to_loc"],
          type,
          qty == 0 ? "" : std::to_string(qty),
          f["pod_name"],
          f["date_delivered"],
          f["entered"],
          f["time_delivered"],
          f["pod_name"],
          f["supplier"],
          f["cost_per_truck"],
          f["inv_cost"],
          f["demurrage"]};
}

std::vector<std::string> secondVariantValues(ActivityJob& j) {
  std::vector<std::string> out;
  // operator[] adds an empty entry for a name that is not in the map, which is why the job is
  // passed without const.
  for (const auto& name : kHeadings2) out.push_back(j.f[name]);
  return out;
}

bool writeCsv(const ActivityRequest& r, std::vector<ActivityJob>& jobs) {
  const std::string part = r.file + ".part";
  {
    // The stream lives in its own block so that it is closed before the file is renamed.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (r.variant == 1) {
      std::vector<std::string> heads;
      for (const auto& h : kHeadings1) heads.push_back(csvField(h));
      out << csvLine(heads) << "\r\n";
    } else {
      std::vector<std::string> heads;
      // In the second layout every field is quoted, headings and values alike; in the first only
      // the values at the positions of kQuoted1 are forced.
      for (const auto& h : kHeadings2) heads.push_back(csvField(h, true));
      out << csvLine(heads) << "\r\n";
    }
    for (ActivityJob& j : jobs) {
      std::vector<std::string> values;
      if (r.variant == 1) {
        // The CSV has one line for each job and carries only the first equipment type in sorted
        // order, or a blank type and quantity when there is none. The workbook instead gives each
        // type its own row.
        const auto first = j.equipment.begin();
        values = firstVariantValues(j, first == j.equipment.end() ? "" : first->first,
                                    first == j.equipment.end() ? 0 : first->second);
        // The index counts from 0 and kQuoted1 from 1, so index 6 is looked up as field 7.
        for (std::size_t i = 0; i < values.size(); ++i)
          values[i] = csvField(values[i], kQuoted1.count(static_cast<int>(i + 1)) != 0);
      } else {
        values = secondVariantValues(j);
        for (auto& v : values) v = csvField(v, true);
      }
      out << csvLine(values) << "\r\n";
    }
    // Flushing brings out a failed write before the rename, so an incomplete file does not take
    // the place of an existing one.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, r.file, ec);
  return !ec;
}

bool writeWorkbook(const ActivityRequest& r, std::vector<ActivityJob>& jobs) {
  report::XlsxSheet sheet;
  if (!sheet.open(r.file)) return false;
  const auto& heads = r.variant == 1 ? kHeadings1 : kHeadings2;
  // The last heading of the first layout, index 25, has its own wording in the workbook; the CSV
  // uses the one from the list.
  for (std::uint16_t c = 0; c < heads.size(); ++c)
    sheet.text(0, c, c == 25 && r.variant == 1 ? "Demurrage/Detentions" : heads[c], true);
  std::uint32_t row = 1;
  for (ActivityJob& j : jobs) {
    std::vector<std::vector<std::string>> rows;
    if (r.variant == 1) {
      // A job without equipment still gets one row. A job with two types gets two, and its other
      // values, costs included, are repeated in both.
      if (j.equipment.empty()) rows.push_back(firstVariantValues(j, "", 0));
      for (const auto& [type, qty] : j.equipment) rows.push_back(firstVariantValues(j, type, qty));
    } else {
      rows.push_back(secondVariantValues(j));
    }
    for (const auto& values : rows) {
      for (std::uint16_t c = 0; c < values.size(); ++c) sheet.text(row, c, values[c]);
      ++row;
    }
  }
  // The result of the whole workbook is decided here, as the cell calls above report nothing.
  return sheet.finish();
}

}  // namespace

// The jobs are read and progress is reported even when no export is wanted, so true can also mean
// that no file was asked for. Any type other than "XLS" is written as CSV.
bool exportActivity(const ActivityRequest& request, const std::function<void(long)>& progress) {
  std::vector<ActivityJob> jobs = readJobs(request, progress);
  if (clip(request.file).empty() || request.type.empty()) return true;  // no export asked for
  return request.type == "XLS" ? writeWorkbook(request, jobs) : writeCsv(request, jobs);
}

}  // namespace vok::site
