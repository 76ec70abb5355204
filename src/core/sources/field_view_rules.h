#pragma once
// The node-card view rules (the setting "node_view"): which attributes a card, a tooltip, an export
// or a report shows, under which names and in which order. A field pattern is a regular expression
// matched at the start of an attribute name.

#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korval {

// The keys of the "node_view" setting.
namespace node_view_keys {
inline constexpr const char* VIEW_GROUPS = "groups";
inline constexpr const char* VIEW_MERGED = "merged_fields";
inline constexpr const char* VIEW_HIDE = "hide_fields";
inline constexpr const char* VIEW_SORTING = "sorting_fields";
inline constexpr const char* VIEW_SEPARATOR = "separator";
}  // namespace node_view_keys

class FieldPattern {
public:
    explicit FieldPattern(const QString& text);
    const QString& text() const { return m_text; }
    // True when the pattern matches at the start of the name; a pattern that does not compile
    // matches nothing.
    bool matches(const QString& name) const;

private:
    QString m_text;
    QRegularExpression m_expression;
    bool m_valid = false;
};

using FieldPatterns = std::vector<FieldPattern>;

struct FieldViewRules {
    std::vector<std::pair<QString, FieldPatterns>> groups;
    std::vector<std::pair<QString, FieldPatterns>> merged_fields;
    FieldPatterns hide_fields;
    FieldPatterns sorting_fields;
    QString separator = QStringLiteral("\n");

    // Missing or malformed parts take their defaults.
    static FieldViewRules from_json(const nlohmann::ordered_json& node_view);
    // The rules of the current value of "node_view", compiled once per distinct value and thread.
    static std::shared_ptr<const FieldViewRules> of_setting(const nlohmann::ordered_json& node_view);
};

bool matches_any(const FieldPatterns& patterns, const QString& name);

// One message per part of a stored "node_view" that is not of its kind (the rules read such a part as
// its default), naming the setting and the part.
std::vector<std::string> node_view_problems(const nlohmann::ordered_json& node_view);

}  // namespace korval
