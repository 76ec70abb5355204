// The node's menu tree: attributes, type, documents, the templates and scripts of its type.

#include "graph/graph_queries.h"

#include "app_shell/logger.h"
#include "app_shell/settings_constants.h"
#include "app_shell/start_paths.h"
#include "common/json_text.h"
#include "common/object_types.h"
#include "graph/graph_data.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "sources/query_types.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace korval {

namespace {

namespace keys = graph_keys;
using nlohmann::ordered_json;

// Text longer than MENU_LABEL_LIMIT keeps that many characters plus "...". For a limit of N, a
// name of N+10 characters shows its first N characters and three dots.
QString cut_label(const QString& text) {
    if (text.size() <= GraphQueries::MENU_LABEL_LIMIT) return text;
    return text.left(GraphQueries::MENU_LABEL_LIMIT) + QStringLiteral("...");
}

// Converts a fraction to a percentage with two decimals, for example 0.125 becomes "12.50%".
QString percent(double fraction) { return QString::number(fraction * 100.0, 'f', 2) + QLatin1Char('%'); }

// std::sort on QString compares by character code, so it is case-sensitive, unlike the
// case-insensitive order of run entries.
void sort_names(QStringList& names) { std::sort(names.begin(), names.end()); }

// Reuses a submenu of that name when get finds one and item_menu yields a menu. Otherwise a new
// submenu is added with tooltips shown.
ContextMenu& submenu(ContextMenu& menu, const QString& name) {
    if (const ContextItem* item = menu.get(name))
        if (ContextMenu* found = item_menu(*item)) return *found;
    ContextMenu& made = menu.add_menu(name);
    made.set_tooltips_visible(true);
    return made;
}

// An entry whose operation comes with a later version: present, greyed out, saying so.
void add_later(ContextMenu& menu, const QString& name) {
    // The action has no callback and is disabled, so choosing it does nothing; its tooltip gives
    // the NOT_YET text.
    ContextAction& action = menu.add_action(name, {});
    action.set_enabled(false);
    action.set_tooltip(QString::fromUtf8(graph_messages::NOT_YET));
    menu.set_tooltips_visible(true);
}

// A relative path is resolved against program_folder(). An empty path, or one that is not an
// existing file, gives an empty string, and the caller then sets no icon.
QString icon_file(const std::string& icon_path) {
    if (icon_path.empty()) return {};
    QString path = qtext(icon_path);
    if (QFileInfo(path).isRelative()) path = QDir(program_folder()).filePath(path);
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

// The query executor factory and the mapper lister default to create_query_executor and
// fetch_mapper_queries.
GraphQueries::GraphQueries(GraphData& data)
    : m_data(data), m_factory(create_query_executor), m_mapper_lister(fetch_mapper_queries) {}

// Built-in names come first in their own order, followed by custom type keys from the settings in
// settings order; a custom name already present is not added again.
QStringList GraphQueries::all_types() const {
    QStringList types = fields_names();
    const ordered_json& custom = m_data.settings().custom_types();
    if (custom.is_object())
        for (auto it = custom.begin(); it != custom.end(); ++it)
            if (!types.contains(qtext(it.key()))) types.push_back(qtext(it.key()));
    return types;
}

// A type not found by all_types falls back to MIXED_TYPE, and that text then selects the templates
// and scripts offered.
QString GraphQueries::menu_type(const QString& node_name) const {
    const ModifiedNode* node = m_data.get_node(node_name);
    const QString type = node ? node->type() : QString();
    return all_types().contains(type) ? type : QString::fromUtf8(group_texts::MIXED_TYPE);
}

// Returns the union of data keys across existing_members, without duplicates and sorted. Members
// without object data add nothing.
QStringList GraphQueries::attribute_names(const QString& node_name) const {
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : m_data.existing_members(node_name)) {
        const ModifiedNode* node = m_data.get_node(name);
        if (!node || !node->data().is_object()) continue;
        for (auto it = node->data().begin(); it != node->data().end(); ++it) {
            const QString key = qtext(it.key());
            if (!seen.contains(key)) {
                seen.insert(key);
                names.push_back(key);
            }
        }
    }
    sort_names(names);
    return names;
}

void GraphQueries::add_node_leaf(ContextMenu& menu, const QString& name, QHash<QString, QString>& tooltips) {
    // Choosing the entry opens the node's card. The tooltips cache is shared within one
    // add_group_content call.
    ContextAction& action = menu.add_action(cut_label(name), [this, name] { m_data.show_node_card(name); });
    // A node is listed under many submenus; its text is formatted once.
    auto tooltip = tooltips.find(name);
    if (tooltip == tooltips.end()) tooltip = tooltips.insert(name, m_data.get_formated_node_data(name, true, true));
    action.set_tooltip(*tooltip);
    menu.set_tooltips_visible(true);
}

void GraphQueries::add_group_content(const QString& group, ContextMenu& content) {
    const QStringList members = m_data.existing_members(group);
    const QSet<QString> inside(members.begin(), members.end());
    QHash<QString, QString> tooltips;
    // A name get_node cannot find is treated as a group, so such neighbours are skipped like
    // groups.
    auto is_group = [this](const QString& name) {
        const ModifiedNode* node = m_data.get_node(name);
        return !node || node->is_group();
    };
    // Gives the FROM value of the edge's data, or an empty string when there is no edge, no FROM,
    // or a null FROM.
    auto edge_from = [this](const QString& first, const QString& second) {
        const EdgeGraphFactory* edge = m_data.get_edge(first, second);
        if (!edge) return QString();
        const ordered_json& data = m_data.get_edge_data(first, second);
        const ordered_json* from = data.is_object() ? json_find(data, keys::FROM) : nullptr;
        return from && !from->is_null() ? json_text(*from) : QString();
    };

    // Menu order: "Все", "Входящие", "Исходящие", "Имя ICON", "Значимость", "Значимость связи",
    // then "Поля" added last.
    ContextMenu& all = content.add_menu(QStringLiteral("Все"));
    all.set_tooltips_visible(true);
    for (const QString& member : members) add_node_leaf(all, member, tooltips);

    // Outside node → the members it points to; member → the outside nodes it points to.
    OrderedMap<QString, QStringList> incoming;
    OrderedMap<QString, QStringList> outgoing;
    for (const QString& member : members)
        for (const QString& neighbor : m_data.get_node_neighbors(member)) {
            // Neighbours inside the group, and groups, are left out; only edges to outside plain
            // nodes are listed.
            if (inside.contains(neighbor) || is_group(neighbor)) continue;
            const QString from = edge_from(member, neighbor);
            // FROM decides the direction. For member M and neighbour X, a FROM of "X" adds M to
            // incoming[X], and a FROM of "M" adds X to outgoing[M]. Any other value, including
            // empty, lists the edge nowhere.
            if (from == neighbor) incoming[neighbor].push_back(member);
            else if (from == member) outgoing[member].push_back(neighbor);
        }
    ContextMenu& in_menu = content.add_menu(QStringLiteral("Входящие"));
    // OrderedMap keeps first-seen order, so outside nodes appear in the order their edges were
    // met.
    for (const auto& [outside, targets] : incoming) {
        ContextMenu& sub = in_menu.add_menu(cut_label(outside));
        for (const QString& target : targets) add_node_leaf(sub, target, tooltips);
    }
    ContextMenu& out_menu = content.add_menu(QStringLiteral("Исходящие"));
    for (const auto& [member, targets] : outgoing) {
        ContextMenu& sub = out_menu.add_menu(cut_label(member));
        for (const QString& target : targets) add_node_leaf(sub, target, tooltips);
    }

    ContextMenu& icons = content.add_menu(QStringLiteral("Имя ICON"));
    ContextMenu& relevance = content.add_menu(QStringLiteral("Значимость"));
    ContextMenu& edge_relevance = content.add_menu(QStringLiteral("Значимость связи"));
    // std::map sorts icons by base name. completeBaseName drops the folder and the last suffix, so
    // "icons/a.b.png" is grouped as "a.b".
    std::map<QString, QStringList> by_icon;
    OrderedMap<QString, QStringList> by_relevance;
    std::map<QString, std::map<QString, QStringList>> fields;
    for (const QString& member : members) {
        const ModifiedNode* node = m_data.get_node(member);
        const ordered_json& data = node->data();
        if (const ordered_json* icon = json_find(data, keys::ICON); icon && !icon->is_null() && !json_text(*icon).isEmpty())
            by_icon[QFileInfo(json_text(*icon)).completeBaseName()].push_back(member);
        const ordered_json* own = json_find(data, keys::RELEVANCE);
        // Members without a relevance go under a submenu with an empty name; a relevance of 0.5 is
        // listed as "50.00%".
        by_relevance[own && !own->is_null() ? percent(json_number(*own)) : QString()].push_back(member);

        OrderedMap<QString, QStringList> neighbours_by_relevance;
        for (const QString& neighbor : m_data.get_node_neighbors(member)) {
            if (is_group(neighbor)) continue;
            const ordered_json& edge = m_data.get_edge_data(member, neighbor);
            const ordered_json* value = edge.is_object() ? json_find(edge, keys::RELEVANCE) : nullptr;
            // Neighbours are grouped by the edge's relevance, in the same format. A member gets a
            // submenu only when it has at least one plain neighbour.
            neighbours_by_relevance[value && !value->is_null() ? percent(json_number(*value)) : QString()].push_back(
                neighbor);
        }
        if (!neighbours_by_relevance.empty()) {
            ContextMenu& per_member = edge_relevance.add_menu(cut_label(member));
            for (const auto& [level, neighbours] : neighbours_by_relevance) {
                ContextMenu& sub = per_member.add_menu(level);
                for (const QString& neighbor : neighbours) add_node_leaf(sub, neighbor, tooltips);
            }
        }

        // Keys are upper-cased, so "name" and "Name" fall under one field. Values that are null or
        // have empty text are skipped, and fields and values come out sorted by std::map.
        if (data.is_object())
            for (auto it = data.begin(); it != data.end(); ++it) {
                const QString value = json_text(it.value());
                if (it.value().is_null() || value.isEmpty()) continue;
                fields[qtext(it.key()).toUpper()][value].push_back(member);
            }
    }
    for (auto& [icon, named] : by_icon) {
        ContextMenu& sub = icons.add_menu(cut_label(icon));
        for (const QString& member : named) add_node_leaf(sub, member, tooltips);
    }
    for (const auto& [level, named] : by_relevance) {
        ContextMenu& sub = relevance.add_menu(level);
        for (const QString& member : named) add_node_leaf(sub, member, tooltips);
    }
    ContextMenu& fields_menu = content.add_menu(QStringLiteral("Поля"));
    for (auto& [field, values] : fields) {
        ContextMenu& per_field = fields_menu.add_menu(cut_label(field));
        for (auto& [value, named] : values) {
            ContextMenu& sub = per_field.add_menu(cut_label(value));
            // Nodes under each value are sorted just before listing. The other groupings keep
            // member order.
            sort_names(named);
            for (const QString& member : named) add_node_leaf(sub, member, tooltips);
        }
    }
}

ContextMenu GraphQueries::build_node_context_menu(const QString& node_name, const Position&) {
    ContextMenu menu(QStringLiteral("Node"));
    const ModifiedNode* node = m_data.get_node(node_name);
    // For an unknown node the result is an empty menu titled "Node".
    if (!node) return menu;
    const bool group = node->is_group();
    const QString type = menu_type(node_name);
    const QStringList types = all_types();
    // Wraps an action so that an autosave follows it, which records an undo step. Actions not
    // wrapped, such as opening a document or run entries, do not autosave.
    auto change = [this](std::function<void()> function) {
        return [this, function = std::move(function)] {
            function();
            m_data.autosave();
        };
    };

    // 1–3. Attributes.
    ContextMenu& attributes = menu.add_menu(QStringLiteral("Атрибуты"));
    if (group) {
        menu.add_action(QStringLiteral("Разгруппировать"), change([this, node_name] { m_data.ungroup_node(node_name); }));
        ContextMenu& content = attributes.add_menu(QStringLiteral("Содержимое"));
        // With the default of 100, a group of 150 members gets an empty "Содержимое" submenu, and
        // its content is never computed.
        const int limit = int(m_data.settings().number(query_settings::GROUP_CONTENT_LIMIT, 100));
        if (int(m_data.existing_members(node_name).size()) <= limit) add_group_content(node_name, content);
    }
    const QStringList names = attribute_names(node_name);
    add_later(attributes, QStringLiteral("Добавить"));
    ContextMenu& rename = attributes.add_menu(QStringLiteral("Переименовать"));
    ContextMenu& remove = attributes.add_menu(QStringLiteral("Удалить"));
    ContextMenu& extract = attributes.add_menu(QStringLiteral("Извлечь атрибуты"));
    // Rename and remove are present but disabled for each attribute. Extract calls
    // get_nodes_objects for that single attribute with true as the third argument.
    for (const QString& name : names) {
        add_later(rename, name);
        add_later(remove, name);
        extract.add_action(name, change([this, node_name, name] {
                               m_data.get_nodes_objects(QStringList{node_name}, QStringList{name}, true);
                           }));
    }

    // 4. Type.
    ContextMenu& change_type = menu.add_menu(QStringLiteral("Изменить тип"));
    // Every known type is offered, the current one included.
    for (const QString& other : types)
        change_type.add_action(other, change([this, node_name, other] { m_data.change_node_type(node_name, other); }));

    // 5. Documents.
    if (type == QString::fromUtf8(keys::DOCUMENT_TYPE)) {
        menu.add_action(QStringLiteral("Открыть документ"), [this, node_name] { m_data.open_document(node_name); });
        ContextMenu& to_register = menu.add_menu(QStringLiteral("Извлечь реквизиты в Реестр"));
        const ordered_json& registers = m_data.settings().value(query_settings::REGISTER);
        // Each register key gets a submenu of disabled entries: two fixed ones and one per type.
        if (registers.is_object())
            for (auto it = registers.begin(); it != registers.end(); ++it) {
                ContextMenu& record = to_register.add_menu(qtext(it.key()));
                add_later(record, QStringLiteral("По умолчанию"));
                add_later(record, QStringLiteral("Все реквизиты"));
                for (const QString& each : types) add_later(record, each);
            }
        // The name is trimmed and lower-cased first, so " Report.DOCX" matches.
        if (node_name.trimmed().toLower().endsWith(QStringLiteral(".docx")))
            add_later(menu, QStringLiteral("Внести связанные данные в документ"));
    }

    // 6. Objects of the card.
    ContextMenu& to_graph = menu.add_menu(QStringLiteral("Извлечь реквизиты из карточки на Схему"));
    // Although built with step 6, this submenu lives under "Атрибуты".
    ContextMenu& find_add = attributes.add_menu(QStringLiteral("Найти и добавить"));
    to_graph.add_action(QStringLiteral("Все реквизиты"),
                        change([this, node_name, types] { m_data.get_nodes_objects(QStringList{node_name}, types); }));
    find_add.add_action(QStringLiteral("Все реквизиты"),
                        change([this, node_name, types] { m_data.get_attributes_objects(QStringList{node_name}, types); }));
    for (const QString& each : types) {
        to_graph.add_action(each, change([this, node_name, each] {
                                m_data.get_nodes_objects(QStringList{node_name}, QStringList{each});
                            }));
        find_add.add_action(each, change([this, node_name, each] {
                                m_data.get_attributes_objects(QStringList{node_name}, QStringList{each});
                            }));
    }

    // 7. Templates and scripts.
    add_run_entries(node_name, type, menu.add_menu(QStringLiteral("Выполнить")), true);
    // The run entries are built twice: at top level with create_nodes true, and under attributes
    // with false. Scripts appear only in the first, since add_run_entries adds them only when
    // create_nodes is set.
    add_run_entries(node_name, type, attributes.add_menu(QStringLiteral("Выполнить")), false);

    // 8.
    menu.add_action(QStringLiteral("Удалить объект"), change([this, node_name] { m_data.remove_node(node_name); }));
    return menu;
}

std::shared_ptr<const Query> GraphQueries::make_template_entry(const std::string& section, const std::string& name,
                                                               const ordered_json& record, const QString& type,
                                                               bool create_nodes) {
    auto run = strategy();
    const std::string source_type = utf8(type);
    try {
        // The section picks the class: API, APP, and every other section becomes an SQLQuery. A
        // constructor that throws is logged and gives null, so the entry is skipped.
        if (section == query_type_text(QueryTypes::API))
            return std::make_shared<APIQuery>(name, record, section, source_type, run, create_nodes);
        if (section == query_type_text(QueryTypes::APP))
            return std::make_shared<AppQuery>(name, record, section, source_type, run, create_nodes);
        return std::make_shared<SQLQuery>(name, record, section, source_type, run, create_nodes);
    } catch (const std::exception& error) {
        log().warning("Template \"" + name + "\" of section " + section + " left out of the menu: " + error.what());
        return nullptr;
    }
}

QueryStrategy GraphQueries::strategy() {
    // The lambda captures this, so this object must outlive every query built with it.
    return [this](const std::string& query_name, const QStringList& nodes, const std::string& query_type,
                  bool create_nodes) { _run_external_query(query_name, nodes, query_type, create_nodes); };
}

void GraphQueries::start_script(const std::string& script_name, const QStringList&) {
    log().info("Script \"" + script_name + "\" asked for; scripts come with a later version");
    // Scripts only log and show a yellow NOT_YET status.
    m_data.set_status(QString::fromUtf8(graph_messages::NOT_YET), StatusCode::YELLOW);
}

void GraphQueries::add_run_entries(const QString& node_name, const QString& type, ContextMenu& run, bool create_nodes) {
    // Entries are keyed by template name, so a later section in DBMS_NAMES replaces an earlier one
    // with the same name, with a warning. A script of the same name later replaces either one
    // without a warning.
    std::map<std::string, std::shared_ptr<const Query>> entries;
    std::map<std::string, std::string> entry_section;
    const ordered_json& sources = m_data.settings().sources();
    const std::string type_key = utf8(type);
    for (std::string_view section_name : DBMS_NAMES) {
        const std::string section(section_name);
        // Nothing runs the "osn" records: they are only carried in the file.
        if (section == "osn") continue;
        const ordered_json* found = json_find(sources, section);
        const ordered_json* sql = found && found->is_object() ? json_find(*found, "SQL") : nullptr;
        // Templates are looked up at sources[section]["SQL"][type], where type may be MIXED_TYPE.
        const ordered_json* templates = sql && sql->is_object() ? json_find(*sql, type_key) : nullptr;
        if (!templates || !templates->is_object() || templates->empty()) continue;
        for (auto it = templates->begin(); it != templates->end(); ++it) {
            if (hidden_from_menus(it.key())) continue;
            auto entry = make_template_entry(section, it.key(), it.value(), type, create_nodes);
            if (!entry) continue;
            if (auto earlier = entry_section.find(it.key()); earlier != entry_section.end())
                log().warning("Template \"" + it.key() + "\" of section " + earlier->second +
                              " is hidden by the one of section " + section + " for type " + type_key);
            entries[it.key()] = std::move(entry);
            entry_section[it.key()] = section;
        }
    }
    if (create_nodes) {
        const ordered_json& scripts = m_data.settings().scripts();
        if (scripts.is_object())
            for (auto it = scripts.begin(); it != scripts.end(); ++it) {
                if (hidden_from_menus(it.key()) || !it.value().is_object()) continue;
                const ordered_json* script_types = json_find(it.value(), "types");
                if (!script_types || !script_types->is_array()) continue;
                // A script is offered only when its "types" array holds the type text exactly.
                if (std::find(script_types->begin(), script_types->end(), ordered_json(type_key)) == script_types->end())
                    continue;
                try {
                    entries[it.key()] = std::make_shared<ScriptQuery>(
                        it.key(), it.value(), type_key,
                        [this](const std::string& name, const QStringList& nodes) { start_script(name, nodes); });
                } catch (const std::exception& error) {
                    log().warning("Script \"" + it.key() + "\" left out of the menu: " + error.what());
                }
            }
    }
    std::vector<std::shared_ptr<const Query>> sorted;
    for (auto& [name, entry] : entries) sorted.push_back(entry);
    // Map order is by key. The stable sort then orders entries by query_name without regard to
    // case, and names that differ only in case keep their key order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return qtext(a->query_name()).compare(qtext(b->query_name()), Qt::CaseInsensitive) < 0;
    });
    for (const auto& entry : sorted) add_query_to_contextmenu(node_name, entry, run);
}

