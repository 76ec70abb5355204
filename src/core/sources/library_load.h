#pragma once
// A client library loaded at run time, once per process and library name: the table of its calls,
// or why it could not be loaded. Later asks get the same answer without touching the disk again.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace korval {

template <typename Api>
struct LibraryLoad {
    Api api{};
    bool loaded = false;
    std::string why;
};

// `load(library)` gives a LibraryLoad<Api>; it runs at most once per library name.
template <typename Api, typename Load>
const Api* load_library_once(const std::string& library, Load&& load, std::string* why) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LibraryLoad<Api>>> loads;
    const std::lock_guard lock(mutex);
    auto& entry = loads[library];
    if (!entry) entry = std::make_unique<LibraryLoad<Api>>(load(library));
    if (!entry->loaded) {
        if (why) *why = entry->why;
        return nullptr;
    }
    return &entry->api;
}

}  // namespace korval
