// Starts a program, waits until its top-level window with the given title
// (alone, or after a document name and " - ") is shown, optionally saves a screenshot, then asks the window to close as a
// window manager's close box does and waits for the program to end. Prints the
// times and succeeds only when the program ended by itself with status 0 (or
// the one given).
//   window_probe --title TITLE [--shot FILE] [--exit-status N] -- PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

Window FindShownWindow(Display* display, const std::string& title)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            // The title, or a document's name in front of it ("plant.sos - Tarvik").
            std::string shown = name;
            std::string suffix = " - " + title;
            if (shown == title || (shown.size() > suffix.size() &&
                                   shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0))
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Pings the window the way a window manager checks that a program responds;
// the answer comes once the program's event loop runs and has reached the
// ping, which is when the start-up has finished its work.
bool WaitForPingAnswer(Display* display, Window window, std::chrono::milliseconds limit)
{
    Window root = DefaultRootWindow(display);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping &&
                static_cast<Window>(answer.xclient.data.l[2]) == window)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

void SendClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Windows come and go while the tree is read (the splash, tooltips); a request
// about a window that is already gone is no failure of the program probed.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string title, shot;
    int expectedStatus = 0;
    int first = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc)
            title = argv[++i];
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = argv[++i];
        else if (std::strcmp(argv[i], "--exit-status") == 0 && i + 1 < argc)
            expectedStatus = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--") == 0) {
            first = i + 1;
            break;
        }
    }
    if (title.empty() || first < 0 || first >= argc) {
        std::fprintf(stderr, "usage: window_probe --title TITLE [--shot FILE] [--exit-status N] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);

    Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "window_probe: cannot start %s\n", argv[first]);
        return 2;
    }
    Window window = 0;
    int status = 0;
    while (!(window = FindShownWindow(display, title))) {
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "window_probe: the program ended before showing \"%s\"\n", title.c_str());
            return 1;
        }
        if (Clock::now() - start > std::chrono::seconds(60)) {
            std::fprintf(stderr, "window_probe: no window \"%s\" within 60 s\n", title.c_str());
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Clock::time_point shown = Clock::now();
    bool answered = WaitForPingAnswer(display, window, std::chrono::seconds(10));
    Clock::time_point idle = Clock::now();

    if (!shot.empty()) {
        std::string command = "import -window root '" + shot + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "window_probe: no screenshot\n");
    }

    Clock::time_point closing = Clock::now();
    SendClose(display, window);
    Clock::time_point deadline = closing + std::chrono::seconds(30);
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "window_probe: the program did not end within 30 s of the close request\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Clock::time_point ended = Clock::now();
    XCloseDisplay(display);

    std::printf("shown_ms=%.1f idle_ms=%.1f shutdown_ms=%.1f%s\n", Milliseconds(start, shown),
                Milliseconds(start, idle), Milliseconds(closing, ended), answered ? "" : " (no ping answer)");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedStatus) {
        std::fprintf(stderr, "window_probe: the program ended with status %d\n", status);
        return 1;
    }
    return 0;
}
