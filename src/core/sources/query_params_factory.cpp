/*
 * Builds the typed view of a stored record from its query kind, so a caller with a kind and a raw
 * record gets one QueryParams variant. The text overload resolves the kind and hands over to the
 * enum overload.
 */
#include "sources/query_params_factory.h"

namespace korval {

namespace query_type_messages {
inline constexpr const char* UNKNOWN = "Неизвестный тип запроса: ";
inline constexpr const char* UNSUPPORTED = "Неподдерживаемый тип запроса: ";
}  // namespace query_type_messages

QueryParams QueryParamsFactory::create(QueryTypes query_type, const std::string& query_name,
                                       const nlohmann::ordered_json& record, const std::string& object_type) {
    // The kind's text becomes the section, so a refused Postgres record is reported under Section
    // "Postgres", with object_type as its type.
    const RecordPlace place{std::string(query_type_text(query_type)), object_type, query_name};
    switch (query_type) {
    case QueryTypes::ORACLE:
    case QueryTypes::POSTGRES:
    case QueryTypes::SQLITE:
    case QueryTypes::ORIENT_DB: return SQLParams::from_record(place, record);
    case QueryTypes::API: return APIParams::from_record(place, record);
    case QueryTypes::APP: return AppParams::from_record(place, record);
    case QueryTypes::SCRIPTS: return ScriptParams::from_record(place, record);
    case QueryTypes::SPECIAL: return MapperParams::from_record(place, record);
    case QueryTypes::CHECKS:
    case QueryTypes::TYPES: break;
    }
    // Checks and type buttons have no record view, so they end here, as does any value outside the
    // enum.
    throw QueryTypeError(query_type_messages::UNSUPPORTED + std::string(query_type_text(query_type)));
}

QueryParams QueryParamsFactory::create(std::string_view query_type, const std::string& query_name,
                                       const nlohmann::ordered_json& record, const std::string& object_type) {
    const auto type = query_type_of(query_type);
    // Text is matched exactly, so "postgres" throws here before the record is looked at.
    if (!type) throw QueryTypeError(query_type_messages::UNKNOWN + std::string(query_type));
    return create(*type, query_name, record, object_type);
}

}  // namespace korval
