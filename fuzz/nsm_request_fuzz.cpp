// OSC bytes, any, through liblo's own reading of a message and then the
// session client's: no crash, nothing printed; an open request carries the
// message's first and third strings, and the request made again as the
// manager would send it reads back the same.
#include <lo/lo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/silence.h"
#include "nsm/request.h"

namespace {

bool Same(const nsm::Request& a, const nsm::Request& b) {
  return a.kind == b.kind && a.path == b.path && a.client_id == b.client_id;
}

// The request as a manager sends it, serialised and read again.
void RequireSentAgainReadsTheSame(const nsm::Request& request) {
  lo_message sent = lo_message_new();
  const char* path = request.kind == nsm::Request::Open ? nsm::OpenPath : nsm::SavePath;
  if (request.kind == nsm::Request::Open)
    lo_message_add(sent, "sss", request.path.c_str(), "display name", request.client_id.c_str());
  std::size_t size = 0;
  void* bytes = lo_message_serialise(sent, path, nullptr, &size);
  int result = 0;
  lo_message heard = lo_message_deserialise(bytes, size, &result);
  nsm::Request again;
  fuzz::Require(heard && nsm::ReadRequest(path, heard, again) && Same(again, request),
                "a request sent again reads the same");
  lo_message_free(heard);
  std::free(bytes);
  lo_message_free(sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Silence silence;
  std::vector<std::uint8_t> bytes(data, data + size);  // liblo's reader takes a mutable pointer
  const char* path = lo_get_path(bytes.data(), static_cast<ssize_t>(bytes.size()));
  int result = 0;
  lo_message message = path ? lo_message_deserialise(bytes.data(), bytes.size(), &result) : nullptr;
  if (message) {
    nsm::Request request;
    if (nsm::ReadRequest(path, message, request)) {
      if (request.kind == nsm::Request::Open) {
        lo_arg** argv = lo_message_get_argv(message);
        fuzz::Require(request.path == reinterpret_cast<const char*>(argv[0]) &&
                          request.client_id == reinterpret_cast<const char*>(argv[2]),
                      "an open request carries the path and the client id");
      }
      RequireSentAgainReadsTheSame(request);
    }
    lo_message_free(message);
  }
  fuzz::Require(silence.Quiet(), "reading a session manager's message prints nothing");
  return 0;
}
