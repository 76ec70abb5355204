/*
 * Runs one document search from start to finish. The constructor fills in default expressions and
 * finds the list files, then calls run() unless minimal_init is set. run() first either reads
 * visualization data or reads the lists, then collects document paths and reads the object
 * history. It processes every document, sequentially or on a thread pool, into m_data. After that
 * it either saves the data with contexts to a file, or builds matches and tables, and it writes
 * the history in both cases. Failures are gathered in m_failed, and cancellation is checked
 * between stages so a stopped run ends before any output.
 */
#include "search/documents_matches_parser.h"

#include "app_shell/logger.h"
#include "app_shell/setting_names.h"
#include "app_shell/setting_passwords.h"
#include "app_shell/settings_constants.h"
#include "app_shell/settings_file.h"
#include "app_shell/start_paths.h"
#include "common/distinct.h"
#include "common/object_types.h"
#include "common/path_text.h"
#include "documents/doc_conversion.h"
#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/ocr.h"
#include "documents/office/express_reading.h"
#include "common/default_expressions.h"
#include "search/contexts.h"
#include "documents/file_name_aliases.h"
#include "search/folder_walk.h"
#include "search/native_folder.h"
#include "search/result_workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <thread>

namespace korval {

namespace {

// Bytes in one mebibyte; file sizes are divided by it to compare with LARGE_FILE_MIB.
constexpr qint64 MIB = 1048576;
// Files of this many mebibytes or more skip express reading.
constexpr double LARGE_FILE_MIB = 512;

QString seconds(const QElapsedTimer& timer, int decimals = 2) {
    return QString::number(timer.nsecsElapsed() / 1e9, 'f', decimals);
}

QString absolute(const QString& path) { return with_forward_slashes(QFileInfo(path).absoluteFilePath()); }

// hardware_concurrency may return 0, so at least one worker is used.
int worker_count() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs job(i) for i in [0, count) on a pool of threads, one per processor; waits for all.
void parallel_for(int count, const std::function<void(int)>& job) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    const int n = std::min(worker_count(), count);
    for (int t = 0; t < n; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) job(i);
        });
    for (auto& thread : threads) thread.join();
}

}  // namespace

ParserSignals& ParserSignals::shared() {
    // One instance for the whole process, created on first use.
    static ParserSignals signals_;
    return signals_;
}

// The settings are taken by value, and the defaults below change only this parser's copy. Because
// run() is called here, a RunCancelled or any other exception it throws leaves the constructor.
DocumentsMatchesParser::DocumentsMatchesParser(SearchSettings settings, ParserOptions options)
    : m_settings(settings), m_options(std::move(options)) {
    // 1. Built-in types without expressions get the defaults, in the caller's mapping.
    for (const auto& [type, expressions] : default_regular_expressions()) {
        // operator[] creates the type's entry when it is absent. An existing non-empty array is
        // left alone.
        auto& stored = m_settings.regular_expressions[type.toStdString()];
        if (!stored.is_array() || stored.empty()) {
            stored = nlohmann::ordered_json::array();
            for (const QString& e : expressions) stored.push_back(e.toStdString());
        }
    }
    // 2. The list files.
    if (m_options.special_dictionaries_path && QDir(*m_options.special_dictionaries_path).exists()) {
        nlohmann::ordered_json list_formats = nlohmann::ordered_json::object();
        for (const QString& format : SPECIAL_DICTIONARIES_AVAILABLE_FORMATS) list_formats[format.toStdString()] = true;
        // Only files of the list formats are gathered. Walk problems are recorded in m_skipped and
        // m_failed like document problems.
        m_list_paths = walk_and_record(*m_options.special_dictionaries_path, list_formats);
    }
    // Maps each list's name to its path. collect_documents later overwrites an entry when a
    // document has the same name.
    for (const QString& path : m_list_paths) m_names_with_paths[document_name(path)] = path;
    if (m_options.minimal_init) return;
    run();
}

QStringList DocumentsMatchesParser::get_paths_from_directory(const QString& folder,
                                                             const std::function<void(const QString&)>& on_error) const {
    // Each error goes both to the shared error signal and to the caller's callback, when one is
    // given.
    return korval::get_paths_from_directory(folder, m_settings.formats, m_settings.flag(setting_names::READ_SUBFOLDERS),
                                            [&on_error](const QString& message) {
                                                ParserSignals::shared().error.emit(message);
                                                if (on_error) on_error(message);
                                            });
}

