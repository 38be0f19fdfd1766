#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1, at a port the system picks, that answers from a script, each
// connection on a thread of its own: one request per connection, closed after the answer. Every
// wait in it is bounded, and it stops when destroyed.
class LoopbackServer
{
public:
    // One accepted request. The handler writes the whole answer through send().
    class Connection
    {
    public:
        // False once the client has gone or the server is stopping.
        bool send (std::string_view bytes);
        bool stopping() const;

        std::string path;

    private:
        friend class LoopbackServer;
        Connection (int socketToUse, const std::atomic<bool>& stopFlag) : fd (socketToUse), stop (stopFlag) {}
        int fd;
        const std::atomic<bool>& stop;
    };

    using Handler = std::function<void (Connection&)>;

    // Holds a handler in the middle of its answer until the test opens it.
    class Gate
    {
    public:
        void open();
        // True once opened; false when the server stops first or ten seconds pass.
        bool waitOpen (const Connection& c);

    private:
        std::mutex m;
        std::condition_variable cv;
        bool isOpen = false;
    };

    LoopbackServer();
    ~LoopbackServer();

    // "http://127.0.0.1:<port>"
    juce::String base() const;

    // Answers requests for this exact path; any other path gets a 404.
    void on (const std::string& path, Handler handler);

    // The paths asked for so far, in order.
    std::vector<std::string> requests() const;

    // A whole answer: status line, headers (Content-Length unless told not to) and body.
    static std::string answer (int status, std::string_view body, std::string_view extraHeaders = {},
                               bool withLength = true);
    static Handler replyWith (std::string whole);

    LoopbackServer (const LoopbackServer&) = delete;
    LoopbackServer& operator= (const LoopbackServer&) = delete;

private:
    void serve();
    void handle (int fd);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stop { false };
    mutable std::mutex m;
    std::map<std::string, Handler> handlers;
    std::vector<std::string> asked;
    std::thread thread;
    std::vector<std::thread> connections; // touched only by `thread`, then by the destructor
};
