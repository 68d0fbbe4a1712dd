#pragma once
// Client statements: for every client of one billing period within a code range that
// has an invoice still outstanding, a statement of account with its outstanding
// invoices, up to five message lines and a remittance part at the foot of the last
// page. Each client's statement is its own print job (and its own preview when asked).
#include <array>
#include <string>

namespace vok::accounts {

// Window "Print Client Statements".
void PrintClientStatementSel();

// The statement of the client whose row is in the thread's CUSTFILE buffer. `preview`
// off prints at once. Message lines 2 to 5 print only under a line 1.
void PrintClientStatement(bool preview, const std::array<std::string, 5>& messages);

}  // namespace vok::accounts

inline void PRINTCLIENTSTATEMENTSEL() { vok::accounts::PrintClientStatementSel(); }
