/*
 * Turns document files, pictures, pasted text and folders into document nodes on the graph model
 * it holds by reference, and starts background reading of their contents. Each way of adding makes
 * the nodes at once, then hands a job to the model's thread runner; the job's result comes back
 * through the model's work_with_dbms_nodes on completion. prepare_parsing builds every such job
 * from the reader's current settings, so a reader must be set before anything can be added.
 * add_documents_start instead lays out a finished search graph: documents in a row, their objects
 * around each, then groups.
 */
#include "graph/graph_documents.h"

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "app_shell/setting_names.h"
#include "app_shell/start_paths.h"
#include "documents/encodings.h"
#include "documents/single_byte_tables.h"
#include "graph/document_parsing_job.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/node_type_data_format.h"
#include "graph/square_grid.h"
#include "search/documents_matches_parser.h"
#include "search/folder_walk.h"
#include "search/matches_graph.h"
#include "search/run_messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cmath>

namespace korval {

namespace {

namespace keys = graph_keys;
namespace doc = document_keys;
namespace messages = document_messages;
using nlohmann::ordered_json;

// Meta object holding only the node type, used for every document node made here.
ordered_json type_meta(const QString& type) { return ordered_json{{keys::META_TYPE, utf8(type)}}; }

// The text in the system's default text encoding, characters it cannot hold left out: the ANSI code
// page on Windows, UTF-8 elsewhere (where only unpaired surrogates cannot be written).
QByteArray system_encoded(const QString& text) {
#ifdef Q_OS_WIN
    // A code page without a known single-byte table falls through to the UTF-8 branch below.
    const char16_t* table = single_byte_table(system_ansi_code_page());
    if (table) {
        QHash<char16_t, char> bytes;
        // Builds the reverse map from character to byte; byte values whose table entry is the
        // Unicode replacement character cannot be produced, so no character maps to them.
        for (int b = 0; b < 256; ++b)
            if (table[b] != 0xFFFD) bytes.insert(table[b], char(b));
        QByteArray out;
        out.reserve(text.size());
        for (const QChar c : text) {
            const auto found = bytes.constFind(char16_t(c.unicode()));
            // Characters with no byte in the table are dropped silently rather than replaced.
            if (found != bytes.constEnd()) out.append(*found);
        }
        return out;
    }
#endif
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is kept only when complete; the index skips its low half so it is not
        // examined again.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
        } else if (!c.isSurrogate()) {
            clean.append(c);
        }
    }
    return clean.toUtf8();
}

// A file name in the folder that is not taken yet: the name itself, else "stem (2).ext", "stem (3).ext", …
QString free_file_path(const QDir& folder, const QString& stem, const QString& suffix) {
    QString path = folder.filePath(stem + suffix);
    // Counts up from 2 until a free name is found, e.g. with "note.txt" and "note (2).txt" both
    // present the result is "note (3).txt"; only existence is checked, so the file is not
    // reserved.
    for (int i = 2; QFileInfo::exists(path); ++i) path = folder.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(i).arg(suffix));
    return path;
}

}  // namespace

GraphDocuments::GraphDocuments(GraphData& data) : m_data(data) {}


void GraphDocuments::set_parser(std::shared_ptr<DocumentsMatchesParser> parser) {
    m_document_parser = std::move(parser);
}

QString GraphDocuments::temp_folder() const {
    // An empty setting falls back to the start paths' temporary folder.
    return m_documents_temp_folder.isEmpty() ? temp_path() : m_documents_temp_folder;
}

std::shared_ptr<DocumentParsingJob> GraphDocuments::prepare_parsing(const QStringList& names) const {
    // Without a reader there is no job; callers treat the null result as nothing to do.
    if (!m_document_parser) return nullptr;
    auto job = std::make_shared<DocumentParsingJob>();
    job->parser = m_document_parser;
    SearchSettings& search = m_document_parser->settings();
    // The job reads this snapshot of the search settings, taken now, rather than the reader's
    // settings later on.
    job->snapshot = take_snapshot(search);
    job->with_contexts = m_data.settings().flag(document_settings::DOCUMENT_CONTEXTS);
    job->limits = m_document_parser->context_limits();
    if (search.custom_types.is_object())
        for (const auto& item : search.custom_types.items()) {
            // Every custom type gets an entry; a type without a preformat gets an empty text.
            const ordered_json* preformat = json_find(item.value(), doc::PREFORMAT);
            job->preformats[qtext(item.key())] = preformat ? json_text(*preformat) : QString();
        }
    for (const QString& type : job->snapshot.known_types)
        if (const auto relevance = m_data.settings().type_relevance(type)) job->relevances[type] = *relevance;
    for (const QString& name : names) {
        const ModifiedNode* node = m_data.get_node(name);
        const ordered_json* location = node ? json_find(node->data(), keys::LOCATION) : nullptr;
        // A name with no node, or a node without a location, is still queued, with an empty
        // location.
        job->documents.emplace_back(name, location ? json_text(*location) : QString());
    }
    return job;
}

