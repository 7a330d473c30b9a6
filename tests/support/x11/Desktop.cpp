// The desktop of tests/support/Desktop.h on Linux, and the X-only helpers of XDesktop.h.
#include "tests/support/Desktop.h"

#include "tests/support/posix/ChildProcess.h"
#include "tests/support/x11/XDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace fenwix_test {
namespace {

// Gives tests a private X server and the means to act on it and look at it. XvfbServer starts
// Xvfb, learns the display number through a pipe and puts it in DISPLAY, which is how everything
// below finds the server. Input goes through xdotool and screenshots through import, both run as
// child processes, while windows are inspected over short Xlib connections made by Look. Look
// holds a server grab, so nothing that waits for another X client may run while one is alive.
const char* const kXvfb = "/usr/bin/Xvfb";
// The descriptor Xvfb is told to write its display number to; the child puts the pipe there.
constexpr int kDisplayFdInChild = 3;
// Covers the whole start, not a single wait for data.
constexpr auto kStartLimit = std::chrono::seconds(20);
// Property lengths are counted in 32-bit units; this asks for any property whole.
constexpr long kWholeProperty = 0x1fffffff;

// Owns one file descriptor and closes it at the end of the scope, also when an exception passes
// through. Copying is off because two owners would close the same number twice, and by then it
// might belong to another file.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return fd_; }
    // Can be called early and repeatedly: the number is forgotten after the close, so the
    // destructor finds nothing left to do.
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

// A relative or empty TMPDIR is ignored, so the paths built from this are absolute.
std::string temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

// A temporary file that the caller names by path and that is removed when this ends.
class TemporaryFile {
public:
    TemporaryFile(const std::string& stem, const std::string& suffix)
        : path_(temporaryFolder() + "/" + stem + "-XXXXXX" + suffix) {
        // Replaces the X's inside path_ itself, so path_ then holds the real name. The suffix
        // length, 4 for ".png", tells where the X's end. The file is created at once, which
        // reserves the name for the program that will write it.
        const int fd = ::mkostemps(path_.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "temporary file " + path_);
        }
        ::close(fd);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::remove(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads to the end of the file or, for a pipe, until the last write end is closed. An interrupted
// read is repeated; any other error ends the loop with the text collected so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

// Follows the shell's convention for a child ended by a signal: SIGKILL, number 9, gives 137.
int exitStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Reaps the child, so it may be called once per process id. A signal arriving meanwhile only
// restarts the wait.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    return exitStatus(status);
}

// Meant for error messages: arguments are joined with spaces and not quoted, so the result is not
// fit to be run.
std::string commandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        line += (line.empty() ? "" : " ") + arg;
    }
    return line;
}

// Runs the program args[0] (looked up on PATH) with the test's environment and returns its exit
// status; its standard output is collected into *output.
int run(const std::vector<std::string>& args, std::string* output) {
    int ends[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 makes as its standard
    // output.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe for " + args[0]);
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        // posix_spawn wants char* but does not write to the strings. The pointers borrow from
        // args, which outlives the call.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number directly instead of setting errno. Passing environ hands the
    // current DISPLAY to the child.
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::system_error(error, std::generic_category(), "starting " + args[0]);
    }
    // Our copy of the write end has to go before reading, or the pipe would never report its end
    // and readAll would block for good.
    writeEnd.reset();
    *output = readAll(readEnd.get());
    // Reaped only after the output has been drained; a child with more output than the pipe holds
    // would otherwise block on writing while we block on its exit.
    return waitFor(pid);
}

// Xlib wants XInitThreads before its other calls, so each place that opens a display comes through
// here first.
void initialiseXlibThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