QStringList DocumentsMatchesParser::walk_and_record(const QString& folder, const nlohmann::ordered_json& formats) {
    FolderListing listing = walk_folder(folder, formats, m_settings.flag(setting_names::READ_SUBFOLDERS));
    report_walk_problems(listing, [](const QString& message) { ParserSignals::shared().error.emit(message); });
    for (const WalkProblem& problem : listing.skipped) m_skipped.push_back({problem.path, problem.reason});
    // The third field is true when the failed path was a file, not a folder.
    for (const WalkProblem& problem : listing.failed) m_failed.push_back({problem.path, problem.reason, !problem.folder});
    return std::move(listing.paths);
}

void DocumentsMatchesParser::add_dictionary(const QString& path) {
    m_list_paths.push_back(path);
    // The whole map is rebuilt from all lists, so a later list of the same name wins.
    for (const QString& list : m_list_paths) m_names_with_paths[document_name(list)] = list;
}

void DocumentsMatchesParser::run() {
    // Absent options are logged as "None".
    const auto text = [](const std::optional<QString>& value) { return value ? value->toStdString() : std::string("None"); };
    log().info("Documents directory -> " + text(m_options.documents_directory_path) + "\n" +
               "Target document path -> " + text(m_options.target_document_path) + "\n" +
               "All objects path -> " + text(m_options.all_objects_directory_path) + "\n" +
               "Special dictionary path -> " + text(m_options.special_dictionaries_path) + "\n" +
               "Visualization data path -> " + text(m_options.visualization_data_path) + "\n" +
               "Non graphics using save file path -> " + text(m_options.save_file_path));
    const SearchSnapshot snapshot = take_snapshot(m_settings);
    log().info("Tesseract executable path -> " + recognition_engine_path().toStdString());
    log().info("TESSDATA_PREFIX -> " + tessdata_folder(snapshot.text.ocr_language).toStdString());
    log().info(std::string(40, '-'));

    // Visualization data takes the place of reading lists. Lists are read only when use_dicts is
    // set and list files exist; otherwise m_lists_read stays false.
    if (m_options.visualization_data_path) {
        m_data = get_visualization_data(*m_options.visualization_data_path);
    } else if (m_options.use_dicts && !m_list_paths.isEmpty()) {
        read_lists(snapshot);
    }
    m_control.throw_if_cancelled();
    collect_documents();
    m_control.throw_if_cancelled();
    // Copies are made for the collected paths after collection and before any document is read.
    if (m_options.convert_doc) save_doc_copies(m_files_paths, m_options.doc_converter);
    // With no collected documents, as when the data came from visualization, the names come from
    // m_data.
    if (m_files_names.isEmpty())
        for (const auto& [name, _] : m_data) m_files_names.push_back(name);
    read_history();
    process_documents(snapshot);
    // A stop asked for while the documents were read ends the run here: no workbook, no history.
    m_control.throw_if_cancelled();

    if (m_options.save_file_path) {
        QElapsedTimer timer;
        timer.start();
        DocumentContext context;
        OrderedMap<QString, DocumentContexts> contexts;
        if (m_options.with_contexts) {
            // Contexts are built over both documents and lists. Original forms are passed only
            // when originals are kept.
            contexts = get_contexts_from_data(m_data, m_files_paths + m_list_paths, snapshot.text, context_limits(),
                                              snapshot.extraction.keep_originals ? &m_original_objects : nullptr);
            // Captures `contexts` by reference, which stays valid because both live until
            // save_data_to_file returns. An unknown document, type or value gives an empty string.
            context = [&contexts](const QString& document, const QString& type, const QString& value) {
                const DocumentContexts* of_document = contexts.find(document);
                const auto* of_type = of_document ? of_document->find(type) : nullptr;
                const QString* text = of_type ? of_type->find(value) : nullptr;
                return text ? *text : QString();
            };
        }
        m_control.throw_if_cancelled();
        save_data_to_file(m_data, *m_options.save_file_path, context);
        log().info(("Saving data to \"" + QFileInfo(*m_options.save_file_path).fileName() + "\" with no graphics done in " +
                    seconds(timer) + " s.").toStdString());
        write_history();
        m_rows_indexes.remove_empty();
        report_failures();
        // The file branch ends the run here: no matches or tables are built.
        return;
    }

    const bool all_objects = m_options.all_objects || m_options.all_objects_directory_path.has_value();
    QElapsedTimer timer;
    timer.start();
    m_matches = get_matches_from_data(m_data, {m_settings.custom_type_names(), m_target_file_name, all_objects,
                                               &m_global_matches});
    log().info(("Matches found in " + seconds(timer) + " s.").toStdString());
    m_control.throw_if_cancelled();
    timer.restart();
    TableOptions table_options;
    // Strict tables only when more than one document is searched and none of the wider modes (an
    // all-objects folder, visualization data, all objects, or lists in use) applies.
    table_options.strict = m_data.size() > 1 && !m_options.all_objects_directory_path &&
                           !m_options.visualization_data_path && !m_options.all_objects &&
                           (!m_options.use_dicts || !m_options.special_dictionaries_path);
    table_options.document_count = static_cast<int>(m_data.size());
    for (const auto& [name, _] : m_data) table_options.document_names.push_back(name);
    table_options.target_document = m_target_file_name;
    // Lists are passed only when they were actually read.
    table_options.lists = m_lists_read ? &m_lists : nullptr;
    table_options.sources = &m_settings.sources;
    table_options.history = &m_global_matches;
    m_tables = get_tables_from_matches(m_matches, table_options);
    log().info(("Tables built in " + seconds(timer) + " s.").toStdString());
    log().info("Number of tables: " + std::to_string(m_tables.size()));

    m_control.throw_if_cancelled();
    write_history();
    m_rows_indexes.remove_empty();
    report_failures();
}

