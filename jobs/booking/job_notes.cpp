#include "jobs/booking/job_notes.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables.h"
#include "jobs/booking/booking_sql.h"
#include "platform/base/text_util.h"

namespace vok::booking {

std::string noteText(const std::string& message, const std::string& attachments) {
  if (attachments.empty()) return message;
  return (clip(message) + "\r\nAttachments send: " + attachments).substr(0, 1023);
}

bool recordJobNote(std::uint32_t jobNo, const NoteSender& send, bool& sent) {
  sent = false;
  GLO.EMAILMESSAGETEXT = noteText(std::string(GLO.EMAILMESSAGETEXT.view()), clip(GLO.EMAILFILELIST.view()));
  if (clip(GLO.EMAILMESSAGETEXT.view()).empty()) return false;
  const std::string to = clip(GLO.EMAILTO.view());
  if (!to.empty() && send) sent = send();
  // The notes have no numbering of their own in the table: the next id is taken here.
  const long long id = numberOf("SELECT COALESCE(MAX(REC_ID), 0) + 1 FROM inv_notes", {}).value_or(1);
  INV_NOTES = {};
  INV_NOTES.REC_ID = static_cast<std::uint32_t>(id);
  INV_NOTES.JOB_NO = jobNo;
  INV_NOTES.DATE_CREATED = Date::today();
  INV_NOTES.TIME_CREATED = Time::now();
  INV_NOTES.CREATED_BY = GLO.LOGIN_ID.view();
  INV_NOTES.EMAILED_TO = sent ? to.substr(0, 60) : std::string();
  INV_NOTES.NOTES = std::string(GLO.EMAILMESSAGETEXT.view()).substr(0, 999);
  ACCESS_INV_NOTES.add();
  return true;
}

}  // namespace vok::booking
