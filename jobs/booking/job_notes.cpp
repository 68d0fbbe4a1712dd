/*
 * Builds the text of a job note, offers it to the sender and stores it as an INV_NOTES row. The
 * message, recipient and attachment list come from the shared GLO block, and the finished text is
 * put back there before the send.
 */
#include "jobs/booking/job_notes.h"

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv_notes.h"
#include "platform/base/text_util.h"
#include "services/mail/attachment_list.h"

namespace vok::booking {

std::string noteText(const std::string& message, const std::string& attachments) {
  if (attachments.empty()) return message;
  return std::string(utf8Cut(clip(message) + "\r\nAttachments send: " + attachments, 1023));
}

std::string withAttachment(const std::string& list, const std::string& file) {
  if (clip(file).empty()) return list;
  return std::string(utf8Cut(mail::withAttachment(list, file), 254));
}

bool recordJobNote(std::uint32_t jobNo, const NoteSender& send, bool& sent) {
  sent = false;
  GLO.EMAILMESSAGETEXT = noteText(std::string(GLO.EMAILMESSAGETEXT.view()), clip(GLO.EMAILFILELIST.view()));
  // Tested after the attachment list is added, so a blank message with attachments is still
  // recorded.
  if (clip(GLO.EMAILMESSAGETEXT.view()).empty()) return false;
  const std::string to = clip(GLO.EMAILTO.view());
  // Sending comes before the row is filled, since EMAILED_TO depends on its result; a failed send
  // still leaves a note, with that field blank.
  if (!to.empty() && send) sent = send();
  INV_NOTES = {};
  INV_NOTES.JOB_NO = jobNo;
  INV_NOTES.DATE_CREATED = Date::today();
  INV_NOTES.TIME_CREATED = Time::now();
  INV_NOTES.CREATED_BY = GLO.LOGIN_ID.view();
  INV_NOTES.EMAILED_TO = sent ? std::string(utf8Cut(to, 60)) : std::string();
  // The row holds less than the 1023 noteText allows, so the end of a long text can be missing
  // from the stored note.
  INV_NOTES.NOTES = std::string(utf8Cut(GLO.EMAILMESSAGETEXT.view(), 999));
  // A refused write has shown the database's message; the caller learns it as "not recorded".
  return ACCESS_INV_NOTES.add() == Level::Benign;
}

}  // namespace vok::booking
