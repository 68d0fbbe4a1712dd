#pragma once
// Rows of the database as the lines of the customer transfer files: the select of a
// file's columns, and a job's legs, extra charges and driver rows in the order the files
// list them. The customer transfer set and the operations job set both read their job
// rows through these, so the two sets cannot drift apart.
#include <string>
#include <vector>

#include "integration/transfer/transfer_format.h"
#include "platform/db/statement.h"

namespace vok::integration {

// "SELECT <the layout's columns> FROM <its table> " followed by `rest` ("WHERE ...").
std::string selectOf(const TransferFileLayout& layout, const std::string& rest);

// Each row `sql` selects (the layout's columns in their order) as its line, appended to
// `lines`; false with `problem` when the database refused.
bool appendRowLines(const std::string& sql, const std::vector<db::Param>& params,
                    const TransferFileLayout& layout, std::string& lines, std::string& problem);

// A job's rows besides its own line, as the lines of "inv_foj.csv", "inv_addc.csv" and
// "inv_driv.csv".
struct JobRowLines {
  std::string legs, charges, drivers;
};

// Appends job `jobNo`'s legs, extra charges and driver rows; false with `problem` when
// the database refused.
bool appendJobRowLines(long long jobNo, JobRowLines& lines, std::string& problem);

}  // namespace vok::integration
