#include "extraction/name_resources.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace korval {

namespace {

QSet<QString> string_set(const nlohmann::json& array, const char* key) {
    if (!array.is_array()) throw std::runtime_error(std::string("surnames.json: \"") + key + "\" is not a list");
    QSet<QString> out;
    out.reserve(static_cast<int>(array.size()));
    for (const auto& item : array)
        if (item.is_string()) out.insert(QString::fromStdString(item.get<std::string>()));
    return out;
}

std::mutex g_mutex;
NameResources g_resources;

}  // namespace

NameLists decode_name_lists(const QByteArray& file_content) {
    QByteArray base64 = file_content.trimmed();
    std::reverse(base64.begin(), base64.end());
    const QByteArray json_text = QByteArray::fromBase64(base64);
    const auto json = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("SURNAMES") || !json.contains("NAMES"))
        throw std::runtime_error("surnames.json: the file is damaged");
    return {string_set(json["SURNAMES"], "SURNAMES"), string_set(json["NAMES"], "NAMES")};
}

QByteArray encode_name_lists(const NameLists& lists) {
    auto sorted_array = [](const QSet<QString>& set) {
        QStringList items(set.begin(), set.end());
        items.sort();
        nlohmann::json array = nlohmann::json::array();
        for (const QString& s : items) array.push_back(s.toStdString());
        return array;
    };
    const nlohmann::json json = {{"SURNAMES", sorted_array(lists.surnames)}, {"NAMES", sorted_array(lists.names)}};
    QByteArray base64 = QByteArray::fromStdString(json.dump()).toBase64();
    std::reverse(base64.begin(), base64.end());
    return base64;
}

NameLists read_name_lists(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Не найден файл списков фамилий и имен " + path.toStdString());
    return decode_name_lists(file.readAll());
}

const NameResources& name_resources() {
    std::lock_guard lock(g_mutex);
    return g_resources;
}

void set_name_resources(NameResources resources) {
    std::lock_guard lock(g_mutex);
    g_resources = std::move(resources);
}

}  // namespace korval