ContextLimits DocumentsMatchesParser::context_limits() const {
    ContextLimits limits;
    // Uses the setting when it is a number and the named default otherwise.
    const auto number = [&](const char* name) {
        const auto found = m_settings.settings.find(name);
        if (found != m_settings.settings.end() && found->is_number()) return found->get<int>();
        return default_setting(name).get<int>();
    };
    limits.count = number(setting_names::CONTEXTS_PER_OBJECT);
    limits.length = number(setting_names::CONTEXT_LENGTH);
    return limits;
}

void DocumentsMatchesParser::report_failures() const {
    if (m_failed.empty()) return;
    log().warning("Documents that could not be processed: " + std::to_string(m_failed.size()));
    for (const FailedDocument& failed : m_failed) log().warning(("  " + failed.path + ": " + failed.reason).toStdString());
}

void DocumentsMatchesParser::read_lists(const SearchSnapshot& snapshot) {
    QElapsedTimer timer;
    timer.start();
    // Threads are used only for more than one list and when the setting allows it.
    const bool parallel = m_list_paths.size() > 1 && m_settings.flag(setting_names::PARALLEL_LISTS);
    log().info(parallel ? "Special dictionaries reading WITH multiprocessing"
                        : "Special dictionaries reading WITHOUT multiprocessing");
    std::vector<ListData> results(m_list_paths.size());
    std::vector<std::optional<QString>> failures(m_list_paths.size());
    // Each call writes only its own slot of `results` and `failures`. A list left unread after a
    // stop keeps a default ListData, and the stop is acted on in run().
    const auto read_one = [&](int i) {
        if (m_control.cancelled()) return;
        try {
            results[i] = read_special_dictionary(m_list_paths[i], snapshot.text, m_rows_indexes, !parallel);
        } catch (const std::exception& e) {
            // One unreadable list is skipped; the search goes on with the others.
            log().warning(("Special dictionary skipped: " + shown_path(m_list_paths[i]) + ": ").toStdString() + e.what());
            failures[i] = QString::fromUtf8(e.what());
        }
    };
    if (parallel) {
        parallel_for(static_cast<int>(m_list_paths.size()), read_one);
    } else {
        for (int i = 0; i < m_list_paths.size(); ++i) read_one(i);
    }
    // Merged in list order whatever order the threads finished in. A failed list still gets its
    // default entry in m_lists and is recorded with its third field false.
    for (int i = 0; i < m_list_paths.size(); ++i) {
        if (failures[i]) m_failed.push_back({shown_path(m_list_paths[i]), *failures[i], false});
        m_lists[document_name(m_list_paths[i])] = std::move(results[i]);
    }
    m_lists_read = true;
    log().info(("Dictionaries reading done in " + seconds(timer) + " s.").toStdString());
}

