#pragma once
// Single-file storage: the interface through which graph files are read and written, keyed by text.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace korval {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AbstractStorage {
public:
    virtual ~AbstractStorage() = default;
    // The stored mapping; throws StorageError when there is none or it cannot be read.
    virtual nlohmann::ordered_json load(const std::string& key) = 0;
    virtual void save(const nlohmann::ordered_json& data, const std::string& key) = 0;
    // Stores a document given as JSON text; a storage that keeps text writes it as it is.
    virtual void save_text(const std::string& text, const std::string& key);
    virtual void clear(const std::string& key) = 0;
    // Whether something is stored under the key (a readable file or not).
    virtual bool contains(const std::string& key);
    // Puts what is stored under `from` in place of `to` (replacing it) and frees `from`.
    virtual void move(const std::string& from, const std::string& to);
};

// The key is a file path (UTF-8). Files are JSON with every non-ASCII character escaped as \u,
// written atomically; reading skips bytes that are not UTF-8.
class FileStorage final : public AbstractStorage {
public:
    nlohmann::ordered_json load(const std::string& key) override;
    void save(const nlohmann::ordered_json& data, const std::string& key) override;
    void save_text(const std::string& text, const std::string& key) override;
    // Deletes the file if it exists.
    void clear(const std::string& key) override;
    bool contains(const std::string& key) override;
    // A rename within the filesystem: the target is replaced in one step.
    void move(const std::string& from, const std::string& to) override;
};

}  // namespace korval
