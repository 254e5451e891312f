/*
 * Turns an NSM open or save message into a Request and checks an open's path before state is
 * written there. ReadRequest goes by the path its caller names, not the message's own. It rejects
 * any argument count or type that does not fit that path.
 */
#include "nsm/request.h"

#include <sys/stat.h>

#include <cstring>

namespace nsm {

namespace {
bool IsString(char type) { return type == LO_STRING || type == LO_SYMBOL; }
}  // namespace

bool ReadRequest(const char* path, lo_message message, Request& request) {
  const int count = lo_message_get_argc(message);
  const char* types = lo_message_get_types(message);
  if (std::strcmp(path, SavePath) == 0) {
    // A save takes no arguments; any argument at all makes it no request.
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
  // The display name, argument 1, is not kept: only the path and client id go into the request.
  request = Request{Request::Open, text(0), text(2)};
  return true;
}

base::Status CheckOpenPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return base::Status::Failure("not an absolute path");
  if (path.back() == '/') return base::Status::Failure("names a folder, not a file in one");
  std::size_t start = 1;
  // Each component between slashes is checked in turn. For "/a//b", the part after "a" is empty
  // and fails. The loop ends after the last component.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..")
      return base::Status::Failure("holds an empty, \".\" or \"..\" component");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The folder is everything before the last slash. For "/state" it is empty, and the root is
  // checked instead.
  const std::string folder = path.substr(0, path.rfind('/'));
  struct stat st {};
  if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return base::Status::Failure("its folder does not exist");
  return base::Status::Ok();
}

}  // namespace nsm
