/*
 * Joins two sources into one record for the page: what the shared Dictation reports about
 * recording and its model, and whether this machine can run the engine. dictation_state gathers
 * both, make_dictation_state merges them without reading anything itself, and
 * serialize_dictation_state turns the record into JSON.
 */
#include "dictation/dictation_state.hpp"

namespace dictation {

DictationState make_dictation_state(const vyx_stt::DictationStatus& status,
                                    const VoiceInputCompatibility& compatibility) {
    // The values are matched to the fields by position, so this order must follow the declaration
    // in DictationState; swapping two of the bools would still compile.
    return DictationState{
        status.recording,
        status.model_installed,
        status.model_verified,
        status.test_passed,
        status.download_in_progress,
        std::string(status.model_name),
        status.model_bytes,
        compatibility.supported,
        compatibility.device_summary,
        compatibility.compatibility_reason,
    };
}

DictationState dictation_state(vyx_stt::Dictation& dictation) {
    vyx_stt::DictationStatus status = dictation.status();
    return make_dictation_state(status, voice_input_compatibility());
}

// ordered_json keeps insertion order, so the order of these statements is the key order of the
// output.
nlohmann::ordered_json serialize_dictation_state(const DictationState& state) {
    nlohmann::ordered_json json;
    json["recording"] = state.recording;
    json["model_installed"] = state.model_installed;
    json["model_verified"] = state.model_verified;
    json["test_passed"] = state.test_passed;
    json["download_in_progress"] = state.download_in_progress;
    json["model_name"] = state.model_name;
    json["model_bytes"] = state.model_bytes;
    json["supported"] = state.supported;
    json["device_summary"] = state.device_summary;
    // The key is written even without a reason, as null, so a reader finds the same keys in each
    // answer.
    json["compatibility_reason"] = state.compatibility_reason
                                       ? nlohmann::ordered_json(*state.compatibility_reason)
                                       : nlohmann::ordered_json(nullptr);
    return json;
}

}  // namespace dictation
