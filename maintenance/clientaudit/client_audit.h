#pragma once
// The audit of a client's changes: the rows of CUSTFILE_AUDIT that the client form
// writes when an operator changes a client, and the window that lists them.
//
// The client form calls auditClientChanges() at every press of OK on a change, after the
// controls are copied into the buffer and before the record is written, when the record
// differs from the copy it kept when it opened (AUDIT_CHANGES). A new client is not
// audited. The form's button "View &Audit" opens ViewClientAudit() for the client.
#include <string>
#include <string_view>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_audit.h"

// AUDIT_CHANGES: compares the watched fields of `saved` (the record as the form started)
// with `current` (the thread's CUSTFILE buffer as it is about to be written) and adds
// one CUSTFILE_AUDIT row per field that differs, in the fixed order of the watched
// fields, for the client `current.CLIENT_CODE`, by GLO.LOGIN_ID, dated now. Texts are
// compared with trailing blanks ignored. A row that cannot be added is lost without a
// message (the form's save goes on). Returns the number of rows added.
int auditClientChanges(const vok::dict::CUSTFILE_Record& saved, const vok::dict::CUSTFILE_Record& current);

// The label under which a watched field is audited ("Client Name"), or "" when the field
// (named without prefix, "NAME") is not watched.
std::string clientAuditLabel(std::string_view field);

// ViewClientAudit: the window "Client Master record changes" listing the audit rows of
// one client, in the order they were written; returns when it closes.
void ViewClientAudit(std::string_view clientCode);
