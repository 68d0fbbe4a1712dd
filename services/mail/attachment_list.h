#pragma once
// The attachments field of the e-mail block: file paths separated by commas or
// semicolons (a path holding either is written between double quotes).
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
// regular file that can be read, and its name must hold no control character (the name
// goes into the message's part header). A message is never sent without an attachment
// its caller named.
AttachmentList parseAttachmentList(std::string_view text);

// One path as the whole attachments field: between double quotes when it holds a comma
// or a semicolon, so that it is attached whole, not split into names of no file.
std::string attachmentField(std::string_view path);

}  // namespace vok::mail
