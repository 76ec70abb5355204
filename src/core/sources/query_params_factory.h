#pragma once
// Builds the typed view of a stored record by the kind of query it belongs to.

#include "sources/api_params.h"
#include "sources/query_params.h"
#include "sources/query_types.h"
#include "sources/script_params.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace korval {

// A query type that names no kind, or a kind that has no record view.
class QueryTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using QueryParams = std::variant<SQLParams, APIParams, AppParams, ScriptParams, MapperParams>;

class QueryParamsFactory {
public:
    // Database kinds give SQLParams, "API" APIParams, "App" AppParams, "Сценарии" ScriptParams,
    // "Встроенные" MapperParams. Throws QueryTypeError for a text that names no kind or a kind
    // without a view, SettingsValidationError for a record that does not fit its view.
    static QueryParams create(QueryTypes query_type, const std::string& query_name,
                              const nlohmann::ordered_json& record, const std::string& object_type = {});
    static QueryParams create(std::string_view query_type, const std::string& query_name,
                              const nlohmann::ordered_json& record, const std::string& object_type = {});
};

}  // namespace korval