void GraphQueries::add_query_to_contextmenu(const QString& node_name, const std::shared_ptr<const Query>& query,
                                            ContextMenu& menu, bool enable) {
    if (!query) return;
    const ModifiedNode* node = m_data.get_node(node_name);
    const bool group = node && node->is_group();
    // The entry is disabled when the caller passes false, or when the node is a group and the
    // query does not allow group nodes.
    const bool enabled = enable && (query->enabled_on_group_nodes() || !group);
    const QString label = qtext(query->query_name());
    const QString icon = icon_file(query->icon_path());
    // One action is added in each of the query's menu groups; a query with no groups gets no
    // entry. The label is not shortened.
    for (const std::string& group_name : query->menu_groups()) {
        ContextAction& action =
            submenu(menu, qtext(group_name)).add_action(label, [query, node_name] { (*query)(node_name); });
        action.set_enabled(enabled);
        action.set_tooltip(qtext(query->note()));
        if (!icon.isEmpty()) action.set_icon(icon);
    }
}

MapperLookup GraphQueries::prepare_mapper_lookup(const QString& node_name) const {
    MapperLookup lookup;
    QString host = m_data.settings().text(query_settings::WEB_APPLICATION).trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    lookup.host = utf8(host);
    lookup.timeout = MAPPER_LIST_TIME_LIMIT;
    lookup.environment = environment();
    // Without a host the lookup carries no nodes, and get_mapper_query then returns nothing.
    if (host.isEmpty()) return lookup;
    for (const QString& name : m_data.existing_members(node_name))
        if (const ModifiedNode* node = m_data.get_node(name)) lookup.nodes.push_back(node->data());
    return lookup;
}

