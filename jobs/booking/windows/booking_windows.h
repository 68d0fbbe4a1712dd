#pragma once
// The windows of job booking (vokinv), each run on the caller's thread with its buffers.
#include <cstdint>
#include <string>

// The standard job form: GLOBALREQUEST 1 insert, 2 change, 3 delete (cancellation),
// 6 view; the job in INV except for insert.
void UPDATEINVSTD();
// The site edition's job form, the same requests.
void UpdateINVzenta();
// Its short form: no drivers, audit view, partner values or extra charges.
void UpdateINVzenta_short();

namespace vok::booking {
struct JobFormState;
}

// One driver line of the job in INV (INV_DRIV buffer); GLOBALREQUEST as for forms.
void UpdateINV_DRIV();
// The same for a job form that holds its driver lines until its save: a line added or
// changed (INV_DRIV) goes into `form.driverLines` (at `index` for a change), a line
// removed (index) comes out of it; nothing is written.
void UpdateINV_DRIV_Held(vok::booking::JobFormState& form, int index);

// One extra leg of a job; `position` is used for a new leg only.
void UpdateINV_FOJ(std::uint32_t jobNo, std::uint8_t position);

// The extra charges of a job, and one line of them.
void BrowseINV_ADDC(std::uint32_t jobNo);
void UpdateINV_ADDC(std::uint32_t jobNo, std::uint32_t lineNo);

// The reason for a cancellation; blank means "do not cancel".
std::string Get_Job_Cancellation_Reason();

// The audit trail of one job.
void VIEWINVAUDIT(std::uint32_t jobNo);

// Edits INV.CLIENT_EMAIL_ADDR in the caller's buffer.
void Get_INV_email_address();

// The standard extra charges; opened with GLOBALREQUEST 4, a chosen one is taken into
// the INV_ADDC buffer.
void SelectADDCHG();

// The notes of a job: write one (recorded, and e-mailed when "To" is filled), and the
// notes recorded so far.
void JobNotes(std::uint32_t jobNo);
void JobNotesHistory(std::uint32_t jobNo);

// The cancelled jobs list and one cancelled job (GLOBALREQUEST as for forms, the row in
// the INV_CAN buffer).
void BROWSEINV_CAN();
void UPDATEINV_CAN();
