/*
 * Makes the GLib default context the UI thread and lets other threads hand it tasks. An accepted
 * task becomes an idle source that run_posted runs once and free_posted frees, run or not.
 * m_pending holds the sources not yet freed, so that drop_pending can destroy the leftovers when
 * the loop ends; m_mutex guards it and m_ended.
 */
#include "gtk/main_loop.hpp"

#include <cstdio>
#include <exception>
#include <vector>

namespace framework::gtk {

struct MainLoop::Posted {
    MainLoop* loop;
    GSource* source;
    MainTask task;
};

MainLoop::MainLoop()
    : m_loop(g_main_loop_new(nullptr, FALSE)), m_owner(std::this_thread::get_id()) {}

MainLoop::~MainLoop() {
    drop_pending();
    g_main_loop_unref(m_loop);
}

int MainLoop::run() {
    g_main_loop_run(m_loop);
    drop_pending();
    return m_exit_code;
}

void MainLoop::quit(int exit_code) {
    m_exit_code = exit_code;
    g_main_loop_quit(m_loop);
}

bool MainLoop::is_main_thread() const {
    return std::this_thread::get_id() == m_owner;
}

bool MainLoop::post(MainTask task) {
    std::lock_guard lock(m_mutex);
    // Tested under the lock that drop_pending sets it with, so no task slips in behind the final
    // sweep.
    if (m_ended)
        return false;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    auto* posted = new Posted{this, source, std::move(task)};
    g_source_set_callback(source, &MainLoop::run_posted, posted, &MainLoop::free_posted);
    m_pending.insert(g_source_ref(source));
    g_source_attach(source, nullptr);
    g_source_unref(source);
    return true;
}

gboolean MainLoop::run_posted(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    try {
        posted->task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[framework] task on the main thread failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "[framework] task on the main thread failed\n");
    }
    return G_SOURCE_REMOVE;
}

void MainLoop::free_posted(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    MainLoop* loop = posted->loop;
    GSource* source = posted->source;
    // Deleted before locking: a captured object's destructor may call post(), which takes the same
    // non-recursive mutex.
    delete posted;
    std::lock_guard lock(loop->m_mutex);
    // Whoever removes the entry drops its reference; after drop_pending has cleared the set, this
    // finds nothing.
    if (loop->m_pending.erase(source) > 0)
        g_source_unref(source);
}

void MainLoop::drop_pending() {
    std::vector<GSource*> pending;
    {
        // The lock ends before the sources are destroyed, because free_posted takes it again.
        std::lock_guard lock(m_mutex);
        m_ended = true;
        pending.assign(m_pending.begin(), m_pending.end());
        m_pending.clear();
    }
    // Destroying a source runs its destroy-notify, which frees the task unrun
    // (breaking any promise it holds).
    for (GSource* source : pending) {
        g_source_destroy(source);
        g_source_unref(source);
    }
}

}  // namespace framework::gtk
