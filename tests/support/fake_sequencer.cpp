/*
 * Replaces libasound's sequencer calls with in-process versions over one process-wide Sequencer
 * guarded by its mutex. A test queues events with Send, and the program reads them one at a time
 * through snd_seq_event_input. The program learns they are readable by polling the eventfd that
 * snd_seq_poll_descriptors hands out: Send and snd_seq_open raise its count, and event input
 * drains it only when the queue empties. The open and port flags record what the program did, for
 * IsOpen and HasPort; the other calls succeed or report nothing found.
 */
#include "fake_sequencer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>

namespace fake_sequencer {
namespace {

// Keeps a queued event's sysex bytes beside it, so the vector owns the storage that the event's
// ext pointer is aimed at once it is read.
struct Stored {
  snd_seq_event_t event{};
  std::vector<std::uint8_t> sysex;
};

// One client: the program opens the sequencer once.
struct Sequencer {
  std::mutex lock;
  std::deque<Stored> waiting;
  Stored current;  // the event last read: its sysex bytes live until the next read
  int ready = -1;  // an eventfd, readable while events wait
  bool open = false;
  bool port = false;
};

// Built on first use; every entry point below reaches this same instance, whatever handle it is
// given.
Sequencer& Seq() {
  static Sequencer seq;
  return seq;
}

// The handle given to the program is the singleton's address; no call below reads through it.
snd_seq_t* Handle() { return reinterpret_cast<snd_seq_t*>(&Seq()); }

}  // namespace

void Send(const snd_seq_event_t& event, const std::vector<std::uint8_t>& sysex) {
  Sequencer& s = Seq();
  const std::lock_guard<std::mutex> hold(s.lock);
  s.waiting.push_back({event, sysex});
  const std::uint64_t one = 1;
  // Before the first open there is no eventfd yet; snd_seq_open then writes the whole queue's
  // count instead.
  if (s.ready >= 0) static_cast<void>(write(s.ready, &one, sizeof one));
}

bool IsOpen() {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  return Seq().open;
}

bool HasPort() {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  return Seq().port;
}

std::size_t Waiting() {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  return Seq().waiting.size();
}

}  // namespace fake_sequencer

using fake_sequencer::Handle;
using fake_sequencer::Seq;

extern "C" {

// The device node the port looks for before it opens the sequencer.
int access(const char* name, int type) noexcept {
  // Other paths go straight to the faccessat system call, because calling access here would reach
  // this same definition.
  if (std::strcmp(name, "/dev/snd/seq") == 0) return 0;
  return static_cast<int>(syscall(SYS_faccessat, AT_FDCWD, name, type, 0));
}

int snd_seq_open(snd_seq_t** handle, const char*, int, int) {
  auto& s = Seq();
  const std::lock_guard<std::mutex> hold(s.lock);
  // Created once and kept across close and reopen, so events sent in between still mark it
  // readable.
  if (s.ready < 0) s.ready = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Events sent before the client opened are held for it, as a queue would.
  if (!s.waiting.empty()) {
    const std::uint64_t n = s.waiting.size();
    static_cast<void>(write(s.ready, &n, sizeof n));
  }
  s.open = true;
  *handle = Handle();
  return 0;
}

int snd_seq_close(snd_seq_t*) {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  Seq().open = false;
  Seq().port = false;
  return 0;
}

int snd_seq_set_client_name(snd_seq_t*, const char*) { return 0; }
int snd_seq_client_id(snd_seq_t*) { return 128; }  // the first client number a program gets
int snd_seq_alloc_named_queue(snd_seq_t*, const char*) { return 0; }
int snd_seq_free_queue(snd_seq_t*, int) { return 0; }
int snd_seq_set_queue_tempo(snd_seq_t*, int, snd_seq_queue_tempo_t*) { return 0; }
int snd_seq_control_queue(snd_seq_t*, int, int, int, snd_seq_event_t*) { return 0; }
int snd_seq_drain_output(snd_seq_t*) { return 0; }
int snd_seq_event_output(snd_seq_t*, snd_seq_event_t*) { return 0; }

int snd_seq_create_port(snd_seq_t*, snd_seq_port_info_t* info) {
  snd_seq_port_info_set_port(info, 0);
  const std::lock_guard<std::mutex> hold(Seq().lock);
  Seq().port = true;
  return 0;
}

int snd_seq_create_simple_port(snd_seq_t*, const char*, unsigned int, unsigned int) {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  Seq().port = true;
  return 0;
}

int snd_seq_delete_port(snd_seq_t*, int) {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  Seq().port = false;
  return 0;
}

// -ENOENT tells the caller there is nothing to find, so port and client lookups and walks come
// back empty.
int snd_seq_get_port_info(snd_seq_t*, int, snd_seq_port_info_t*) { return -ENOENT; }
int snd_seq_set_port_info(snd_seq_t*, int, snd_seq_port_info_t*) { return 0; }
int snd_seq_get_any_client_info(snd_seq_t*, int, snd_seq_client_info_t*) { return -ENOENT; }
int snd_seq_query_next_client(snd_seq_t*, snd_seq_client_info_t*) { return -ENOENT; }  // no other client
int snd_seq_query_next_port(snd_seq_t*, snd_seq_port_info_t*) { return -ENOENT; }
int snd_seq_subscribe_port(snd_seq_t*, snd_seq_port_subscribe_t*) { return 0; }
int snd_seq_unsubscribe_port(snd_seq_t*, snd_seq_port_subscribe_t*) { return 0; }

int snd_seq_poll_descriptors_count(snd_seq_t*, short) { return 1; }

int snd_seq_poll_descriptors(snd_seq_t*, struct pollfd* pfds, unsigned int space, short events) {
  if (space < 1) return 0;
  pfds[0].fd = Seq().ready;
  pfds[0].events = events;
  pfds[0].revents = 0;
  return 1;
}

int snd_seq_event_input_pending(snd_seq_t*, int) {
  const std::lock_guard<std::mutex> hold(Seq().lock);
  return static_cast<int>(Seq().waiting.size());
}

int snd_seq_event_input(snd_seq_t*, snd_seq_event_t** ev) {
  auto& s = Seq();
  const std::lock_guard<std::mutex> hold(s.lock);
  if (s.waiting.empty()) return -EAGAIN;
  // Replaces the event read last time: the pointer returned then now shows this event, and the old
  // sysex bytes are released.
  s.current = std::move(s.waiting.front());
  s.waiting.pop_front();
  if (s.current.event.type == SND_SEQ_EVENT_SYSEX) {
    s.current.event.data.ext.len = static_cast<unsigned int>(s.current.sysex.size());
    // Aims the event at the bytes held in current, whatever ext pointer it carried when it was
    // sent.
    s.current.event.data.ext.ptr = s.current.sysex.data();
  }
  if (s.waiting.empty()) {  // not readable again until the next event is sent
    std::uint64_t count;
    // A read of an eventfd takes its whole count and leaves zero, so one read stops poll reporting
    // it; while events remain the count stays above zero.
    static_cast<void>(read(s.ready, &count, sizeof count));
  }
  *ev = &s.current.event;
  return static_cast<int>(s.waiting.size()) + 1;  // as libasound: positive while an event was read
}

int snd_seq_free_event(snd_seq_event_t*) { return 0; }

}  // extern "C"
