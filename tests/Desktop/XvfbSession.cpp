/*
 * Runs the game as a child process on a private X server and lets tests act as its user.
 * ChildProcess spawns the program and collects its output on a reader thread under a mutex, while
 * the test thread polls for text or for the exit. XvfbSession starts the server, opens its own
 * connection to it, launches programs with DISPLAY pointing there, and then finds, clicks, resizes
 * and captures their windows by id. Waiting goes through Until, and input requests end in XSync,
 * so the server has handled them before the call returns.
 */
#include "Desktop/XvfbSession.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifndef TOWERSTACK_BINARY
#error "the windowed tests need the program's path"
#endif

extern char** environ;

namespace Testing {

namespace {
using Clock = std::chrono::steady_clock;

// Polls every 10 ms and tests once more after the deadline. With 0 seconds it is a single check
// without sleeping, which WaitForOutput relies on when it calls WaitForExit(0).
bool Until(const std::function<bool()>& done, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}
}  // namespace

// ---- ChildProcess ----

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of spawned programs; the copies made by adddup2 on 1
  // and 2 do survive. A stray write end in another child would keep the reader from seeing end of
  // file.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The environment: ours, with `env` replacing or (empty value) removing variables.
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // Split at the first '=' only, since values may contain more of them.
    size_t eq = kv.find('=');
    if (eq != std::string::npos) merged[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty())
      merged.erase(k);
    else
      merged[k] = v;
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : merged) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, args;
  // The pointers go into the strings' own buffers, so they are taken only once envStrings has
  // stopped growing.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  _out = pipeFds[0];
  // Draining the pipe all the time keeps a talkative child from blocking on a full one. The loop
  // ends when no write end is left open, which is why the parent closed its own above.
  _reader = std::thread([this] {
    char buf[4096];
    while (true) {
      ssize_t n = ::read(_out, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard lock(_mutex);
      _output.append(buf, static_cast<size_t>(n));
    }
  });
}

ChildProcess::~ChildProcess() {
  // Order matters: the child's death closes its write end, that ends the reader's loop, and only
  // then can the join return and the descriptor be closed.
  Kill();
  if (_reader.joinable()) _reader.join();
  if (_out >= 0) ::close(_out);
}

std::string ChildProcess::Output() const {
  std::lock_guard lock(_mutex);
  return _output;
}

size_t ChildProcess::Count(const std::string& text) const {
  std::lock_guard lock(_mutex);
  size_t n = 0;
  for (size_t at = _output.find(text); at != std::string::npos; at = _output.find(text, at + text.size())) ++n;
  return n;
}

bool ChildProcess::WaitForOutput(const std::string& text, double seconds, size_t occurrences) {
  // An exit cuts the wait short, as no more text will be written, but the count alone decides the
  // result.
  return Until([&] { return Count(text) >= occurrences || (_exit.has_value() || WaitForExit(0).has_value()); },
               seconds) &&
         Count(text) >= occurrences;
}

std::optional<int> ChildProcess::WaitForExit(double seconds) {
  // A child can be reaped only once, so its status is kept in _exit and returned from then on.
  // exit(3) gives 3, death by a signal gives -1, and no value means it is still running or never
  // started.
  if (_exit || _pid <= 0) return _exit;
  Until(
      [&] {
        int status = 0;
        pid_t r = ::waitpid(_pid, &status, WNOHANG);
        if (r == _pid) _exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return _exit.has_value();
      },
      seconds);
  return _exit;
}

void ChildProcess::Kill() {
  // After a failed spawn _pid is -1, and kill(-1) would signal every process the user may reach.
  // Once reaped, the pid may belong to another process.
  if (_pid <= 0 || _exit) return;
  ::kill(_pid, SIGTERM);
  if (!WaitForExit(3)) {
    ::kill(_pid, SIGKILL);
    WaitForExit(3);
  }
}

// ---- Capture ----

std::array<double, 3> Capture::Mean(int x0, int y0, int x1, int y1) const {
  std::array<double, 3> sum{0, 0, 0};
  // The rectangle is clipped to the image and excludes x1 and y1: (-10, 0, 20, 5) averages columns
  // 0 to 19 of rows 0 to 4, 100 pixels. If nothing is left, the mean is 0.
  x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(Width, x1), y1 = std::min(Height, y1);
  size_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n)
      for (int c = 0; c < 3; ++c) sum[c] += At(x, y)[c];
  for (double& s : sum) s = n ? s / static_cast<double>(n) : 0;
  return sum;
}

// Counts the pixels that differ from the top left one, not the distinct colours: 30 white pixels
// on a black image of 100 give 30.
size_t Capture::Variety() const {
  if (Rgb.empty()) return 0;
  size_t n = 0;
  for (size_t i = 0; i + 2 < Rgb.size(); i += 3)
    if (std::memcmp(&Rgb[i], Rgb.data(), 3) != 0) ++n;
  return n;
}

// ---- XvfbSession ----

XvfbSession::XvfbSession(int width, int height) {
  if (!_server.Start(width, height)) return;
  _displayName = _server.Display();
  // A request about a window that just went away is not the end of the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  _display = XOpenDisplay(_displayName.c_str());
  if (!_display) return;
  int event, error, major, minor;
  // Input can't be faked without XTest, so the connection is dropped and nulled, which also keeps
  // the destructor from closing it twice.
  if (!XTestQueryExtension(_display, &event, &error, &major, &minor)) {
    XCloseDisplay(_display);
    _display = nullptr;
    return;
  }
  Window root = DefaultRootWindow(_display);
  // A small window in the bottom right corner for FocusElsewhere to give the focus to. It is
  // mapped because X refuses focus to a window that isn't viewable.
  _other = XCreateSimpleWindow(_display, root, width - 50, height - 50, 40, 40, 0, 0, 0);
  XMapWindow(_display, _other);
  XSync(_display, False);
}

