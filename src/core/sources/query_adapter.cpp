/*
 * Turns brace templates into driver statements with bind markers and gathers the values to bind.
 * adapt_query replaces each "{name}" occurrence by a marker and records the names in order;
 * adapt_params then looks each recorded name up through ParamsDict, so it must follow adapt_query
 * on the same adapter. The marker is virtual: the base writes ":index", the Postgres adapter "%s",
 * which postgres_numbered_markers later renumbers for libpq.
 */
#include "sources/query_adapter.h"

#include "sources/value_store.h"

namespace korval {

ParamsDict::ParamsDict(const nlohmann::ordered_json& values, nlohmann::ordered_json fallback)
    : m_values(values), m_fallback(std::move(fallback)) {}

nlohmann::ordered_json ParamsDict::operator[](const std::string& name) const {
    if (m_values.is_object()) {
        const auto found = m_values.find(name);
        if (found != m_values.end() && !found->is_null()) {
            if (found->is_primitive()) return *found;
            // Arrays and objects are bound as their JSON text, e.g. [1,2] as "[1,2]".
            return found->dump();
        }
    }
    if (name.size() > 1 && name.front() == '$') {
        // The store is read without the leading "$"; an empty stored value falls through to the
        // fallback.
        const std::string stored = ValueStore::instance().get(name.substr(1));
        if (!stored.empty()) return stored;
    }
    return m_fallback;
}

std::string QueryAdapter::marker(std::size_t index) const { return ":" + std::to_string(index); }

std::string QueryAdapter::adapt_query(const std::string& query) {
    // Clearing keeps the names matched to the last template adapted, not accumulated across calls.
    m_names.clear();
    std::string result;
    result.reserve(query.size());
    std::size_t at = 0;
    while (at < query.size()) {
        const std::size_t open = query.find('{', at);
        if (open == std::string::npos) break;
        const std::size_t close = query.find('}', open + 1);
        // An unclosed "{" stops the scan, and the final append copies the rest, brace included, as
        // it stands.
        if (close == std::string::npos) break;
        if (close == open + 1) {  // "{}" names nothing
            result.append(query, at, close + 1 - at);
            at = close + 1;
            continue;
        }
        result.append(query, at, open - at);
        result += marker(m_names.size());
        // E.g. "a={x} b={y} c={x}" gives "a=:0 b=:1 c=:2" with names x, y, x.
        m_names.push_back(query.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    result.append(query, at, std::string::npos);
    return result;
}

BindValues QueryAdapter::adapt_params(const nlohmann::ordered_json& values) const {
    const ParamsDict lookup(values);
    BindValues bound;
    bound.reserve(m_names.size());
    for (const std::string& name : m_names) bound.push_back(lookup[name]);
    return bound;
}

BoundStatement QueryAdapter::bind(const std::string& query, const nlohmann::ordered_json& values) {
    BoundStatement statement;
    statement.sql = adapt_query(query);
    statement.values = adapt_params(values);
    return statement;
}

std::string PostgresQueryAdapter::marker(std::size_t) const { return "%s"; }

std::string postgres_numbered_markers(const std::string& sql) {
    std::string result;
    result.reserve(sql.size() + 8);
    int number = 0;
    for (std::size_t at = 0; at < sql.size(); ++at) {
        // E.g. "%s LIKE '10%%'" gives "$1 LIKE '10%'"; a "%" at the very end is copied as it
        // stands.
        if (sql[at] == '%' && at + 1 < sql.size()) {
            if (sql[at + 1] == 's') {
                result += "$" + std::to_string(++number);
                ++at;
                continue;
            }
            if (sql[at + 1] == '%') {
                result += '%';
                ++at;
                continue;
            }
        }
        result += sql[at];
    }
    return result;
}

}  // namespace korval
