// The sandbox under hostile or careless peers: it lets go of every connection
// (no descriptor left behind), idle peers cannot hold back a sign-in, and
// requests built to knock it over are refused or dropped while it keeps serving.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo_file.h"
#include "raw_connection.h"
#include "service_conversation.h"
#include "support/connection_flood.h"
#include "support/sandbox_process.h"

namespace vdl::test {
namespace {

// Waits (up to a generous limit) until `condition` holds; returns whether it did.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string request(const std::string& method, const std::string& target, const std::string& headers,
                    const std::string& body = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n" + headers + "\r\n" + body;
}

class SandboxConnectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pid = listeningProcess(sandbox.port());
    ASSERT_NE(pid, 0) << "the sandbox's process was not found";
  }
  void TearDown() override {
    const SandboxExit exit = sandbox.stop(SIGTERM);
    EXPECT_EQ(exit.status, 0) << exit.err;
  }

  void expectSignIn() {
    const AccessResult result = service.signIn("ana.silva", demoUser("ana.silva")["password"]);
    EXPECT_TRUE(result.success());
  }

  SandboxProcess sandbox;
  ServiceConversation service{sandbox};
  int pid = 0;
};

TEST_F(SandboxConnectionsTest, ManyShortConnectionsLeaveNoDescriptorBehind) {
  expectSignIn();  // the first exchange loads what stays loaded (TLS module, certificates)
  const int before = openDescriptors(pid);
  // Clients that connect and leave without TLS, clients that drop right after
  // the handshake, and complete exchanges (handshakes dominate the run time).
  const std::string get = request("GET", "/service.asmx?wsdl", "");
  for (int i = 0; i < 3000; ++i) {
    if (i % 12 > 1) {
      RawConnection(sandbox.port(), false).drop();
      continue;
    }
    RawConnection connection(sandbox.port(), true);
    if (i % 12 == 1) {
      connection.drop();
      continue;
    }
    ASSERT_TRUE(connection.send(get));
    const Received answer = connection.readToEnd();
    ASSERT_EQ(answer.bytes.rfind("HTTP/1.1 200 ", 0), 0u) << answer.bytes.substr(0, 200);
    ASSERT_NE(answer.bytes.find("Connection: close\r\n"), std::string::npos);
  }
  int now = 0;
  EXPECT_TRUE(eventually([&] {
    now = openDescriptors(pid);
    return now <= before + 4;
  })) << "descriptors: " << before << " before, " << now << " after";
  expectSignIn();
}

TEST_F(SandboxConnectionsTest, IdlePeersDoNotHoldBackASignIn) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 150; ++i) idle.push_back(std::make_unique<RawConnection>(sandbox.port(), false));
  // Half of them start TLS but never send the request.
  for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<RawConnection>(sandbox.port(), true));
  expectSignIn();
  // Idle peers wait on the main loop, not each on a thread of its own.
  EXPECT_LT(threadCount(pid), 30);
  // And they are let go of after a short deadline, without a word.
  const Received first = idle.front()->readToEnd();
  EXPECT_EQ(first.ending, Ending::closed);
  EXPECT_TRUE(first.bytes.empty());
  const Received last = idle.back()->readToEnd();
  EXPECT_EQ(last.ending, Ending::closed);
  EXPECT_TRUE(last.bytes.empty());
  expectSignIn();
}

struct KnockOver {
  const char* name;
  std::string bytes;
  const char* answer;  // the status line's start, or nullptr when only a close is expected
};

std::vector<KnockOver> knockOvers() {
  const std::string soap = "Content-Type: text/xml; charset=utf-8\r\nSOAPAction: \"https://verdalo.app/service/Access\"\r\n";
  const std::string crashing = "<!" + std::string(200000, ' ');
  const std::string oversized(300 * 1024, 'x');
  std::string flood = "POST /service.asmx HTTP/1.1\r\nHost: localhost\r\n";
  for (int i = 0; i < 10000; ++i) flood += "X-Flood-" + std::to_string(i) + ": v\r\n";
  // Each refusal is sent whole before anything is read, as a client that
  // writes its request before it reads would: the refusal must still reach it.
  return {
      {"declaration scan over a long blank run",
       request("POST", "/service.asmx", soap + "Content-Length: " + std::to_string(crashing.size()) + "\r\n", crashing),
       "HTTP/1.1 500 "},
      {"oversized body, already sent",
       request("POST", "/service.asmx", soap + "Content-Length: " + std::to_string(oversized.size()) + "\r\n", oversized),
       "HTTP/1.1 413 "},
      {"chunked body", request("POST", "/service.asmx", soap + "Transfer-Encoding: chunked\r\n", "10\r\n<soap:Envelope"),
       "HTTP/1.1 411 "},
      {"stalled body", request("POST", "/service.asmx", soap + "Content-Length: 1000\r\n", "<soap:Envelope"), nullptr},
      {"header flood", flood, "HTTP/1.1 431 "},
      {"broken request line", "GARBAGE\r\n\r\n", "HTTP/1.1 400 "},
  };
}

