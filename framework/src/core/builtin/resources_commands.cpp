// The resource table and the command that closes a resource.

#include "core/builtin/resources.hpp"

namespace framework::detail {

namespace {
// Kept as managed state so the table lives and dies with the application.
struct ResourceState {
    // Holds the application's one resource table and turns the numbers a page sends into entries
    // of it. The shared pointer lets the state object be handed to the application while
    // references from ResourceTable::of keep pointing at the same table.
    std::shared_ptr<ResourceTable> table = std::make_shared<ResourceTable>();
};
}  // namespace

// The first call stores an empty table; later calls find that one.
ResourceTable& ResourceTable::of(const CommandCall& call) {
    if (auto state = call.app.try_state<ResourceState>())
        return *state->table;
    call.app.manage(ResourceState{});
    return *call.app.try_state<ResourceState>()->table;
}

ResourceId ResourceTable::add(Resource resource) {
    // Numbers count up from 1 and closing one doesn't give it back.
    const ResourceId rid = m_next++;
    m_resources.emplace(rid, std::move(resource));
    return rid;
}

Result<ResourceId> rid_arg(const CommandCall& call, std::string_view key) {
    auto rid = required_arg<std::uint64_t>(call, key);
    if (!rid)
        return fail(std::move(rid.error()));
    // Read as 64 bits so that a larger number is refused; the cast alone would turn 4294967297
    // into 1.
    if (*rid > UINT32_MAX)
        return fail(ResourceTable::invalid_rid_text(0));
    return static_cast<ResourceId>(*rid);
}

Result<std::shared_ptr<ImageResource>> image_arg(const CommandCall& call, std::string_view key) {
    auto rid = optional_arg<std::uint64_t>(call, key);
    if (!rid)
        return fail(std::move(rid.error()));
    // A missing image is a success holding a null pointer, which callers must test for.
    if (!*rid)
        return std::shared_ptr<ImageResource>();
    return ResourceTable::of(call).get<ImageResource>(static_cast<ResourceId>(**rid));
}

void register_resource_commands(CommandRegistry& registry) {
    registry.add("resources", "close", answering([](const CommandCall& call) -> Result<Json> {
                     auto rid = rid_arg(call);
                     if (!rid)
                         return fail(std::move(rid.error()));
                     // This drops the table's own reference; a tray that shares the image or menu
                     // still keeps it alive.
                     if (!ResourceTable::of(call).close(*rid))
                         return fail(ResourceTable::invalid_rid_text(*rid));
                     return Json(nullptr);
                 }));
    register_image_commands(registry);
    register_menu_commands(registry);
    register_tray_commands(registry);
}

}  // namespace framework::detail
