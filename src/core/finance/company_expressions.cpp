/*
 * Builds the company-name expressions from the settings JSON: each string in its "Компания" array,
 * in array order. When that yields nothing, the built-in list for the same type is used.
 */
#include "finance/company_expressions.h"

#include "extraction/default_expressions.h"
#include "finance/finance_texts.h"

namespace korval {

QStringList company_expressions(const nlohmann::ordered_json& regular_expressions) {
    QStringList expressions;
    const std::string type = finance_texts::COMPANY_TYPE.toStdString();
    if (regular_expressions.is_object() && regular_expressions.contains(type) && regular_expressions[type].is_array())
        for (const auto& expression : regular_expressions[type])
            if (expression.is_string()) expressions << QString::fromStdString(expression.get<std::string>());
    // Entries that are not strings are skipped, so an array with no string in it also falls back
    // to the defaults.
    if (expressions.isEmpty())
        if (const QStringList* defaults = default_regular_expressions().find(finance_texts::COMPANY_TYPE))
            expressions = *defaults;
    return expressions;
}

}  // namespace korval
