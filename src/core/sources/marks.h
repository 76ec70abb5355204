#pragma once
// Characters that change what a name means when it starts with them.

namespace korval {

// A template or script hidden from every menu; scripts and checks still run it by name.
inline constexpr char SYMBOL_HIDE_FUNCTION_IN_MENU = '#';
// A check step whose answers go into the nodes' attributes instead of making nodes.
inline constexpr char SCRIPT_FUNCTION_TO_ATTRIBUTES = '@';
// A placeholder, answer column or attribute entry naming a value of the value store.
inline constexpr char SYMBOL_ENV_VARIABLE = '$';
// A script or check step that fills the named attribute by the type's own extraction rules.
inline constexpr char SYMBOL_AUTOPARSING_ATTRIBUTES = '$';
// A placeholder whose node attribute holds the key of a secret value.
inline constexpr char SYMBOL_SECRET_VARIABLE = '%';
// The old step-name prefix for a filtering step; read only when old settings files are brought up to date.
inline constexpr char SYMBOL_FILTER_FUNCTION = '?';
// Separates the items of a list field (groups, attributes, arguments) edited as one line.
inline constexpr const char* ATTRIBUTE_DELIMETER = "&";
// Separates the fields of a template written as one line.
inline constexpr const char* DBMS_QUERY_NAME_DELIMITER = "&&";

}  // namespace korval
