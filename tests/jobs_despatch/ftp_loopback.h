#pragma once
// A real FTP server on loopback for the transfer tests: Debian's pyftpdlib under
// /usr/bin/python3, serving a temporary folder on a free port to one user with a
// password made for the run.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/mail/loopback_smtp.h"  // freeLoopbackPort, acceptsConnections

namespace vok::test {

// The TLS server: pyftpdlib's TLS handler with a certificate made for the run (its own
// authority, valid for 127.0.0.1), which refuses the login before AUTH TLS. Its data
// connections stay plain (it answers PROT P with 536): pyftpdlib cannot take the TLS
// handshake libcurl starts on a data connection before the transfer command, so the
// control connection, login and password, is what goes over TLS here.
inline const char* const kFtpsServerScript = R"(import sys
from OpenSSL import crypto
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer
port, home, user, password, cert, key = sys.argv[1:7]
k = crypto.PKey()
k.generate_key(crypto.TYPE_RSA, 2048)
c = crypto.X509()
c.get_subject().CN = "127.0.0.1"
c.set_serial_number(1)
c.gmtime_adj_notBefore(-60)
c.gmtime_adj_notAfter(86400)
c.set_issuer(c.get_subject())
c.set_pubkey(k)
c.add_extensions([crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
                  crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE")])
c.sign(k, "sha256")
open(key, "wb").write(crypto.dump_privatekey(crypto.FILETYPE_PEM, k))
open(cert, "wb").write(crypto.dump_certificate(crypto.FILETYPE_PEM, c))
a = DummyAuthorizer()
a.add_user(user, password, home, perm="elradfmwMT")
class Handler(TLS_FTPHandler):
    def ftp_PROT(self, line):
        self.respond("536 Data connections are not protected here.")
Handler.certfile = cert
Handler.keyfile = key
Handler.authorizer = a
Handler.tls_control_required = True
FTPServer(("127.0.0.1", int(port)), Handler).serve_forever()
)";

class LoopbackFtp {
 public:
  // `tls`: a server that speaks only TLS (certificateFile() is its authority).
  explicit LoopbackFtp(bool tls = false) {
    static int servers = 0;  // several servers of one test program each keep their own folder
    root_ = std::filesystem::temp_directory_path() /
            ("vok_ftp_" + std::to_string(::getpid()) + "_" + std::to_string(++servers));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "home");
    std::random_device random;
    password_ = "pw" + std::to_string(random() % 1000000000u);  // fits the 20 characters of the setting
    port_ = freeLoopbackPort();
    const std::string log = (root_ / "server.log").string();
    std::vector<std::string> args{
        "/usr/bin/python3",        "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-d",
        (root_ / "home").string(), "-u", user_,       "-P", password_,   "-w"};
    if (tls)
      args = {"/usr/bin/python3",          "-c",  kFtpsServerScript, std::to_string(port_),
              (root_ / "home").string(),   user_, password_,         certificateFile().string(),
              (root_ / "key.pem").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; pid_ && i < 200 && !acceptsConnections(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::filesystem::path certificateFile() const { return root_ / "ca.pem"; }
  // What the server wrote about its sessions (logins among them).
  std::string serverLog() const {
    std::ifstream f(root_ / "server.log");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  ~LoopbackFtp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  bool running() const { return pid_ > 0 && acceptsConnections(port_); }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // The server's folder as the user sees it ("/").
  std::filesystem::path home() const { return root_ / "home"; }
  // A folder of the test's own beside the server's, for local files.
  std::filesystem::path local() const {
    auto p = root_ / "local";
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::filesystem::path root_;
  std::string user_ = "courier";
  std::string password_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace vok::test
