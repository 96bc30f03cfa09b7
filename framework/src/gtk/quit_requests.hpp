#pragma once

// The desktop's ways to ask the app to quit besides its own quit item: Ctrl+Q
// in any of its windows, and the signals that end a process politely (SIGTERM,
// SIGINT, SIGHUP). Each calls back on the main thread, so the app ends the
// orderly way (its children ended, its sockets removed) instead of dying where
// it stands.
//
// Main thread only.

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <memory>

namespace framework::gtk {

using QuitRequest = std::function<void()>;

// Ctrl+Q in `window` calls `on_quit`, before the page sees the key. The window
// owns the shortcut.
void add_quit_shortcut(GtkWindow* window, QuitRequest on_quit);

// While it lives, each of the signals calls `on_quit` from the default main
// context instead of ending the process; once it is gone they end the process
// again, so an exit that is already under way cannot be held up by them.
class QuitSignals {
  public:
    explicit QuitSignals(QuitRequest on_quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    std::unique_ptr<QuitRequest> m_on_quit;
    std::array<guint, 3> m_sources{};
};

}  // namespace framework::gtk
