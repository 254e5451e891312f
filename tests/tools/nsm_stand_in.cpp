// nsm_stand_in SESSION_PATH [--save-first]: a session manager of the tests'
// own, speaking NSM on the loopback address. Prints "url URL" once it
// listens, then a line for each message a client sends:
//   announce NAME CAPABILITIES EXECUTABLE MAJOR MINOR PID
//   reply PATH MESSAGE | error PATH CODE MESSAGE | dirty | clean
// Answers an announce and sends /nsm/client/open SESSION_PATH at once (with
// --save-first, a /nsm/client/save just before it).
// Reads commands from standard input: "save" sends /nsm/client/save to the
// client; the end of input ends it.
#include <lo/lo.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

lo_address g_client = nullptr;
const char* g_session = "";
bool g_save_first = false;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int OnAnnounce(const char*, const char*, lo_arg** argv, int, lo_message message, void* server) {
  Say("announce " + std::string(&argv[0]->s) + " " + &argv[1]->s + " " + &argv[2]->s + " " +
      std::to_string(argv[3]->i) + " " + std::to_string(argv[4]->i) + " " + std::to_string(argv[5]->i));
  lo_address from = lo_message_get_source(message);
  g_client = lo_address_new_with_proto(lo_address_get_protocol(from), lo_address_get_hostname(from),
                                       lo_address_get_port(from));
  lo_server s = static_cast<lo_server>(server);
  lo_send_from(g_client, s, LO_TT_IMMEDIATE, "/reply", "ssss", "/nsm/server/announce", "Welcome", "stand-in",
               ":server-control:");
  if (g_save_first) lo_send_from(g_client, s, LO_TT_IMMEDIATE, "/nsm/client/save", "");
  lo_send_from(g_client, s, LO_TT_IMMEDIATE, "/nsm/client/open", "sss", g_session, "stand-in session", "nSTAND");
  return 0;
}

int OnReply(const char*, const char* types, lo_arg** argv, int argc, lo_message, void*) {
  if (argc >= 2 && types[0] == 's' && types[1] == 's') Say("reply " + std::string(&argv[0]->s) + " " + &argv[1]->s);
  return 0;
}

int OnError(const char*, const char*, lo_arg** argv, int, lo_message, void*) {
  Say("error " + std::string(&argv[0]->s) + " " + std::to_string(argv[1]->i) + " " + &argv[2]->s);
  return 0;
}

int OnDirty(const char* path, const char*, lo_arg**, int, lo_message, void*) {
  Say(std::string(path) == "/nsm/client/is_dirty" ? "dirty" : "clean");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_save_first = argc == 3 && std::string(argv[2]) == "--save-first";
  if (argc != 2 && !g_save_first) {
    std::fprintf(stderr, "usage: nsm_stand_in SESSION_PATH [--save-first]\n");
    return 2;
  }
  g_session = argv[1];
  lo_server_thread thread = lo_server_thread_new_with_proto(nullptr, LO_UDP, nullptr);
  if (!thread) return 1;
  lo_server server = lo_server_thread_get_server(thread);
  lo_server_thread_add_method(thread, "/nsm/server/announce", "sssiii", OnAnnounce, server);
  lo_server_thread_add_method(thread, "/reply", nullptr, OnReply, nullptr);
  lo_server_thread_add_method(thread, "/error", "sis", OnError, nullptr);
  lo_server_thread_add_method(thread, "/nsm/client/is_dirty", "", OnDirty, nullptr);
  lo_server_thread_add_method(thread, "/nsm/client/is_clean", "", OnDirty, nullptr);
  lo_server_thread_start(thread);
  Say("url osc.udp://127.0.0.1:" + std::to_string(lo_server_get_port(server)) + "/");
  for (std::string line; std::getline(std::cin, line);)
    if (line == "save" && g_client) lo_send_from(g_client, server, LO_TT_IMMEDIATE, "/nsm/client/save", "");
  lo_server_thread_stop(thread);
  lo_server_thread_free(thread);
  return 0;
}
