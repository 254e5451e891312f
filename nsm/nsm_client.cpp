/*
 * Announces the program to an NSM session manager over OSC on UDP and turns the manager's open and
 * save messages into requests for the control thread. Announce must run first. It resolves the
 * manager's host to numeric IPv4 addresses and a port, and starts liblo's server thread on a
 * socket rebound towards the manager. It then registers the two methods and sends the announce. On
 * liblo's thread, OnOpen and OnSave go through OnRequest, which keeps only messages from the
 * manager that ReadRequest accepts and queues them under the mutex. The control thread takes them
 * with Take and answers with Reply, and SetDirty reports changes.
 */
#include "nsm/nsm_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

namespace nsm {

namespace {
// Values sent in the announce. ErrGeneral is the one error code sent with every failed reply.
constexpr const char* Application = "synthscope";
constexpr const char* Capabilities = ":dirty:";
constexpr int ApiMajor = 1, ApiMinor = 2;
constexpr int ErrGeneral = -1;

// The numeric IPv4 addresses of `host`.
std::vector<std::string> AddressesOf(const char* host) {
  std::vector<std::string> found;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  // A null or unresolvable host gives an empty list, which Announce reports as a manager that
  // cannot be found.
  if (!host || getaddrinfo(host, nullptr, &hints, &list) != 0) return found;
  // Each address is turned into dotted text so that FromManager can compare it, as a string, with
  // the source host of an incoming message.
  for (const addrinfo* a = list; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found.emplace_back(text);
  }
  freeaddrinfo(list);
  return found;
}

// Puts a socket bound to the local address that reaches `manager` (IPv4,
// any free port) in place of liblo's socket `fd`, which is bound to every
// address: liblo 0.31 cannot be told where to bind. False leaves `fd` as it
// was.
bool BindTowards(int fd, const std::string& manager, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  // The manager must be a numeric IPv4 address; Announce passes the first one resolved.
  if (inet_pton(AF_INET, manager.c_str(), &to.sin_addr) != 1) return false;
  // A connected datagram socket sends nothing: the kernel only picks the
  // local address it would send from.
  sockaddr_in local{};
  socklen_t length = sizeof local;
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool known = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0;
  if (probe >= 0) close(probe);
  if (!known) return false;
  // Port 0 lets bind pick any free port, keeping only the local address the probe found.
  local.sin_port = 0;
  const int bound = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (bound < 0) return false;
  // dup3 makes liblo's descriptor number refer to the new socket, so the server keeps using the
  // same fd. Closing the temporary descriptor afterwards leaves only fd open on it. If bind fails,
  // dup3 is never called.
  const bool ok =
      bind(bound, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 && dup3(bound, fd, O_CLOEXEC) == fd;
  close(bound);
  return ok;
}
}  // namespace

// The server thread is stopped and freed before the manager's address, which its handlers and
// Reply use, is freed.
NsmClient::~NsmClient() {
  if (thread_) {
    lo_server_thread_stop(thread_);
    lo_server_thread_free(thread_);
  }
  if (manager_) lo_address_free(manager_);
}

base::Status NsmClient::Announce(const std::string& url, const std::string& executable) {
  // manager_ is set before any check, so the destructor frees it even when Announce fails further
  // on.
  manager_ = lo_address_new_from_url(url.c_str());
  if (!manager_) return base::Status::Failure("NSM_URL '" + url + "' is not an OSC address");
  if (lo_address_get_protocol(manager_) != LO_UDP)
    return base::Status::Failure("NSM_URL '" + url + "' is not an OSC address over UDP, which NSM speaks");
  const char* port = lo_address_get_port(manager_);
  // A missing port becomes an empty string, which then fails the numeric parse below.
  manager_port_ = port ? port : "";
  manager_hosts_ = AddressesOf(lo_address_get_hostname(manager_));
  int port_number = 0;
  const char* port_end = manager_port_.data() + manager_port_.size();
  // The whole port text must parse as a decimal from 1 to 65535. For example, "7777x" fails
  // because parsed.ptr stops before port_end.
  const auto parsed = std::from_chars(manager_port_.data(), port_end, port_number);
  if (manager_hosts_.empty() || parsed.ec != std::errc() || parsed.ptr != port_end || port_number < 1 ||
      port_number > 65535)
    return base::Status::Failure("the session manager at " + url + " cannot be found");
  // A null port asks liblo for any free UDP port; BindTowards then replaces its socket.
  thread_ = lo_server_thread_new_with_proto(nullptr, LO_UDP, nullptr);
  if (!thread_) return base::Status::Failure("no OSC port could be opened");
  if (!BindTowards(lo_server_get_socket_fd(lo_server_thread_get_server(thread_)), manager_hosts_.front(), port_number))
    return base::Status::Failure("no OSC port could be opened towards the session manager at " + url);
  // The methods are registered and the thread is started before the announce goes out, since the
  // manager answers it with an open.
  lo_server_thread_add_method(thread_, OpenPath, "sss", OnOpen, this);
  lo_server_thread_add_method(thread_, SavePath, "", OnSave, this);
  lo_server_thread_start(thread_);
  // Sending from the server's own socket tells the manager the address and port to send open and
  // save to; the last argument is the process id.
  if (lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii",
                   Application, Capabilities, executable.c_str(), ApiMajor, ApiMinor, static_cast<int>(getpid())) < 0)
    return base::Status::Failure("the session manager at " + url + " cannot be reached");
  return base::Status::Ok();
}

// Each method passes its own path, not the message's: a message sent to an
// OSC address pattern that matches it reaches the method as well.
int NsmClient::OnRequest(const char* path, lo_message message, void* self) {
  auto* client = static_cast<NsmClient*>(self);
  Request request;
  // A message from anyone but the manager, or one ReadRequest rejects, is dropped. Returning 0
  // tells liblo the message was handled.
  if (client->FromManager(message) && ReadRequest(path, message, request)) client->Push(std::move(request));
  return 0;
}

bool NsmClient::FromManager(lo_message message) const {
  const lo_address from = lo_message_get_source(message);
  const char* host = from ? lo_address_get_hostname(from) : nullptr;
  const char* port = from ? lo_address_get_port(from) : nullptr;
  // The port must match exactly as text, and the host must equal one of the addresses resolved at
  // announce time. A message with no source counts as foreign.
  if (!host || !port || manager_port_ != port) return false;
  for (const std::string& h : manager_hosts_)
    if (h == host) return true;
  return false;
}

int NsmClient::OnOpen(const char*, const char*, lo_arg**, int, lo_message message, void* self) {
  return OnRequest(OpenPath, message, self);
}

int NsmClient::OnSave(const char*, const char*, lo_arg**, int, lo_message message, void* self) {
  return OnRequest(SavePath, message, self);
}

void NsmClient::Push(Request request) {
  {
    // The lock is released before the notify, so the woken control thread does not wait on it.
    const std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(std::move(request));
  }
  wake_.Notify();
}

bool NsmClient::Take(Request& request) {
  // The pipe is drained first, and only one request is taken per call. With two queued, the first
  // call takes one and notifies again, and the next wake-up takes the second.
  wake_.Drain();
  const std::lock_guard<std::mutex> hold(lock_);
  if (requests_.empty()) return false;
  request = std::move(requests_.front());
  requests_.pop_front();
  if (!requests_.empty()) wake_.Notify();  // another waits: the next wake-up takes it
  return true;
}

void NsmClient::Reply(const Request& request, bool done, const std::string& message) {
  // The answer names the request's own path, as /reply and /error carry it; a failure adds
  // ErrGeneral and the message.
  const char* path = request.kind == Request::Open ? OpenPath : SavePath;
  lo_server server = lo_server_thread_get_server(thread_);
  if (done)
    lo_send_from(manager_, server, LO_TT_IMMEDIATE, "/reply", "ss", path, message.c_str());
  else
    lo_send_from(manager_, server, LO_TT_IMMEDIATE, "/error", "sis", path, ErrGeneral, message.c_str());
}

void NsmClient::SetDirty(bool dirty) {
  // dirty_ starts at -1, so the first call always sends, and a repeat of the last state sends
  // nothing. Nothing is sent before Announce has started the thread.
  if (!thread_ || dirty_ == static_cast<int>(dirty)) return;
  dirty_ = dirty;
  lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE,
               dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

}  // namespace nsm
