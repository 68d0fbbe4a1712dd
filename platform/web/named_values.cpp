/*
 * Keeps values in one map under lower-cased names and turns that map into text and back. Lookups,
 * changes and removals lower-case the name first, so spelling never splits an entry. Writing
 * escapes both fields; reading splits on raw separators before unescaping, then stores through the
 * same setter.
 */
#include "platform/web/named_values.h"

#include "platform/web/html.h"

namespace vok::web {

bool NamedValues::has(std::string_view name) const { return values_.count(lowerAscii(name)) != 0; }

std::string NamedValues::get(std::string_view name) const { return find(name).value_or(std::string()); }

std::optional<std::string> NamedValues::find(std::string_view name) const {
  auto it = values_.find(lowerAscii(name));
  if (it == values_.end()) return std::nullopt;
  return it->second.value;
}

void NamedValues::set(std::string_view name, std::string_view value) {
  auto& e = values_[lowerAscii(name)];
  // The first spelling stays: setting "Id", then "ID", leaves the name "Id" with the newer value.
  if (e.name.empty()) e.name = std::string(name);
  e.value = std::string(value);
}

void NamedValues::remove(std::string_view name) { values_.erase(lowerAscii(name)); }

namespace {
void escapeInto(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    // Consuming both characters keeps an escaped backslash followed by t from turning into a tab.
    char n = text[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}
}  // namespace

std::string NamedValues::serialise() const {
  std::string out;
  for (const auto& [key, e] : values_) {
    escapeInto(out, e.name);
    out += '\t';
    escapeInto(out, e.value);
    out += '\n';
  }
  return out;
}

NamedValues NamedValues::parse(std::string_view text) {
  NamedValues v;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final line end, npos + 1 would wrap to 0 and repeat the same text forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    auto tab = line.find('\t');
    // Lines without a tab, blank ones included, are skipped.
    if (tab == std::string_view::npos) continue;
    v.set(unescape(line.substr(0, tab)), unescape(line.substr(tab + 1)));
  }
  return v;
}

}  // namespace vok::web
