/*
 * Brings the maintenance library up and down together with the two libraries it depends on. A
 * start hands an error object to the access objects of the listed tables and then starts VOKINV
 * and VOKPCJ; a stop passes on to the same two in the same order. The chain object is the only
 * state kept between calls, and it turns repeated starts or stops into calls that return at once.
 */
#include "maintenance/library/vokmnt.h"

#include "accounts/receivables/vokpcj.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "jobs/library/vokinv.h"
#include "platform/base/error_object.h"

namespace {

vok::dict::LibraryChain chain("VOKMNT");

// The tables the library uses, in the order their access objects get the error object.
// clang-format off
constexpr const char* tables[] = {
    "CUSTFILE", "EMAIL_TEMPLATES", "AGENT", "SERVTYPE", "SYSTABLE", "PENDSUM", "BRANCHES", "DRIVLOG",
    "CUSTCALL", "CUSTRATES", "CUSTDISC", "CUST_CLIENT", "CUSTCUBCONV", "COUNTERS", "CUSTFILE_COMP",
    "CONTAINER_TYPE", "CUSTPAYX", "CUSTCONT", "CUST_CLIENT_CLIENT", "AUXPAY", "INV", "CONTROL", "PCJFILE",
    "DRIVFILE", "INV_DRIV", "AUXDED", "SQLFILE", "ADDCHGLIST", "CUSTFILE_AUDIT", "INV_REFS", "INV_ADDC",
    "WEBUSER_AUDIT", "INV_DETAIL", "INV_FOJ", "INV_CAN", "REASON_CODES", "COUNTRIES", "STATES",
    "NOTIFY_OPTIONS", "PUDELADDR", "PJOB", "STMNT", "NOTIFY", "PJOB_FOJ", "DRIVHIST", "LOCFILE", "PCJITEMS",
    "RATES", "RATES_WBREAK", "RATEDATES", "DRIVRATES", "DISTFILE", "SERVICE", "DBJNL", "CUSTOMSF",
    "TRUCKSIZE", "STMSUM", "CONFIG", "TZSCHEDULE", "WEBUSER", "WEBUSERA", "CUSTWEBSRV", "TIMEZONE",
    "LOCFILE2",
};
// clang-format on

}  // namespace

namespace vok::mnt {
std::span<const char* const> libraryTables() { return tables; }
}  // namespace vok::mnt

void VOKMNT_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  // Only the table loop uses this resolved pointer; the calls below pass on the received one.
  vok::ErrorManager* errors = CURGLOBALERRORS ? CURGLOBALERRORS : &vok::dict::currentErrors();
  const auto& reg = vok::dict::registry();
  // A label the registry does not know is skipped without a message, so check the spelling of a
  // new entry against the registry.
  for (const char* label : tables)
    if (const auto* meta = reg.find(label)) reg.access(meta->index).setErrors(errors);
  VOKINV_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKPCJ_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKMNT_KILL() {
  if (!chain.stopOnce()) return;
  VOKINV_KILL();
  VOKPCJ_KILL();
}
