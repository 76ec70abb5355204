// Text forms of nodes and links (cards, tooltips, exports) and the words two nodes share.

#include "graph/graph_data.h"

#include "sources/field_view_rules.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/node_view.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;
namespace messages = graph_file_messages;

namespace {

// Cap on line breaks in an edge's text; get_formated_edge_data stops adding lines and cuts the
// text at this count.
constexpr int EDGE_TEXT_LINES = 30;

// The rules are parsed from the node view setting on every call.
std::shared_ptr<const FieldViewRules> view_rules(const GraphSettings& settings) {
    return FieldViewRules::of_setting(settings.value(graph_file_keys::NODE_VIEW));
}

// The text a node offers for word comparison: a group's attributes all, another node's attributes
// that the view rules do not show under their own names.
QString comparison_text(const ModifiedNode& node, const FieldViewRules& rules) {
    // Values are joined by spaces so that the last word of one value never fuses with the first
    // word of the next.
    QStringList values;
    if (node.is_group()) {
        for (const auto& item : node.data().items()) values.push_back(json_text(item.value()));
        return values.join(QLatin1Char(' '));
    }
    // Keys in the visual data are the ones the rules show under their own names; only the other
    // attributes count here.
    const ordered_json shown = NodeView::get_visual_data(node, rules);
    for (const auto& item : node.data().items())
        if (!shown.contains(item.key())) values.push_back(json_text(item.value()));
    return values.join(QLatin1Char(' '));
}

// Words in upper case. A separator never begins with "@" or ".", so e-mail addresses and dotted
// names stay whole; points at the ends of a word are dropped.
QSet<QString> words_of(const QString& text, int min_length) {
    static const QRegularExpression separator(QStringLiteral("(?![@.])\\W+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> words;
    // Case is folded before splitting, so words that differ only in case compare equal.
    for (QString word : text.toUpper().split(separator, Qt::SkipEmptyParts)) {
        int start = 0;
        int end = word.size();
        while (start < end && word[start] == QLatin1Char('.')) ++start;
        while (end > start && word[end - 1] == QLatin1Char('.')) --end;
        word = word.mid(start, end - start);
        // Length is counted in code points, so a character outside the basic plane counts once,
        // not twice.
        if (!word.isEmpty() && word.toUcs4().size() >= min_length) words.insert(word);
    }
    return words;
}

}  // namespace

// Words shared by the comparison texts of two nodes; a missing node gives an empty set.
QSet<QString> GraphData::find_same(const QString& first, const QString& second) {
    const ModifiedNode* a = get_node(first);
    const ModifiedNode* b = get_node(second);
    if (!a || !b) return {};
    const auto rules = view_rules(m_settings);
    // The minimum word length defaults to 4 and is cut to a whole number.
    const int min_length = static_cast<int>(m_settings.number(graph_file_settings::MIN_WORD_LENGTH, 4));
    QSet<QString> shared = words_of(comparison_text(*a, *rules), min_length);
    // With no words in the first text the second is never read.
    if (shared.isEmpty()) return shared;
    shared.intersect(words_of(comparison_text(*b, *rules), min_length));
    return shared;
}

// A group lists its member names; another node lists its shown fields, keeping only those in
// fields unless fields is empty.
QString GraphData::get_formated_node_data(const QString& name, bool with_name, bool html, const QStringList& fields,
                                          std::optional<int> limit) {
    const ModifiedNode* node = get_node(name);
    if (!node) return {};
    const QString line_end = html ? QStringLiteral("<br>") : QStringLiteral("\n");
    QString text;
    if (with_name) text += name + line_end;

    QStringList lines;
    // Collecting stops once the lines exceed the limit; no limit means no stop.
    const auto full = [&] { return limit && lines.size() > *limit; };
    if (node->is_group()) {
        for (const auto& [member, entry] : node->members()) {
            lines.push_back(member + line_end);
            if (full()) break;
        }
    } else {
        const ordered_json shown = NodeView::get_visual_data(*node, *view_rules(m_settings));
        for (const auto& item : shown.items()) {
            const QString key = qtext(item.key());
            // A filtered-out field does not count toward the limit.
            if (!fields.isEmpty() && !fields.contains(key)) continue;
            const QString value = json_text(item.value());
            lines.push_back(html ? QStringLiteral("<u>") + key + QStringLiteral("</u>: ") + value + line_end
                                 : key + QStringLiteral(": ") + value + line_end);
            if (full()) break;
        }
    }
    // Example: with a limit of 2 and 5 fields, collecting stops at 3 lines, 2 are kept and the
    // "and others" text is added without a line end. Exactly 2 lines get no marker.
    if (full()) {
        lines = lines.mid(0, *limit);
        lines.push_back(QString::fromUtf8(messages::AND_OTHERS));
    }
    return text + lines.join(QString());
}

// Between two plain nodes the text is their link's data as key and value lines; when either end is
// a group, it is the links between the first node's members and the second's, by label or by the
// two names joined.
QString GraphData::get_formated_edge_data(const QString& first, const QString& second) {
    const ModifiedNode* a = get_node(first);
    const ModifiedNode* b = get_node(second);
    if (!a || !b) return {};
    const QString br = QString::fromUtf8(keys::EDGE_TEXT_SEPARATOR);
    QString text;
    int lines = 0;
    const auto add = [&](const QString& line) {
        text += line;
        // A line may hold several separators, and each one counts toward the cap; add reports
        // whether more lines fit.
        lines += static_cast<int>(line.count(br));
        return lines < EDGE_TEXT_LINES;
    };

    if (!a->is_group() && !b->is_group()) {
        if (const EdgeGraphFactory* edge = m_graph.edge(first, second))
            for (const auto& item : edge->data.items())
                if (!add(QStringLiteral("<u>") + qtext(item.key()) + QStringLiteral("</u>: ") + json_text(item.value()) +
                         br))
                    break;
    } else {
        const QStringList second_members = existing_members(second);
        QHash<QString, int> second_order;
        for (int i = 0; i < second_members.size(); ++i) second_order.insert(second_members[i], i);
        bool going = true;
        for (const QString& member : existing_members(first)) {
            if (!going) break;
            const auto* adjacency = m_graph.adjacency(member);
            if (!adjacency) continue;
            // The other end's members in their order, looked up from whichever side is smaller.
            QStringList linked;
            // The lookup scans whichever is smaller: the second node's members or this member's
            // neighbours.
            if (static_cast<std::size_t>(second_members.size()) <= adjacency->size()) {
                for (const QString& other : second_members)
                    if (m_graph.has_edge(member, other)) linked.push_back(other);
            } else {
                for (const auto& [neighbor, edge] : *adjacency)
                    if (second_order.contains(neighbor)) linked.push_back(neighbor);
                // Neighbours come in adjacency order, so they are sorted back into the second
                // node's member order.
                std::sort(linked.begin(), linked.end(), [&](const QString& x, const QString& y) {
                    return second_order.value(x) < second_order.value(y);
                });
            }
            for (const QString& other : linked) {
                const EdgeGraphFactory* edge = m_graph.edge(member, other);
                // A missing link or an empty label falls back to the two names joined.
                const QString label = edge ? edge->text().value_or(QString()) : QString();
                going = add((label.isEmpty() ? member + QString::fromUtf8(messages::LINK_JOINER) + other : label) + br);
                if (!going) break;
            }
        }
    }

    // A label may hold several lines itself: cut after the 30th line break.
    int from = 0;
    // Text with fewer than 30 breaks is returned whole.
    for (int i = 0; i < EDGE_TEXT_LINES; ++i) {
        const int at = text.indexOf(br, from);
        if (at < 0) return text;
        from = at + br.size();
    }
    return text.left(from);
}

}  // namespace korval
