#pragma once

// The GLib main context as the framework's one UI thread.
//
// Thread safety: post() and is_main_thread() may be called from any thread;
// run() and quit() only on the thread that created the loop.

#include <glib.h>

#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace framework::gtk {

using MainTask = std::move_only_function<void()>;

class MainLoop {
  public:
    MainLoop();
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Runs until quit(); returns the exit code given to quit(). Tasks still
    // queued when it returns are destroyed unrun, and later posts fail.
    int run();
    void quit(int exit_code);

    [[nodiscard]] bool is_main_thread() const;

    // Queues `task` to run once on the main thread. The closure lives on the
    // heap until GLib drops its source (the destroy-notify frees it, run or
    // not). False, with the task destroyed, once the loop has ended.
    bool post(MainTask task);

  private:
    struct Posted;
    static gboolean run_posted(gpointer data);
    static void free_posted(gpointer data);
    void drop_pending();

    GMainLoop* m_loop;
    std::thread::id m_owner;
    int m_exit_code = 0;
    std::mutex m_mutex;
    bool m_ended = false;
    std::unordered_set<GSource*> m_pending;  // each holds a reference
};

}  // namespace framework::gtk
