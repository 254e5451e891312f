// A client of a session manager speaking NSM (the New Session Manager's OSC
// protocol, over liblo): announces the program, hears when to open and save
// its state, and says when the sound has changed since the last save.
//
//   -> /nsm/server/announce s:name s:capabilities s:executable i:1 i:2 i:pid
//   <- /reply "/nsm/server/announce" s:message s:server s:capabilities
//   <- /nsm/client/open s:path s:display_name s:client_id   -> /reply or /error
//   <- /nsm/client/save                                      -> /reply or /error
//   -> /nsm/client/is_dirty, /nsm/client/is_clean
//
// The manager's messages arrive on liblo's thread and wait for the control
// thread, which is woken through WakeFd and answers each with Reply.
//
// What comes from the network is not trusted: the client's port is bound to
// the local address that reaches the manager (the loopback address for a
// manager on this machine), not to every address; a message counts only
// when it comes from the manager's own address and port; and an open's
// path is checked (CheckOpenPath) before the program may write there. NSM
// speaks OSC over UDP: an NSM_URL of another protocol is refused.
#pragma once

#include <lo/lo.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/status.h"
#include "events/wake_pipe.h"
#include "nsm/request.h"

namespace nsm {

class NsmClient {
 public:
  using Request = nsm::Request;

  NsmClient() = default;
  ~NsmClient();
  NsmClient(const NsmClient&) = delete;
  NsmClient& operator=(const NsmClient&) = delete;

  // Announces to the manager at `url` (NSM_URL); a failure says why.
  base::Status Announce(const std::string& url, const std::string& executable);

  // Readable while a request waits.
  int WakeFd() const { return wake_.Fd(); }
  // The next request, on the control thread; false when none waits.
  bool Take(Request& request);
  // Answers a request: done, or failed with `message`.
  void Reply(const Request& request, bool done, const std::string& message);
  // Tells the manager whether the state differs from the one last saved (once per change).
  void SetDirty(bool dirty);

 private:
  // liblo's methods, each for its path: the request read from the message is queued.
  static int OnRequest(const char* path, lo_message message, void* self);
  static int OnOpen(const char*, const char*, lo_arg**, int, lo_message message, void* self);
  static int OnSave(const char*, const char*, lo_arg**, int, lo_message message, void* self);
  void Push(Request request);
  bool FromManager(lo_message message) const;

  lo_server_thread thread_ = nullptr;
  lo_address manager_ = nullptr;
  std::vector<std::string> manager_hosts_;  // the manager's addresses, numeric
  std::string manager_port_;
  std::mutex lock_;  // the requests, between liblo's thread and the control thread
  std::deque<Request> requests_;
  events::WakePipe wake_;
  int dirty_ = -1;  // as last told: -1 not yet, 0 clean, 1 dirty
};

}  // namespace nsm