TEST_F(SandboxConnectionsTest, KnockOverRequestsAreRefusedAndTheSandboxKeepsServing) {
  const std::vector<KnockOver> cases = knockOvers();
  // All sent first, then read: the stalled one waits out its deadline alongside the others.
  std::vector<std::unique_ptr<RawConnection>> connections;
  std::vector<bool> sent;
  for (const KnockOver& knockOver : cases) {
    connections.push_back(std::make_unique<RawConnection>(sandbox.port(), true));
    sent.push_back(connections.back()->send(knockOver.bytes));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Received received = connections[i]->readToEnd();
    EXPECT_EQ(received.ending, Ending::closed);
    EXPECT_TRUE(sent[i]);
    if (!cases[i].answer) {
      EXPECT_TRUE(received.bytes.empty()) << received.bytes.substr(0, 200);
    } else {
      EXPECT_EQ(received.bytes.rfind(cases[i].answer, 0), 0u) << received.bytes.substr(0, 200);
    }
  }
  expectSignIn();
}

// A body that pauses for longer than the handshake's deadline, but ends within
// the request's, is read and answered.
TEST_F(SandboxConnectionsTest, ABodyMayPauseWithinTheRequestDeadline) {
  const std::string body = R"({"fault":"none"})";
  const std::string whole = request("POST", "/control",
                                    "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
                                    body);
  RawConnection connection(sandbox.port(), true);
  ASSERT_TRUE(connection.send(whole.substr(0, whole.size() - 6)));
  std::this_thread::sleep_for(std::chrono::seconds(7));
  ASSERT_TRUE(connection.send(whole.substr(whole.size() - 6)));
  const Received answer = connection.readToEnd();
  EXPECT_EQ(answer.bytes.rfind("HTTP/1.1 200 ", 0), 0u) << answer.bytes.substr(0, 200);
}

TEST_F(SandboxConnectionsTest, AnOversizedBodyIsNotReadBeforeTheRefusal) {
  RawConnection connection(sandbox.port(), true);
  const std::string head = request("POST", "/service.asmx",
                                   "Content-Type: text/xml\r\nContent-Length: 209715200\r\n");
  ASSERT_TRUE(connection.send(head));
  // The sandbox closes on the head: far less than the declared body gets through.
  const std::string block(1024 * 1024, 'x');
  int accepted = 0;
  while (accepted < 200 && connection.send(block)) ++accepted;
  EXPECT_LT(accepted, 64) << "MiB taken in";
  expectSignIn();
}

// What an idle TLS peer costs the sandbox: the state of one TLS session, not
// a private copy of the system's trusted authorities (megabytes each).
TEST_F(SandboxConnectionsTest, IdleTlsPeersCostLittleMemory) {
  expectSignIn();  // what stays loaded is loaded
  const long before = residentKiB(pid);
  constexpr int kPeers = 100;
  ConnectionFlood flood({.port = sandbox.port(), .peers = kPeers, .tls = true, .reconnect = false});
  ASSERT_TRUE(flood.waitUntilEveryPeerTried(std::chrono::seconds(120)));
  ASSERT_GE(flood.connected(), kPeers * 9 / 10) << "the peers could not connect";
  const long each = (residentKiB(pid) - before) / flood.connected();
  // A loose bound: sanitizer builds hold freed blocks back for a while, and
  // that shows in the resident size. A private trust store cost about 4 MB.
  EXPECT_LT(each, 1024) << "KiB per idle TLS peer";
}

// One address holds at most half the connections the sandbox takes; its
// oldest silent ones make room for its newer ones.
TEST_F(SandboxConnectionsTest, APeerAddressHoldsNoMoreThanItsShare) {
  const int before = openDescriptors(pid);
  ConnectionFlood flood({.port = sandbox.port(), .peers = 300, .reconnect = false, .from = "127.0.0.2"});
  ASSERT_TRUE(flood.waitUntilEveryPeerTried(std::chrono::seconds(60)));
  EXPECT_EQ(flood.connections(), 300);
  EXPECT_LE(openDescriptors(pid) - before, 256 + 4);
  expectSignIn();
}

// Idle peers that come back as soon as they are let go of, more of them than
// the sandbox takes at once, beside a client that signs in normally from
// another address. (A flood from the client's own address is measured by
// bench/sandbox_flood: there a client that is slow to start its handshake
// looks like one of the idle peers.)
TEST_F(SandboxConnectionsTest, SignInsSucceedBesideAnIdleFlood) {
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "TLS peers" : "TCP peers");
    ConnectionFlood flood({.port = sandbox.port(), .peers = 600, .tls = tls, .from = "127.0.0.2"});
    ASSERT_TRUE(flood.waitUntilEveryPeerTried(std::chrono::seconds(180)));
    for (int i = 0; i < 5; ++i) expectSignIn();
  }
}

}  // namespace
}  // namespace vdl::test
