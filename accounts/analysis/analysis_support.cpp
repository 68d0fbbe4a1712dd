/*
 * Free functions the report windows call in turn: they declare the criteria and export controls,
 * lock them when the right is missing, open and finish the AnalysisExport, and turn dates and
 * amounts into text. The controls are bound to the caller's own variables, so an ExportChoice
 * filled by the window is what `openExport` later reads. Controls are found again by name, which
 * makes names such as XLS_OR_CSV part of the contract with the callers.
 */
#include "accounts/analysis/analysis_support.h"

#include "accounts/reports/invoices_billed.h"
#include "dictionary/library/glo.h"
#include "dictionary/reads/branches.h"
#include "platform/base/money_text.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/rights.h"
#include "services/settings/folders.h"

namespace vok::accounts {

using ui::Binding;

std::string useReportFolder(std::string_view setting, report::ReportOutput& output) {
  std::string folder = clip(GET_FOLDER_NAME(setting));
  output.folder = folder;
  output.fileName.clear();
  if (!CHECK_DIRECTORY_EXISTENCE(folder))
    ui::message(
        "Folder " + folder +
            " does not exit. You will need to create this as it is required for storing the report files.",
        "Warning", Icon::Exclamation);
  return folder;
}

void declareRange(ui::Window& w, const std::string& word, ui::Binding from, ui::Binding to,
                  const std::string& picture) {
  const std::string field = upper(word);
  ui::CriteriaFields(w).group(word + "Group", word + " Range",
                              {{"Fr" + word + "Prompt", "From", "FR_" + field, std::move(from), picture},
                               {"To" + word + "Prompt", "To", "TO_" + field, std::move(to), picture}});
}

void declareExportChoice(ui::Window& w, ExportChoice& choice) {
  ui::Control& type = w.option("XLS_OR_CSV", "Export report to", Binding::local(choice.type, 3));
  w.radio(type, "XLS", "XLS - Native Excel file format", "XLS");
  w.radio(type, "CSV", "CSV - Comma Separated Values file format", "CSV");
  ui::CriteriaFields(w).entry(
      {"FileNamePrompt", "File Name", "EXP_FILE_NAME", Binding::local(choice.name, 255), ""});
}

// Shifts the rights mask one place and keeps the lowest bit: a mask of 2 (binary 10) allows, a
// mask of 5 (binary 101) does not.
bool mayExport(std::string_view procedure) { return (ui::rightsProvider().allowed(procedure) >> 1) & 1u; }

void lockExportChoice(ui::Window& w) {
  ui::Control* type = w.find("XLS_OR_CSV");
  if (!type) return;
  const char* why = "Your login does not have the right to export.";
  w.disable(*type, why);
  // The radio buttons are controls of their own, tied to the option by `parent`, so they are
  // disabled one by one.
  for (ui::Control& c : w.controls())
    if (c.parent == type->id) w.disable(c, why);
  if (ui::Control* name = w.find("EXP_FILE_NAME")) w.disable(*name, why);
}

bool openExport(AnalysisExport& out, const ExportChoice& choice, const std::string& folder,
                const std::vector<std::string>& headings, const std::string& csvHeading) {
  // No name or no known type means no export was asked for, so this answers false without a
  // message.
  if (clip(choice.name).empty() || (choice.type != "XLS" && choice.type != "CSV")) return false;
  // Tested here as well as in the window; `allowed` starts as true, so the caller must set it from
  // `mayExport` first.
  if (!choice.allowed) {
    ui::message("You do not have the right to export this report.", "Warning", Icon::Exclamation);
    return false;
  }
  std::string path = exportPath(choice.name, folder, choice.type);
  if (path.empty() || !out.open(choice.type, path, headings, csvHeading)) {
    ui::message("The export file " + clip(choice.name) + " could not be written.", "Export",
                Icon::Exclamation);
    return false;
  }
  return true;
}

void finishExport(AnalysisExport& out) {
  if (!out.isOpen()) return;
  if (!out.finish())
    ui::message("The export file " + out.path() + " could not be written.", "Export", Icon::Exclamation);
}

bool multiBranch() { return GLO.MULTI_BRANCH == "Y"; }

// An operator's own branch overrides whatever was chosen. Without one, a multi-branch company
// keeps the choice and a single-branch company gets an empty branch, so a leftover code cannot
// narrow the report.
void applyLoginBranch(std::string& branch) {
  std::string own = GLO.LOGIN_BRANCH.clip();
  if (!own.empty()) branch = own;
  if (!multiBranch() && own.empty()) branch.clear();
}

ui::Control& declareBranchChoice(ui::Window& w, std::string& branch) {
  ui::CriteriaFields criteria(w);
  ui::Control& list = criteria.entry(
      ui::Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH", Binding::local(branch, 3), {}, "@s3"));
  ui::Control& prompt = criteria.promptOf(list);
  // The empty first entry lets the operator leave the branch open.
  std::vector<std::string> codes{""};
  table::Rows<dict::BRANCHES_Record> rows;
  rows.orderBy(&dict::BRANCHES_Record::BRANCH);
  for (dict::BRANCHES_Record b; rows.next(b);) codes.push_back(b.BRANCH.clip());
  list.choices = codes;
  // Hidden rather than left out, so the returned reference is valid in both cases.
  if (!multiBranch()) {
    prompt.hidden = true;
    list.hidden = true;
  }
  applyLoginBranch(branch);
  return list;
}

void reportRefused(const db::Statement& st) { reportRefused(st.error()); }

void reportRefused(const db::DbError& error) {
  ui::message("SQL Syntax Error: " + error.message, "SQL Sytax Error", Icon::Exclamation);
}

std::string ymd(Date d) { return d.empty() ? std::string() : formatDate(d, "@d12"); }
std::string dmy(Date d) { return d.empty() ? std::string() : formatDate(d, "@d6"); }

std::string groupedAmount(const Decimal& value, int places) {
  return moneyText(value, {.width = 24, .places = places, .trimmed = true});
}

std::string plainAmount(const Decimal& value, int places) {
  return places == 2 ? plainMoney(value) : value.rescaled(places).toString();
}

// NULL and unreadable text give the same zero, so a caller cannot tell them from a stored 0;
// "12.5" with 2 places gives 12.50.
Decimal decimalOf(db::Statement& st, std::string_view column, int places) {
  auto text = db::textOf(st, column);
  if (!text) return Decimal(0).rescaled(places);
  auto d = Decimal::parse(*text);
  return d ? d->rescaled(places) : Decimal(0).rescaled(places);
}

}  // namespace vok::accounts