ordered_json GraphDocuments::parsing(const QStringList& names) const {
    const auto job = prepare_parsing(names);
    // Runs the reading on the calling thread; without a reader the answer is an empty object.
    return job ? run_document_parsing(*job) : ordered_json::object();
}

void GraphDocuments::start_parsing(const QStringList& names, const QString& status, int unreadable_folders) {
    std::shared_ptr<DocumentParsingJob> job = prepare_parsing(names);
    if (!job) return;
    // The task and the job share one control object, so the runner and the reading work on the
    // same run.
    job->control = std::make_shared<RunControl>();
    TypedGraphTask<ordered_json> task;
    task.work = [job, unreadable_folders](TaskReporter& reporter) {
        ordered_json result = run_document_parsing(*job);
        // Folders that could not be listed earlier and documents that failed now are reported as
        // one count, and only when it is above zero.
        if (const int skipped = unreadable_folders + failed_documents(result))
            reporter.message(MessageRequest{run_messages::ATTENTION_TITLE, run_messages::skipped_objects(skipped), {}, {}, {}});
        return result;
    };
    // The model is captured by reference, so it must outlive the task.
    task.done = [&data = m_data](ordered_json result) { data.work_with_dbms_nodes(result, {}, false, true); };
    task.status = status;
    task.control = job->control;
    task.waiting_text = QString::fromUtf8(messages::WAIT_PARSING);
    m_data.work_with_threads(std::move(task));
}

void GraphDocuments::add_documents(const QStringList& paths, std::optional<Position> position) {
    if (!m_document_parser) {
        m_data.set_status(QString::fromUtf8(messages::NO_PARSER), StatusCode::RED);
        return;
    }
    QStringList files;
    int unreadable = 0;
    const auto count_unreadable = [&unreadable](const QString&) { ++unreadable; };
    for (const QString& given : paths) {
        const QString path = QFileInfo(given).absoluteFilePath();
        // Anything that is not a file is listed as a folder through the reader; each folder it
        // cannot read increments unreadable.
        if (QFileInfo(path).isFile()) files.push_back(path);
        else files += m_document_parser->get_paths_from_directory(path, count_unreadable);
    }
    if (files.isEmpty()) {
        // With no files, the skipped count is still shown if any folder was unreadable, and no
        // reading starts.
        if (unreadable)
            m_data.show_message_box(MessageRequest{run_messages::ATTENTION_TITLE, run_messages::skipped_objects(unreadable), {}, {}, {}});
        return;
    }
    const Position at = position.value_or(Position{});
    // The documents of one call on a square grid from the position on, as far apart as the documents
    // of a search's graph, so that none lies on another and their objects find room below them.
    const auto columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(files.size()))));
    int placed = 0;
    QStringList names;
    QSet<QString> listed;
    for (const QString& file : files) {
        const QString name = document_name(file);
        if (name.isEmpty()) continue;
        NodeInit init;
        init.position = Position{at.x + (placed % columns) * doc::START_DOCUMENTS_STEP,
                                 at.y + (placed / columns) * doc::START_DOCUMENTS_STEP};
        // The counter advances before add_node, so a refused node still leaves its grid cell
        // empty, while a file with an empty name takes no cell.
        ++placed;
        init.meta = type_meta(QString::fromUtf8(keys::DOCUMENT_TYPE));
        init.data = NodeTypeDataFormat::document_format(file);
        ModifiedNode* node = m_data.add_node(name, std::move(init));
        if (!node) continue;
        m_data.show_node_card(node->name());
        // add_node may answer with a node of another name; the reading list is keyed by that
        // returned name, so a node reached twice is read once.
        if (!listed.contains(node->name())) {
            listed.insert(node->name());
            names.push_back(node->name());
        }
    }
    // The unreadable count rides along so the finished reading reports it together with failed
    // documents.
    if (!names.isEmpty()) start_parsing(names, QString::fromUtf8(messages::ADDING_DOCUMENTS), unreadable);
}

