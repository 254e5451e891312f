// The session client against a session manager of the test's own on the
// loopback address: what it announces, how the manager's requests reach the
// control thread, and what it answers. Each wait has a deadline only for a
// message that never comes.
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nsm/nsm_client.h"

namespace {

constexpr int DeadlineMs = 20000;

// One line a message: its path and its arguments, strings and integers.
// liblo's arguments need not be aligned for lo_arg: read as bytes.
std::string Describe(const char* path, const char* types, lo_arg** argv, int argc) {
  std::string line = path;
  for (int i = 0; i < argc; ++i) {
    std::int32_t number = 0;
    if (types[i] == 'i') std::memcpy(&number, argv[i], sizeof number);
    line += " " + (types[i] == 's'   ? std::string(reinterpret_cast<const char*>(argv[i]))
                   : types[i] == 'i' ? std::to_string(number)
                                     : "?");
  }
  return line;
}

class Manager {
 public:
  Manager() : server_(lo_server_new_with_proto(nullptr, LO_UDP, nullptr)) {  // any free port
    lo_server_add_method(server_, nullptr, nullptr, OnMessage, this);
  }
  ~Manager() {
    if (client_) lo_address_free(client_);
    lo_server_free(server_);
  }
  std::string Url() const { return "osc.udp://127.0.0.1:" + std::to_string(lo_server_get_port(server_)) + "/"; }
  // The client's port, as its messages come from it.
  int ClientPort() const { return client_ ? std::atoi(lo_address_get_port(client_)) : 0; }
  // The next message the client sent.
  std::string Next() {
    for (int waited = 0; heard_.empty() && waited < DeadlineMs; waited += 100) lo_server_recv_noblock(server_, 100);
    if (heard_.empty()) return "nothing";
    const std::string line = heard_.front();
    heard_.erase(heard_.begin());
    return line;
  }
  // Sends to the client that announced itself.
  void Send(const char* path, const char* a, const char* b, const char* c) {
    lo_send_from(client_, server_, LO_TT_IMMEDIATE, path, "sss", a, b, c);
  }
  void SendSave() { lo_send_from(client_, server_, LO_TT_IMMEDIATE, "/nsm/client/save", ""); }
  // Sends as someone else would: from a port of its own.
  void SendFromElsewhere(const char* path, const char* a, const char* b, const char* c) {
    lo_server other = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    lo_send_from(client_, other, LO_TT_IMMEDIATE, path, "sss", a, b, c);
    lo_server_free(other);
  }

 private:
  static int OnMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message message, void* self) {
    auto* manager = static_cast<Manager*>(self);
    if (!manager->client_) {
      lo_address from = lo_message_get_source(message);
      manager->client_ = lo_address_new(lo_address_get_hostname(from), lo_address_get_port(from));
    }
    manager->heard_.push_back(Describe(path, types, argv, argc));
    return 0;
  }

  lo_server server_;
  lo_address client_ = nullptr;
  std::vector<std::string> heard_;
};

// The control thread's wait: the client's descriptor becomes readable.
bool Woken(const nsm::NsmClient& client) {
  pollfd p{client.WakeFd(), POLLIN, 0};
  return poll(&p, 1, DeadlineMs) == 1;
}

TEST(NsmClient, AnnouncesItselfWithItsCapabilities) {
  Manager manager;
  nsm::NsmClient client;
  ASSERT_TRUE(client.Announce(manager.Url(), "/usr/bin/synthscope"));
  EXPECT_EQ(manager.Next(),
            "/nsm/server/announce synthscope :dirty: /usr/bin/synthscope 1 2 " + std::to_string(getpid()));
}

TEST(NsmClient, RequestsReachTheControlThreadInOrderAndAreAnswered) {
  Manager manager;
  nsm::NsmClient client;
  ASSERT_TRUE(client.Announce(manager.Url(), "synthscope"));
  manager.Next();
  nsm::NsmClient::Request request;
  EXPECT_FALSE(client.Take(request));  // none yet
  manager.Send("/nsm/client/open", "/tmp/synthscope.nA", "a", "nA");
  manager.SendSave();
  ASSERT_TRUE(Woken(client));
  ASSERT_TRUE(client.Take(request));
  EXPECT_EQ(request.kind, nsm::NsmClient::Request::Open);
  EXPECT_EQ(request.path, "/tmp/synthscope.nA");
  EXPECT_EQ(request.client_id, "nA");
  client.Reply(request, true, "Opened");
  EXPECT_EQ(manager.Next(), "/reply /nsm/client/open Opened");
  ASSERT_TRUE(Woken(client));  // the save, still waiting, wakes the loop again
  ASSERT_TRUE(client.Take(request));
  EXPECT_EQ(request.kind, nsm::NsmClient::Request::Save);
  client.Reply(request, false, "cannot save");
  EXPECT_EQ(manager.Next(), "/error /nsm/client/save -1 cannot save");
  EXPECT_FALSE(client.Take(request));
}