void DocumentsMatchesParser::collect_documents() {
    // List files are never treated as documents, and an exact path already added is ignored.
    const QSet<QString> lists(m_list_paths.begin(), m_list_paths.end());
    QStringList paths;
    QSet<QString> seen;
    const auto add = [&](const QString& path) {
        if (lists.contains(path) || seen.contains(path)) return;
        seen.insert(path);
        paths.push_back(path);
    };
    // An all-objects folder replaces both the documents folder and the target document; isolated
    // documents are added in every mode.
    if (m_options.all_objects_directory_path) {
        for (const QString& p : walk_and_record(absolute(*m_options.all_objects_directory_path), m_settings.formats)) add(p);
    } else {
        if (m_options.documents_directory_path)
            for (const QString& p : walk_and_record(absolute(*m_options.documents_directory_path), m_settings.formats))
                add(p);
        if (m_options.target_document_path) {
            const QString target = absolute(*m_options.target_document_path);
            add(target);
            m_target_file_name = document_name(target);
        }
    }
    for (const QString& p : m_options.isolated_documents) add(absolute(p));
    m_files_paths = paths;
    m_files_names = get_names_from_paths(paths);
    // Two documents of one name are one document; say so, since one of them will not be seen.
    OrderedMap<QString, QString> first_path;
    for (const QString& path : paths) {
        const QString name = document_name(path);
        if (const QString* earlier = first_path.find(name))
            log().warning(("Two documents share the name \"" + name + "\": " + *earlier + " and " + path +
                           "; the later one is used").toStdString());
        else
            first_path[name] = path;
        // Ends with the last path of each name, matching the later document replacing the earlier
        // one in process_documents.
        m_names_with_paths[name] = path;
    }
}

void DocumentsMatchesParser::read_history() {
    const QString path = settings_path();
    JsonFileContent content = read_json_object_file(path);
    // A history file that cannot be read as an object is replaced by the empty structure for the
    // program folder.
    m_global_matches = content.status == JsonFileStatus::Ok ? std::move(content.document)
                                                            : frequencies_json_file_structure(program_folder());
    const auto optional_text = [](const std::optional<QString>& value) {
        return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
    };
    // Both paths are stored as null when absent.
    m_global_matches["special_dictionaries_path"] = optional_text(m_options.special_dictionaries_path);
    m_global_matches["documents_path"] = optional_text(m_options.documents_directory_path);
    nlohmann::ordered_json& processed = m_global_matches["processed_files"];
    if (!processed.is_array()) processed = nlohmann::ordered_json::array();
    QSet<QString> known;
    // Names already in the history are kept once, and new names are appended in collection order.
    for (const auto& name : processed)
        if (name.is_string()) known.insert(QString::fromStdString(name.get<std::string>()));
    for (const QString& name : m_files_names) {
        if (known.contains(name)) continue;
        known.insert(name);
        processed.push_back(name.toStdString());
    }
}

// Reads one document into type-to-values data. Express reading is tried first for files under the
// large-file limit. When it yields nothing, the file is read either whole or, when reads_in_blocks
// says so, in blocks that are merged. `text_read` receives the text only in the whole-file case.
// Reader errors are not caught here.
DocumentData DocumentsMatchesParser::work_with_document(const QString& path, const QString& name,
                                                        const SearchSnapshot& snapshot, const TypeFilter* filter,
                                                        bool sequential, QString* text_read) {
    QElapsedTimer timer;
    timer.start();
    // A device or a FIFO would be read for ever or block the run.
    if (const auto problem = not_regular_file(path)) throw DocumentError(problem->toStdString());
    // Size in mebibytes: for example, 600 MiB skips express reading and goes straight to whole or
    // block reading.
    const double size = double(QFileInfo(path).size()) / MIB;
    if (sequential) log().info(("... Processing document \"" + name + "\"").toStdString());
    RecordedForms* forms = snapshot.extraction.keep_originals ? &m_original_objects : nullptr;
    DocumentData data;
    const qint64 bytes = QFileInfo(path).size();
    ExpressReading express;
    if (size < LARGE_FILE_MIB) express = document_express_reading(path, snapshot.express_types(), snapshot.text);
    if (!express.empty()) {
        for (const auto& [type, values] : express.data) data[type] = values;
        ValuePositions positions;
        for (const auto& [value, places] : express.positions)
            for (const ExpressPosition& p : places) positions[value].push_back({p.sheet, p.row});
        // Express reading also gives sheet and row positions, stored under the document's name.
        m_rows_indexes.set(name, std::move(positions));
    } else if (!reads_in_blocks(path, bytes)) {
        // Every reader's failure is the caller's here, so that the run lists the document as unread.
        const QString text = read_document_text(path, snapshot.text) + QLatin1String("\n ");
        if (text_read) *text_read = text;
        data = get_data_from_text(text, snapshot.extraction, filter, forms);
    } else {
        log().info(("File \"" + name + "\" is too large, processing in chunks").toStdString());
        // Only for the progress log: for example, a file of 2.5 blocks shows 3 chunks.
        const int chunks = static_cast<int>(bytes / TEXT_BLOCK_SIZE) + 1;
        int chunk = 0;
        file_chunks_generator(path, snapshot.text, [&](const QString& text) {
            QElapsedTimer chunk_timer;
            chunk_timer.start();
            const DocumentData part = get_data_from_text(text, snapshot.extraction, filter, forms);
            for (const auto& [type, values] : part) data[type] += values;
            log().info(QString("-- Chunk %1/%2 processed in %3 s.").arg(++chunk).arg(chunks).arg(seconds(chunk_timer)).toStdString());
        });
        // Values of the separate blocks are merged and then made distinct, first occurrence first,
        // since one value may appear in several blocks.
        for (auto& [type, values] : data) values = distinct_in_order(values);
    }
    log().info(("-> \"" + name + "\" done in " + seconds(timer) + " s.").toStdString());
    return data;
}

