#include "window/scope_window.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/key_codes.h"
#include "control/labels.h"
#include "events/background_thread.h"
#include "events/clock.h"
#include "window/display_loss.h"
#include "window/labels_overlay.h"
#include "window/picture_scaler.h"
#include "window/screen_size.h"
#include "window/view_layout.h"
#include "window/window_title.h"

namespace window {

namespace {

constexpr auto CloseTimeout = std::chrono::seconds(1);
constexpr int WindowCheckFrames = 30;  // how often, in display frames, the window is looked for
constexpr Uint32 VideoFlags = SDL_SWSURFACE | SDL_RESIZABLE;
constexpr int LargestSide = 8192;  // a resize asked beyond this gets this

ScopeWindow* g_window = nullptr;  // the one window, for Xlib's handler

// The screen's surface at `width` x `height`, or null with the reason (SDL
// is then closed). A 32-bit software surface: SDL converts for a display of
// another depth.
SDL_Surface* SetMode(int width, int height, std::string& why) {
  SDL_Surface* screen = SDL_SetVideoMode(width, height, 32, VideoFlags);
  if (!screen) {
    why = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  const SDL_PixelFormat* f = screen->format;
  if (f->BytesPerPixel != 4 || f->Rmask != 0xff0000 || f->Gmask != 0x00ff00 || f->Bmask != 0x0000ff) {
    why = "the window's pixels are not 32-bit 0x00RRGGBB";
    SDL_Quit();
    return nullptr;
  }
  return screen;
}

// The window, or null with the reason. Only a real window counts: unless the
// user chose an SDL video driver, SDL is kept from falling back to a
// text-mode driver that would draw into the terminal.
SDL_Surface* OpenVideo(double scale, std::string& why) {
  setenv("SDL_VIDEODRIVER", "x11", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  const ScreenSize usable = UsableScreen();
  int width = 0, height = 0;
  FirstSize(scale, usable.width, usable.height, width, height);
  SDL_Surface* screen = SetMode(width, height, why);
  if (!screen) return nullptr;
  SDL_WM_SetCaption(TitleLabelsOff, "synthscope");
  SDL_EnableUNICODE(1);                                  // keys as the characters a terminal sends
  SDL_EnableKeyRepeat(RepeatDelayMs, RepeatIntervalMs);  // a key held repeats, as on a terminal
  return screen;
}

std::uint32_t* PixelAt(SDL_Surface* screen, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(screen->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * screen->pitch) +
         x;
}

// The picture, scaled, into its place on the screen (locked).
void DrawPicture(SDL_Surface* screen, const scope::Canvas& picture, const View& view, AreaReduction& reduction) {
  if (view.picture.Empty()) return;
  std::uint32_t* to = PixelAt(screen, view.picture.x, view.picture.y);
  if (view.multiple == 0) {
    reduction.Draw(picture, to, screen->pitch);
    return;
  }
  for (int y = 0; y < scope::Height; ++y)
    CopyRowScaled(picture, y, 0, scope::Width - 1, to, screen->pitch, view.multiple);
}

// The whole window: black, the picture and the labels' box.
void Present(SDL_Surface* screen, const scope::Canvas& picture, const View& view, AreaReduction& reduction) {
  if (SDL_LockSurface(screen) != 0) return;
  for (int y = 0; y < screen->h; ++y) std::memset(PixelAt(screen, 0, y), 0, 4 * static_cast<std::size_t>(screen->w));
  DrawPicture(screen, picture, view, reduction);
  if (!view.labels.Empty())
    DrawLabelBox(static_cast<std::uint32_t*>(screen->pixels), screen->pitch, view.labels, view.font, view.lines);
  SDL_UnlockSurface(screen);
  SDL_Flip(screen);
}

// The picture alone, reduced: one scaled copy of a new picture.
void PresentReduced(SDL_Surface* screen, const scope::Canvas& picture, const View& view, AreaReduction& reduction) {
  if (view.picture.Empty() || SDL_LockSurface(screen) != 0) return;
  DrawPicture(screen, picture, view, reduction);
  SDL_UnlockSurface(screen);
  SDL_UpdateRect(screen, view.picture.x, view.picture.y, static_cast<Uint32>(view.picture.w),
                 static_cast<Uint32>(view.picture.h));
}

// Copies to the screen, from `picture` at the view's whole multiple k, the
// spans marked in `now` or in `before` (the picture the screen shows), and
// puts up those alone, a rectangle for each run of rows: outside them both
// pictures are black, so the screen then shows `picture`, for a fraction of
// the copy and of the X server's work.
void PresentSpans(SDL_Surface* screen, const scope::Canvas& picture, const scope::RowMarks& before,
                  const scope::RowMarks& now, const View& view) {
  if (SDL_LockSurface(screen) != 0) return;
  const int k = view.multiple;
  std::uint32_t* to = PixelAt(screen, view.picture.x, view.picture.y);
  SDL_Rect runs[scope::Height / 2 + 1];
  int count = 0;
  scope::RowSpan run;  // the columns of the run under way
  for (int y = 0; y < scope::Height; ++y) {
    const auto i = static_cast<std::size_t>(y);
    const scope::RowSpan span = scope::RowSpan::Joined(before[i], now[i]);
    if (span.Empty()) continue;
    CopyRowScaled(picture, y, span.first, span.last, to, screen->pitch, k);
    const int top = view.picture.y + y * k;
    SDL_Rect* last = count > 0 ? &runs[count - 1] : nullptr;
    if (last && last->y + last->h == top) {
      run = scope::RowSpan::Joined(run, span);
      *last = SDL_Rect{static_cast<Sint16>(view.picture.x + run.first * k), last->y,
                       static_cast<Uint16>((run.last - run.first + 1) * k), static_cast<Uint16>(last->h + k)};
    } else {
      run = span;
      runs[count++] = SDL_Rect{static_cast<Sint16>(view.picture.x + span.first * k), static_cast<Sint16>(top),
                               static_cast<Uint16>((span.last - span.first + 1) * k), static_cast<Uint16>(k)};
    }
  }
  SDL_UnlockSurface(screen);
  if (count > 0) SDL_UpdateRects(screen, count, runs);
}

// The character a key stands for, as a terminal would send it, or the
// named key's code (base/key_codes.h); 0 for none.
int CharacterOf(const SDL_keysym& key) {
  if (key.sym == SDLK_ESCAPE) return 27;
  if (key.sym == SDLK_PAGEUP) return base::PageUpKey;
  if (key.sym == SDLK_PAGEDOWN) return base::PageDownKey;
  if (key.unicode > 0 && key.unicode < 256) return static_cast<signed char>(key.unicode);
  return 0;
}

// A sound's name as the labels' font can draw it: printable ASCII, the
// rest as '?', no longer than the title's.
std::string LabelName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (out.size() == LongestSoundName) break;
    out += c >= 32 && c < 127 ? c : '?';
  }
  return out;
}

// Whether the window is still there: a window destroyed by another client
// (not closed through the window manager) is as good as a lost display.
bool WindowThere() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return true;
  XWindowAttributes attributes;
  info.info.x11.lock_func();
  const bool there = XGetWindowAttributes(info.info.x11.display, info.info.x11.wmwindow, &attributes) != 0;
  info.info.x11.unlock_func();
  return there;
}

}  // namespace

