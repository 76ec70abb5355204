/*
 * Turns attribute rule texts into AttributeRule records and applies them to answer rows.
 * map_attributes parses the rules once and then builds each result row in a fixed order: every
 * field when an ALL rule is present, then the mapped attributes, NODE_TYPE, the stored values and
 * finally TAG. Stored values are written into the shared ValueStore as each row is handled, in row
 * order.
 */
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

// Splits on every '=' and trims each part, keeping empty parts. A text without '=' gives one part,
// and "a=b=" gives three parts, the last one empty.
std::vector<std::string> split_parts(const std::string& rule) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = rule.find('=', at);
        parts.push_back(trimmed(rule.substr(at, next == std::string::npos ? std::string::npos : next - at)));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return parts;
}

}  // namespace

std::vector<AttributeRule> parse_attribute_rules(const std::vector<std::string>& rules) {
    std::vector<AttributeRule> parsed;
    for (const std::string& text : rules) {
        if (trimmed(text).empty()) continue;
        const std::vector<std::string> parts = split_parts(text);
        if (parts.size() > 3) throw QueryRunError(BAD_SETTINGS);
        AttributeRule rule;
        // The match is exact and case-sensitive after trimming; "ALL=x" has two parts and becomes
        // an ordinary attribute x read from the field ALL.
        if (parts.size() == 1 && parts[0] == ALL_FIELDS) {
            rule.kind = AttributeRule::Kind::All;
            parsed.push_back(rule);
            continue;
        }
        rule.field = parts[0];
        // With one part the field and the name are the same, so "phone" maps field phone to
        // attribute phone with the default "".
        rule.name = parts.size() >= 2 ? parts[1] : parts[0];
        if (parts.size() == 3) rule.default_value = parts[2];
        // The marker counts only with an explicit name longer than the marker itself: "id=$TOKEN"
        // stores field id under TOKEN, while "id=$" and a lone "$X" stay plain attributes.
        if (parts.size() >= 2 && rule.name.size() > 1 && rule.name.front() == SYMBOL_ENV_VARIABLE) {
            rule.kind = AttributeRule::Kind::StoredValue;
            rule.name = rule.name.substr(1);
        }
        parsed.push_back(rule);
    }
    return parsed;
}

AnswerRows map_attributes(const AnswerRows& rows, const std::vector<std::string>& rules, const std::string& node_type,
                          const std::string& obj_name, ValueStore& values) {
    const std::vector<AttributeRule> parsed = parse_attribute_rules(rules);
    bool all = false;
    for (const AttributeRule& rule : parsed) all = all || rule.kind == AttributeRule::Kind::All;
    AnswerRows result = AnswerRows::array();
    for (const ordered_json& row : rows) {
        const ordered_json empty = ordered_json::object();
        // A row that is not an object is read as empty, so it still yields a row holding NODE_TYPE
        // and the rule defaults.
        const ordered_json& fields = row.is_object() ? row : empty;
        ordered_json mapped = all ? fields : ordered_json::object();
        const auto value_of = [&](const AttributeRule& rule) -> ordered_json {
            const auto found = fields.find(rule.field);
            // A missing field becomes its default as a JSON string, so a default of 0 arrives as
            // the text "0", not a number.
            return found != fields.end() ? *found : ordered_json(rule.default_value);
        };
        for (const AttributeRule& rule : parsed) {
            if (rule.kind == AttributeRule::Kind::Attribute) mapped[rule.name] = value_of(rule);
        }
        const auto own_type = fields.find(answer_keys::NODE_TYPE);
        // Assigned after the attribute rules, so it overrides any rule whose name is NODE_TYPE.
        mapped[answer_keys::NODE_TYPE] = own_type != fields.end() ? *own_type : ordered_json(node_type);
        for (const AttributeRule& rule : parsed) {
            // Stored values are kept as text through json_text_utf8; a missing field stores its
            // default text.
            if (rule.kind == AttributeRule::Kind::StoredValue) values.set(rule.name, json_text_utf8(value_of(rule)));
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
