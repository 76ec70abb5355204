#pragma once
// The expressions that find a company's name in a statement: those of the type "Компания" in the
// settings, or the built-in ones when the settings hold none.

#include <QStringList>

#include <nlohmann/json.hpp>

namespace korval {

QStringList company_expressions(const nlohmann::ordered_json& regular_expressions);

}  // namespace korval
