/*
 * Holds an INI file as a list of lines, each classified once as section header, entry or other,
 * and edits that list in place. Lookups go through find, which gives the index range of a section,
 * and then findKey, which searches inside it. The original text of each line stays the source for
 * values and for writing back, so untouched lines keep their spelling. Any insertion or erasure
 * shifts the indexes, so a range is valid only until the next change.
 */
#include "platform/base/ini_document.h"

#include <stdexcept>

#include "platform/base/internal/digits.h"

namespace vok {
namespace {

// Strips blanks and tabs only. The result is a view into the argument, which must stay alive while
// it is used.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool isBlank(std::string_view s) { return trim(s).empty(); }

}  // namespace

// The text is moved into the line first and then examined there; the name is stored as a copy
// because the line is moved around later. "[ Main ] x" becomes a section named "Main", while
// "[a=b" has no closing bracket and stays Other, never an entry.
IniDocument::Line IniDocument::classify(std::string text) {
  Line line{std::move(text)};
  const std::string_view t = trim(line.text);
  if (t.empty() || t.front() == ';' || t.front() == '#') return line;
  if (t.front() == '[') {
    const auto close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = Line::Section;
      line.name = std::string(trim(t.substr(1, close - 1)));
    }
    return line;
  }
  const auto equals = t.find('=');
  if (equals != std::string_view::npos) {
    line.kind = Line::Entry;
    line.name = std::string(trim(t.substr(0, equals)));
  }
  return line;
}

// A final line without a line break is still taken, and a break at the very end adds no empty
// line: "a=1\n" and "a=1" both give one line, and toText() ends both with a break.
IniDocument IniDocument::parse(std::string_view text) {
  IniDocument doc;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      // Only the first line decides, since the list is still empty just for that one. A file with
      // mixed line ends is therefore written back with a single kind.
      if (doc.lines_.empty()) doc.crlf_ = true;
    }
    doc.lines_.push_back(classify(std::string(line)));
    start = end + 1;
  }
  return doc;
}

std::string IniDocument::toText() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += crlf_ ? "\r\n" : "\n";
  }
  return out;
}

std::optional<IniDocument::Range> IniDocument::find(std::string_view section) const {
  std::optional<Range> range;
  if (section.empty()) range = Range{0, 0, lines_.size()};
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Line::Section) continue;
    if (range) {
      range->last = i;
      return range;
    }
    if (internal::equalsNoCase(lines_[i].name, section)) range = Range{i, i + 1, lines_.size()};
  }
  return range;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const {
  for (std::size_t i = range.first; i < range.last; ++i)
    if (lines_[i].kind == Line::Entry && internal::equalsNoCase(lines_[i].name, key)) return i;
  return std::nullopt;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
  const auto range = find(section);
  if (!range) return std::nullopt;
  const auto index = findKey(*range, key);
  if (!index) return std::nullopt;
  // A line stores no value, so it is cut from the text after the first '='. "Path = a=b" gives
  // "a=b", and "Path=" gives an empty string rather than nullopt.
  const std::string& text = lines_[*index].text;
  return std::string(trim(std::string_view(text).substr(text.find('=') + 1)));
}

// All checks come before the first change, so a call that throws leaves the document as it was.
void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view cleanKey = trim(key);
  // The emptiness test has to come first, because front() needs at least one character.
  if (cleanKey.empty() || cleanKey.find_first_of("=\r\n") != std::string_view::npos ||
      std::string_view("[;#").find(cleanKey.front()) != std::string_view::npos)
    throw std::invalid_argument("INI key cannot be stored: '" + std::string(key) + "'");
  if (section.find_first_of("]\r\n") != std::string_view::npos)
    throw std::invalid_argument("INI section cannot be stored: '" + std::string(section) + "'");
  if (value.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("INI values must be a single line");
  const std::string_view cleanValue = trim(value);
  if (auto range = find(section)) {
    if (const auto index = findKey(*range, key)) {
      // Keep everything up to the '=' as written, and a blank after it
      // if there was one.
      Line& line = lines_[*index];
      // "Key = old" set to "new" becomes "Key = new", and "Key=old" becomes "Key=new". The part
      // before the '=' is unchanged, so the line's kind and name remain right without classifying
      // it again.
      const auto equals = line.text.find('=');
      const bool spaced = equals + 1 < line.text.size() && line.text[equals + 1] == ' ';
      line.text = line.text.substr(0, equals + 1) + (spaced ? " " : "") + std::string(cleanValue);
      return;
    }
    // Right after the section's last entry (or its header), so blank
    // lines and comments that lead into the next section stay there.
    std::size_t at = range->first;
    // With the header at 2, entries at 3 and 4 and a blank line at 5, the new entry goes in at 5
    // and pushes the blank line down.
    for (std::size_t i = range->first; i < range->last; ++i)
      if (lines_[i].kind == Line::Entry) at = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  classify(std::string(cleanKey) + "=" + std::string(cleanValue)));
    return;
  }
  // An empty section name does not reach this point, as find returns a range for it even when
  // there are no lines.
  if (!lines_.empty() && !isBlank(lines_.back().text)) lines_.push_back(classify(""));
  lines_.push_back(classify("[" + std::string(trim(section)) + "]"));
  lines_.push_back(classify(std::string(cleanKey) + "=" + std::string(cleanValue)));
}

// Removes every occurrence of the key in the range, not just the first; otherwise a duplicate
// further down would become the value that get returns. The range is looked up again on each round
// because the erasure moved the lines.
bool IniDocument::remove(std::string_view section, std::string_view key) {
  bool removed = false;
  while (const auto range = find(section)) {
    const auto index = findKey(*range, key);
    if (!index) break;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
    removed = true;
  }
  return removed;
}

bool IniDocument::removeSection(std::string_view section) {
  const auto range = find(section);
  if (!range) return false;
  if (section.empty()) {
    // The unnamed section has no header: drop its entries only.
    bool removed = false;
    // Runs backwards so that an erasure shifts only lines already visited.
    for (std::size_t i = range->last; i-- > range->first;) {
      if (lines_[i].kind == Line::Entry) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
    return removed;
  }
  // Comments and blank lines in the body go together with the header.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(range->last));
  return true;
}

std::vector<std::string> IniDocument::sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_)
    if (line.kind == Line::Section) names.push_back(line.name);
  return names;
}

// An absent section gives an empty list, and a key written twice is listed twice.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
  std::vector<std::string> names;
  if (const auto range = find(section))
    for (std::size_t i = range->first; i < range->last; ++i)
      if (lines_[i].kind == Line::Entry) names.push_back(lines_[i].name);
  return names;
}

}  // namespace vok
