#include "Launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace kd
{
namespace
{
    // Waits for the children we start, so none is left a zombie. One per process; it polls, so
    // that stopping it (when a plug-in is unloaded) never waits for a browser to close.
    class Reaper
    {
    public:
        ~Reaper()
        {
            {
                const std::scoped_lock hold (lock);
                stopping = true;
            }
            wake.notify_all();
            if (worker.joinable())
                worker.join();
        }

        void watch (pid_t pid)
        {
            const std::scoped_lock hold (lock);
            children.push_back (pid);
            if (! worker.joinable())
                worker = std::thread ([this] { run(); });
            wake.notify_all();
        }

    private:
        void run()
        {
            std::unique_lock hold (lock);
            while (! stopping)
            {
                std::erase_if (children, [] (pid_t pid) { return ::waitpid (pid, nullptr, WNOHANG) != 0; });
                if (children.empty())
                    wake.wait (hold, [this] { return stopping || ! children.empty(); });
                else
                    wake.wait_for (hold, std::chrono::milliseconds (200), [this] { return stopping; });
            }
        }

        std::mutex lock;
        std::condition_variable wake;
        std::vector<pid_t> children;
        bool stopping = false;
        std::thread worker;
    };
} // namespace

bool launch (const juce::String& text)
{
    static Reaper reaper;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;
    // Our descriptors (the log, the web helper's pipes, audio devices) stay ours.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    std::string program = "xdg-open", argument = text.toStdString();
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    const int result = posix_spawnp (&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    if (result != 0)
        return false;
    reaper.watch (pid);
    return true;
}
} // namespace kd
