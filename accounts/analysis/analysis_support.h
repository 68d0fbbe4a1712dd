#pragma once
// What the analysis reports share: their report folder, the output and export choices
// of their windows, the right to export, the branch list and its rule, opening the
// export file, and the texts of dates and amounts in file names and exports.
#include <string>
#include <string_view>
#include <vector>

#include "accounts/analysis/analysis_export.h"
#include "platform/base/date.h"
#include "platform/base/decimal.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "platform/ui/window.h"
#include "services/reporting/output_choices.h"

namespace vok::accounts {

// The report's folder (the SYSTABLE setting) becomes `output`'s PDF folder, with no file
// name yet; a missing folder is reported ("Folder ... does not exit. ...") and still used.
std::string useReportFolder(std::string_view setting, report::ReportOutput& output);

// A box "<word> Range" holding "From" and "To" entries FR_<WORD> and TO_<WORD>
// ("Driver": DriverGroup, FrDriverPrompt, FR_DRIVER, ToDriverPrompt, TO_DRIVER).
void declareRange(ui::Window& w, const std::string& word, ui::Binding from, ui::Binding to,
                  const std::string& picture);

// "Export report to" (XLS / CSV) and "File Name".
struct ExportChoice {
  std::string type;  // "XLS", "CSV" or empty
  std::string name;  // the file name; empty: no export
  bool allowed = true;
};
void declareExportChoice(ui::Window& w, ExportChoice& choice);

// An export writes money figures or personal data to a file: it needs the right
// "Export" (bit 1) of the report's procedure. Without it the choices are disabled.
bool mayExport(std::string_view procedure);
void lockExportChoice(ui::Window& w);

// Opens the export of `choice` (its name checked as `exportPath` does; an .XLS name is
// written as an .xlsx workbook). A name that cannot be used, a missing right or a file
// that cannot be made are told to the operator and answer false.
bool openExport(AnalysisExport& out, const ExportChoice& choice, const std::string& folder,
                const std::vector<std::string>& headings, const std::string& csvHeading);
// Finishes the export; a failure is told to the operator.
void finishExport(AnalysisExport& out);

// The branch drop list over BRANCHES in code order; hidden when the company has one
// branch. `applyLoginBranch` puts an operator's own branch back (an operator tied to a
// branch reports on it alone).
ui::Control& declareBranchChoice(ui::Window& w, std::string& branch);
void applyLoginBranch(std::string& branch);
bool multiBranch();

// The report's select was refused: "SQL Syntax Error: " and the server's message.
void reportRefused(const db::Statement& st);
void reportRefused(const db::DbError& error);

// Texts: a date as yyyymmdd, as dd/mm/yyyy; an empty date as "".
std::string ymd(Date d);
std::string dmy(Date d);
// Amounts: "1,234.50" (thousands separators), "1234.50" (plain); a leading minus.
std::string groupedAmount(const Decimal& value, int places = 2);
std::string plainAmount(const Decimal& value, int places = 2);
// A decimal column of a result row, named by its name or alias in the select list (SQL
// NULL and unreadable text are 0).
Decimal decimalOf(db::Statement& st, std::string_view column, int places);

}  // namespace vok::accounts
