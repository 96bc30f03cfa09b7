/*
 * Combines the model address and digest set by the build with the fixed size into one spec.
 */
#include "model_settings.hpp"

namespace vyx_stt {

const std::string_view DEFAULT_MODEL_URL = VYX_DEFAULT_MODEL_URL;
const std::string_view DEFAULT_MODEL_SHA256 = VYX_DEFAULT_MODEL_SHA256;

ModelSpec default_model_spec() {
    return ModelSpec{std::string(DEFAULT_MODEL_URL), DEFAULT_MODEL_BYTES,
                     std::string(DEFAULT_MODEL_SHA256)};
}

}  // namespace vyx_stt
