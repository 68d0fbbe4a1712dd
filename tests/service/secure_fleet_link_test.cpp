// tarnCon with "UseSSL": the link to a fleet system of our own that speaks TLS on
// loopback with a certificate made for the test. The login and the traffic go only
// through TLS; a fleet system whose certificate is not trusted, or one that answers
// without TLS, never sees the password.
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "devices/fleet/fleet_server.h"
#include "platform/service/stop_signal.h"
#include "tests/service/device_fixture.h"
#include "tests/service/fake_fleet_peer.h"
#include "tests/service/fake_tls_fleet_peer.h"

using namespace vok;
using namespace vok::test;
using namespace vok::devices;

static auto* const secureFleetLinkTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("devices_tls"));

namespace {

// The certificate authorities OpenSSL trusts, for one scope.
class TrustedCertificates {
 public:
  explicit TrustedCertificates(const std::string& file) {
    if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old;
    setenv("SSL_CERT_FILE", file.c_str(), 1);
  }
  ~TrustedCertificates() {
    if (old_)
      setenv("SSL_CERT_FILE", old_->c_str(), 1);
    else
      unsetenv("SSL_CERT_FILE");
  }

 private:
  std::optional<std::string> old_;
};

class SecureFleetLink : public DeviceServerTest {
 protected:
  void SetUp() override {
    DeviceServerTest::SetUp();
    service::StopSignal::reset();
    server.open();
  }
  std::string writeSettings(int port) {
    const auto path = dir.path / "netdemo.ini";
    std::ofstream f(path);
    f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << port
      << "\nUseSSL=1\nAsynchronousTimeOut=100\nLoginID=FLEETUSER\nLoginPassword=s3cret-pass\n";
    f.close();
    ::chmod(path.c_str(), 0600);
    return path.string();
  }
  void cycle(FleetLink& link) {
    service::CycleSteps steps;
    link.cycle(steps);
  }
  DeviceServer server{Variant::Tarn};
};

TEST_F(SecureFleetLink, LogsInAndTalksOnlyThroughTls) {
  FakeTlsFleetPeer fleet((dir.path / "fleet.pem").string());
  TrustedCertificates trust(fleet.certificateFile());
  putDeviceDriver(7, "GPP");
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  ASSERT_TRUE(link.connected()) << server.displayText();
  EXPECT_EQ(fleet.lines(), std::vector<std::string>{"FLEETUSER,s3cret-pass"});
  EXPECT_EQ(fleet.handshakes(), 1);

  // A packet from the fleet system comes through TLS and is applied.
  fleet.send("UNIT7,2S,01\\l\r\n");
  ASSERT_TRUE(link.waitForData(5000));
  cycle(link);
  EXPECT_EQ(number("SELECT COUNT(*) FROM drivlog WHERE DRIVER_CODE = 7 AND MDT_LOG_ON IS NOT NULL"), 1);
  const auto sent = fleet.lines();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "19,,4"), sent.end()) << "the keep-alive";
  EXPECT_EQ(fileText(server.logFileName()).find("s3cret"), std::string::npos);
}

TEST_F(SecureFleetLink, AnUntrustedCertificateGetsNoLogin) {
  FakeTlsFleetPeer fleet((dir.path / "fleet.pem").string());
  TrustedCertificates trust((dir.path / "no-such-authorities.pem").string());
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  EXPECT_FALSE(link.connected());
  EXPECT_TRUE(fleet.lines(500).empty());
  EXPECT_EQ(fleet.handshakes(), 0);
  const std::string log = fileText(server.logFileName());
  EXPECT_NE(log.find("The secure (SSL) connection to the fleet system 127.0.0.1 failed: certificate refused"),
            std::string::npos)
      << log;
  cycle(link);  // tried again each cycle, told once
  const std::string again = fileText(server.logFileName());
  EXPECT_EQ(again.find("secure (SSL) connection"), again.rfind("secure (SSL) connection"));
  // Connect by hand says why, not that nobody listens.
  server.clearDisplay();
  EXPECT_FALSE(link.connectByHand());
  EXPECT_NE(server.displayText().find(
                "The secure (SSL) connection to the fleet system failed: certificate refused"),
            std::string::npos)
      << server.displayText();
  EXPECT_EQ(server.displayText().find("not listening"), std::string::npos);
  EXPECT_TRUE(fleet.lines(300).empty());
}

TEST_F(SecureFleetLink, APeerWithoutTlsNeverSeesThePassword) {
  FakeFleetPeer fleet;  // plain TCP: it takes the connection but never answers the greeting
  FleetLink link(server, writeSettings(fleet.port()));
  cycle(link);
  EXPECT_FALSE(link.connected());
  ASSERT_TRUE(fleet.accept());
  const std::string bytes = fleet.received();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], '\x16') << "a TLS handshake record, not text";
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  EXPECT_EQ(bytes.find("FLEETUSER"), std::string::npos);
  EXPECT_NE(fileText(server.logFileName()).find("no TLS answer within the time-out"), std::string::npos);
}

}  // namespace
