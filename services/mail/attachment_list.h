#pragma once
// The attachments field of the e-mail block: file paths separated by commas or
// semicolons. A path that holds a comma, a semicolon or a double quote, or begins or
// ends with a blank, is written between double quotes, each double quote inside it
// doubled ("a ""b"", c.pdf" is the one file a "b", c.pdf). Every program that writes a
// path into the field writes it with `attachmentField` or `withAttachment` (the one-file
// sends through `fillBlockForFile`, which calls it); the sender reads the field back with
// `parseAttachmentList`, by the same rule.
#include <string>
#include <string_view>
#include <vector>

namespace vok::mail {

struct AttachmentList {
  std::vector<std::string> paths;
  std::string error;  // set when a file cannot be attached; paths are then empty
  bool ok() const { return error.empty(); }
};

// Splits the field and checks every file before anything is sent: each must be a
// regular file that can be read. A message is never sent without an attachment its
// caller named.
AttachmentList parseAttachmentList(std::string_view text);

// One path as it stands in the attachments field: as it is, or between double quotes
// (its own double quotes doubled) when it holds a separator or a double quote or begins
// or ends with a blank, so that it is attached whole, not split into names of no file.
std::string attachmentField(std::string_view path);

// The attachments field with one more path: ", " between paths; a blank path leaves the
// field as it is.
std::string withAttachment(std::string_view field, std::string_view path);

}  // namespace vok::mail
