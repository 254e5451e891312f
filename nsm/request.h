// What the session manager asks of the client, read from its OSC message:
//
//   /nsm/client/open s:path s:display_name s:client_id   an Open, with path and client id
//   /nsm/client/save                                     a Save
//
// A string argument may come as an OSC string or symbol ('s' or 'S'), the
// two types liblo matches with a method's 's'. Anything else is no request.
#pragma once

#include <lo/lo.h>

#include <string>

#include "base/status.h"

namespace nsm {

struct Request {
  enum Kind { Open, Save } kind = Open;
  std::string path;       // Open: where the state lives (a prefix for our own files)
  std::string client_id;  // Open
};

inline constexpr const char* OpenPath = "/nsm/client/open";
inline constexpr const char* SavePath = "/nsm/client/save";

// The request that `message`, sent to `path`, makes; false when it makes
// none (another path, or arguments of the wrong number or types).
bool ReadRequest(const char* path, lo_message message, Request& request);

// Whether an open's path may be used: the program keeps its state at
// PATH.patch, so PATH must be absolute, hold no "." or ".." component, end
// in a name, and lie in a folder that exists (the manager makes it). A
// failure says why.
base::Status CheckOpenPath(const std::string& path);

}  // namespace nsm
