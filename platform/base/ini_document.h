#pragma once
// The text model behind IniFile: the lines of an INI file, edited in place
// so that comments, blank lines, order and spelling survive a rewrite.
//
//   [Section]          section names are trimmed; matching ignores case
//   Key = value        key and value are trimmed; first '=' splits
//   ; comment, # comment and any other line are kept untouched
// Keys above the first section belong to the section named "".
// When a key appears twice the first one counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

class IniDocument {
 public:
  IniDocument() = default;
  // Accepts "\n" and "\r\n" line ends; toText() writes back the same kind.
  static IniDocument parse(std::string_view text);
  std::string toText() const;

  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // Replaces the value of an existing key (keeping its spelling), or adds
  // the key after the last entry of its section (or its header), or adds the section at
  // the end. Throws std::invalid_argument for an empty key, a key holding
  // '=' or starting with '[', ';' or '#', a section holding ']', or line
  // breaks anywhere: those could not be read back.
  void set(std::string_view section, std::string_view key, std::string_view value);
  // Returns whether anything was removed.
  bool remove(std::string_view section, std::string_view key);
  bool removeSection(std::string_view section);

  std::vector<std::string> sections() const;  // as written, file order
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Line {
    std::string text;
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;  // section name or key, trimmed
  };
  // [first, last) line indexes of a section's body (after its header);
  // nullopt when the section is absent. The "" section is the lines above
  // the first header.
  struct Range {
    std::size_t header;  // index of the header line (== first for "")
    std::size_t first;
    std::size_t last;
  };
  std::optional<Range> find(std::string_view section) const;
  std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
  static Line classify(std::string text);

  std::vector<Line> lines_;
  bool crlf_ = false;
};

}  // namespace vok
