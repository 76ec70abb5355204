/*
 * Reads and writes the surname and first-name file, and publishes the process-wide NameResources.
 * The file is a JSON object with SURNAMES and NAMES arrays, base64-encoded and then byte-reversed.
 * Decoding reverses first and then reads the base64. name_resources reads through an atomic
 * pointer without locking. set_name_resources appends under a mutex and then swaps the pointer,
 * never freeing earlier objects.
 */
#include "extraction/name_resources.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace korval {

namespace {

// A non-array value throws with the key's name; non-string items in an array are dropped silently.
QSet<QString> string_set(const nlohmann::json& array, const char* key) {
    if (!array.is_array()) throw std::runtime_error(std::string("surnames.json: \"") + key + "\" is not a list");
    QSet<QString> out;
    out.reserve(static_cast<int>(array.size()));
    for (const auto& item : array)
        if (item.is_string()) out.insert(QString::fromStdString(item.get<std::string>()));
    return out;
}

// Readers (every name test of every worker) take no lock: a set installs a new immutable object and
// the earlier ones are kept, since a reader may still hold a reference to one. Sets are rare (start-up,
// tests), so nothing is worth freeing.
const NameResources g_empty;
std::mutex g_set_mutex;
std::vector<std::unique_ptr<const NameResources>> g_installed;
std::atomic<const NameResources*> g_current{&g_empty};

}  // namespace

NameLists decode_name_lists(const QByteArray& file_content) {
    // Surrounding whitespace such as a trailing newline is removed before reversing; otherwise it
    // would land at the front of the base64 text.
    QByteArray base64 = file_content.trimmed();
    std::reverse(base64.begin(), base64.end());
    const QByteArray json_text = QByteArray::fromBase64(base64);
    // With exceptions off, invalid JSON comes back as a discarded value, which is turned into the
    // runtime_error below.
    const auto json = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("SURNAMES") || !json.contains("NAMES"))
        throw std::runtime_error("surnames.json: the file is damaged");
    return {string_set(json["SURNAMES"], "SURNAMES"), string_set(json["NAMES"], "NAMES")};
}

QByteArray encode_name_lists(const NameLists& lists) {
    auto sorted_array = [](const QSet<QString>& set) {
        // Sorting makes the output independent of QSet iteration order, so equal lists always
        // encode to equal bytes.
        QStringList items(set.begin(), set.end());
        items.sort();
        nlohmann::json array = nlohmann::json::array();
        for (const QString& s : items) array.push_back(s.toStdString());
        return array;
    };
    const nlohmann::json json = {{"SURNAMES", sorted_array(lists.surnames)}, {"NAMES", sorted_array(lists.names)}};
    QByteArray base64 = QByteArray::fromStdString(json.dump()).toBase64();
    // The bytes are reversed after encoding, matching decode_name_lists, which reverses before
    // decoding.
    std::reverse(base64.begin(), base64.end());
    return base64;
}

NameLists read_name_lists(const QString& path) {
    QFile file(path);
    // A missing file is reported apart from one that exists but cannot be opened.
    if (!file.exists()) throw std::runtime_error("Не найден файл списков фамилий и имен " + path.toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Не удалось прочитать файл списков фамилий и имен " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    try {
        return decode_name_lists(file.readAll());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("Файл списков фамилий и имен поврежден (" + std::string(e.what()) +
                                 "): " + path.toStdString());
    }
}

// Before any set this is g_empty. The acquire load pairs with the release store in
// set_name_resources, so a reader sees a fully built object.
const NameResources& name_resources() { return *g_current.load(std::memory_order_acquire); }

void set_name_resources(NameResources resources) {
    std::lock_guard lock(g_set_mutex);
    // Each installed object lives until the process ends, so references returned earlier stay
    // valid after later sets.
    g_installed.push_back(std::make_unique<const NameResources>(std::move(resources)));
    // The pointer is published only after the object is owned by g_installed.
    g_current.store(g_installed.back().get(), std::memory_order_release);
}

}  // namespace korval
