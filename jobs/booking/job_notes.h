#pragma once
// Recording a job note and e-mailing it: the note is always recorded in INV_NOTES; its
// "e-mailed to" is filled only when the SMTP server accepted the message.
#include <cstdint>
#include <functional>
#include <string>

namespace vok::booking {

// Sends the message (EMAIL_SEND_AUTO in the program); true when the server accepted it.
using NoteSender = std::function<bool()>;

// The message text with the attachment list appended ("Attachments send: ...").
std::string noteText(const std::string& message, const std::string& attachments);

// The attachment list with one more file, written as every attachments field is
// (`mail::withAttachment`), the whole cut at 254 characters. A blank file name leaves
// the list as it is.
std::string withAttachment(const std::string& list, const std::string& file);

// The record button of JobNotes over the thread's e-mail block; false when there was
// nothing to record. `sent` tells whether an e-mail went out. The row is numbered by the
// database, so two operators recording at once never collide.
bool recordJobNote(std::uint32_t jobNo, const NoteSender& send, bool& sent);

}  // namespace vok::booking
