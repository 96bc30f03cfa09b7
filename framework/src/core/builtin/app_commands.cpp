// The application commands beyond its identity.

#include "core/builtin/common.hpp"

namespace framework::detail {

void register_app_extra_commands(CommandRegistry& registry) {
    registry.add("app", "supports_multiple_windows",
                 answering([](const CommandCall&) -> Result<Json> { return Json(true); }));
    // The program runs from its build or install tree, not from a package
    // bundle of a known kind.
    registry.add("app", "bundle_type",
                 answering([](const CommandCall&) -> Result<Json> { return Json(nullptr); }));
    // App-level listeners serve mobile plugins' events (a back button); no
    // such event exists here, so there is nothing to register.
    registry.add("app", "register_listener", answering([](const CommandCall& call) -> Result<Json> {
                     if (auto event = required_arg<std::string>(call, "event"); !event)
                         return fail(std::move(event.error()));
                     return Json(nullptr);
                 }));
    registry.add("app", "remove_listener", answering([](const CommandCall& call) -> Result<Json> {
                     if (auto event = required_arg<std::string>(call, "event"); !event)
                         return fail(std::move(event.error()));
                     return Json(nullptr);
                 }));
}

}  // namespace framework::detail
