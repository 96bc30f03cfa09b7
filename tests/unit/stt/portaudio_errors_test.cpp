/*
 * Checks the user-facing text chosen for a PortAudio error code together with the step, building
 * or starting a stream, at which it occurred. One table drives the test, and a failing row prints
 * its code.
 */
#include "portaudio_errors.hpp"

#include <gtest/gtest.h>
#include <portaudio.h>

namespace {

using vyx_stt::PortAudioStep;

TEST(PortAudioErrorsTest, MapToTheAudioLayerTexts) {
    struct Case {
        PaError error;
        PortAudioStep step;
        const char* text;
    };
    // The step matters: paDeviceUnavailable has one text for Build and another for Start. Three
    // different format errors share one text. Codes without a text of their own, here memory and
    // timeout, get a general prefix followed by PortAudio's message.
    const Case cases[] = {
        {paDeviceUnavailable, PortAudioStep::Build,
         "The requested device is no longer available. For example, it has been unplugged."},
        {paInvalidSampleRate, PortAudioStep::Build,
         "The requested stream configuration is not supported by the device."},
        {paInvalidChannelCount, PortAudioStep::Build,
         "The requested stream configuration is not supported by the device."},
        {paSampleFormatNotSupported, PortAudioStep::Build,
         "The requested stream configuration is not supported by the device."},
        {paInvalidDevice, PortAudioStep::Build,
         "The requested device does not support this capability (invalid argument)"},
        {paDeviceUnavailable, PortAudioStep::Start,
         "the device associated with the stream is no longer available"},
        {paInsufficientMemory, PortAudioStep::Build,
         "A backend-specific error has occurred: Insufficient memory"},
        {paTimedOut, PortAudioStep::Start, "A backend-specific error has occurred: Wait timed out"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vyx_stt::portaudio_error_text(c.error, c.step), c.text) << c.error;
    }
}

}  // namespace