void DocumentsMatchesParser::process_documents(const SearchSnapshot& snapshot) {
    QElapsedTimer timer;
    timer.start();
    const int count = static_cast<int>(m_files_paths.size());
    // Threads are used only for more than one document and when the setting allows it.
    const bool parallel = count > 1 && m_settings.flag(setting_names::PARALLEL_DOCUMENTS);
    struct Result {
        DocumentData data;
        std::optional<QString> failure;
    };
    std::vector<Result> results(count);
    std::atomic<int> done{0};
    // Each call fills only its own result slot, and `done` is atomic, so progress may be reported
    // from several threads and out of document order.
    const auto process = [&](int i) {
        // After a stop request the remaining documents are not started; the caller ends the run.
        if (m_control.cancelled()) return;
        const QString& path = m_files_paths[i];
        try {
            results[i].data = work_with_document(path, document_name(path), snapshot, nullptr, !parallel);
        } catch (const std::exception& e) {
            // A document that cannot be processed gives no objects; the run goes on without it.
            results[i].failure = QString::fromUtf8(e.what());
            log().error(("Error processing document " + shown_path(path) + ": ").toStdString() + e.what());
        }
        m_control.report(++done, count, path);
    };
    if (parallel) {
        parallel_for(count, process);
    } else {
        for (int i = 0; i < count; ++i) process(i);
    }
    // Acts on a stop asked for while the documents were read, before anything is merged.
    m_control.throw_if_cancelled();
    // Merged in submission order: a threaded run gives the same data as a sequential one.
    for (int i = 0; i < count; ++i) {
        const QString name = document_name(m_files_paths[i]);
        if (results[i].failure) m_failed.push_back({shown_path(m_files_paths[i]), *results[i].failure});
        DocumentData data;
        // Every built-in and custom type gets an entry, even an empty one, before the document's
        // own values are moved in.
        for (const QString& type : fields_names()) data[type];
        for (const QString& type : m_settings.custom_type_names()) data[type];
        for (auto& [type, values] : results[i].data) data[type] = std::move(values);
        m_data.erase(name);  // a later document of the same name replaces the earlier one
        m_data[name] = std::move(data);
    }
    log().info(("Documents processing done in " + seconds(timer) + " s.").toStdString());
}

void DocumentsMatchesParser::write_history() {
    // Only when object history is switched on. The stored copy takes the sources with passwords
    // encrypted, overlaid key by key on the history.
    if (!m_settings.flag(setting_names::OBJECT_HISTORY)) return;
    try {
        nlohmann::ordered_json document = m_global_matches;
        const nlohmann::ordered_json stored = with_encrypted_passwords(m_settings.sources);
        for (const auto& item : stored.items()) document[item.key()] = item.value();
        write_settings_file(settings_path(), document);
    } catch (const std::exception& e) {
        // A write failure is only logged, so the run still ends normally.
        log().warning(std::string("Objects history not written: ") + e.what());
    }
}

}  // namespace korval