std::vector<MapperQueryChoice> GraphQueries::get_mapper_query(const MapperLookup& lookup) const {
    // Nothing is listed without a host or a lister. Otherwise the lister gets the prepared host,
    // node data, time limit and environment.
    if (lookup.host.empty() || !m_mapper_lister) return {};
    return m_mapper_lister(lookup.host, lookup.nodes, lookup.timeout, lookup.environment);
}

void GraphQueries::add_mapper_menu(const QString& node_name, ContextMenu& menu,
                                   const std::vector<MapperQueryChoice>& queries) {
    // The host is normalized again from the settings, exactly as prepare_mapper_lookup does.
    QString host = m_data.settings().text(query_settings::WEB_APPLICATION).trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    for (const MapperQueryChoice& choice : queries) {
        MapperParams params;
        params.query_name = choice.name;
        params.url = utf8(host);
        params.groups = {"Маппер"};
        // Each choice becomes a mapper entry in the "Маппер" group, enabled according to
        // choice.enabled.
        auto entry = std::make_shared<MapperQuery>(std::move(params), "Mapper", group_texts::MIXED_TYPE, strategy(), true);
        add_query_to_contextmenu(node_name, entry, menu, choice.enabled);
    }
}

ExecutorEnvironment GraphQueries::environment() const {
    // The authorities file and the programs' time limit are general settings; read here, on the
    // interface thread, and handed to the worker with the rest.
    ExecutorEnvironment environment = executor_environment_from_settings(m_data.settings().settings());
    // Secrets and the temp folder are added to the settings-derived environment.
    environment.secrets = m_secrets;
    environment.temp_folder = utf8(temp_path());
    return environment;
}

}  // namespace korval
