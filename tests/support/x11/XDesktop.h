// What only the X desktop has: the private Xvfb server itself, xdotool run against the display
// DISPLAY names, and a window's X properties. Input goes through xdotool and screenshots through
// ImageMagick's import, both real programs run without a shell. Window queries open their own Xlib
// connection for each call and close it before returning; they grab the server while they look,
// so that a window another client destroys meanwhile cannot raise an X error, and they install no
// error handler of their own. No window manager runs on the server: top-level windows are the
// root window's children and keep the place their client gave them.
#ifndef FENWIX_TESTS_SUPPORT_X11_XVFB_SERVER_H
#define FENWIX_TESTS_SUPPORT_X11_XVFB_SERVER_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {

// Xvfb on the first free display number (chosen by Xvfb itself, so test programs running side by
// side never race for one), with one screen of width x height at 24 bits, 96 dots per inch, no TCP
// listener, and no reset when the last client leaves. The constructor returns once the server
// accepts connections and DISPLAY names it; it throws std::runtime_error, with Xvfb's own output,
// when the server does not come up. The destructor stops and reaps Xvfb and puts back the
// DISPLAY that was there before (or none); several servers at once must therefore end in the
// reverse order of their creation. Xvfb is killed too when the thread that created the server
// ends, so a test program that crashes leaves no server behind.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1024, int height = 768);
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // ":<number>"
    const std::string& display() const { return display_; }

private:
    void spawn(int width, int height, int displayFd, int logFd);
    std::string awaitDisplayNumber(int readFd, int logFd);
    void stop();

    pid_t pid_ = -1;
    std::string display_;
    std::optional<std::string> previousDisplay_;
};

// Runs xdotool with these arguments on the display DISPLAY names and returns what it wrote to
// its standard output (its error output goes to the test's). With status, *status gets its exit
// status (128 + the signal when a signal ended it); without, an exit status other than 0 throws
// std::runtime_error. Failing to start it always throws.
std::string xdotool(const std::vector<std::string>& args, int* status = nullptr);
// The window's property of format 32 (such as _NET_WM_ICON) item by item; empty when the window
// or the property is missing or the property has another format.
std::vector<unsigned long> windowCardinals(unsigned long window, const std::string& property);

}  // namespace fenwix_test

#endif
