#pragma once
// Named values whose names compare without regard to letter case: the request values
// of one request and the values of one web session.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vok::web {

class NamedValues {
 public:
  bool has(std::string_view name) const;
  // The value, or empty when there is none.
  std::string get(std::string_view name) const;
  std::optional<std::string> find(std::string_view name) const;
  void set(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  void clear() { values_.clear(); }
  bool empty() const { return values_.empty(); }

  // Name as first set -> value, by lower-case name.
  struct Entry {
    std::string name;
    std::string value;
  };
  const std::map<std::string, Entry>& entries() const { return values_; }

  // One line per value, name and value separated by a tab; tabs, line ends and
  // backslashes are escaped, so any text goes through unchanged.
  std::string serialise() const;
  static NamedValues parse(std::string_view text);

 private:
  std::map<std::string, Entry> values_;
};

}  // namespace vok::web
