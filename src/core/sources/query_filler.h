#pragma once
// The values that fill a text template (an API URL, parameter and header values and body, a
// program's arguments) from one node: "{name}" reads the node's attribute, "{$NAME}" the value store,
// "{%name}" the secret whose key the node's attribute "%name" holds.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class SecretStore;
class ValueStore;

// A template that cannot be filled: a required value is missing, or the template is malformed.
class QueryFillError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QueryFiller {
public:
    // `node`: the node's attributes. `required_params`: names whose value the node must have (not
    // missing, not empty). `secrets`: where "%" keys are looked up; without one they fill "".
    // `values`: the value store for "$" names (the process's store by default).
    explicit QueryFiller(const nlohmann::ordered_json& node,
                         std::optional<std::vector<std::string>> required_params = std::nullopt,
                         const SecretStore* secrets = nullptr, const ValueStore* values = nullptr);

    // The text for one placeholder name; "" where nothing is found. Throws QueryFillError with
    // "Отсутствует обязательный параметр: " and the name for a required name the node lacks.
    std::string operator()(const std::string& name) const;

private:
    const nlohmann::ordered_json& m_node;
    std::optional<std::vector<std::string>> m_required;
    const SecretStore* m_secrets;
    const ValueStore& m_values;
};

using PlaceholderLookup = std::function<std::string(const std::string& name)>;

// Replaces each "{name}" by lookup(name) as plain text; "{{" and "}}" stand for literal braces. A
// name may hold spaces and Cyrillic letters but not ".", "[", ":" or "!", nor be empty; such a name,
// an unclosed "{" or a single "}" throws QueryFillError. `encode`, when given, is applied to each
// looked-up value (never to the template's own text).
std::string fill_template(std::string_view text, const PlaceholderLookup& lookup,
                          const std::function<std::string(std::string_view)>& encode = {});

// The placeholder names of a template in order of occurrence (repeats kept), by the same rules.
std::vector<std::string> template_names(std::string_view text);

// A URL template: each value is percent-encoded as one URL component (every byte but the unreserved
// A-Z a-z 0-9 - . _ ~), so a value cannot add a path segment, a query parameter or a fragment.
std::string fill_url_template(std::string_view text, const PlaceholderLookup& lookup);
// A header value template: line breaks in a value become spaces, so a value cannot add a header.
std::string fill_header_template(std::string_view text, const PlaceholderLookup& lookup);

std::string percent_encode(std::string_view value);

}  // namespace korval
