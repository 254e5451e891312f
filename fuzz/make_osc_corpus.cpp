// Writes the session harness's stored corpus: messages a session manager
// sends, serialised by liblo. Run as `make_osc_corpus FOLDER`.
#include <lo/lo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Serialises `message` under `path` into `file`. It frees the bytes and the message on every path,
// so each message handed in is used up by this one call.
bool Write(const std::string& file, lo_message message, const char* path) {
  std::size_t size = 0;
  void* bytes = lo_message_serialise(message, path, nullptr, &size);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // False when liblo gave no bytes, the file would not open, or fwrite took fewer than `size`
  // bytes.
  const bool written = bytes && out && std::fwrite(bytes, 1, size, out) == size;
  if (out) std::fclose(out);
  std::free(bytes);
  lo_message_free(message);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_osc_corpus FOLDER\n");
    // 2 for a wrong call, 1 when any file failed to be written.
    return 2;
  }
  const std::string folder = argv[1];
  lo_message open = lo_message_new();
  lo_message_add(open, "sss", "/sessions/a/synthscope.nA", "a", "nA");
  lo_message symbols = lo_message_new();  // symbols, which liblo takes for strings
  lo_message_add(symbols, "SSS", "/sessions/b/synthscope.nB", "b", "nB");
  lo_message reply = lo_message_new();
  lo_message_add(reply, "sss", "/nsm/server/announce", "hi", "nsmd");
  bool ok = Write(folder + "/open", open, "/nsm/client/open");
  // Write stands before `&& ok` so that every file is still tried after an earlier one failed; the
  // other order would skip the rest.
  ok = Write(folder + "/open_symbols", symbols, "/nsm/client/open") && ok;
  // The save request carries no arguments.
  ok = Write(folder + "/save", lo_message_new(), "/nsm/client/save") && ok;
  ok = Write(folder + "/announce_reply", reply, "/reply") && ok;
  return ok ? 0 : 1;
}
