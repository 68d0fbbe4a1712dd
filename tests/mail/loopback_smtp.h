/*
 * Runs a mail server as a child process on a loopback port and turns the messages it stores into
 * structures a test can compare. The constructor picks a port, spawns the script and waits until a
 * connection succeeds; callers check running() before they send. Each received() rereads the
 * maildir and passes every file through parseMail, which splits headers from body, cuts the body
 * at its boundary and decodes base64 parts. Tests that share a server call clear() between them,
 * since stored mail stays until then. The destructor stops the child before it deletes the folder.
 */
#pragma once
// A real SMTP server on loopback for the mail tests (smtp_sink.py under Debian's
// /usr/bin/python3 with aiosmtpd), and the messages it received, read back from its
// maildir and taken apart into headers, text and attachments.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

namespace vok::test {

// A TCP port on loopback that nobody listens on at the moment of asking.
inline int freeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then reads back which one it took.
  a.sin_port = 0;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

// Opens a connection and closes it at once without sending anything. It serves as the test of
// whether the server is ready.
inline bool acceptsConnections(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

struct MailPart {
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // decoded when base64
  // Empty when the part names no file, as with the message text.
  std::string filename;
};

struct ReceivedMail {
  std::map<std::string, std::string> headers;  // names in lower case, unfolded
  std::vector<std::string> headerNames;        // in order, lower case
  std::vector<MailPart> parts;
  // The name must be given in lower case. A missing header and an empty one both give an empty
  // string.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  // Points into parts, so it is valid only while this mail lives and parts is not changed. Null
  // when no part has that name.
  const MailPart* attachment(const std::string& name) const {
    for (const auto& p : parts)
      if (p.filename == name) return &p;
    return nullptr;
  }
};

// Collects 6 bits per character and emits a byte once 8 are there. For "QQ==", Q is 16: after two
// of them v is 16 * 64 + 16 = 1040 with 12 bits, and 1040 >> 4 = 65 gives "A". Padding and line
// breaks are skipped.
inline std::string base64Decode(const std::string& in) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : in) {
    int d;
    if (c >= 'A' && c <= 'Z')
      d = c - 'A';
    else if (c >= 'a' && c <= 'z')
      d = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      d = c - '0' + 52;
    else if (c == '+')
      d = 62;
    else if (c == '/')
      d = 63;
    else
      continue;
    // Old high bits may fall off the top of v; only the few not yet emitted still matter, and
    // unsigned shifts are well defined.
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xff);
    }
  }
  return out;
}

// Splits "headers \n\n body" and unfolds the headers.
inline void splitHeaders(const std::string& text, std::map<std::string, std::string>& headers,
                         std::vector<std::string>* names, std::string& body) {
  auto end = text.find("\n\n");
  std::string head = text.substr(0, end);
  // Without a blank line the whole text counts as headers and the body is empty.
  body = end == std::string::npos ? "" : text.substr(end + 2);
  std::istringstream lines(head);
  std::string line, name;
  while (std::getline(lines, line)) {
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // A line that starts with a blank or tab continues the header before it, so name must
      // outlive the loop pass. The fold is read as one blank.
      headers[name] += " " + line.substr(line.find_first_not_of(" \t"));
      continue;
    }
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // A repeated header keeps its last value here, while names records every occurrence.
    headers[name] = value;
    if (names) names->push_back(name);
  }
}

// Reads one parameter of a header value, or gives an empty string if it is absent. An unquoted
// value ends at a semicolon or blank.
inline std::string parameter(const std::string& header, const std::string& key) {
  auto at = header.find(key + "=");
  if (at == std::string::npos) return {};
  std::string v = header.substr(at + key.size() + 1);
  if (!v.empty() && v[0] == '"') {
    // A quoted string: a backslash stands before a double quote or a backslash of the value.
    std::string out;
    // Stops at the first quote without a backslash before it, so filename="say \"hi\".txt" gives
    // say "hi".txt.
    for (std::size_t i = 1; i < v.size() && v[i] != '"'; ++i)
      out += v[i] == '\\' && i + 1 < v.size() ? v[++i] : v[i];
    return out;
  }
  return v.substr(0, v.find_first_of("; "));
}

