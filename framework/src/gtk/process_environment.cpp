#include "gtk/process_environment.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace framework::gtk {

namespace {

// Every array and entry ever published, so that none is freed under a reader.
struct Published {
    std::mutex changing;
    std::vector<std::unique_ptr<char*[]>> arrays;
    std::vector<std::unique_ptr<std::string>> entries;
};

Published& published() {
    // Never destroyed: a library thread may still read the environment during exit.
    static auto* all = new Published;
    return *all;
}

bool names(const char* entry, std::string_view name) {
    const std::string_view text(entry);
    return text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=';
}

// The current entries but those of `name`, then `added` when there is one.
void publish(std::string_view name, std::unique_ptr<std::string> added) {
    Published& all = published();
    const std::lock_guard lock(all.changing);
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!names(*entry, name))
            entries.push_back(*entry);
    if (added)
        entries.push_back(added->data());
    auto array = std::make_unique<char*[]>(entries.size() + 1);
    for (std::size_t index = 0; index < entries.size(); ++index)
        array[index] = entries[index];
    array[entries.size()] = nullptr;
    __atomic_store_n(&environ, array.get(), __ATOMIC_RELEASE);
    all.arrays.push_back(std::move(array));
    if (added)
        all.entries.push_back(std::move(added));
}

}  // namespace

void publish_environment_variable(std::string_view name, std::string_view value) {
    publish(name, std::make_unique<std::string>(std::string(name) + "=" + std::string(value)));
}

void withdraw_environment_variable(std::string_view name) {
    publish(name, nullptr);
}

}  // namespace framework::gtk
