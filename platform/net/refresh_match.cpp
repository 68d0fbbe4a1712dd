/*
 * Compares refresh lists label by label with the bars included, so that INV does not match
 * INV_FOJ.
 */
#include "platform/net/refresh_match.h"

namespace vok::net {

namespace {
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

bool refreshMatches(std::string_view received, std::string_view watched) {
  if (blank(received) || blank(watched)) return true;
  if (received.front() != '|') return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t next = received.find('|', start + 1);
    if (next == std::string_view::npos) return false;
    // In "|INV|INV_FOJ|" the first segment is "|INV|" and the next begins at its closing bar; an
    // empty segment, as in "||", is skipped.
    if (next > start + 1 && watched.find(received.substr(start, next - start + 1)) != std::string_view::npos)
      return true;
    start = next;
  }
}

}  // namespace vok::net
