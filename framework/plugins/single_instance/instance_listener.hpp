#pragma once

// The running copy's side of the single-instance socket: a thread that
// accepts connections, takes each second launch and passes it on.
//
// Thread safety: `on_launch` runs on the listener's own thread. The
// destructor stops the thread, closes the socket and removes its file.

#include <filesystem>
#include <functional>
#include <thread>

#include "plugins/single_instance/instance_socket.hpp"

namespace framework::plugins {

using LaunchHandler = std::function<void(SecondLaunch)>;

class InstanceListener {
  public:
    static Result<std::unique_ptr<InstanceListener>> start(UniqueFd listener,
                                                           std::filesystem::path socket_path,
                                                           LaunchHandler on_launch);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

  private:
    InstanceListener(UniqueFd listener,
                     UniqueFd wake,
                     std::filesystem::path socket_path,
                     LaunchHandler on_launch);
    void run();
    void serve(int connection);
    void remove_socket_file();

    UniqueFd m_listener;
    UniqueFd m_wake;  // an eventfd; written to stop the thread
    std::filesystem::path m_socket_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    LaunchHandler m_on_launch;
    std::thread m_thread;
};

}  // namespace framework::plugins