// The wake-up is never freed: a thread left parked or stuck may still write to it.
ScopeWindow::ScopeWindow() : wake_(new events::WakePipe) {}

ScopeWindow::~ScopeWindow() { Close(); }

bool ScopeWindow::Open(scope::PictureExchange& pictures, const synth::Settings& settings,
                       const control::KeyLayout& layout, std::string& why) {
  g_window = this;
  settings_ = &settings;
  layout_ = layout;
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  std::promise<void> finished;
  finished_ = finished.get_future();
  thread_ = std::thread([this, &pictures, opened = std::move(opened), finished = std::move(finished)]() mutable {
    Run(&pictures, std::move(opened));
    finished.set_value();
  });
  why = result.get();
  if (why.empty()) {
    pictures.Open();  // before the stream starts, so before the first picture is drawn
    return true;
  }
  thread_.join();
  return false;
}

bool ScopeWindow::Close() {
  if (!thread_.joinable()) return !left_behind_;
  stop_ = true;
  if (!lost_.load() && finished_.wait_for(CloseTimeout) == std::future_status::ready) {
    thread_.join();
  } else {
    thread_.detach();  // parked for good, or stuck on a display that does not answer
    left_behind_ = true;
  }
  return !left_behind_;
}

int ScopeWindow::TakeEvents() {
  wake_->Drain();
  return events_.exchange(Nothing);
}

void ScopeWindow::Notify(Event e) {
  events_.fetch_or(e);
  wake_->Notify();
}

void ScopeWindow::PushKey(KeyEvent key) {
  const unsigned head = keys_head_.load(std::memory_order_relaxed);
  if (head - keys_tail_.load(std::memory_order_acquire) >= KeyRing) return;
  keys_[head % KeyRing] = key;
  keys_head_.store(head + 1, std::memory_order_release);
  Notify(KeysPressed);
}

