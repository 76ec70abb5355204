#pragma once
// SQL templates are never filled by pasting text: each "{name}" becomes a positional bind marker and
// the object's value of that name is bound in its place, so no value can change the statement.

#include "sources/db_value.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

// Bind values looked up by name in an object's attributes. A present name gives its value as the
// object holds it (text stays text, a number a number); a missing or null name
// gives the fallback (""), except that a missing "$NAME" reads the value store.
class ParamsDict {
public:
    explicit ParamsDict(const nlohmann::ordered_json& values, nlohmann::ordered_json fallback = "");
    nlohmann::ordered_json operator[](const std::string& name) const;

private:
    const nlohmann::ordered_json& m_values;
    nlohmann::ordered_json m_fallback;
};

class QueryAdapter {
public:
    virtual ~QueryAdapter() = default;

    // Records the placeholder names in order of occurrence ("{" , one or more characters other than
    // "}", "}") and replaces each occurrence by its marker.
    std::string adapt_query(const std::string& query);
    // One value per recorded occurrence, in order: the same name used twice is bound twice. Every
    // marker is bound, an empty or missing value as "".
    BindValues adapt_params(const nlohmann::ordered_json& values) const;
    // Both steps at once.
    BoundStatement bind(const std::string& query, const nlohmann::ordered_json& values);

    const std::vector<std::string>& placeholders() const { return m_names; }

protected:
    // The marker of the index-th occurrence: ":0", ":1", ...
    virtual std::string marker(std::size_t index) const;

private:
    std::vector<std::string> m_names;
};

class SQLiteQueryAdapter : public QueryAdapter {};
class OracleQueryAdapter : public QueryAdapter {};

// Every occurrence becomes "%s"; a literal percent sign in such a template is written "%%".
class PostgresQueryAdapter : public QueryAdapter {
protected:
    std::string marker(std::size_t index) const override;
};

// libpq numbers its markers: "%s" becomes "$1", "$2", ... in order and "%%" a single "%". Any other
// "%" is kept as it stands.
std::string postgres_numbered_markers(const std::string& sql);

}  // namespace korval
