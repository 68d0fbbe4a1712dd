#pragma once
// Permanent jobs and their follow-on legs, client complaints, and the period-end
// summary lines. Each procedure reads GLOBALREQUEST and leaves GLOBALRESPONSE; forms
// work on the calling thread's record buffers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/clock_time.h"
#include "platform/base/date.h"

// "Permanent Jobs": every permanent job of every client.
void BrowsePJOB();
void BROWSEPJOB();
// "Client's Permanent Jobs": the jobs of the client in the thread's CUSTFILE buffer.
void BrowsePJOBbyClient();
// "Permanent Job Record": one permanent job with its follow-on legs.
void UpdatePJOB();
// "Permanent Job Follow On Record": one leg of a permanent job.
void UpdatePJOB_FOJ();

// "Client Complaints": the complaints of one client (blank: every client).
void BrowseCUSTFILE_COMP(std::string_view clientCode);
void BROWSECUSTFILE_COMP(std::string_view clientCode);
// "Client Complaint": one complaint; a new one starts with `clientCode`.
void UpdateCUSTFILE_COMP(std::string_view clientCode);
// "Add further notes": the text the operator typed under `heading`, blank when cancelled.
std::string AddToComplaint(std::string_view heading);

// "Period End Summary File" and its form.
void BrowsePENDSUM();
void BROWSEPENDSUM();
void UpdatePENDSUM();

namespace vok::maint {

// What the permanent job form sends after a save or a delete, and what it listens to.
inline constexpr const char* kPjobRefreshList = "|PJOB|PJOB_FOJ|PJOB_FOJ|";
inline constexpr const char* kPjobDependencies = "|PJOB|PJOB_FOJ|";

// "EVEN" or "ODD": the parity of the Sunday-to-Saturday week holding `day`.
const char* weekParity(Date day);

// The stamp line put above every addition to a complaint's texts.
std::string complaintStamp(Date day, Time time, std::string_view login);

}  // namespace vok::maint