void GraphDocuments::add_images(const QStringList& paths) {
    if (!m_document_parser) {
        m_data.set_status(QString::fromUtf8(messages::NO_PARSER), StatusCode::RED);
        return;
    }
    m_data.set_status(QString::fromUtf8(messages::ADDING_IMAGE_NODES), StatusCode::RED);
    Position center = m_data.get_view_center_position().value_or(Position{});
    center.y -= doc::IMAGES_ABOVE_CENTER;
    QStringList names;
    QStringList sources;
    QSet<QString> listed;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // Pictures are keyed by base name: of two paths with the same file name only the first is
        // added.
        if (name.isEmpty() || !QFileInfo(path).isFile() || listed.contains(name)) continue;
        listed.insert(name);
        names.push_back(name);
        sources.push_back(path);
    }
    const QDir folder(temp_folder());
    QDir().mkpath(folder.path());
    QStringList added;
    const auto places = get_square_distribution(center, names);
    // sources[i] is paired with places[i], so the distribution has to return one place per name in
    // the order given.
    for (int i = 0; i < places.size(); ++i) {
        const QString& name = places[i].first;
        // Only the base name of the picture is used, so the copy never lands outside the folder.
        const QString copy = folder.filePath(name);
        // When the picture already is the copy, removing it first would delete the source, so
        // copying is skipped.
        if (QFileInfo(copy).absoluteFilePath() != QFileInfo(sources[i]).absoluteFilePath()) {
            // QFile::copy does not overwrite an existing file, hence the removal before it.
            QFile::remove(copy);
            if (!QFile::copy(sources[i], copy)) {
                log().error(("Could not copy picture " + sources[i] + " to " + copy).toStdString());
                // A picture that cannot be copied is logged and left out; the others continue.
                continue;
            }
        }
        ordered_json data = ordered_json::object();
        data[keys::ICON] = utf8(copy);
        NodeInit init;
        init.position = places[i].second;
        init.meta = type_meta(QString::fromUtf8(keys::DOCUMENT_TYPE));
        init.data = NodeTypeDataFormat::document_format(copy, data);
        // The node's icon and document data point at the copy, not the original path.
        if (ModifiedNode* node = m_data.add_node(name, std::move(init))) added.push_back(node->name());
    }
    if (!added.isEmpty()) start_parsing(added, QString::fromUtf8(messages::ADDING_IMAGES));
}

void GraphDocuments::add_temp_document(const QString& text) {
    // Without a reader the text would only leave a stray file behind.
    if (!m_document_parser) {
        m_data.set_status(QString::fromUtf8(messages::NO_PARSER), StatusCode::RED);
        return;
    }
    const QDir folder(temp_folder());
    QDir().mkpath(folder.path());
    // Two pastes within one second get their own files: the earlier one is never overwritten.
    const QString stem = QDateTime::currentDateTime().toString(QString::fromUtf8(doc::TEMP_DOCUMENT_FORMAT));
    const QString path = free_file_path(folder, stem, QStringLiteral(".txt"));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(system_encoded(text)) < 0 || !file.commit()) {
        log().error(("Could not write the pasted text to " + path).toStdString());
        return;
    }
    // Goes through the model's add_documents with no position, which leads back into add_documents
    // here when the model forwards it.
    m_data.add_documents({path});
}

ordered_json GraphDocuments::get_files(const QString& folder) const {
    // Without a reader the listing is an empty array.
    if (!m_document_parser) return ordered_json::array();
    const SearchSettings& search = m_document_parser->settings();
    return list_folder_files(folder, search.formats, search.flag(setting_names::READ_SUBFOLDERS));
}

void GraphDocuments::add_files(const QString& folder, std::optional<Position> position) {
    if (folder.isEmpty()) return;
    if (!m_document_parser) {
        m_data.set_status(QString::fromUtf8(messages::NO_PARSER), StatusCode::RED);
        return;
    }
    NodeInit init;
    init.position = position.value_or(Position{});
    // The folder node is made first; the files found later are attached to it by the name add_node
    // returned.
    ModifiedNode* node = m_data.add_node(folder, std::move(init));
    if (!node) return;
    const QString source = node->name();
    // The task reads copies of the formats and the folder flag, never the live settings.
    const SearchSettings& search = m_document_parser->settings();
    const ordered_json formats = search.formats;
    const bool subfolders = search.flag(setting_names::READ_SUBFOLDERS);
    TypedGraphTask<ordered_json> task;
    task.work = [folder, formats, subfolders](TaskReporter& reporter) {
        // Every folder the listing could not read is counted, and the user told how many were passed over.
        int unreadable = 0;
        ordered_json files = list_folder_files(folder, formats, subfolders, [&unreadable](const QString&) { ++unreadable; });
        if (unreadable)
            reporter.message(MessageRequest{run_messages::ATTENTION_TITLE, run_messages::skipped_objects(unreadable), {}, {}, {}});
        return files;
    };
    task.done = [&data = m_data, source](ordered_json result) {
        ordered_json answers = ordered_json::object();
        // The result is wrapped as answers keyed by the folder node's name, the reading key and
        // the document type, the shape the model's work_with_dbms_nodes takes.
        answers[utf8(source)][doc::PARSING][keys::DOCUMENT_TYPE] = std::move(result);
        data.work_with_dbms_nodes(answers);
    };
    task.status = QString::fromUtf8(messages::ADDING_FILES);
    m_data.work_with_threads(std::move(task));
}

