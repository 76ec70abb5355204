#pragma once
// The attribute rules of API and program templates: which answer fields become which
// attributes of the created nodes, with defaults, "ALL" for every field, and "field=$NAME" for a
// value kept in the value store for later queries.

#include "sources/query_executor.h"

#include <string>
#include <vector>

namespace korval {

class ValueStore;

struct AttributeRule {
    enum class Kind { All, Attribute, StoredValue };
    Kind kind = Kind::Attribute;
    std::string field;
    // The attribute's name, or for StoredValue the value store's name (without "$").
    std::string name;
    // "" when the rule has none.
    std::string default_value;
};

// Throws QueryRunError "Некорректные настройки." for a rule of four or more parts. Blank
// rules are left out.
std::vector<AttributeRule> parse_attribute_rules(const std::vector<std::string>& rules);

// Each answer row becomes one result row: every field when "ALL" is among the rules, then
// the mapped attributes (a missing field takes its default), "NODE_TYPE" from the row or else
// `node_type`, the stored values, and "TAG" from the field `obj_name` when the row has it.
AnswerRows map_attributes(const AnswerRows& rows, const std::vector<std::string>& rules, const std::string& node_type,
                          const std::string& obj_name, ValueStore& values);

}  // namespace korval
