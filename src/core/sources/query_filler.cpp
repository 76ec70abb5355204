/*
 * Fills brace templates for URLs and headers with node attributes, stored values and secrets.
 * parse_template splits a template into literal text and placeholder names, with doubled braces as
 * literal braces, and throws QueryFillError on unpaired braces or on names that are empty or hold
 * ".", "[", ":" or "!". QueryFiller is the lookup: it reads one node's attribute, enforces
 * required names and redirects names that begin with the environment or secret symbol.
 * fill_template joins the pieces, passing each value through an optional encoder; the URL variant
 * percent-encodes and the header variant blanks line breaks and NULs.
 */
#include "sources/query_filler.h"

#include "app_shell/error_report.h"
#include "common/json_text.h"
#include "sources/marks.h"
#include "sources/secret_store.h"
#include "sources/value_store.h"

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;

namespace fill_messages {
inline constexpr const char* MISSING_REQUIRED = "Отсутствует обязательный параметр: ";
inline constexpr const char* BAD_NAME = "Недопустимое имя параметра в шаблоне: ";
inline constexpr const char* UNPAIRED_BRACE = "Непарная фигурная скобка в шаблоне: ";
}  // namespace fill_messages

namespace {

const ordered_json* attribute(const ordered_json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    const auto found = node.find(name);
    return found == node.end() ? nullptr : &*found;
}

bool empty_value(const ordered_json* value) {
    // Missing, null and "" count as empty; 0, false and "0" do not.
    return !value || value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty());
}

// Walks a template, calling `literal` for plain text and `field` for each placeholder name.
template <typename Literal, typename Field>
void parse_template(std::string_view text, Literal literal, Field field) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t brace = text.find_first_of("{}", at);
        if (brace == std::string_view::npos) {
            literal(text.substr(at));
            return;
        }
        literal(text.substr(at, brace - at));
        // E.g. "a{{b}}" yields literals "a", "{", "b", "}" and no placeholder.
        if (brace + 1 < text.size() && text[brace + 1] == text[brace]) {  // "{{" or "}}"
            literal(text.substr(brace, 1));
            at = brace + 2;
            continue;
        }
        // A "}" not doubled and not closing a name is unpaired.
        if (text[brace] == '}') throw QueryFillError(fill_messages::UNPAIRED_BRACE + std::string(text));
        const std::size_t close = text.find_first_of("{}", brace + 1);
        // E.g. "{a{b}" throws, since the next brace after the opening one is another "{".
        if (close == std::string_view::npos || text[close] != '}')
            throw QueryFillError(fill_messages::UNPAIRED_BRACE + std::string(text));
        const std::string name(text.substr(brace + 1, close - brace - 1));
        // The brace notation keeps these for field access, indexing, conversion and formatting.
        if (name.empty() || name.find_first_of(".[:!") != std::string::npos)
            throw QueryFillError(fill_messages::BAD_NAME + name);
        field(name);
        at = close + 1;
    }
}

}  // namespace

QueryFiller::QueryFiller(const ordered_json& node, std::optional<std::vector<std::string>> required_params,
                         const SecretStore* secrets, const ValueStore* values)
    : m_node(node),
      m_required(std::move(required_params)),
      m_secrets(secrets),
      m_values(values ? *values : ValueStore::instance()) {}

std::string QueryFiller::operator()(const std::string& name) const {
    const ordered_json* value = attribute(m_node, name);
    // The required check looks at the attribute under the full name, prefix included, and runs
    // before the prefix redirects below.
    if (m_required && std::find(m_required->begin(), m_required->end(), name) != m_required->end() &&
        empty_value(value))
        throw QueryFillError(fill_messages::MISSING_REQUIRED + name);
    // The node is not read for these: the name without its first character is the store key.
    if (!name.empty() && name.front() == SYMBOL_ENV_VARIABLE) return m_values.get(name.substr(1));
    if (!name.empty() && name.front() == SYMBOL_SECRET_VARIABLE) {
        // The attribute holds the secret's key, not the secret; no store, an empty attribute or an
        // unknown key gives "".
        if (!m_secrets || empty_value(value)) return {};
        return m_secrets->value(json_text_utf8(*value)).value_or(std::string());
    }
    // A missing attribute gives ""; any other value is written as text by json_text_utf8.
    return value ? json_text_utf8(*value) : std::string();
}

std::string fill_template(std::string_view text, const PlaceholderLookup& lookup,
                          const std::function<std::string(std::string_view)>& encode) {
    std::string result;
    result.reserve(text.size());
    parse_template(
        text, [&](std::string_view piece) { result.append(piece); },
        [&](const std::string& name) {
            const std::string value = lookup(name);
            // Without an encoder the value goes in unchanged.
            result += encode ? encode(value) : value;
        });
    return result;
}

std::vector<std::string> template_names(std::string_view text) {
    std::vector<std::string> names;
    // Only names are collected, but malformed templates still throw, so this also validates a
    // template.
    parse_template(text, [](std::string_view) {}, [&](const std::string& name) { names.push_back(name); });
    return names;
}

std::string percent_encode(std::string_view value) { return percent_quote(value, {}); }

std::string fill_url_template(std::string_view text, const PlaceholderLookup& lookup) {
    return fill_template(text, lookup, percent_encode);
}

std::string fill_header_template(std::string_view text, const PlaceholderLookup& lookup) {
    return fill_template(text, lookup, [](std::string_view value) {
        std::string line(value);
        // Turning CR, LF and NUL into spaces keeps a value from ending the header line or adding
        // another, e.g. "a\r\nX: y" becomes "a  X: y".
        std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
        return line;
    });
}

}  // namespace korval
