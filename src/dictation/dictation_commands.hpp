#pragma once

// The bodies of the ten dictation commands, as plain functions over the shared
// `Dictation`; the dispatcher wires each to its command name. The blocking ones
// (start, stop, download, verify) belong on the blocking pool; the others are
// short and may wait only for the capture worker. Thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "dictation.hpp"
#include "dictation/voice_input_compatibility.hpp"

namespace dictation {

using Json = nlohmann::ordered_json;
using CommandResult = std::expected<Json, std::string>;
using CompatibilityCheck = std::function<VoiceInputCompatibility()>;
// Sends an event with its payload to every window.
using EventEmitter = std::function<void(std::string_view event, const Json& payload)>;

inline constexpr std::string_view DOWNLOAD_PROGRESS_EVENT = "dictation-download-progress";

// The shared state for the `models` folder of the state directory; starts the
// capture worker.
[[nodiscard]] std::expected<std::shared_ptr<vyx_stt::Dictation>, std::string>
create_dictation_for_state_dir(const std::filesystem::path& state_dir);

[[nodiscard]] const CompatibilityCheck& device_compatibility_check();

// `start_dictation`: the device gate runs on the task's own thread, the rest
// on the blocking pool.
[[nodiscard]] std::expected<void, std::string> start_dictation_gate(
    const VoiceInputCompatibility& compatibility);
[[nodiscard]] CommandResult start_dictation_job(
    vyx_stt::Dictation& dictation,
    const CompatibilityCheck& check = device_compatibility_check());

[[nodiscard]] CommandResult stop_dictation_job(vyx_stt::Dictation& dictation);

[[nodiscard]] CommandResult download_dictation_model_job(
    vyx_stt::Dictation& dictation,
    const EventEmitter& emit,
    const CompatibilityCheck& check = device_compatibility_check());

[[nodiscard]] CommandResult verify_dictation_model_job(
    vyx_stt::Dictation& dictation,
    const CompatibilityCheck& check = device_compatibility_check());

[[nodiscard]] CommandResult get_dictation_status(
    vyx_stt::Dictation& dictation,
    const CompatibilityCheck& check = device_compatibility_check());
[[nodiscard]] CommandResult cancel_dictation(vyx_stt::Dictation& dictation);
[[nodiscard]] CommandResult delete_dictation_model(
    vyx_stt::Dictation& dictation,
    const CompatibilityCheck& check = device_compatibility_check());
[[nodiscard]] CommandResult dictation_level(vyx_stt::Dictation& dictation);
[[nodiscard]] CommandResult mark_dictation_test_passed(
    vyx_stt::Dictation& dictation,
    const CompatibilityCheck& check = device_compatibility_check());
[[nodiscard]] CommandResult cancel_dictation_model_download(vyx_stt::Dictation& dictation);

// The progress event's payload and its sending; a failed send is ignored.
[[nodiscard]] Json download_progress_payload(std::uint64_t downloaded_bytes);
void emit_download_progress(const EventEmitter& emit, std::uint64_t downloaded_bytes);

// The level as the shortest number that reads back as the same 32-bit float;
// null when it is not finite.
[[nodiscard]] Json level_json(float level);

// The rejection of a blocking job of `command` that ended without a result.
[[nodiscard]] std::string job_failure_text(std::string_view command, std::string_view description);

// Runs a blocking job; anything it throws becomes the command's own
// "stopped unexpectedly" rejection.
[[nodiscard]] CommandResult run_blocking_job(std::string_view command,
                                             const std::function<CommandResult()>& job);

}  // namespace dictation