TEST(NsmClient, SaysOnceForEachChangeWhetherTheSoundWasSaved) {
  Manager manager;
  nsm::NsmClient client;
  ASSERT_TRUE(client.Announce(manager.Url(), "synthscope"));
  manager.Next();
  for (bool dirty : {true, true, false, false, true}) client.SetDirty(dirty);
  EXPECT_EQ(manager.Next(), "/nsm/client/is_dirty");
  EXPECT_EQ(manager.Next(), "/nsm/client/is_clean");
  EXPECT_EQ(manager.Next(), "/nsm/client/is_dirty");
}

TEST(NsmClient, AddressesThatAreNotOscOverUdpAreSaidAsSuch) {
  const std::pair<const char*, const char*> cases[] = {
      {"nowhere", "NSM_URL 'nowhere' is not an OSC address"},
      {"osc.unix:///tmp/x", "NSM_URL 'osc.unix:///tmp/x' is not an OSC address over UDP, which NSM speaks"},
      {"osc.tcp://127.0.0.1:9/", "NSM_URL 'osc.tcp://127.0.0.1:9/' is not an OSC address over UDP, which NSM speaks"},
  };
  for (const auto& [url, said] : cases) {
    nsm::NsmClient client;
    EXPECT_EQ(client.Announce(url, "synthscope").message(), said);
  }
}

// Its port is bound to the loopback address, where the manager is, as the
// kernel's table of UDP sockets shows (local address 0100007F: 127.0.0.1).
TEST(NsmClient, ListensOnTheManagersSideOnly) {
  Manager manager;
  nsm::NsmClient client;
  ASSERT_TRUE(client.Announce(manager.Url(), "synthscope"));
  manager.Next();
  char port[8];
  std::snprintf(port, sizeof port, "%04X", manager.ClientPort());
  std::ifstream table("/proc/net/udp");
  std::string line, local;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string slot, address;
    words >> slot >> address;
    if (address.size() > 5 && address.substr(address.size() - 4) == port) local = address;
  }
  EXPECT_EQ(local, std::string("0100007F:") + port);
}

// Only the manager speaks to the client: a message from any other port is
// not a request.
TEST(NsmClient, OnlyTheManagersMessagesAreRequests) {
  Manager manager;
  nsm::NsmClient client;
  ASSERT_TRUE(client.Announce(manager.Url(), "synthscope"));
  manager.Next();
  manager.SendFromElsewhere("/nsm/client/open", "/tmp/elsewhere", "x", "nX");
  manager.SendSave();
  ASSERT_TRUE(Woken(client));
  nsm::NsmClient::Request request;
  ASSERT_TRUE(client.Take(request));
  EXPECT_EQ(request.kind, nsm::NsmClient::Request::Save);  // the manager's save, not the stranger's open
  EXPECT_FALSE(client.Take(request));
}

TEST(OpenPath, OnlyAnAbsolutePathInAFolderThatExists) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/synthscope.nA", ""},
      {"/synthscope.nA", ""},
      {"client3", "not an absolute path"},
      {"", "not an absolute path"},
      {"/", "names a folder, not a file in one"},
      {"/tmp/", "names a folder, not a file in one"},
      {"/tmp/../etc/x", "holds an empty, \".\" or \"..\" component"},
      {"/tmp/./x", "holds an empty, \".\" or \"..\" component"},
      {"/tmp//x", "holds an empty, \".\" or \"..\" component"},
      {"/tmp/..", "holds an empty, \".\" or \"..\" component"},
      {"/no/such/folder/x", "its folder does not exist"},
      {"/etc/hostname/x", "its folder does not exist"},
  };
  for (const auto& [path, why] : cases) EXPECT_EQ(nsm::CheckOpenPath(path).message(), why) << path;
}

}  // namespace
