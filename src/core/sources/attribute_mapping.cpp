#include "sources/attribute_mapping.h"

#include "common/json_text.h"
#include "sources/marks.h"
#include "sources/value_store.h"

#include <QString>

namespace korval {

using nlohmann::ordered_json;

namespace {

inline constexpr const char* ALL_FIELDS = "ALL";
inline constexpr const char* BAD_SETTINGS = "Некорректные настройки.";

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

std::vector<std::string> split_parts(const std::string& spec) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = spec.find('=', at);
        parts.push_back(trimmed(spec.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return parts;
}

}  // namespace

std::vector<AttributeSpec> parse_attribute_specs(const std::vector<std::string>& specs) {
    std::vector<AttributeSpec> parsed;
    for (const std::string& text : specs) {
        if (trimmed(text).empty()) continue;
        const std::vector<std::string> parts = split_parts(text);
        if (parts.size() > 3) throw QueryRunError(BAD_SETTINGS);
        AttributeSpec spec;
        if (parts.size() == 1 && parts[0] == ALL_FIELDS) {
            spec.kind = AttributeSpec::Kind::All;
            parsed.push_back(spec);
            continue;
        }
        spec.field = parts[0];
        spec.name = parts.size() >= 2 ? parts[1] : parts[0];
        if (parts.size() == 3) spec.default_value = parts[2];
        if (parts.size() >= 2 && spec.name.size() > 1 && spec.name.front() == SYMBOL_ENV_VARIABLE) {
            spec.kind = AttributeSpec::Kind::StoredValue;
            spec.name = spec.name.substr(1);
        }
        parsed.push_back(spec);
    }
    return parsed;
}

AnswerRows map_attributes(const AnswerRows& rows, const std::vector<std::string>& specs, const std::string& node_type,
                          const std::string& obj_name, ValueStore& values) {
    const std::vector<AttributeSpec> parsed = parse_attribute_specs(specs);
    bool all = false;
    for (const AttributeSpec& spec : parsed) all = all || spec.kind == AttributeSpec::Kind::All;
    AnswerRows result = AnswerRows::array();
    for (const ordered_json& row : rows) {
        const ordered_json empty = ordered_json::object();
        const ordered_json& fields = row.is_object() ? row : empty;
        ordered_json mapped = all ? fields : ordered_json::object();
        const auto value_of = [&](const AttributeSpec& spec) -> ordered_json {
            const auto found = fields.find(spec.field);
            return found != fields.end() ? *found : ordered_json(spec.default_value);
        };
        for (const AttributeSpec& spec : parsed) {
            if (spec.kind == AttributeSpec::Kind::Attribute) mapped[spec.name] = value_of(spec);
        }
        const auto own_type = fields.find(answer_keys::NODE_TYPE);
        mapped[answer_keys::NODE_TYPE] = own_type != fields.end() ? *own_type : ordered_json(node_type);
        for (const AttributeSpec& spec : parsed) {
            if (spec.kind == AttributeSpec::Kind::StoredValue) values.set(spec.name, json_text_utf8(value_of(spec)));
        }
        if (!obj_name.empty()) {
            const auto name = fields.find(obj_name);
            if (name != fields.end()) mapped[answer_keys::TAG] = *name;
        }
        result.push_back(std::move(mapped));
    }
    return result;
}

}  // namespace korval
