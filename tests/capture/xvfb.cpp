/*
 * Starts an Xvfb child process for tests and gives a minimal XCB client for shaping the window
 * state a probe reads. Xvfb::start forks, executes the server with -displayfd, reads the chosen
 * display number from a pipe, and polls until a connection succeeds; stop kills and reaps it, and
 * restart reuses the same number. XClient creates windows with name and class properties, sets or
 * deletes the root's _NET_ACTIVE_WINDOW, and after each change does a round trip so the server
 * holds the change before the test goes on.
 */
#include "xvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pelmor::testing {
namespace {

// xcb_connect returns a connection object even on failure, so the error is checked on it and it is
// always disconnected.
bool answers(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return ok;
}

}  // namespace

Xvfb::Xvfb() { start(std::nullopt); }
Xvfb::~Xvfb() { stop(); }

// With no number, Xvfb picks a free display itself and reports it through -displayfd.
void Xvfb::start(std::optional<int> number) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // The server writes its display number to the pipe once it takes clients,
  // and nothing when it cannot listen (its number is taken), so that we never
  // talk to another process's server by mistake.
  std::vector<std::string> args = {"Xvfb"};
  if (number) args.push_back(std::string(":").append(std::to_string(*number)));
  // -noreset: otherwise the server resets when its last client leaves, and
  // refuses the next test's connections while it does.
  args.insert(args.end(), {"-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp",
                           "-screen", "0", "640x480x24"});
  // argv points into args, which stays alive through fork and exec in the child.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start Xvfb");
  if (pid == 0) {
    // The server never outlives the test, even one that dies.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The server's output goes to /dev/null.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The child drops the read end but keeps the write end open across exec, so Xvfb can write to
    // the descriptor number it was given.
    close(fds[0]);
    execvp("Xvfb", argv.data());
    // If exec fails, the child writes nothing, so the parent reads no digits and throws.
    _exit(127);
  }
  pid_ = pid;
  // The parent closes its write end; otherwise read would never see EOF if the server died without
  // writing.
  close(fds[1]);
  std::string digits;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') digits += c;
  close(fds[0]);
  if (digits.empty()) {
    stop();
    throw std::runtime_error(
        number ? std::string("Xvfb cannot take display :").append(std::to_string(*number))
               : std::string("Xvfb gave no display number"));
  }
  display_ = std::string(":").append(digits);
  // Polling stops after 200 tries of 25 ms, about 5 s, and then the server is stopped.
  for (int i = 0; !answers(display_); ++i) {
    if (i == 200) {
      stop();
      throw std::runtime_error(std::string("Xvfb on ").append(display_).append(" does not answer"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

void Xvfb::stop() {
  // pid_ is set to -1 afterwards, so a second stop, such as the destructor's after an explicit
  // stop, does nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void Xvfb::restart() {
  stop();
  // display_ has the form ":N", so ":42" restarts on 42; start throws if that number has been
  // taken meanwhile.
  start(std::stoi(display_.substr(1)));
}

XClient::XClient(const std::string& display) : conn_(xcb_connect(display.c_str(), nullptr)) {
  if (xcb_connection_has_error(conn_)) throw std::runtime_error("cannot reach " + display);
  // Windows are made on the first screen's root.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
}

XClient::~XClient() { xcb_disconnect(conn_); }

// only_if_exists is 0, so an atom not yet known to the server is created.
xcb_atom_t XClient::atom(std::string_view name) {
  auto* reply = xcb_intern_atom_reply(
      conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
  const xcb_atom_t a = reply->atom;
  std::free(reply);
  return a;
}

void XClient::set_property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                           std::string_view bytes) {
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                      static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

xcb_window_t XClient::create(const WindowSetup& setup) {
  const xcb_window_t w = xcb_generate_id(conn_);
  // The window is placed at 0,0 as a direct child of the root.
  xcb_create_window(conn_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, setup.width, setup.height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  if (setup.net_wm_name) set_property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), *setup.net_wm_name);
  if (setup.wm_name) set_property(w, XCB_ATOM_WM_NAME, atom(setup.wm_name_type), *setup.wm_name);
  if (setup.wm_class) set_property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, *setup.wm_class);
  if (setup.mapped) xcb_map_window(conn_, w);
  // The round trip makes the window and its properties exist at the server before the caller names
  // it active.
  sync();
  return w;
}

void XClient::destroy(xcb_window_t window) {
  xcb_destroy_window(conn_, window);
  sync();
}

void XClient::set_active(xcb_window_t window) {
  // The property is 32-bit with one item, the window id; 0 stands for none.
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"),
                      XCB_ATOM_WINDOW, 32, 1, &window);
  sync();
}

void XClient::remove_active() {
  xcb_delete_property(conn_, root_, atom("_NET_ACTIVE_WINDOW"));
  sync();
}

// Replies come in request order, so once this reply arrives every earlier request has been
// handled.
void XClient::sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

void fake_pointer_motion(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) throw std::runtime_error("cannot reach " + display);
  // Two moves to different points make sure the pointer really moves even if it already sat at one
  // of them.
  XTestFakeMotionEvent(d, -1, 10, 20, CurrentTime);
  XTestFakeMotionEvent(d, -1, 30, 40, CurrentTime);
  // XSync waits until the server has taken the events, so idle time is reset before return.
  XSync(d, False);
  XCloseDisplay(d);
}

}  // namespace pelmor::testing
