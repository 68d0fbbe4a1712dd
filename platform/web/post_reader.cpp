#include "platform/web/post_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

namespace vok::web {

namespace {

// What a login form's post carries at most (its names, a company, a login and a password).
constexpr long long kLoginFormBytes = SiteSettings::kLoginFormBytes;
// What each plain form value costs besides its text, as the page keeps it: counted with
// the values, so a post of countless tiny values meets the values' limit long before it
// could fill the memory they take.
constexpr long long kValueEntry = 64;

// The bytes a multipart part's framing took at the least: its boundary line, its
// Content-Disposition line (with the file name, if any), its Content-Type line, if any,
// the blank line and the line end after its content. Never more than was sent, so a post
// of exactly its road's room is taken.
long long partFraming(std::string_view boundary, const httplib::MultipartFormData& part) {
  constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=\"\"";
  constexpr std::string_view kFileName = "; filename=\"\"";
  constexpr std::string_view kType = "Content-Type: ";
  long long n = 2 + static_cast<long long>(boundary.size()) + 2;            // --boundary CRLF
  n += static_cast<long long>(kDisposition.size() + part.name.size()) + 2;  // ... CRLF
  if (!part.filename.empty()) n += static_cast<long long>(kFileName.size() + part.filename.size());
  if (!part.content_type.empty()) n += static_cast<long long>(kType.size() + part.content_type.size()) + 2;
  return n + 2 + 2;  // the blank line, and the line end after the content
}

std::string_view boundaryOf(const std::string& contentType) {
  const auto at = contentType.find("boundary=");
  if (at == std::string::npos) return {};
  std::string_view b = std::string_view(contentType).substr(at + 9);
  b = b.substr(0, b.find(';'));
  if (b.size() >= 2 && b.front() == '"' && b.back() == '"') b = b.substr(1, b.size() - 2);
  return b;
}

// The length the post says it has; -1 when it says none (or is chunked, which the reading
// below counts instead).
long long declaredLength(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return -1;
  const std::string text = req.get_header_value("Content-Length");
  if (text.empty()) return -1;
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return -1;
  return n > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(n);
}

}  // namespace

PostRoom PostRoom::forPage(const SiteSettings& site, bool multipart) {
  if (!multipart) return {SiteSettings::kFormValuesBytes, 0, SiteSettings::kFormValuesBytes};
  return {SiteSettings::kFormValuesBytes, std::max(site.maxUploadBytes, 0LL), site.maxPostBytes()};
}

PostRoom PostRoom::forRefusal() { return {kLoginFormBytes, 0, kLoginFormBytes}; }

PostBody readPost(const httplib::Request& req, const httplib::ContentReader& read, const PostRoom& room) {
  PostBody body;
  long long total = 0;
  long long values = 0;
  // A post that says it is larger than its road carries is refused whatever it holds.
  bool over = declaredLength(req) > room.total;
  // Counts `n` more bytes of the body, `ofValues` of them the form's values. Past the
  // road's room nothing more is kept, but the body is still read to its end: it came
  // whole from the front, within the front's limit, and a portal that answered before
  // taking it would cut the front off while it still sends.
  auto take = [&](long long n, long long ofValues) {
    total += n;
    values += ofValues;
    if (total > room.total || values > room.values) over = true;
    return !over;
  };

  bool ok = false;
  if (req.is_multipart_form_data()) {
    const std::string contentType = req.get_header_value("Content-Type");
    const std::string_view boundary = boundaryOf(contentType);
    ok = read(
        [&](const httplib::MultipartFormData& header) {
          const long long size = partFraming(boundary, header);
          if (take(size, size)) body.parts.push_back({header, false});
          return true;
        },
        [&](const char* data, std::size_t size) {
          if (over || body.parts.empty()) return true;
          PostPart& part = body.parts.back();
          const bool file = !part.data.filename.empty();
          if (!take(static_cast<long long>(size), file ? 0 : static_cast<long long>(size))) return true;
          if (file && static_cast<long long>(part.data.content.size() + size) > room.fileEach) {
            // Refused by name; what comes of it is counted, not kept.
            part.oversize = true;
            part.data.content.clear();
            part.data.content.shrink_to_fit();
          }
          if (!part.oversize) part.data.content.append(data, size);
          return true;
        });
  } else {
    const bool form = req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
    std::string text;
    ok = read([&](const char* data, std::size_t size) {
      if (over) return true;
      const long long entries = std::count(data, data + size, '&');
      const long long n = static_cast<long long>(size) + entries * kValueEntry;
      // Only a form's values reach a page; any other body is counted and dropped.
      if (take(n, n) && form) text.append(data, size);
      return true;
    });
    if (ok && !over && form) httplib::detail::parse_query_text(text, body.values);
  }
  if (!ok || over) {
    body.values.clear();
    body.parts.clear();
    body.outcome = over ? PostOutcome::TooLarge : PostOutcome::Broken;
  }
  return body;
}

}  // namespace vok::web
