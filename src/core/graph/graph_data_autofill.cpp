// Objects found in node texts stored as attributes, and the autofill of user-defined types built on it.

#include "graph/graph_data.h"

#include "app_shell/default_regular_expressions.h"
#include "app_shell/logger.h"
#include "app_shell/settings_constants.h"
#include "common/object_types.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "search/search_settings.h"

#include <QSet>

namespace korval {

using nlohmann::ordered_json;

namespace {

// The function names stored for one attribute of a user-defined type: a sequence, or (older files) a
// single text, empty for none.
QStringList autofill_functions(const GraphSettings& settings, const QString& type, const QString& attribute) {
    // Each lookup step gives null when its key is missing, so a type without a record, a record
    // without "attributes" or a missing attribute all end in an empty list. The "attributes" entry
    // must also be an object.
    const ordered_json* record = json_find(settings.custom_types(), utf8(type));
    const ordered_json* attributes = record ? json_find(*record, "attributes") : nullptr;
    const ordered_json* functions = attributes && attributes->is_object() ? json_find(*attributes, utf8(attribute))
                                                                           : nullptr;
    QStringList names;
    if (!functions) return names;
    // An array contributes the text of each element, skipping empty ones. Any other value counts
    // as one name unless its text is empty.
    if (functions->is_array()) {
        for (const ordered_json& function : *functions)
            if (const QString name = json_text(function); !name.isEmpty()) names.push_back(name);
    } else if (const QString name = json_text(*functions); !name.isEmpty()) {
        names.push_back(name);
    }
    return names;
}

// Gives the keys of the custom types in their stored order, or an empty list when the custom types
// are not an object.
QStringList user_types(const GraphSettings& settings) {
    QStringList names;
    if (settings.custom_types().is_object())
        for (const auto& item : settings.custom_types().items()) names.push_back(qtext(item.key()));
    return names;
}

}  // namespace

ExtractionSettings GraphData::extraction_settings() const {
    // The snapshot reads the live settings; what the graph's settings view does not hold (expressions,
    // group tags) comes from the defaults.
    ordered_json expressions = default_regular_expressions_json();
    // Formats, sources and apis are left as empty objects, and only the extraction part of the
    // snapshot is returned.
    ordered_json tags = default_groups_tags();
    ordered_json none = ordered_json::object();
    ordered_json formats = none, sources = none, apis = none;
    const SearchSettings settings{formats,  m_settings.fields(), m_settings.custom_types(), m_settings.settings(),
                                  expressions, tags,              sources,                   apis};
    return take_snapshot(settings).extraction;
}

// Returns false for every call, so find_attributes goes on to treat each function name as a type,
// the all-types key or a query.
bool GraphData::start_autofill_script(const QString&, const QString&) { return false; }

// Gives the text of each data value in stored order, or an empty list when no node has this name.
QStringList GraphData::node_card_values(const QString& name) const {
    QStringList values;
    if (const ModifiedNode* node = get_node(name))
        for (const auto& item : node->data().items()) values.push_back(json_text(item.value()));
    return values;
}

// Has two modes. With attribute names, it copies each non-empty stored value as a one-item list
// under its own name and runs no extraction. Otherwise it extracts typed objects from one text.
DocumentData GraphData::get_objects_from_node(const QString& name, const QStringList& attribute_names,
                                              const std::optional<QString>& field, const TypeFilter& types,
                                              const ExtractionSettings* extraction) {
    DocumentData found;
    const ModifiedNode* node = get_node(name);
    if (!node) return found;
    if (!attribute_names.isEmpty()) {
        for (const QString& attribute : attribute_names)
            if (const ordered_json* value = json_find(node->data(), utf8(attribute)))
                if (const QString text = json_text(*value); !text.isEmpty()) found[attribute] = QStringList{text};
        return found;
    }
    QString text;
    if (field) {
        if (const ordered_json* value = json_find(node->data(), utf8(*field))) text = json_text(*value);
    } else {
        // With no field, the text is the name followed by every card value, one per line. For
        // example, node "a" with data {x:"1", y:"2"} gives "a\n1\n2".
        text = (QStringList{name} + node_card_values(name)).join(QLatin1Char('\n'));
    }
    // An empty text returns before any snapshot of the expressions is taken.
    if (text.isEmpty()) return found;
    std::optional<ExtractionSettings> own;
    // `own` holds a fresh snapshot when the caller passed none, and keeps it alive until the
    // return.
    if (!extraction) extraction = &own.emplace(extraction_settings());
    // Types that yield no values are left out of the result.
    for (const auto& [type, values] : get_data_from_text(text, *extraction, &types))
        if (!values.isEmpty()) found[type] = values;
    return found;
}

ordered_json GraphData::get_attributes_objects(const QStringList& names, const std::optional<QStringList>& types,
                                               bool nodes_attributes, const std::optional<QString>& field,
                                               bool overwrite) {
    // An empty list of names means the selected nodes are used.
    QStringList roots = names.isEmpty() ? get_selected_nodes_names() : names;
    QStringList nodes;
    QSet<QString> taken;
    // Collects the members of every root, keeping the first occurrence of each so that no node is
    // filled twice.
    for (const QString& root : roots)
        for (const QString& member : existing_members(root))
            if (!taken.contains(member)) {
                taken.insert(member);
                nodes.push_back(member);
            }

    const QStringList all_types = fields_names() + user_types(m_settings);
    const QStringList chosen = types ? *types : all_types;
    TypeFilter filter;
    for (const QString& type : chosen) filter[type] = true;
    // In attribute mode, the chosen type names also serve as the attribute names read from each
    // node.
    const QStringList attribute_names = nodes_attributes ? chosen : QStringList();

    // Taken once: a snapshot of the expressions costs more than one short text.
    std::optional<ExtractionSettings> extraction;
    if (!nodes_attributes && !nodes.isEmpty()) extraction = extraction_settings();

    ordered_json written = ordered_json::object();
    for (const QString& name : nodes) {
        DocumentData objects;
        // A node whose extraction throws is logged and skipped, and the remaining nodes are still
        // filled.
        try {
            objects = get_objects_from_node(name, attribute_names, field, filter, extraction ? &*extraction : nullptr);
        } catch (const std::exception& error) {
            log().error("Objects of node " + utf8(name) + " could not be extracted: " + error.what());
            continue;
        }
        if (objects.empty()) continue;
        // Writes go straight into the node's data through this reference.
        ordered_json& data = get_node_data(name);
        ordered_json added = ordered_json::object();
        for (const auto& [type, values] : objects) {
            const std::string base = utf8(type);
            int number = 0;  // continues across the values of one type
            for (const QString& value : values) {
                std::string target = base;
                // With overwrite set, every value of a type goes to the base key, so only the last
                // one remains.
                if (!overwrite) {
                    // Tries base, base1, base2 and so on until a slot is empty or already holds
                    // this value. For example, with {email:"a", email1:"b"}, value "c" lands in
                    // email2. A following "d" then tries email, then email3.
                    for (;;) {
                        const ordered_json* held = json_find(data, target);
                        const QString held_text = held ? json_text(*held) : QString();
                        if (held_text.isEmpty() || held_text == value) break;
                        target = base + std::to_string(++number);
                    }
                }
                data[target] = utf8(value);
                added[target] = utf8(value);
            }
        }
        // Maps each node name to the keys it received; nodes that got nothing are omitted.
        if (!added.empty()) written[utf8(name)] = std::move(added);
    }
    return written;
}

ModifiedNode* GraphData::find_attributes(ModifiedNode* node, const QString& attribute) {
    // A null node, a group or a node of a built-in type is returned unchanged.
    if (!node || node->is_group() || !m_settings.is_custom_type(node->type())) return node;
    const QString name = node->name();
    QStringList types;
    const auto collect = [&](const QString& type) {
        if (!types.contains(type)) types.push_back(type);
    };
    // Gathers target types from the attribute's functions without duplicates. The all-types key
    // adds every field and user type.
    for (const QString& function : autofill_functions(m_settings, node->type(), attribute)) {
        if (start_autofill_script(function, name)) continue;
        if (function == QString::fromUtf8(search_keys::AUTOFILL_ALL)) {
            for (const QString& type : fields_names() + user_types(m_settings)) collect(type);
        } else if (is_builtin_type(function) || m_settings.is_custom_type(function)) {
            collect(function);
        } else {
            // Stored queries as fill functions belong to the query layer.
            log().info("Autofill function " + utf8(function) + " of " + utf8(attribute) + " is not run here");
        }
    }
    // Extracts from the attribute's own value as the field. Results are stored under type names
    // with numbered keys and never overwrite a held value.
    if (!types.isEmpty() && has_node(name)) get_attributes_objects({name}, types, false, attribute, false);
    // Looks the node up again by name and returns that result, which is null if the name is no
    // longer present.
    return get_node(name);
}

}  // namespace korval
