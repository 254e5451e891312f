#include "nsm/nsm_client.h"

#include <unistd.h>

#include <utility>

namespace nsm {

namespace {
constexpr const char* Application = "synthscope";
constexpr const char* Capabilities = ":dirty:";
constexpr int ApiMajor = 1, ApiMinor = 2;
constexpr int ErrGeneral = -1;
}  // namespace

NsmClient::~NsmClient() {
  if (thread_) {
    lo_server_thread_stop(thread_);
    lo_server_thread_free(thread_);
  }
  if (manager_) lo_address_free(manager_);
}

base::Status NsmClient::Announce(const std::string& url, const std::string& executable) {
  manager_ = lo_address_new_from_url(url.c_str());
  if (!manager_) return base::Status::Failure("NSM_URL '" + url + "' is not an OSC address");
  thread_ = lo_server_thread_new_with_proto(nullptr, lo_address_get_protocol(manager_), nullptr);
  if (!thread_) return base::Status::Failure("no OSC port could be opened");
  lo_server_thread_add_method(thread_, OpenPath, "sss", OnOpen, this);
  lo_server_thread_add_method(thread_, SavePath, "", OnSave, this);
  lo_server_thread_start(thread_);
  if (lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii",
                   Application, Capabilities, executable.c_str(), ApiMajor, ApiMinor, static_cast<int>(getpid())) < 0)
    return base::Status::Failure("the session manager at " + url + " cannot be reached");
  return base::Status::Ok();
}

// Each method passes its own path, not the message's: a message sent to an
// OSC address pattern that matches it reaches the method as well.
int NsmClient::OnRequest(const char* path, lo_message message, void* self) {
  Request request;
  if (ReadRequest(path, message, request)) static_cast<NsmClient*>(self)->Push(std::move(request));
  return 0;
}

int NsmClient::OnOpen(const char*, const char*, lo_arg**, int, lo_message message, void* self) {
  return OnRequest(OpenPath, message, self);
}

int NsmClient::OnSave(const char*, const char*, lo_arg**, int, lo_message message, void* self) {
  return OnRequest(SavePath, message, self);
}

void NsmClient::Push(Request request) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(std::move(request));
  }
  wake_.Notify();
}

bool NsmClient::Take(Request& request) {
  wake_.Drain();
  const std::lock_guard<std::mutex> hold(lock_);
  if (requests_.empty()) return false;
  request = std::move(requests_.front());
  requests_.pop_front();
  if (!requests_.empty()) wake_.Notify();  // another waits: the next wake-up takes it
  return true;
}

void NsmClient::Reply(const Request& request, bool done, const std::string& message) {
  const char* path = request.kind == Request::Open ? OpenPath : SavePath;
  lo_server server = lo_server_thread_get_server(thread_);
  if (done)
    lo_send_from(manager_, server, LO_TT_IMMEDIATE, "/reply", "ss", path, message.c_str());
  else
    lo_send_from(manager_, server, LO_TT_IMMEDIATE, "/error", "sis", path, ErrGeneral, message.c_str());
}

void NsmClient::SetDirty(bool dirty) {
  if (!thread_ || dirty_ == static_cast<int>(dirty)) return;
  dirty_ = dirty;
  lo_send_from(manager_, lo_server_thread_get_server(thread_), LO_TT_IMMEDIATE,
               dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

}  // namespace nsm
