/*
 * Turns answers from a database into graph nodes and links. The answers are nested as source node,
 * then kind, then type, then a list of rows. Each row is named, typed, has its relevance values
 * made numeric and is counted per source group and type. For each source, edge rows become links
 * directly. Other rows become nodes laid out around the source; each is drawn at once only when it
 * is the sole answer of its type in the group, and is linked from the source. New nodes are then
 * grouped by type together with the caller's members, and the action is closed or, for a
 * subprocess, only the status is set.
 */
#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "common/object_types.h"
#include "graph/square_grid.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>

namespace korval {

namespace {

namespace keys = graph_keys;
namespace doc = document_keys;
using nlohmann::ordered_json;

// Numbers pass as they are and booleans become 1 or 0. Strings are trimmed and parsed, so " 0.8 "
// gives 0.8 and "high" gives nothing. Null, arrays and objects give nothing.
std::optional<double> as_number(const ordered_json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        bool ok = false;
        const double number = qtext(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok) return number;
    }
    return std::nullopt;
}

// "TAG", else the first tag column the row has, else "{node}: {kind}, №{index}".
QString answer_node_name(const ordered_json& row, const QString& source, const QString& kind, int index) {
    if (const ordered_json* tag = json_find(row, keys::TAG); tag && !tag->is_null()) return json_text(*tag);
    for (const auto& [column, type] : SQL_TAGS)
        if (const ordered_json* value = json_find(row, std::string(column)); value && !value->is_null()) return json_text(*value);
    // The index is 1-based within one type's list and counts skipped non-object entries too; e.g.
    // source "A", kind "K" and the third entry give "A: K, №3".
    return QStringLiteral("%1: %2, №%3").arg(source, kind).arg(index);
}

// One answer row ready to be added: its copy with TAG and node type filled in, plus the resolved
// name and type kept as text.
struct PreparedRow {
    QString name;
    QString type;
    ordered_json row;
};

}  // namespace

