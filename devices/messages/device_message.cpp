/*
 * Turns device messages into text and back. On the way out, an OutgoingMessage collects key=value
 * pairs, and each value passes through cleanValue under the form chosen for the variant. On the
 * way in, parseDeviceMessage splits the text at the variant's separator, matches the keys and
 * fills one DeviceValues. Numbers from a device go through digitsValue, which refuses whatever is
 * not plain digits within a limit. The functions share no state, so they can be called in any
 * order.
 */
#include "devices/messages/device_message.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/base/text_util.h"

namespace vok::devices {

namespace {

constexpr std::size_t kMaxLines = 9;

std::string rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string upperAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Only the key is upper-cased, so `word` must already be in capitals: "MsgType" matches "MSGTYPE",
// while a word written in small letters could never match.
bool keyIs(std::string_view key, std::string_view word) {
  if (key.size() != word.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(key[i])) != word[i]) return false;
  return true;
}

}  // namespace

Form formOf(Variant v) {
  switch (v) {
    case Variant::Msglane:
      return Form::Line;
    case Variant::Quillo:
      return Form::Bar;
    case Variant::Tarn:
      return Form::Socket;
  }
  return Form::Bar;
}

std::size_t contentWidth(Variant v) { return v == Variant::Msglane ? 262144 : 131072; }

std::string cleanValue(std::string_view value, Form form) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (form) {
      case Form::Line:
        if (c == '\r') {
          // "a\r\nb" gives "a<BR>b" and "a\nb" gives "ab", so no line feed is left to start a new
          // pair.
          out += "<BR>";
          if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
        } else if (c != '\n') {
          out += c;
        }
        break;
      case Form::Bar:
        if (c == '|')
          out += '/';
        else if (c == '\r' || c == '\n')
          out += ' ';
        else
          out += c;
        break;
      case Form::Socket:
        // Each replacement is one character for one, so a cleaned socket value keeps its length:
        // "a,b|c" becomes "a;b/c", and a CR LF pair becomes a blank and "~".
        if (c == '|')
          out += '/';
        else if (c == ',')
          out += ';';
        else if (c == '\n')
          out += '~';
        else if (c == '\r')
          out += ' ';
        else
          out += c;
        break;
    }
  }
  return out;
}

OutgoingMessage& OutgoingMessage::add(std::string_view key, std::string_view value) {
  // The separator goes in front of every pair but the first, so the text never ends in one. The
  // key is appended as it stands, without cleaning, and must not hold a separator or "=".
  if (!text_.empty()) text_ += form_ == Form::Line ? '\n' : '|';
  text_ += key;
  text_ += '=';
  // Cleaning comes before trimming because it can create trailing blanks: in the bar form "ok\n"
  // first becomes "ok " and then "ok".
  text_ += rtrim(cleanValue(value, form_));
  return *this;
}

bool digitsValue(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  // Nineteen digits reach at most 10^19 - 1, which still fits in 64 bits, so the sum below cannot
  // overflow. `out` is written only on success.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

DeviceValues parseDeviceMessage(std::string_view text, Variant variant) {
  DeviceValues v;
  const bool msglane = variant == Variant::Msglane;
  const char separator = msglane ? '\n' : '|';
  const std::size_t valueWidth = msglane ? 250 : 200;

  // The content: everything after the first "Content=", separators and all.
  if (const auto at = text.find("Content="); at != std::string_view::npos)
    v.content = std::string(text.substr(at + 8, contentWidth(variant)));

  // At most nine lines; the rest of the message after the ninth separator is dropped.
  std::vector<std::string_view> lines;
  std::string_view rest = text;
  while (lines.size() < kMaxLines) {
    const auto sep = rest.find(separator);
    // The last piece has no separator behind it and loses its trailing blanks here. An empty text
    // gives one empty line, which the loop below skips.
    if (sep == std::string_view::npos) {
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
      lines.push_back(rest);
      break;
    }
    lines.push_back(rest.substr(0, sep));
    rest = rest.substr(sep + 1);
  }

  for (std::string_view line : lines) {
    if (clip(line).empty()) continue;
    // The first "=" splits the pair, so a value may hold more of them: "MSG=a=b" gives "a=b". When
    // a key comes twice, the later line wins.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key = rtrim(line.substr(0, std::min<std::size_t>(eq, 20)));
    std::string_view raw = line.substr(eq + 1);
    raw = utf8Cut(raw, valueWidth);
    auto value = [&](std::size_t width, bool upperCase) {
      std::string s = rtrim(utf8Cut(raw, width));
      return upperCase ? upperAscii(std::move(s)) : s;
    };
    const bool upperAll = msglane;  // QuilloCon and tarnCon keep only the type (and file type) upper-cased
    if (keyIs(key, "MSGTYPE"))
      v.msgType = value(20, true);
    else if (keyIs(key, "UID"))
      v.uid = value(20, upperAll);
    else if (keyIs(key, "JOBID"))
      v.jobId = value(20, upperAll);
    else if (keyIs(key, "MSGID"))
      v.msgId = value(20, upperAll);
    else if (keyIs(key, "DATE"))
      v.date = value(20, false);
    else if (keyIs(key, "TIME"))
      v.time = value(20, false);
    else if (keyIs(key, "POD"))
      v.pod = value(20, upperAll);
    else if (keyIs(key, "RECVINFO"))
      v.recvInfo = value(60, false);
    else if (keyIs(key, "VERSION"))
      v.version = value(20, false);
    else if (keyIs(key, "ATPOS")) {
      // "002" gives 2. Blank text, a sign, letters or a number above 32767 give 0.
      const std::string digits = clip(raw);
      std::uint64_t n = 0;
      v.atPos = digitsValue(digits, 32767, n) ? static_cast<int>(n) : 0;
    } else if (keyIs(key, "FILETYPE"))
      v.fileType = value(30, msglane || variant == Variant::Tarn);
    else if (keyIs(key, "FILEEXT"))
      v.fileExt = value(20, false);
    else if (keyIs(key, "STATUS") && variant != Variant::Tarn)
      v.status = value(20, upperAll);
    else if (keyIs(key, "MSG") && msglane) {
      v.msg = value(250, false);
      // Set even for an empty MSG value, so an empty MSG still replaces the content found after
      // "Content=".
      v.hasMsg = true;
    }
  }
  if (v.hasMsg) v.content = v.msg;
  return v;
}

std::string hms(Time t) {
  int h = 0, m = 0, s = 0, hs = 0;
  t.toHms(h, m, s, hs);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

std::string ymd(Date d) {
  if (d.empty()) return {};
  return d.toSql();
}

// Drops the hundredths by building the time again from hours, minutes and seconds.
Time wholeSeconds(Time t) {
  int h = 0, m = 0, s = 0, hs = 0;
  t.toHms(h, m, s, hs);
  return Time::fromHms(h, m, s);
}

}  // namespace vok::devices
