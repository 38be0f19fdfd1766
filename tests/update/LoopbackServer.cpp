/*
 * Serves scripted HTTP answers on a loopback socket. A listening thread polls the socket and
 * starts one thread per accepted connection. Each connection thread reads the request head,
 * records its path and runs the handler registered for that path, then shuts the socket down and
 * closes it. Handlers and recorded paths are shared under m, while stop is the flag every loop
 * checks at least once per poll.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace
{
// Every poll waits at most 20 ms, so a stop is noticed within about that.
constexpr int pollMs = 20;
// A client that sends no full request head within 5 s is dropped.
constexpr auto requestHeadLimit = std::chrono::seconds (5);
} // namespace

bool LoopbackServer::Connection::send (std::string_view bytes)
{
    while (! bytes.empty())
    {
        if (stopping())
            return false;
        // Partial sends loop back here until every byte is written or the server stops.
        pollfd p { fd, POLLOUT, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;
        // MSG_NOSIGNAL makes a client that has closed give an error instead of SIGPIPE.
        const auto n = ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix ((size_t) n);
    }
    return true;
}

bool LoopbackServer::Connection::stopping() const { return stop.load(); }

void LoopbackServer::Gate::open()
{
    {
        const std::scoped_lock hold (m);
        isOpen = true;
    }
    cv.notify_all();
}

bool LoopbackServer::Gate::waitOpen (const Connection& c)
{
    std::unique_lock hold (m);
    // Each 20 ms slice ends in a recheck, so spurious wake-ups are harmless and a stop is seen
    // between slices.
    for (int i = 0; i < 500 && ! isOpen && ! c.stopping(); ++i)
        cv.wait_for (hold, std::chrono::milliseconds (pollMs));
    return isOpen;
}

LoopbackServer::LoopbackServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system choose, and getsockname reads the chosen port back.
    a.sin_port = 0;
    socklen_t size = sizeof (a);
    if (listener < 0 || ::bind (listener, (sockaddr*) &a, sizeof (a)) != 0 || ::listen (listener, 8) != 0
        || ::getsockname (listener, (sockaddr*) &a, &size) != 0)
        throw std::runtime_error ("no loopback socket");
    port = ntohs (a.sin_port);
    thread = std::thread ([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    // Setting stop first lets every loop exit within one poll; serve is joined before the
    // connections because it alone appends to them.
    stop = true;
    thread.join();
    for (auto& t : connections)
        t.join();
    ::close (listener);
}

juce::String LoopbackServer::base() const { return "http://127.0.0.1:" + juce::String (port); }

void LoopbackServer::on (const std::string& path, Handler handler)
{
    const std::scoped_lock hold (m);
    handlers[path] = std::move (handler);
}

std::vector<std::string> LoopbackServer::requests() const
{
    const std::scoped_lock hold (m);
    return asked;
}

std::string LoopbackServer::answer (int status, std::string_view body, std::string_view extraHeaders, bool withLength)
{
    // answer(404, "not here") gives "HTTP/1.1 404 Scripted\r\nConnection: close\r\nContent-Length:
    // 8\r\n\r\nnot here".
    std::string s = "HTTP/1.1 " + std::to_string (status) + " Scripted\r\nConnection: close\r\n";
    if (withLength)
        s += "Content-Length: " + std::to_string (body.size()) + "\r\n";
    // Each extra header must end with its own \r\n, since only the blank line follows.
    s += extraHeaders;
    s += "\r\n";
    s += body;
    return s;
}

LoopbackServer::Handler LoopbackServer::replyWith (std::string whole)
{
    // The reply is copied into the handler, and whether send finished is not reported.
    return [whole] (Connection& c) { c.send (whole); };
}

void LoopbackServer::serve()
{
    while (! stop)
    {
        pollfd p { listener, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;
        // SOCK_CLOEXEC keeps the connection from being inherited by processes this one execs.
        const int fd = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        connections.emplace_back ([this, fd]
                                  {
                                      handle (fd);
                                      ::shutdown (fd, SHUT_RDWR);
                                      ::close (fd);
                                  });
    }
}

void LoopbackServer::handle (int fd)
{
    // The request head: up to the blank line, or give up.
    std::string head;
    const auto giveUpAt = std::chrono::steady_clock::now() + requestHeadLimit;
    while (head.find ("\r\n\r\n") == std::string::npos)
    {
        // The head read is bounded by stop, 5 s and 64 KiB.
        if (stop || std::chrono::steady_clock::now() > giveUpAt || head.size() > 65536)
            return;
        pollfd p { fd, POLLIN, 0 };
        if (::poll (&p, 1, pollMs) <= 0)
            continue;
        char buffer[2048];
        const auto n = ::recv (fd, buffer, sizeof (buffer), 0);
        if (n <= 0)
            return;
        head.append (buffer, (size_t) n);
    }

    Connection c (fd, stop);
    const auto firstSpace = head.find (' ');
    // For "GET /keldra/latest.json HTTP/1.1", the path is the text between the first two spaces:
    // "/keldra/latest.json".
    c.path = head.substr (firstSpace + 1, head.find (' ', firstSpace + 1) - firstSpace - 1);

    Handler handler;
    {
        // The handler is copied under the lock and run after it is released, so a gated handler
        // does not block on() or requests().
        const std::scoped_lock hold (m);
        asked.push_back (c.path);
        if (auto it = handlers.find (c.path); it != handlers.end())
            handler = it->second;
    }
    if (handler)
        handler (c);
    else
        c.send (answer (404, "not here"));
}
