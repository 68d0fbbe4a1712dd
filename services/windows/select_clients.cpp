// The selection windows of clients and of their pick-up and delivery addresses.
#include "dictionary/reads/custfile.h"
#include "dictionary/reads/pudeladdr.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "platform/base/text_util.h"
#include "services/windows/selection.h"
#include "services/windows/selection_windows.h"

using vok::windows::Selection;
namespace dict = vok::dict;

// "*ALL" has no special meaning here: it is matched as the beginning of a code like other text.
// Typed "AB" lists the active clients whose code begins with AB.
void SELECTCUSTFILE_SQL(std::string_view typed) {
  Selection s({.procedure = "SelectCUSTFILE_SQL",
               .title = "Select Client",
               .width = 316,
               .height = 146,
               .search = true,
               .leave = "Cancel",
               .openRelated = true},
              RELATE_CUSTFILE, "CST");
  s.column("Client Code", &dict::CUSTFILE_Record::CLIENT_CODE, dict::CUSTFILE_Record::CODE_KEY, "@s10", 47);
  s.column("Name", &dict::CUSTFILE_Record::NAME, dict::CUSTFILE_Record::NAME_KEY, "@s35", 146);
  // No key is given, so this column, unlike the two before it, has none to sort by.
  s.column("Address 1", &dict::CUSTFILE_Record::OP_ADDR1, "@s30", 120);
  // Active clients only, whatever code is given.
  s.keepTo(vok::table::startsWith(&vok::dict::CUSTFILE_Record::CLIENT_CODE, vok::clip(typed)) &&
           vok::table::eq(&vok::dict::CUSTFILE_Record::STATUS, "A"));
  // Columns and condition must be declared by now, because run() sets the sort to the first list
  // column and then opens the window.
  s.run();
}

void SELECTPUDELADDR_SQL(std::string_view clientCode, std::string_view typed) {
  Selection s({.procedure = "SelectPUDELADDR_SQL",
               .title = "Select Pickup/Delivery details",
               .width = 361,
               .height = 196,
               .search = true},
              RELATE_PUDELADDR, "PUD");
  // The record id is fetched with each row but adds no list column, so the opening sort still
  // falls on Client Code.
  s.fetchOnly(&dict::PUDELADDR_Record::REC_ID, dict::PUDELADDR_Record::REC_ID_KEY);
  s.column("Client Code", &dict::PUDELADDR_Record::CLIENT_CODE, dict::PUDELADDR_Record::CLIENT_KEY, "@s10",
           44);
  s.column("Code", &dict::PUDELADDR_Record::CODE, "@s10", 43);
  s.column("Suburb/Town", &dict::PUDELADDR_Record::LOC, "@s15", 64);
  s.column("Detail Line 1", &dict::PUDELADDR_Record::DET1, "@s25", 100);
  s.column("Detail Line 2", &dict::PUDELADDR_Record::DET2, "@s25", 100);
  s.column("Detail Line 3", &dict::PUDELADDR_Record::DET3, "@s25", 100);
  // The common addresses (blank client code) and the client's own.
  std::string client = vok::clip(clientCode);
  std::string code = vok::clip(typed);
  using vok::dict::PUDELADDR_Record;
  // A blank clientCode makes both values the same, and only the common addresses remain.
  const auto commonOrOwn = vok::table::in(&PUDELADDR_Record::CLIENT_CODE, {std::string(), client});
  // The test is written out rather than left to isAll because "." also asks for the whole list.
  // Both branches keep commonOrOwn, so another client's addresses are not offered: for client
  // "ACME" and code "DE", a row needs a code beginning with DE and a client code that is blank or
  // ACME.
  if (code == "." || code == "*ALL")
    s.keepTo(commonOrOwn);
  else
    s.keepTo(vok::table::startsWith(&PUDELADDR_Record::CODE, code) && commonOrOwn);
  s.run();
}
