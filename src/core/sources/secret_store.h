#pragma once
// Secret values typed for a query's "%" parameters. A node never holds the value, only the key it is
// kept under here, so graph files and autosaves carry no secret. Keys are a keyed hash under a random
// key made for each store, never a plain hash of the value: a saved graph gives nothing to guess a
// secret against, and a key from an earlier run finds nothing (the placeholder then fills empty text).
// The store lives in memory only; the graph owns one.

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korval {

class SecretStore {
public:
    SecretStore();

    // Keeps the value and returns its key; the same value gives the same key within one store.
    std::string put(std::string_view value);
    // The value kept under the key, absent for an unknown key.
    std::optional<std::string> value(std::string_view key) const;
    bool contains(std::string_view key) const;
    std::size_t size() const;
    void clear();

private:
    std::array<unsigned char, 32> m_run_key{};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace korval