// One short look at the server that DISPLAY names. The server stays grabbed while the look
// lasts, so no other client can destroy a window between the calls that find it and the calls
// that read it: none of them can fail on a vanished window.
class Look {
public:
    Look() {
        initialiseXlibThreads();
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            const char* name = std::getenv("DISPLAY");
            throw std::runtime_error(std::string("cannot open X display ") +
                                     (name != nullptr ? name : "(DISPLAY is not set)"));
        }
        // From here until the destructor, requests from other clients are held back by the server.
        // Keep the object's life short and never start xdotool or import, or wait for a program's
        // window, within it.
        XGrabServer(display_);
    }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    // Closing the connection also sends whatever requests are still buffered, such as the event
    // from requestClose.
    ~Look() {
        XUngrabServer(display_);
        XCloseDisplay(display_);
    }

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // Ordered bottom to top, as the server lists them. A failed query and a window without
    // children both give an empty list.
    std::vector<Window> children(Window parent) const {
        Window root = 0;
        Window ignored = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display_, parent, &root, &ignored, &list, &count) != 0 && list != nullptr) {
            result.assign(list, list + count);
            XFree(list);
        }
        return result;
    }

    // Walks the tree from the root instead of asking about the id directly: a request for an
    // unknown window raises an X error, and Xlib's default handler ends the process.
    bool exists(Window window) const { return window == root() || below(root(), window); }

    // IsViewable requires all ancestors to be mapped too, so a mapped child of a hidden window
    // does not count.
    bool viewable(Window window) const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display_, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // The property's bytes, items and format (0 when it is missing).
    struct Property {
        int format = 0;
        unsigned long items = 0;
        std::unique_ptr<unsigned char, int (*)(void*)> data{nullptr, XFree};
    };
    // Accepts any type and leaves the property in place (the False argument). A missing property
    // is no failure to Xlib: the call succeeds with format 0, which callers must check before they
    // use the data.
    Property property(Window window, Atom name) const {
        Property result;
        Atom type = None;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, name, 0, kWholeProperty, False, AnyPropertyType,
                               &type, &result.format, &result.items, &after, &data) != Success) {
            return Property{};
        }
        // Xlib allocated the buffer; from here the result owns it and frees it with XFree.
        result.data.reset(data);
        return result;
    }

    // Reads WM_NAME as raw bytes, without converting its encoding. A window without that property
    // has the same empty name as one with an empty title.
    std::string name(Window window) const {
        const Property wmName = property(window, XA_WM_NAME);
        if (wmName.format != 8 || wmName.data == nullptr) {
            return "";
        }
        return std::string(reinterpret_cast<const char*>(wmName.data.get()), wmName.items);
    }

    // The topmost viewable top-level window with that title, or 0.
    Window topLevel(const std::string& title) const {
        // Only direct children of the root are considered, so a program's window placed inside a
        // window manager's frame would not be seen itself.
        const std::vector<Window> windows = children(root());
        // XQueryTree lists children bottom to top.
        for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
            if (viewable(*window) && name(*window) == title) {
                return *window;
            }
        }
        return 0;
    }

private:
    // Depth-first search, with one round trip to the server for each window visited.
    bool below(Window parent, Window window) const {
        for (Window child : children(parent)) {
            if (child == window || below(child, window)) {
                return true;
            }
        }
        return false;
    }

    Display* display_ = nullptr;
};

