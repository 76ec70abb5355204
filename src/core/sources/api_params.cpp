/*
 * Converts the stored form of an HTTP request template, an eight-item array, to APIParams and
 * back. from_record reads each position through a RecordReader and hands the nested
 * advanced_settings mapping to APIAdvancedSettings::from_json, which keeps defaults for missing
 * keys and reports wrongly typed ones through reader.wrong. to_record and to_json write every
 * field back, so a record that is read and rewritten always has the full mapping form.
 */
#include "sources/api_params.h"

namespace korval {

using nlohmann::ordered_json;

namespace {

// A missing key and a non-text value both give empty text, so username and password read as ""
// rather than failing.
std::string text_of(const ordered_json& mapping, const char* key) {
    const auto found = mapping.find(key);
    return found != mapping.end() && found->is_string() ? found->get<std::string>() : std::string();
}

TextPairs text_pairs(const RecordReader& reader, std::size_t index, const ordered_json& value, const char* key) {
    const std::string field = std::string("advanced_settings.") + key;
    // The container and each of its values must be text; the field is named with its
    // "advanced_settings." prefix so the report points at the nested key.
    if (!value.is_object()) reader.wrong(index, field.c_str(), "a mapping of text");
    TextPairs pairs;
    for (const auto& [name, item] : value.items()) {
        if (!item.is_string()) reader.wrong(index, field.c_str(), "a mapping of text");
        pairs.emplace_back(name, item.get<std::string>());
    }
    return pairs;
}

ordered_json pairs_json(const TextPairs& pairs) {
    ordered_json mapping = ordered_json::object();
    // Pairs keep their order, since ordered_json keeps insertion order.
    for (const auto& [name, value] : pairs) mapping[name] = value;
    return mapping;
}

}  // namespace

std::string APIAuth::username() const { return text_of(params, "username"); }
std::string APIAuth::password() const { return text_of(params, "password"); }

APIAdvancedSettings APIAdvancedSettings::from_json(const RecordReader& reader, std::size_t index) {
    const ordered_json& mapping = reader.mapping(index, "advanced_settings");
    APIAdvancedSettings settings;
    // Only keys that are present overwrite the defaults ("GET" and empty texts).
    const auto text = [&](const char* key, std::string& out) {
        const auto found = mapping.find(key);
        if (found == mapping.end()) return;
        if (!found->is_string()) reader.wrong(index, (std::string("advanced_settings.") + key).c_str(), "text");
        out = found->get<std::string>();
    };
    text("request_type", settings.request_type);
    text("body", settings.body);
    text("keyword", settings.keyword);
    if (const auto found = mapping.find("params"); found != mapping.end())
        settings.params = text_pairs(reader, index, *found, "params");
    if (const auto found = mapping.find("headers"); found != mapping.end())
        settings.headers = text_pairs(reader, index, *found, "headers");
    if (const auto found = mapping.find("auth_type"); found != mapping.end()) {
        if (found->is_string()) {  // files older than the mapping form hold the name alone
            settings.auth_type.name = found->get<std::string>();
        } else if (found->is_object()) {
            if (const auto name = found->find("name"); name != found->end() && name->is_string())
                settings.auth_type.name = name->get<std::string>();
            const auto params = found->find("params");
            if (params != found->end() && !params->is_null()) {
                if (!params->is_object()) reader.wrong(index, "advanced_settings.auth_type.params", "a mapping");
                // Stored whole; the entries are not checked, and username and password are read
                // later as text or "".
                settings.auth_type.params = *params;
            }
        } else {
            reader.wrong(index, "advanced_settings.auth_type", "a mapping");
        }
    }
    return settings;
}

ordered_json APIAdvancedSettings::to_json() const {
    // auth_type is always written in mapping form, so a record holding only the name comes back in
    // the newer shape.
    return {{"request_type", request_type},
            {"params", pairs_json(params)},
            {"headers", pairs_json(headers)},
            {"body", body},
            {"keyword", keyword},
            {"auth_type", {{"name", auth_type.name}, {"params", auth_type.params}}}};
}

// A new record: "GET", no params or headers, empty body and keyword, "NoAuth" with empty params.
ordered_json APIAdvancedSettings::new_record_json() { return APIAdvancedSettings().to_json(); }

APIParams APIParams::from_record(const RecordPlace& place, const ordered_json& record) {
    const RecordReader reader(place, record, RECORD_SIZE);
    APIParams params;
    // query_name comes from the record's place, not from the array, and to_record does not write
    // it back.
    params.query_name = place.name;
    // Positions 0 to 7 must match the order in to_record and RECORD_SIZE.
    params.query = reader.text(0, "query");
    params.node_type = reader.text(1, "node_type");
    params.obj_name = reader.text(2, "obj_name");
    params.attributes = reader.texts(3, "attributes");
    params.groups = reader.texts(4, "groups");
    params.note = reader.text(5, "note");
    params.advanced_settings = APIAdvancedSettings::from_json(reader, 6);
    params.icon_path = reader.text(7, "icon_path");
    return params;
}

ordered_json APIParams::to_record() const {
    return ordered_json::array(
        {query, node_type, obj_name, attributes, groups, note, advanced_settings.to_json(), icon_path});
}

}  // namespace korval
