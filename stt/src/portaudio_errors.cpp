/*
 * Turns PortAudio error codes into the audio layer's texts. The step decides the mapping, because
 * an unavailable device reads differently when a stream is opened and when it is started; codes
 * without a text of their own get PortAudio's wording.
 */
#include "portaudio_errors.hpp"

#include <portaudio.h>

#include "audio_layer.hpp"

namespace vyx_stt {
namespace {

std::string backend_text(PaError error) {
    if (error == paUnanticipatedHostError) {
        // This code only says that the host system failed; the actual text sits in the last host
        // error, which may be absent or empty.
        const PaHostErrorInfo* info = Pa_GetLastHostErrorInfo();
        if (info != nullptr && info->errorText != nullptr && info->errorText[0] != '\0') {
            return audio_error::backend_specific(info->errorText);
        }
    }
    return audio_error::backend_specific(Pa_GetErrorText(error));
}

std::string build_error_text(PaError error) {
    switch (error) {
        case paDeviceUnavailable:
            return std::string(audio_error::DEVICE_NOT_AVAILABLE);
        case paInvalidChannelCount:
        case paInvalidSampleRate:
        case paSampleFormatNotSupported:
        case paBadIODeviceCombination:
            return std::string(audio_error::STREAM_CONFIG_NOT_SUPPORTED);
        case paInvalidDevice:
        case paInvalidFlag:
        case paIncompatibleHostApiSpecificStreamInfo:
            return std::string(audio_error::INVALID_ARGUMENT);
        default:
            return backend_text(error);
    }
}

}  // namespace

std::string portaudio_error_text(int error, PortAudioStep step) {
    if (step == PortAudioStep::Start) {
        // The device was there when the stream was built, so now it counts as gone.
        if (error == paDeviceUnavailable) {
            return std::string(audio_error::STREAM_DEVICE_GONE);
        }
        return backend_text(error);
    }
    return build_error_text(error);
}

}  // namespace vyx_stt
