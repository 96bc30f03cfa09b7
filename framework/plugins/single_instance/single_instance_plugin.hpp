#pragma once

// The "single-instance" plugin: one running copy per user. The first process
// listens on a Unix socket in $XDG_RUNTIME_DIR/<dir name>/ (0700; the socket
// 0600), or in the fallback folder when there is no runtime folder. A later
// launch hands its argument list and working directory to the running copy
// during the build (before any window exists) and ends with status 0; the
// running copy calls the callback on its main thread.
//
// Thread safety: built and set up on the main thread; the callback runs on
// the main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app_handle.hpp"
#include "framework/plugin.hpp"

namespace framework::plugins {

class InstanceListener;

inline constexpr std::string_view SINGLE_INSTANCE_PLUGIN_NAME = "single-instance";

// The second launch's arguments (its program first) and working directory.
using SecondInstanceCallback = std::function<
    void(const AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;

struct SingleInstanceOptions {
    // Used when XDG_RUNTIME_DIR is unset or not a folder (e.g. the state folder).
    std::filesystem::path fallback_dir;
    // The folder below XDG_RUNTIME_DIR; empty: the product name in lower
    // case with every run of other characters than letters and digits as "-"
    // ("Brimly Tessaro" gives "brimly-tessaro").
    std::string dir_name;
};

class SingleInstancePlugin final : public Plugin {
  public:
    SingleInstancePlugin(SecondInstanceCallback callback, SingleInstanceOptions options);
    ~SingleInstancePlugin() override;

    [[nodiscard]] std::string_view name() const override { return SINGLE_INSTANCE_PLUGIN_NAME; }
    // Claims the socket, or hands this launch over and ends the process (0).
    Result<void> setup(const AppHandle& app) override;
    // On exit the socket is closed and removed, so a new launch starts afresh.
    void on_run_event(const AppHandle& app, const RunEvent& event) override;

  private:
    SecondInstanceCallback m_callback;
    SingleInstanceOptions m_options;
    std::unique_ptr<InstanceListener> m_listener;
};

// "Brimly Tessaro" -> "brimly-tessaro".
[[nodiscard]] std::string instance_dir_name(std::string_view product_name);

}  // namespace framework::plugins
