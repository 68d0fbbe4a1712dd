#pragma once
// A real FTP server on loopback for the transfer tests: Debian's pyftpdlib under
// /usr/bin/python3 (plain FTP), or the TLS server below, serving a temporary folder on a
// free port to one user with a password made for the run.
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

// The TLS server: a small FTP server of the test's own (Python's ssl module, a thread per
// session) with a certificate that openssl makes for the run (its own authority, valid
// for 127.0.0.1). It takes nothing but AUTH TLS before the handshake, so no login in
// clear, and moves no data over a connection in clear (PROT P first, else 521): a
// transfer that succeeds went over TLS on the data connection too. It logs every
// command (the password masked) with "(TLS)" or "(clear)", and each data connection's
// protocol; refuseProtectedData() makes it a server that will not protect data. (pyftpdlib's TLS handler
// resets the data connection when libcurl starts its handshake before the transfer command, so it cannot
// serve protected data to libcurl.)
inline const char* const kFtpsServerScript = R"py(import os, socket, ssl, subprocess, sys, threading
port, home, user, password, cert, key = sys.argv[1:7]
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                "-addext", "basicConstraints=critical,CA:TRUE"], check=True, capture_output=True)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
home = os.path.realpath(home)
log_lock = threading.Lock()
def log(text):
    with log_lock:
        print(text, flush=True)
class Session:
    def __init__(self, sock):
        self.sock, self.secure, self.user, self.logged = sock, False, None, False
        self.protected, self.cwd, self.passive, self.rename_from = False, "/", None, None
        self.reader = sock.makefile("rb")
    def reply(self, text):
        self.sock.sendall((text + "\r\n").encode())
    def path(self, name):
        p = os.path.normpath(os.path.join(self.cwd, name))
        full = os.path.realpath(os.path.join(home, p.lstrip("/")))
        if full != home and not full.startswith(home + os.sep):
            raise PermissionError(name)
        return full
    def data(self):
        conn, _ = self.passive.accept()
        self.passive.close()
        self.passive = None
        conn = context.wrap_socket(conn, server_side=True)
        log("data connection over " + conn.version())
        return conn
    def run(self):
        self.reply("220 loopback FTPS")
        while True:
            line = self.reader.readline()
            if not line:
                return
            line = line.decode(errors="replace").rstrip("\r\n")
            verb, _, arg = line.partition(" ")
            verb = verb.upper()
            log(("PASS ****" if verb == "PASS" else line) + (" (TLS)" if self.secure else " (clear)"))
            try:
                if self.handle(verb, arg) == "quit":
                    return
            except OSError as e:
                self.reply("550 " + type(e).__name__)
    def transfer(self, verb, arg):
        if self.passive is None:
            return self.reply("425 use PASV or EPSV first")
        if not self.protected:
            self.passive.close()
            self.passive = None
            return self.reply("521 data connections must be protected (PROT P)")
        target = self.path(arg if verb in ("STOR", "RETR") or (arg and not arg.startswith("-")) else ".")
        if verb == "RETR" and not os.path.isfile(target):
            return self.reply("550 no such file")
        self.reply("150 opening data connection")
        conn = self.data()
        if verb == "STOR":
            with open(target, "wb") as f:
                while chunk := conn.recv(65536):
                    f.write(chunk)
            log("stored " + os.path.relpath(target, home))
        elif verb == "RETR":
            with open(target, "rb") as f:
                conn.sendall(f.read())
        else:
            names = sorted(os.listdir(target))
            if verb == "LIST":
                names = [("d" if os.path.isdir(os.path.join(target, n)) else "-") + "rw-r--r-- 1 ftp ftp %d Jan 01 00:00 %s"
                         % (os.path.getsize(os.path.join(target, n)), n) for n in names]
            conn.sendall("".join(n + "\r\n" for n in names).encode())
        try:
            conn.unwrap()
        except (OSError, ValueError):
            pass
        conn.close()
        self.reply("226 done")
    def handle(self, verb, arg):
        if verb == "AUTH" and arg.upper() in ("TLS", "SSL"):
            self.reply("234 AUTH TLS ok")
            self.sock = context.wrap_socket(self.sock, server_side=True)
            self.reader = self.sock.makefile("rb")
            self.secure = True
        elif verb == "QUIT":
            self.reply("221 bye")
            return "quit"
        elif not self.secure:
            self.reply("530 TLS first (AUTH TLS)")
        elif verb == "USER":
            self.user = arg
            self.reply("331 password")
        elif verb == "PASS":
            self.logged = self.user == user and arg == password
            if self.logged:
                log("user logged in")
            self.reply("230 in" if self.logged else "530 wrong login")
        elif verb == "PBSZ":
            self.reply("200 PBSZ=0")
        elif verb == "PROT" and arg.upper() == "P" and os.path.exists(os.path.join(os.path.dirname(home), "refuse-prot")):
            self.reply("536 data connections are not protected here")
        elif verb == "PROT":
            self.protected = arg.upper() == "P"
            self.reply("200 PROT " + arg.upper())
        elif not self.logged:
            self.reply("530 log in first")
        elif verb == "PWD":
            self.reply('257 "%s"' % self.cwd)
        elif verb in ("CWD", "CDUP"):
            p = self.path(arg if verb == "CWD" else "..")
            if not os.path.isdir(p):
                return self.reply("550 no such folder")
            self.cwd = "/" if p == home else "/" + os.path.relpath(p, home)
            self.reply("250 ok")
        elif verb == "TYPE":
            self.reply("200 type " + arg)
        elif verb == "SYST":
            self.reply("215 UNIX Type: L8")
        elif verb in ("EPSV", "PASV"):
            self.passive = socket.socket()
            self.passive.bind(("127.0.0.1", 0))
            self.passive.listen(1)
            p = self.passive.getsockname()[1]
            if verb == "EPSV":
                self.reply("229 Entering Extended Passive Mode (|||%d|)" % p)
            else:
                self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (p >> 8, p & 255))
        elif verb in ("STOR", "RETR", "LIST", "NLST"):
            self.transfer(verb, arg)
        elif verb == "SIZE":
            p = self.path(arg)
            self.reply("213 %d" % os.path.getsize(p) if os.path.isfile(p) else "550 no such file")
        elif verb == "MKD":
            os.mkdir(self.path(arg))
            self.reply('257 "%s" made' % arg)
        elif verb == "DELE":
            os.remove(self.path(arg))
            self.reply("250 deleted")
        elif verb == "RNFR":
            self.rename_from = self.path(arg)
            self.reply("350 ready")
        elif verb == "RNTO":
            os.rename(self.rename_from, self.path(arg))
            self.reply("250 renamed")
        else:
            self.reply("502 not here")
def serve(sock):
    try:
        Session(sock).run()
    except OSError as e:
        log("session ended: " + str(e))
    finally:
        sock.close()
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(port)))
listener.listen(8)
while True:
    s, _ = listener.accept()
    threading.Thread(target=serve, args=(s,), daemon=True).start()
)py";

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
  // From now on the TLS server answers PROT P with 536: it will not protect data.
  void refuseProtectedData() const { std::ofstream(root_ / "refuse-prot") << "yes\n"; }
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
