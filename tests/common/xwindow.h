// What the window tests do with a private X server: find the program's
// window by its title and give it real input through xdotool (XTEST, as a
// user's keyboard and mouse give it).
#pragma once

#ifdef VLX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace testxwindow {

// The first window under w whose title holds title, 0 when there is none.
inline Window FindWindow(Display* x, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(x, w, &name) && name) {
    bool ours = std::strstr(name, title) != nullptr;
    XFree(name);
    if (ours) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(x, w, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = FindWindow(x, kids[i], title);
  if (kids) XFree(kids);
  return found;
}

// Runs xdotool with args against display; false when it failed.
inline bool Xdotool(const std::string& display, std::vector<std::string> args) {
  pid_t p = fork();
  if (p < 0) return false;
  if (p == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("xdotool", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(p, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testxwindow
#endif