void GraphDocuments::add_documents_start(const MatchesGraph& start, const OrderedMap<QString, QString>& files_paths,
                                    const ContextsTable* contexts) {
    const QString document_type = QString::fromUtf8(keys::DOCUMENT_TYPE);
    const auto type_of = [](const MatchesGraphNode& node) { return json_text(node.meta.value(keys::META_TYPE, ordered_json())); };
    // Document → its neighbours in the start graph, in edge order.
    QHash<QString, QStringList> neighbours;
    // Each edge is stored in both directions, so a document finds its values whichever end it is
    // on.
    for (const auto& [value, place] : start.edges) {
        neighbours[place].push_back(value);
        neighbours[value].push_back(place);
    }
    QStringList documents;
    double x = 0.0;
    for (const auto& [name, entry] : start.nodes) {
        if (type_of(entry) != document_type) continue;
        // A document without a known path still becomes a node, with empty data.
        const QString* path = files_paths.find(name);
        NodeInit init;
        init.position = Position{x, 0.0};
        init.meta = entry.meta.is_object() ? entry.meta : ordered_json::object();
        // The type is forced to document even when the search meta says otherwise.
        init.meta[keys::META_TYPE] = keys::DOCUMENT_TYPE;
        init.data = path ? NodeTypeDataFormat::document_format(*path) : ordered_json::object();
        if (m_data.add_node(name, std::move(init))) documents.push_back(name);
        // x advances even when add_node refuses, so documents keep fixed slots along the row.
        x += doc::START_DOCUMENTS_STEP;
    }
    QStringList objects;
    QSet<QString> placed;
    QStringList groups;
    for (const QString& document : documents) {
        // Neighbours grouped by type, types in the order they first occur.
        OrderedMap<QString, QStringList> by_type;
        QSet<QString> seen;
        for (const QString& name : neighbours.value(document)) {
            const MatchesGraphNode* entry = start.nodes.find(name);
            const QString type = entry ? type_of(*entry) : QString();
            // Neighbours that are documents already on the graph are not placed again as objects,
            // and a neighbour listed twice is taken once.
            if ((type == document_type && m_data.has_node(name)) || seen.contains(name)) continue;
            seen.insert(name);
            by_type[type].push_back(name);
        }
        QStringList names;
        for (const auto& [type, members] : by_type) names += members;
        // documents holds only names add_node accepted, so the node looked up here exists.
        const Position center = m_data.get_node(document)->position();
        for (const auto& [name, position] : get_square_distribution(center, names)) {
            const MatchesGraphNode* entry = start.nodes.find(name);
            NodeInit init;
            init.position = position;
            init.meta = entry && entry->meta.is_object() ? entry->meta : ordered_json::object();
            init.visualize = false;
            // Objects are not drawn yet; the extra field records which document they came from.
            init.extra = ordered_json{{keys::SOURCE_PREFIX, utf8(document)}};
            ModifiedNode* node = m_data.add_node(name, std::move(init));
            if (!node) continue;
            const QString added = node->name();
            QStringList taken{added};
            m_data.remove_from_groups(taken, groups);
            std::optional<QString> context;
            if (contexts) {
                const QString text = contexts->get(added, document);
                if (!text.isEmpty()) context = text;
            }
            ordered_json data = ordered_json::object();
            data[keys::FROM] = utf8(document);
            data[keys::EDGE_TEXT] = doc::EXTRACTED;
            // Each edge carries the document it came from and, when the contexts table holds a
            // non-empty text, that text as context.
            m_data.add_edge(document, added, context, std::move(data));
            // An object shared by several documents gets an edge from each but is listed once for
            // grouping.
            if (!placed.contains(added)) {
                placed.insert(added);
                objects.push_back(added);
            }
        }
    }
    // Groups are made by type from the listed objects; the names of the new groups are kept for
    // visual grouping at the end.
    const QStringList made = m_data.group_nodes_by_types(objects);
    // A value alone in its type and set of documents joins no group; it is drawn on its own, or the
    // values found in several documents (the point of this graph) would never appear.
    const QStringList visible = m_data.get_visualized_nodes();
    const QSet<QString> shown(visible.begin(), visible.end());
    for (const QString& name : objects) {
        const ModifiedNode* node = m_data.get_node(name);
        // Only objects that belong to no group, are not yet drawn and whose type passes
        // get_type_to_hide are drawn here.
        if (node && !node->is_member() && !shown.contains(name) && m_data.get_type_to_hide(node->type())) {
            m_data.add_node_with_edges(name);
            // Drawn for the first time, after the groups took their places.
            m_data.make_room(name);
        }
    }
    // Visual grouping covers both the loose objects and the groups just made, when the setting is
    // on.
    if (m_data.settings().flag(graph_settings::AUTO_VISUAL_GROUPING)) m_data.group_visual(objects + made, false);
}

}  // namespace korval
