/*
 * Breaks text into lines by counting UTF-8 characters instead of bytes, so a cut does not fall
 * inside a multi-byte character. Each input line is wrapped by itself, and runs of blanks between
 * words shrink to one.
 */
#include "accounts/reports/text_lines.h"

#include <sstream>

namespace vok::accounts {

namespace {
// Characters, not bytes: a UTF-8 continuation byte does not count.
std::size_t charCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
// The byte offset after `chars` characters.
std::size_t byteOffset(const std::string& s, std::size_t chars) {
  std::size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}
}  // namespace

std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  // With a width of 0 the cutting loop below would remove nothing from a word and never end.
  if (width == 0) return lines;
  std::istringstream in(text);
  std::string paragraph;
  while (std::getline(in, paragraph)) {
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      while (charCount(word) > width) {  // a word longer than a line
        // The line begun so far goes out first to keep the order. At width 3, "abcdefgh" then
        // gives "abc" and "def", and "gh" starts the next line.
        if (!line.empty()) lines.push_back(std::move(line)), line.clear();
        std::size_t cut = byteOffset(word, width);
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      if (word.empty()) continue;
      if (line.empty())
        line = word;
      else if (charCount(line) + 1 + charCount(word) <= width)
        line += " " + word;
      else
        lines.push_back(std::move(line)), line = word;
    }
    // An empty or blank input line yields no output line.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace vok::accounts
