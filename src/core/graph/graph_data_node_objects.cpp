/*
 * Turns objects found in node attributes into nodes of their own, each linked to the node it came
 * from, and folds weakly relevant visible nodes into links between their neighbours.
 * get_nodes_objects expands the roots into members and builds a type filter. It extracts each
 * source node's objects, then adds new nodes or merges into existing ones, with edges whose FROM
 * names the source. Afterwards it releases the sources from their groups, regroups by type,
 * optionally runs visual grouping, and returns the names still in the graph. convert_irrelevant
 * hides each low-relevance node that has two or more visible neighbours and records it on the
 * links between every pair of those neighbours.
 */
#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "common/object_types.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QSet>

namespace korval {

namespace {

namespace keys = graph_keys;
using nlohmann::ordered_json;

// The list keeps first-seen order and the set gives the duplicate check; the two must be passed
// together and always change together.
void append_once(QStringList& list, QSet<QString>& seen, const QString& name) {
    if (seen.contains(name)) return;
    seen.insert(name);
    list.push_back(name);
}

}  // namespace

QStringList GraphData::get_nodes_objects(const QStringList& names, const std::optional<QStringList>& types,
                                         bool nodes_attributes) {
    // With no names the current selection is used; a name listed by several roots is taken once.
    const QStringList roots = names.isEmpty() ? get_selected_nodes_names() : names;
    QStringList nodes;
    QSet<QString> taken;
    for (const QString& root : roots)
        for (const QString& member : existing_members(root)) append_once(nodes, taken, member);

    // Custom types are the keys of the custom_types setting when it is an object; otherwise there
    // are none.
    QStringList custom;
    if (m_settings.custom_types().is_object())
        for (const auto& item : m_settings.custom_types().items()) custom.push_back(qtext(item.key()));
    // Explicit types win; without them every field name plus every custom type is searched.
    const QStringList chosen = types ? *types : fields_names() + custom;
    TypeFilter filter;
    for (const QString& type : chosen) filter[type] = true;
    set_status(QString::fromUtf8(document_texts::EXTRACTING) + chosen.join(QStringLiteral(", ")), StatusCode::RED);
    // With nodes_attributes the chosen types also name the attributes to read; otherwise no
    // attribute names go in, and extraction settings are fetched once, only when there are nodes
    // to process.
    const QStringList attribute_names = nodes_attributes ? chosen : QStringList();
    std::optional<ExtractionSettings> extraction;
    if (!nodes_attributes && !nodes.isEmpty()) extraction = extraction_settings();

    const bool visual_grouping = m_settings.flag(graph_settings::AUTO_VISUAL_GROUPING);
    QStringList objects;
    QSet<QString> objects_seen;
    QStringList sources;
    QSet<QString> object_types;
    for (const QString& source : nodes) {
        DocumentData found;
        try {
            // The filter holds every chosen type set to true; the extraction pointer is null
            // unless settings were fetched above.
            found = get_objects_from_node(source, attribute_names, std::nullopt, filter, extraction ? &*extraction : nullptr);
        } catch (const std::exception& error) {
            log().error("Objects of node " + utf8(source) + " could not be extracted: " + error.what());
            continue;
        }
        // A source that yields nothing is not counted among the sources, so it is not released
        // from its group later.
        if (found.empty()) continue;
        sources.push_back(source);
        for (const auto& [found_type, values] : found) {
            // A type that is neither built-in nor custom is stored as the mixed type in the new
            // node's meta.
            const QString type = is_builtin_type(found_type) || custom.contains(found_type)
                                     ? found_type
                                     : QString::fromUtf8(group_texts::MIXED_TYPE);
            for (const QString& value : values) {
                QString name = value;
                // An object already in the graph is not duplicated: the source is added to it as
                // an attribute, and that call may return a node with another name, or null, in
                // which case the object is skipped.
                if (ModifiedNode* existing = get_node(value)) {
                    ModifiedNode* merged = add_attributes(existing, ordered_json{{keys::SOURCE_PREFIX, utf8(source)}});
                    if (!merged) continue;
                    name = merged->name();
                } else {
                    NodeInit init;
                    init.meta = ordered_json{{keys::META_TYPE, utf8(type)}};
                    init.extra = ordered_json{{keys::SOURCE_PREFIX, utf8(source)}};
                    // Under auto visual grouping new nodes are not drawn here; group_visual below
                    // draws them.
                    init.visualize = !visual_grouping;
                    ModifiedNode* node = add_node(value, std::move(init));
                    if (!node) continue;
                    name = node->name();
                }
                // No edge is made when the object is the source node itself.
                if (name != source) {
                    ordered_json data = ordered_json::object();
                    data[keys::FROM] = utf8(source);
                    data[keys::EDGE_TEXT] = document_keys::EXTRACTED;
                    add_edge(source, name, std::nullopt, std::move(data));
                }
                append_once(objects, objects_seen, name);
                // The type is read from the node as it now stands, which after a merge may differ
                // from the found type.
                if (const ModifiedNode* node = get_node(name)) object_types.insert(node->type());
            }
        }
    }

    QStringList groups;
    // remove_from_groups works on a copy, so the sources list stays as gathered.
    QStringList released = sources;
    remove_from_groups(released, groups);
    set_status(QString::fromUtf8(document_texts::EXTRACTED_COUNT).arg(objects.size()), StatusCode::GREEN);
    QStringList involved = objects;
    QSet<QString> involved_seen = objects_seen;
    // Involved nodes are the objects followed by the released sources, each taken once.
    for (const QString& source : released) append_once(involved, involved_seen, source);
    const QStringList made = group_nodes_by_types(involved);
    if (visual_grouping) group_visual(involved + made, false);
    for (const QString& type : object_types)
        if (!get_type_to_hide(type)) hide_by_type(false, type);
    QStringList result;
    QSet<QString> result_seen;
    // Grouping may remove nodes, so only names still in the graph are returned, objects and
    // sources first, then new groups.
    for (const QString& name : involved + made)
        if (has_node(name)) append_once(result, result_seen, name);
    return result;
}

// The bound defaults to 0.49. Example: X with relevance 0.3 and visible neighbours A, B and C is
// hidden, and each of the links A–B, A–C and B–C lists X among its inner nodes.
void GraphData::convert_irrelevant() {
    const double bound = m_settings.number(document_texts::CONVERT_BOUND, 0.49);
    VisibleOrder visible = visible_order();
    // The names are copied because the place map changes during the loop; visibility is checked
    // against the current map.
    const QStringList candidates = visible.names;
    for (const QString& name : candidates) {
        ModifiedNode* node = get_node(name);
        if (!node || !visible.contains(name) || node->relevance() >= bound) continue;
        const QStringList neighbours = get_visual_node_neighbors(name, visible);
        // With fewer than two neighbours there is no pair to link, so the node stays.
        if (neighbours.size() < 2) continue;
        node->set_in_group(true);
        hide_node(name);
        // Later nodes no longer see this one among their visible neighbours.
        visible.place.remove(name);
        for (int i = 0; i < neighbours.size(); ++i)
            for (int j = i + 1; j < neighbours.size(); ++j) {
                const QString& a = neighbours[i];
                const QString& b = neighbours[j];
                if (EdgeGraphFactory* edge = get_edge(a, b)) {
                    // An existing link gains the node in its inner list and is reformatted; a
                    // missing one is created with the converted-edge relevance.
                    ordered_json& inner = edge->data[keys::INNER_NODES];
                    if (!inner.is_array()) inner = ordered_json::array();
                    inner.push_back(utf8(name));
                    format_edge(a, b);
                } else {
                    ordered_json data = ordered_json::object();
                    data[keys::RELEVANCE] = document_texts::CONVERTED_EDGE_RELEVANCE;
                    data[keys::INNER_NODES] = ordered_json::array({utf8(name)});
                    add_edge(a, b, std::nullopt, std::move(data));
                }
            }
    }
}

}  // namespace korval