// Waits for a window to appear (present is true) or to go away (false) and returns what the last
// look found. After a timeout that is 0 in the first case and the remaining window in the second,
// so each caller reads success from the value.
Window pollForWindow(const std::string& title, std::chrono::milliseconds timeout, bool present) {
    Window found = 0;
    eventually(
        [&] {
            // The temporary Look ends with this statement, which lifts the grab between tries and
            // lets the program under test map or close its window.
            found = Look().topLevel(title);
            return (found != 0) == present;
        },
        timeout);
    return found;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    // Checked up front so that a missing package gives a message that names it.
    if (::access(kXvfb, X_OK) != 0) {
        throw std::runtime_error(std::string(kXvfb) + " is missing (Debian package xvfb)");
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe for Xvfb");
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    // Xvfb's messages go to a file without a name, read only when the server fails to start.
    std::string logPath = temporaryFolder() + "/fenwix-xvfb-XXXXXX";
    Descriptor log(::mkostemp(logPath.data(), O_CLOEXEC));
    if (log.get() < 0) {
        throw std::system_error(errno, std::generic_category(), "Xvfb log " + logPath);
    }
    ::unlink(logPath.c_str());

    spawn(width, height, writeEnd.get(), log.get());
    // With our write end closed, the pipe reports its end as soon as Xvfb dies, and the wait below
    // need not run to its time limit.
    writeEnd.reset();
    try {
        // With -displayfd the server picks a free number itself, so parallel tests do not collide.
        // An announced "99" becomes ":99".
        display_ = ":" + awaitDisplayNumber(readEnd.get(), log.get());
        initialiseXlibThreads();
        Display* connection = XOpenDisplay(display_.c_str());
        if (connection == nullptr) {
            throw std::runtime_error("Xvfb announced " + display_ + " but refuses connections");
        }
        XCloseDisplay(connection);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the child must be
        // stopped here.
        stop();
        throw;
    }
    // Reached only once the server answers, so a failed start leaves the environment as it was.
    if (const char* previous = std::getenv("DISPLAY")) {
        previousDisplay_ = previous;
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
}

// Puts back the DISPLAY found at construction or removes the variable if there was none. Servers
// with overlapping lives must therefore end in reverse order of their start.
XvfbServer::~XvfbServer() {
    stop();
    if (previousDisplay_) {
        ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

void XvfbServer::spawn(int width, int height, int displayFd, int logFd) {
    // Width, height and colour depth in Xvfb's notation: 1024 by 768 gives "1024x768x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string displayFdText = std::to_string(kDisplayFdInChild);
    // -noreset matters here: without it the server would reset whenever its last client leaves,
    // which happens after the trial connection and between one Look and the next. The pointers
    // borrow from the two strings above, which live until the function returns.
    const char* argv[] = {
        kXvfb,  "-displayfd", displayFdText.c_str(), "-screen", "0",        screen.c_str(),
        "-dpi", "96",         "-nolisten",           "tcp",     "-noreset", nullptr};
    pid_ = startChild(kXvfb, argv, logFd, displayFd);
}

std::string XvfbServer::awaitDisplayNumber(int readFd, int logFd) {
    // A fixed end point, so interrupted waits and partial reads do not extend the limit.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string announced;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{readFd, POLLIN, 0};
        // With no time left poll is skipped and ready is 0. That makes got 0 as well and leads to
        // the error below.
        const int ready = left.count() > 0 ? ::poll(&wait, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        char buffer[32];
        // poll also reports a closed pipe as ready; read then returns 0, the same value as for a
        // timeout.
        const ssize_t got = ready > 0 ? ::read(readFd, buffer, sizeof buffer) : 0;
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got > 0) {
            announced.append(buffer, static_cast<std::size_t>(got));
            // The number counts only once its newline is there. If "9" arrives first and "9\n"
            // later, the first piece is kept and the loop goes round again, so 99 is not taken for
            // 9.
            const std::size_t end = announced.find('\n');
            if (end != std::string::npos) {
                return announced.substr(0, end);
            }
            continue;
        }
        // No number in time, or Xvfb closed the pipe (it ended) without writing one.
        ::lseek(logFd, 0, SEEK_SET);
        throw std::runtime_error("Xvfb did not start:\n" + readAll(logFd));
    }
}

// Harmless when repeated: pid_ is cleared after the first stop, so a process id that the system
// may have given to another program is not used again.
void XvfbServer::stop() {
    if (pid_ <= 0) {
        return;
    }
    stopChild(pid_);
    pid_ = -1;
}

// The Linux desktop is a private X server.
struct Desktop::Screen {
    Screen(int width, int height) : server(width, height) {}
    XvfbServer server;
};

Desktop::Desktop(int width, int height) : screen_(std::make_unique<Screen>(width, height)) {}

// Defined here because destroying the unique_ptr needs the complete Screen, which is known only
// from this point on.
Desktop::~Desktop() = default;

// With a status pointer the caller judges the exit status itself; without one anything but 0
// throws. Failing to start xdotool throws in both cases.
std::string xdotool(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    std::string output;
    const int exit = run(command, &output);
    if (status != nullptr) {
        *status = exit;
    } else if (exit != 0) {
        throw std::runtime_error(commandLine(command) + " ended with status " +
                                 std::to_string(exit));
    }
    return output;
}

void clickAt(int x, int y) {
    // One xdotool connection moves and clicks, so the server handles the press at the new place.
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

void pressKey(const std::string& keysym) {
    xdotool({"key", keysym});
}

void typeText(const std::string& text) {
    // The "--" ends the options, so text such as "-5" is typed and not parsed.
    xdotool({"type", "--", text});
}

// Returns 0 if no viewable window has the title in time.
unsigned long waitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
    return pollForWindow(title, timeout, true);
}

// A window that is merely unmapped counts as gone too, as only viewable ones are looked for.
bool waitForWindowGone(const std::string& title, std::chrono::milliseconds timeout) {
    return pollForWindow(title, timeout, false) == 0;
}

// A window that no longer exists gives the default geometry instead of an error.
WindowGeometry windowGeometry(unsigned long window) {
    const Look look;
    WindowGeometry geometry;
    XWindowAttributes attributes;
    if (!look.exists(window) || XGetWindowAttributes(look.display(), window, &attributes) == 0) {
        return geometry;
    }
    Window child = 0;
    // The position in the attributes is relative to the parent, so the window's own origin is
    // translated to the root. A borderless child at 10, 20 in a parent at 100, 50 comes out as
    // 110, 70.
    XTranslateCoordinates(look.display(), window, look.root(), 0, 0, &geometry.x, &geometry.y,
                          &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    geometry.viewable = attributes.map_state == IsViewable;
    return geometry;
}

// Direct children only, bottom to top, with positions relative to the given window and not to the
// screen.
std::vector<ChildWindow> viewableChildren(unsigned long window) {
    const Look look;
    std::vector<ChildWindow> found;
    if (!look.exists(window)) {
        return found;
    }
    for (Window child : look.children(window)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(look.display(), child, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found.push_back({look.name(child), attributes.x, attributes.y, attributes.width,
                             attributes.height});
        }
    }
    return found;
}

std::vector<unsigned long> windowCardinals(unsigned long window, const std::string& property) {
    const Look look;
    // An atom nobody has made cannot name a property of any window.
    const Atom name = XInternAtom(look.display(), property.c_str(), True);
    if (name == None || !look.exists(window)) {
        return {};
    }
    const Look::Property value = look.property(window, name);
    // Other formats hold bytes or shorts, which must not be read as longs; they yield an empty
    // list, like a missing property.
    if (value.format != 32 || value.data == nullptr) {
        return {};
    }
    // Xlib hands items of format 32 over as longs, sign-extended from their 32 bits: an icon's
    // opaque pixels would otherwise come back with the upper half of the long set.
    const auto* items = reinterpret_cast<const long*>(value.data.get());
    std::vector<unsigned long> result;
    // On a system with 64-bit longs, the pixel 0xFF000000 arrives as 0xFFFFFFFFFF000000, and the
    // mask brings it back to 0xFF000000.
    std::transform(items, items + value.items, std::back_inserter(result),
                   [](long item) { return static_cast<unsigned long>(item) & 0xFFFFFFFFul; });
    return result;
}

std::string windowClass(unsigned long window) {
    const Look look;
    XClassHint hint{};
    // An empty result stands for a vanished window as well as for one without a class hint.
    if (!look.exists(window) || XGetClassHint(look.display(), window, &hint) == 0) {
        return "";
    }
    const std::string result = hint.res_class != nullptr ? hint.res_class : "";
    // Xlib allocates both strings, so the unused name must be freed too; the class was copied
    // before that.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return result;
}

// Asks in the way a window manager does for its close button. The program decides what to do and
// acts later, so follow this with waitForWindowGone.
void requestClose(unsigned long window) {
    const Look look;
    if (!look.exists(window)) {
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(look.display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(look.display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(look.display(), window, False, NoEventMask, &event);
}

Screenshot Screenshot::take() {
    // Lives to the end of the function, so the picture is still there when cairo loads it.
    const TemporaryFile file("fenwix-screen", ".png");
    std::string ignored;
    // png24 keeps every colour exact; -silent keeps import from ringing the bell.
    const std::vector<std::string> command{"import", "-silent", "-window", "root",
                                           "png24:" + file.path()};
    const int status = run(command, &ignored);
    if (status != 0) {
        throw std::runtime_error(commandLine(command) + " ended with status " +
                                 std::to_string(status));
    }
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create_from_png(file.path().c_str()), cairo_surface_destroy);
    // On failure cairo returns a surface in an error state, not null, so the status is what has to
    // be checked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(
            "cannot read the screenshot: " +
            std::string(cairo_status_to_string(cairo_surface_status(surface.get()))));
    }
    // Cairo requires a flush before its pixels are accessed directly.
    cairo_surface_flush(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    // The distance between rows in bytes, which may exceed width * 4, so rows are copied one at a
    // time.
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The cast makes the product a size_t, so it is not computed in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        // Both RGB24 and (opaque) ARGB32 keep red, green and blue in the low 24 bits.
        std::transform(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width,
                       [](std::uint32_t argb) { return argb & 0xFFFFFFu; });
    }
    return Screenshot(width, height, std::move(pixels));
}

void Screenshot::save(const std::string& path) const {
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_), cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // If the surface could not be created, data is null and the loop is skipped; the error then
    // comes out through the status of the write below.
    for (int y = 0; data != nullptr && y < height_; ++y) {
        std::memcpy(data + y * stride, pixels_.data() + static_cast<std::size_t>(y) * width_,
                    static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    }
    // Tells cairo that the pixels changed behind its back, so it does not write out stale
    // contents.
    cairo_surface_mark_dirty(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

}  // namespace fenwix_test
