#pragma once
// The job form's look-ups: an entry whose value is not found opens the shared selection
// window with it (GLOBALREQUEST select), and a completed selection replaces the value.
// Each answers false when the operator cancelled the selection, or when a selection
// would have been needed while the form only views the job; a blank entry is left
// blank and answers true.
#include <string>

namespace vok::booking {

// INV:CLIENT_CODE; CUSTFILE holds the client afterwards.
bool lookUpClient(bool viewing);
// INV:SERVICE.
bool lookUpService(bool viewing);
// INV:FR_LOC (pickup) or INV:TO_LOC (delivery).
bool lookUpTown(bool pickup, bool viewing);
// A pickup or delivery address code of the job's client or a common one.
bool lookUpAddressCode(std::string& code, bool viewing);

}  // namespace vok::booking