void ScopeWindow::SetSoundName(std::string name) {
  {
    std::lock_guard<std::mutex> hold(name_lock_);
    sound_name_ = std::move(name);
  }
  name_version_.fetch_add(1, std::memory_order_release);
}

void ScopeWindow::OnDisplayLost() {
  if (!g_window) return;
  g_window->lost_ = true;
  g_window->Notify(DisplayLost);
}

void ScopeWindow::Run(scope::PictureExchange* pictures, std::promise<std::string> opened) {
  events::MakeBackgroundThread("scope-window");
  std::string why;
  SDL_Surface* screen = OpenVideo(scale_, why);
  if (!screen) {
    opened.set_value(why.empty() ? "no reason given" : why);
    return;
  }
  HandleDisplayLoss(OnDisplayLost);
  opened.set_value("");

  const scope::Canvas* shown = nullptr;
  std::vector<std::string> labels;  // as last drawn; empty when none are
  scope::RowMarks on_screen{};      // the shown picture's spans that are not black
  bool drawn = false;               // whether the screen holds the shown picture as `view` places it
  View view;
  AreaReduction reduction;
  Rect reduced;  // the size `reduction` is prepared for
  std::string title = TitleLabelsOff, name;
  unsigned name_version = 0;
  KeyTracker keys;
  events::Pacer pacer(events::DisplayFrameNs);
  for (int frame = 1; !stop_.load(std::memory_order_relaxed); ++frame) {
    bool exposed = false;
    int resize_w = 0, resize_h = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) Notify(CloseRequested);
      if (e.type == SDL_VIDEOEXPOSE) exposed = true;
      if (e.type == SDL_VIDEORESIZE) {
        resize_w = std::clamp(e.resize.w, 1, LargestSide);
        resize_h = std::clamp(e.resize.h, 1, LargestSide);
      }
      KeyEvent key{};
      if (e.type == SDL_KEYDOWN && keys.Down(e.key.keysym.sym, CharacterOf(e.key.keysym), key)) PushKey(key);
      if (e.type == SDL_KEYUP && keys.Up(e.key.keysym.sym, key)) PushKey(key);
    }
    if (resize_w > 0 && (resize_w != screen->w || resize_h != screen->h)) {
      screen = SetMode(resize_w, resize_h, why);
      if (!screen) {
        Notify(DisplayLost);  // SDL is closed: the thread ends once told
        while (!stop_.load(std::memory_order_relaxed)) pacer.Wait();
        return;
      }
      exposed = true;
    }
    if (frame % WindowCheckFrames == 0 && !WindowThere()) {
      Notify(DisplayLost);  // the display is still there: the thread ends once told
      while (!stop_.load(std::memory_order_relaxed)) pacer.Wait();
      // Without SDL's teardown: it would destroy a window that is no longer
      // there, and SDL2 under sdl12-compat first puts back Xlib's default
      // error handler, which ends the process (status 1) on that BadWindow.
      return;
    }
    bool fresh = false;
    if (const scope::Canvas* newest = pictures->TakeNewest()) {
      fresh = true;
      shown = newest;
    }
    // The labels follow the keys as they come, whether or not the picture changed.
    const bool labelled = labels_.load(std::memory_order_relaxed);
    if (const unsigned version = name_version_.load(std::memory_order_acquire); version != name_version) {
      name_version = version;
      std::lock_guard<std::mutex> hold(name_lock_);
      name = sound_name_;
    }
    std::vector<std::string> now;
    if (labelled) {
      now = control::LabelLines(*settings_, layout_);
      if (!name.empty() && !now.empty()) now.front() += "  sound " + LabelName(name);  // kept while lines drop
    }
    const bool relabelled = now != labels;
    labels = std::move(now);
    if (std::string wanted = WindowTitle(labelled, name); wanted != title) {
      title = std::move(wanted);
      SDL_WM_SetCaption(title.c_str(), "synthscope");
    }
    if (shown && (exposed || fresh || relabelled)) {
      if (exposed || relabelled || !drawn) {
        view = LayOut(screen->w, screen->h, labels);
        const Rect size{0, 0, view.picture.w, view.picture.h};
        if (view.multiple == 0 && !view.picture.Empty() && size != reduced) {
          reduction.Prepare(scope::Width, scope::Height, size.w, size.h);
          reduced = size;
        }
        Present(screen, *shown, view, reduction);
      } else if (view.multiple == 0) {
        PresentReduced(screen, *shown, view, reduction);
      } else {
        PresentSpans(screen, *shown, on_screen, pictures->FrontRows(), view);
      }
      drawn = true;
      on_screen = pictures->FrontRows();
    }
    pacer.Wait();
  }
  SDL_Quit();
}

}  // namespace window
