// A private X session for tests that need real window states: Xvfb on a free
// display (it picks the number itself, -displayfd) and the openbox window
// manager, so that windows can be minimised, restored and lose the focus to
// another client. Both stop with the session, and with the test process if it
// dies (PR_SET_PDEATHSIG). Started before the QGuiApplication exists.
#pragma once

#include <xcb/xcb.h>

#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace olvani::test {

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() { stop(); }

    // Starts Xvfb and openbox and sets DISPLAY. False with error() on failure;
    // xvfbMissing() tells whether Xvfb is not installed at all.
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            _xvfbMissing = true;
            _error = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
            return false;
        }
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) {
            _error = QStringLiteral("openbox is not installed (Debian package openbox)");
            return false;
        }
        int fds[2];
        if (pipe(fds) != 0) return fail("pipe failed");
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // the write end stays open in Xvfb
        _xvfb = spawn({xvfb.toStdString(), "-displayfd", std::to_string(fds[1]), "-screen", "0",
                       "1280x800x24", "-nolisten", "tcp"});
        close(fds[1]);
        const std::string number = readLine(fds[0], 10'000);
        close(fds[0]);
        if (number.empty()) return fail("Xvfb did not report a display");
        _display = QStringLiteral(":") + QString::fromStdString(number);
        setenv("DISPLAY", _display.toLocal8Bit().constData(), 1);

        _wm = spawn({openbox.toStdString(), "--sm-disable"});
        if (!waitForWindowManager(10'000)) return fail("openbox did not take the display");
        return true;
    }

    void stop() {
        for (pid_t* pid : {&_wm, &_xvfb}) {
            if (*pid <= 0) continue;
            kill(*pid, SIGTERM);
            waitpid(*pid, nullptr, 0);
            *pid = 0;
        }
    }

    QString display() const { return _display; }
    QString error() const { return _error; }
    bool xvfbMissing() const { return _xvfbMissing; }

private:
    bool fail(const char* what) {
        _error = QString::fromUtf8(what);
        stop();
        return false;
    }

    static pid_t spawn(const std::vector<std::string>& args) {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    static std::string readLine(int fd, int timeoutMs) {
        std::string line;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(fd, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // The window manager has taken the display once the root window names it
    // (_NET_SUPPORTING_WM_CHECK).
    static bool waitForWindowManager(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        bool found = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
            while (atom && !found && std::chrono::steady_clock::now() < deadline) {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                found = reply && xcb_get_property_value_length(reply) > 0;
                free(reply);
                if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            free(atom);
        }
        xcb_disconnect(c);
        return found;
    }

    pid_t _xvfb = 0;
    pid_t _wm = 0;
    QString _display;
    QString _error;
    bool _xvfbMissing = false;
};

// A plain window of another X client, to take the focus away from the app.
class OtherClientWindow {
public:
    OtherClientWindow() : _c(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(_c)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_c)).data;
        _id = xcb_generate_id(_c);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(_c, XCB_COPY_FROM_PARENT, _id, screen->root, 0, 0, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          &background);
        xcb_map_window(_c, _id);
        xcb_flush(_c);
    }
    ~OtherClientWindow() {
        if (_id) xcb_destroy_window(_c, _id);
        xcb_disconnect(_c);
    }
    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;

    quint32 id() const { return _id; }

private:
    xcb_connection_t* _c;
    xcb_window_t _id = 0;
};

}  // namespace olvani::test
