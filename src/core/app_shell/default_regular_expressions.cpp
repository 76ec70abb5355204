/*
 * Builds, once, the ordered JSON object the settings file stores: each default expression type
 * maps to an array of its expressions as UTF-8 text.
 */
#include "app_shell/default_regular_expressions.h"

#include "common/default_expressions.h"

namespace korval {

using nlohmann::ordered_json;

const ordered_json& default_regular_expressions_json() {
    static const ordered_json expressions = [] {
        ordered_json result = ordered_json::object();
        for (const auto& [type, list] : default_regular_expressions()) {
            ordered_json array = ordered_json::array();
            for (const QString& expression : list) array.push_back(expression.toStdString());
            result[type.toStdString()] = array;
        }
        // Added last, so these three types always end up as empty arrays, even if the default
        // lists also name them.
        for (const char* type : {"Пользовательский", "Документ", "Теги"}) result[type] = ordered_json::array();
        return result;
    }();
    return expressions;
}

}  // namespace korval
