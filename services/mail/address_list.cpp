/*
 * Turns a typed recipient field into checked addresses, all or nothing. parseAddressList looks for
 * control characters first, cuts the text with splitEntries, takes the mailbox from each entry and
 * tests it with usableMailbox. The first bad entry ends the loop, and those gathered before it are
 * dropped.
 */
#include "services/mail/address_list.h"

namespace vok::mail {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// A plain mailbox: local part, '@', domain; no blanks, brackets, quotes or commas.
bool usableMailbox(std::string_view a) {
  const auto at = a.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == a.size()) return false;
  for (char c : a)
    if (c == ' ' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '(' || c == ')')
      return false;
  return true;
}

// Splits at commas and semicolons that are not inside double quotes or angle brackets.
std::vector<std::string> splitEntries(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  int angle = 0;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    // Brackets inside quotes are not counted, and a stray '>' is ignored, so the depth cannot fall
    // below zero.
    if (!quoted && c == '<') ++angle;
    if (!quoted && c == '>' && angle > 0) --angle;
    if (!quoted && angle == 0 && (c == ',' || c == ';')) {
      out.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  // The last entry has no separator after it; empty text or a trailing comma adds a blank entry
  // here, which parseAddressList skips.
  out.push_back(current);
  return out;
}

}  // namespace

bool hasControlCharacter(std::string_view text) {
  // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 letters, are not negative and taken
  // for control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string AddressList::headerValue() const {
  std::string out;
  for (const auto& e : entries) {
    if (!out.empty()) out += ", ";
    out += e.display;
  }
  return out;
}

AddressList parseAddressList(std::string_view text) {
  AddressList list;
  if (hasControlCharacter(text)) {
    list.error = "The address list holds a line break or another control character";
    return list;
  }
  for (const std::string& raw : splitEntries(text)) {
    std::string entry = trimmed(raw);
    if (entry.empty()) continue;
    Address a;
    const auto open = entry.rfind('<');
    if (open != std::string::npos) {
      const auto close = entry.find('>', open);
      if (close == std::string::npos || !trimmed(std::string_view(entry).substr(close + 1)).empty()) {
        list.error = "Invalid address: " + entry;
        break;
      }
      a.envelope = trimmed(std::string_view(entry).substr(open + 1, close - open - 1));
      const std::string name = trimmed(std::string_view(entry).substr(0, open));
      // Rebuilt from the trimmed parts, so the header and the envelope carry the same address.
      a.display = name.empty() ? "<" + a.envelope + ">" : name + " <" + a.envelope + ">";
    } else {
      a.envelope = entry;
      a.display = entry;
    }
    if (!usableMailbox(a.envelope)) {
      list.error = "Invalid address: " + entry;
      break;
    }
    list.entries.push_back(std::move(a));
  }
  if (!list.ok()) list.entries.clear();
  return list;
}

}  // namespace vok::mail