XvfbSession::~XvfbSession() {
  if (_display) XCloseDisplay(_display);
  // The server stops (by its pid) with _server, after this.
}

std::unique_ptr<ChildProcess> XvfbSession::Launch(const std::vector<std::string>& args,
                                                  std::map<std::string, std::string> env) {
  std::vector<std::string> argv = {TOWERSTACK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // DISPLAY is always ours, while emplace leaves a variable alone when the caller has set it. The
  // empty values make ChildProcess remove the variable.
  env["DISPLAY"] = _displayName;
  env.emplace("SDL_VIDEODRIVER", "x11");
  env.emplace("SDL_RENDER_DRIVER", "");  // SDL's own choice
  env.emplace("SDL_AUDIODRIVER", "dummy");
  env.emplace("WAYLAND_DISPLAY", "");
  // Sanitizer builds: D-Bus and Mesa (loaded, then unloaded, by SDL's X11 video) keep
  // allocations to the end that LeakSanitizer reports as ours. The game's own leaks are
  // checked by the in-process and headless tests.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Appended to the options already there: "abort_on_error=1" becomes
  // "abort_on_error=1:detect_leaks=0".
  env.emplace("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
  return std::make_unique<ChildProcess>(argv, env);
}

XWindowId XvfbSession::FindWindow(pid_t pid, double seconds) {
  Atom pidAtom = XInternAtom(_display, "_NET_WM_PID", False);
  Window found = 0;
  Until(
      [&] {
        // Only direct children of the root are searched, which is where top-level windows stay
        // when no window manager reparents them.
        Window root = DefaultRootWindow(_display), parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(_display, root, &root, &parent, &children, &count)) return false;
        for (unsigned i = 0; i < count && !found; ++i) {
          Atom type;
          int format;
          unsigned long items, after;
          unsigned char* data = nullptr;
          // Xlib hands back 32-bit properties as an array of long, 8 bytes each on 64-bit Linux,
          // hence the cast to unsigned long. A window counts only once it is viewable, so that it
          // can take focus and be captured.
          if (XGetWindowProperty(_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                 &data) == Success &&
              data && items == 1) {
            XWindowAttributes attrs;
            if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
                XGetWindowAttributes(_display, children[i], &attrs) && attrs.map_state == IsViewable)
              found = children[i];
          }
          if (data) XFree(data);
        }
        if (children) XFree(children);
        return found != 0;
      },
      seconds);
  return found;
}

void XvfbSession::MoveTo(XWindowId w, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  // XTest moves the pointer in root coordinates, so the window's position is added first.
  XTranslateCoordinates(_display, w, DefaultRootWindow(_display), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(_display, DefaultScreen(_display), rx, ry, CurrentTime);
  XSync(_display, False);
}

void XvfbSession::Click(XWindowId w, int x, int y) {
  MoveTo(w, x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  XTestFakeButtonEvent(_display, 1, True, CurrentTime);
  XSync(_display, False);
  // Holding the button for 60 ms spans a few frames at 60 Hz, so press and release don't fall into
  // the same one.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  XTestFakeButtonEvent(_display, 1, False, CurrentTime);
  XSync(_display, False);
}

void XvfbSession::Key(const char* keysym) {
  // Takes X keysym names such as "space" or "F11". The key goes to whichever window has the focus,
  // so call Focus first.
  KeyCode code = XKeysymToKeycode(_display, XStringToKeysym(keysym));
  XTestFakeKeyEvent(_display, code, True, CurrentTime);
  XSync(_display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  XTestFakeKeyEvent(_display, code, False, CurrentTime);
  XSync(_display, False);
}

void XvfbSession::Focus(XWindowId w) {
  XSetInputFocus(_display, w, RevertToParent, CurrentTime);
  XSync(_display, False);
}

void XvfbSession::FocusElsewhere() { Focus(_other); }

void XvfbSession::Resize(XWindowId w, int width, int height) {
  // At the screen's corner, so the whole window can be read back.
  XMoveResizeWindow(_display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(_display, False);
}

void XvfbSession::Destroy(XWindowId w) {
  XDestroyWindow(_display, w);
  XSync(_display, False);
}

void XvfbSession::RequestClose(XWindowId w) {
  // The message a window manager sends for the close button. It only asks: the program gets the
  // event and shuts down by itself, unlike with Destroy.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(_display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(_display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(_display, w, False, NoEventMask, &e);
  XSync(_display, False);
}

std::pair<int, int> XvfbSession::Size(XWindowId w) {
  // Zeroed first, so a window that is gone reads as 0 by 0.
  XWindowAttributes attrs{};
  XGetWindowAttributes(_display, w, &attrs);
  return {attrs.width, attrs.height};
}

Capture XvfbSession::Grab(XWindowId w) {
  Capture c;
  auto [width, height] = Size(w);
  XImage* image = XGetImage(_display, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
  // The server refuses to read a window that is unmapped or partly off screen; the caller then
  // gets an empty capture.
  if (!image) return c;
  c.Width = width;
  c.Height = height;
  c.Rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      uint8_t* out = &c.Rgb[(static_cast<size_t>(y) * width + x) * 3];
      // The shifts fit a visual with 8 bits per channel and red on top: pixel 0x336699 gives 51,
      // 102, 153.
      out[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
      out[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
      out[2] = static_cast<uint8_t>(p & image->blue_mask);
    }
  XDestroyImage(image);
  return c;
}

}  // namespace Testing
