#pragma once
// The "External Documents" button of the job form: open one of the job's documents, or
// attach a chosen file to the job in the client's document folder. INV.EXT_DOCS follows
// the folder afterwards.
namespace vok::booking {

// Works on the job in INV and its client in CUSTFILE.
void externalDocuments();

}  // namespace vok::booking
