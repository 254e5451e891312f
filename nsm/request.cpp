#include "nsm/request.h"

#include <cstring>

namespace nsm {

namespace {
bool IsString(char type) { return type == LO_STRING || type == LO_SYMBOL; }
}  // namespace

bool ReadRequest(const char* path, lo_message message, Request& request) {
  const int count = lo_message_get_argc(message);
  const char* types = lo_message_get_types(message);
  if (std::strcmp(path, SavePath) == 0) {
    if (count != 0) return false;
    request = Request{Request::Save, "", ""};
    return true;
  }
  if (std::strcmp(path, OpenPath) != 0 || count != 3) return false;
  for (int i = 0; i < count; ++i)
    if (!IsString(types[i])) return false;
  // liblo packs a message's strings at 4-byte steps, not at lo_arg's own
  // alignment: each is read through a plain character pointer.
  lo_arg** argv = lo_message_get_argv(message);
  const auto text = [argv](int i) { return reinterpret_cast<const char*>(argv[i]); };
  request = Request{Request::Open, text(0), text(2)};
  return true;
}

}  // namespace nsm
