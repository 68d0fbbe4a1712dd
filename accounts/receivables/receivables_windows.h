#pragma once
// The receivables windows: the entry form with its allocation windows, and the lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/procedure_registry.h"

// The receipt, credit note and credit journal form, on the entry in the thread's
// PCJFILE buffer, by GLOBALREQUEST; OK posts, Delete reverses.
void UpdatePCJFILE();
// The client's statements that still owe, to allocate the entry open in the form.
void SelPostSTMNT_SQL();
// The amount of the entry in the form that the statement in the STMNT buffer receives.
void PostSTMNT();
// Every client's entries (add, edit, delete); one client's entries (view only).
void BrowsePCJFILE();
void BrowsePCJFILEclient(std::string_view clientCode);
void BROWSEPCJFILE();
void BROWSEPCJFILECLIENT(std::string_view clientCode);
// The credit adjustment notice of entry `recNo`: PDF, then e-mail or print.
void ClientCreditAdjustmentParams(std::uint32_t recNo);
// The plain form of one debit journal (DBJNL), by GLOBALREQUEST.
void UpdateDBJNL();
void UPDATEDBJNL();
// The statements with the jobs each billed (read only), and the plain statement form.
void BrowseSTMNT();
void BROWSESTMNT();
void UPDATESTMNT();
// The current statement summaries and their form.
void BrowseSTMSUM();
void BROWSESTMSUM();
void UpdateSTMSUM();

namespace vok::pcj {

inline constexpr const char* kRefreshList = "|PCJITEMS|PCJFILE|";

// What an entry's type and status codes mean, for the lists and the form that show them.
inline const std::vector<std::pair<std::string, std::string>> kEntryTypeMeanings = {
    {"CSH", "Cash receipt"}, {"C/N", "Credit note"}, {"JNL", "Credit journal"}};
inline const std::vector<std::pair<std::string, std::string>> kEntryStatusMeanings = {
    {"NEW", "Entry of the current period"},
    {"FUT", "Future Period Transaction"},
    {"NA", "Closed period, not fully allocated"},
    {"OLD", "Closed period, fully allocated"}};
// The meanings as one tip: "CSH: Cash receipt, C/N: Credit note, ...".
inline std::string meaningsTip(const std::vector<std::pair<std::string, std::string>>& meanings) {
  std::string tip;
  for (const auto& [code, meaning] : meanings) tip += (tip.empty() ? "" : "\n") + code + ": " + meaning;
  return tip;
}

// The receivables procedures a program can start by name.
const ui::ProcedureList& receivablesProcedures();

}  // namespace vok::pcj
