#pragma once

// PortAudio's failures in the audio layer's own words. Thread-safe (pure,
// apart from PortAudio's last host error for unanticipated host failures).

#include <string>

namespace vyx_stt {

enum class PortAudioStep { Build, Start };

[[nodiscard]] std::string portaudio_error_text(int error, PortAudioStep step);

}  // namespace vyx_stt