// Returns members_to_group extended with the new nodes and the groups made from them, keeping only
// names that still exist. autofill is passed to every add_node, and subprocess decides how the
// call ends.
QStringList GraphData::work_with_dbms_nodes(const ordered_json& answers, QStringList members_to_group, bool subprocess,
                                            bool autofill) {
    set_status(QString::fromUtf8(document_messages::PROCESSING_ANSWERS), StatusCode::RED);
    QElapsedTimer timer;
    timer.start();
    // Fallback for a node relevance that cannot be read as a number.
    const double initial_relevance = m_settings.number(document_settings::INITIAL_NODE_RELEVANCE, 0.5);
    // Source's group → answer type → answer names, over every source of the call.
    QHash<QString, QHash<QString, QSet<QString>>> tally;
    // Taken before anything is added, so a node that was already in the model but hidden can be
    // told apart from one drawn during this call.
    const VisibleOrder visible_at_start = visible_order();
    QSet<QString> drawn;
    QStringList new_members;
    QSet<QString> new_member_set;

    static const ordered_json no_answers = ordered_json::object();
    // Answers that are not an object are walked as an empty object, so nothing is added.
    for (const auto& [source_key, kinds] : (answers.is_object() ? answers : no_answers).items()) {
        const QString source = qtext(source_key);
        // The source may not be a node; its type is then empty and its answers are placed around
        // the default position.
        const ModifiedNode* source_node = get_node(source);
        const QString source_type = source_node ? source_node->type() : QString();
        const QString group = get_group_name(source);
        std::vector<PreparedRow> rows;
        if (!kinds.is_object()) continue;
        for (const auto& [kind_key, types] : kinds.items()) {
            if (!types.is_object()) continue;
            const QString kind = qtext(kind_key);
            for (const auto& [type_key, list] : types.items()) {
                const QString type = qtext(type_key);
                // A list that is not an array counts as zero rows but is still logged.
                const int count = list.is_array() ? int(list.size()) : 0;
                log().info(QStringLiteral("%1 answer for %2 \"%3\": %4 rows").arg(kind, source_type, source).arg(count).toStdString());
                for (int i = 0; i < count; ++i) {
                    if (!list[i].is_object()) continue;
                    PreparedRow prepared;
                    prepared.row = list[i];
                    ordered_json& row = prepared.row;
                    prepared.name = answer_node_name(row, source, kind, i + 1);
                    // The resolved name is written back into TAG so the node's data carries it.
                    row[keys::TAG] = utf8(prepared.name);
                    // A node type in the row itself wins; the answer's type key only fills a
                    // missing or null one.
                    if (!row.contains(keys::NODE_TYPE) || row[keys::NODE_TYPE].is_null()) row[keys::NODE_TYPE] = utf8(type);
                    prepared.type = json_text(row[keys::NODE_TYPE]);
                    // Distinct names are counted, so a row repeated under one name counts once;
                    // sources sharing a group also share these counts.
                    tally[group][prepared.type].insert(prepared.name);
                    // A readable relevance is stored as a number ("0.7" becomes 0.7); an
                    // unreadable one is replaced by the initial relevance. An unreadable edge
                    // relevance, below, is only logged and left as it is.
                    if (ordered_json* relevance = json_find(row, keys::RELEVANCE)) {
                        if (const auto number = as_number(*relevance)) {
                            *relevance = *number;
                        } else {
                            log().warning(("Relevance error: " + json_text(*relevance)).toStdString());
                            *relevance = initial_relevance;
                        }
                    }
                    if (ordered_json* relevance = json_find(row, keys::EDGE_RELEVANCE)) {
                        if (const auto number = as_number(*relevance)) *relevance = *number;
                        else log().warning(("Edge relevance error: " + json_text(*relevance)).toStdString());
                    }
                    rows.push_back(std::move(prepared));
                }
            }
        }

        // Positions around the source, one place per distinct answer node.
        QStringList names;
        // Edge rows and rows naming the source itself get no place, and a repeated name gets only
        // one place.
        QSet<QString> named;
        for (const PreparedRow& prepared : rows)
            if (prepared.type != QLatin1String(doc::EDGE_ROW_TYPE) && prepared.name != source && !named.contains(prepared.name)) {
                named.insert(prepared.name);
                names.push_back(prepared.name);
            }
        const Position center = source_node ? source_node->position() : Position{};
        QHash<QString, Position> positions;
        for (const auto& [name, position] : get_square_distribution(center, names)) positions.insert(name, position);

        for (PreparedRow& prepared : rows) {
            ordered_json& row = prepared.row;
            // An edge row links its own two named ends, not the source. Those ends and the text
            // leave the data, and FROM records the first end. add_edge adds nothing if either end
            // is not a node.
            if (prepared.type == QLatin1String(doc::EDGE_ROW_TYPE)) {
                const QString first = json_text(row.value(doc::EDGE_SOURCE, ordered_json()));
                const QString second = json_text(row.value(doc::EDGE_DESTINATION, ordered_json()));
                const ordered_json text = row.value(keys::EDGE_TEXT, ordered_json(""));
                row.erase(doc::EDGE_SOURCE);
                row.erase(doc::EDGE_DESTINATION);
                row.erase(keys::EDGE_TEXT);
                row[keys::FROM] = utf8(first);
                add_edge(first, second, json_text(text), std::move(row));
                continue;
            }
            // A row naming the source would only re-add the source node.
            if (prepared.name == source) continue;
            const bool exists_hidden = has_node(prepared.name) && !visible_at_start.contains(prepared.name) &&
                                       !drawn.contains(prepared.name);
            // A node is drawn only when its name is the only answer of its type counted so far in
            // the group and it was not already hidden in the model. For example, two Person
            // answers leave both undrawn for grouping.
            const bool draw_now = tally[group][prepared.type].size() == 1 && !exists_hidden;
            // A row without an edge is always drawn and gets neither the source mark nor a link.
            const bool without_edge = json_truth(row.value(doc::WITHOUT_EDGE, ordered_json(false)));

            ordered_json data = ordered_json::object();
            // Empty keys are dropped and nulls are stored as empty text.
            for (const auto& [key, value] : row.items())
                if (!key.empty()) data[key] = value.is_null() ? ordered_json("") : value;
            ordered_json edge_data = ordered_json::object();
            if (const ordered_json* relevance = json_find(row, keys::EDGE_RELEVANCE)) edge_data[keys::RELEVANCE] = *relevance;
            ordered_json exclude = ordered_json::array();
            // Excluded context words are upper-cased and split on whitespace, so "foo  bar" gives
            // ["FOO","BAR"]. The link always gets this array, empty if none was given.
            if (const ordered_json* given = json_find(row, keys::EXCLUDE_CONTEXT); given && !given->is_null())
                for (const QString& word : json_text(*given).toUpper().split(QRegularExpression(QStringLiteral("\\s+")),
                                                                             Qt::SkipEmptyParts))
                    exclude.push_back(utf8(word));
            edge_data[keys::EXCLUDE_CONTEXT] = std::move(exclude);
            const ordered_json* edge_text = json_find(row, keys::EDGE_TEXT);
            const QString text = edge_text && !edge_text->is_null() ? json_text(*edge_text) : QString();

            NodeInit init;
            // A name without a distributed place sits on the source's position.
            init.position = positions.value(prepared.name, center);
            init.meta = ordered_json{{keys::META_TYPE, utf8(prepared.type)}};
            init.data = std::move(data);
            init.visualize = draw_now || without_edge;
            if (!without_edge) init.extra = ordered_json{{keys::SOURCE_PREFIX, utf8(source)}};
            init.autofill = autofill;
            // add_node may refuse the node or give it another name, so the returned node's name is
            // used from here on.
            ModifiedNode* node = add_node(prepared.name, std::move(init));
            if (!node) continue;
            const QString name = node->name();
            if (draw_now || without_edge) drawn.insert(name);
            // The source is linked only if it exists, is not the node itself and has no link to it
            // yet.
            if (!without_edge && has_node(source) && name != source && !get_edge(source, name)) {
                edge_data[keys::FROM] = utf8(source);
                add_edge(source, name, text, std::move(edge_data));
            }
            if (!new_member_set.contains(name)) {
                new_member_set.insert(name);
                new_members.push_back(name);
            }
        }
    }
    log().info(QStringLiteral("Processed results from DBMS in %1 s.").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2).toStdString());
    const int added = int(new_members.size());

    // Grouping runs only when something was added; new names are appended after the caller's
    // members without duplicates.
    if (added > 0) {
        QSet<QString> known(members_to_group.begin(), members_to_group.end());
        for (const QString& name : new_members)
            if (!known.contains(name)) {
                known.insert(name);
                members_to_group.push_back(name);
            }
        QElapsedTimer grouping;
        grouping.start();
        const QStringList groups = group_nodes_by_types(members_to_group);
        QStringList kept;
        QSet<QString> taken;
        // Members and the groups made are merged, dropping duplicates and names no longer in the
        // model.
        for (const QString& name : members_to_group + groups)
            if (has_node(name) && !taken.contains(name)) {
                taken.insert(name);
                kept.push_back(name);
            }
        members_to_group = kept;
        log().info(QStringLiteral("Made grouping by types in %1 s.").arg(grouping.nsecsElapsed() / 1e9, 0, 'f', 2).toStdString());
    }

    if (!subprocess) {
        end_action(QString::fromUtf8(document_messages::ANSWERS_DONE).arg(added), members_to_group);
        // Cards open in visible order, for each visible new node and for each visible group
        // holding one.
        if (m_settings.flag(graph_settings::AUTO_OPEN_CARD)) {
            const VisibleOrder visible = visible_order();
            for (const QString& name : visible.names) {
                if (new_member_set.contains(name)) {
                    show_node_card(name);
                    continue;
                }
                const ModifiedNode* node = get_node(name);
                if (!node || !node->is_group()) continue;
                for (const QString& member : existing_members(name))
                    if (new_member_set.contains(member)) {
                        show_node_card(name);
                        break;
                    }
            }
        }
    } else {
        // A subprocess leaves closing the action to its caller and only reports the count.
        set_status(QString::fromUtf8(document_messages::NODES_ADDED).arg(added), StatusCode::YELLOW);
    }
    return members_to_group;
}

}  // namespace korval
