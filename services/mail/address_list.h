#pragma once
// Address lists as typed into the "To:", "CC:" and "BCC:" fields: entries such as
// `Fred Smith <fred@example.com>` or `fred@example.com`, separated by commas or
// semicolons. Each entry gives the envelope address (what the server delivers to) and
// the text that goes into the message header.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::mail {

struct Address {
  std::string envelope;  // a@b
  std::string display;   // as written in the header: "Name <a@b>" or "a@b"
};

struct AddressList {
  std::vector<Address> entries;
  std::string error;  // set when the list was refused; entries are then empty
  bool ok() const { return error.empty(); }
  std::string headerValue() const;  // entries' display forms joined by ", "
};

// Parses a list. Blank entries are skipped. A list holding a control character (a line
// break above all, which would start a header of its own) or an entry without a usable
// address is refused as a whole, so nothing goes to a half-understood list.
AddressList parseAddressList(std::string_view text);

// True when `text` holds a character below blank or DEL.
bool hasControlCharacter(std::string_view text);

}  // namespace vok::mail