inline ReceivedMail parseMail(std::string raw) {
  // The blank line is searched as two LFs, so the CRs go first. Attachment bytes are still base64
  // at this point and keep their own CRs.
  raw.erase(std::remove(raw.begin(), raw.end(), '\r'), raw.end());
  ReceivedMail m;
  std::string body;
  splitHeaders(raw, m.headers, &m.headerNames, body);
  const std::string boundary = parameter(m.header("content-type"), "boundary");
  // A message that is not multipart returns with its headers only and no parts.
  if (boundary.empty()) return m;
  const std::string marker = "--" + boundary;
  std::size_t pos = body.find(marker);
  while (pos != std::string::npos) {
    pos += marker.size();
    // Two hyphens after the boundary mark the end of the last part.
    if (body.compare(pos, 2, "--") == 0) break;
    // The line break before a marker belongs to the marker, so it is not counted as part of the
    // body.
    std::size_t next = body.find("\n" + marker, pos);
    // pos stands on the line break after the marker; the + 1 skips it and the - 1 in the length
    // makes up for that.
    std::string chunk = body.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    MailPart p;
    splitHeaders(chunk, p.headers, nullptr, p.body);
    // Only base64 is decoded. A quoted-printable body stays as it arrived.
    if (p.headers["content-transfer-encoding"] == "base64") p.body = base64Decode(p.body);
    p.filename = parameter(p.headers["content-disposition"], "filename");
    m.parts.push_back(std::move(p));
    // Skips the line break so that pos is on the next marker, as the loop start expects.
    pos = next == std::string::npos ? next : next + 1;
  }
  return m;
}

class LoopbackSmtp {
 public:
  LoopbackSmtp() {
    // The process id keeps test programs that run at the same time in separate folders.
    dir_ = std::filesystem::temp_directory_path() / ("vok_smtp_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    port_ = freeLoopbackPort();
    // The script beside this header, found from the source tree CTest names (a compiler
    // cache may leave __FILE__ relative to another folder).
    const char* root = std::getenv("VOK_TEST_SOURCE_DIR");
    const std::filesystem::path here = root && *root ? std::filesystem::path(root) / "tests" / "mail"
                                                     : std::filesystem::path(__FILE__).parent_path();
    const std::string script = (here / "smtp_sink.py").string();
    const std::string portText = std::to_string(port_), maildir = (dir_ / "maildir").string();
    std::vector<std::string> args{"/usr/bin/python3", script, portText, maildir};
    // Holds pointers into the strings of args, which must not change before the spawn. The null at
    // the end marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    // Waits up to 200 * 50 ms = 10 seconds for the server to listen, then gives up without an
    // error; running() tells the outcome.
    for (int i = 0; pid_ && i < 200 && !acceptsConnections(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~LoopbackSmtp() {
    // With 0, kill would signal this whole process group. Waiting for the child also ensures that
    // it no longer writes when the folder is deleted.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool running() const { return pid_ > 0 && acceptsConnections(port_); }
  int port() const { return port_; }

  // Every message received so far, oldest first; clear() forgets them.
  std::vector<ReceivedMail> received() const {
    std::vector<std::filesystem::path> files;
    // With an error code, a maildir folder that does not exist yet counts as empty.
    std::error_code ec;
    // A maildir keeps unseen messages in "new" and seen ones in "cur"; both are read.
    for (const auto& sub : {"new", "cur"})
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "maildir" / sub, ec))
        files.push_back(e.path());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
      return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
    });
    std::vector<ReceivedMail> out;
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      out.push_back(parseMail(std::string(std::istreambuf_iterator<char>(in), {})));
    }
    return out;
  }
  void clear() const {
    std::error_code ec;
    for (const auto& sub : {"new", "cur"})
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "maildir" / sub, ec))
        std::filesystem::remove(e.path(), ec);
  }

 private:
  std::filesystem::path dir_;
  int port_ = 0;
  // 0 means that no child was started.
  pid_t pid_ = 0;
};

}  // namespace vok::test
