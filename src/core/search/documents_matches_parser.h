#pragma once
// One search over a set of documents: each document's text, its objects by type, the comparison
// across documents and with the personal lists, and one table of matches per type. Constructed with
// `minimal_init` it only holds the settings and the list paths, for graph windows.

#include "app_shell/signal.h"
#include "common/run_control.h"
#include "extraction/recorded_forms.h"
#include "search/contexts.h"
#include "search/matching.h"
#include "search/personal_lists.h"
#include "search/row_positions.h"
#include "search/search_settings.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace korval {

class DocConverter;

struct ParserOptions {
    std::optional<QString> documents_directory_path{};
    QStringList isolated_documents{};
    std::optional<QString> target_document_path{};
    std::optional<QString> all_objects_directory_path{};
    std::optional<QString> special_dictionaries_path{};
    bool use_dicts = false;
    bool all_objects = false;
    std::optional<QString> visualization_data_path{};
    std::optional<QString> save_file_path{};
    bool with_contexts = false;
    // The answer to the ".doc" question: save ".docx" copies beside the legacy documents (they are
    // read as they are either way). `doc_converter` null: the default converter.
    bool convert_doc = false;
    DocConverter* doc_converter = nullptr;
    bool minimal_init = false;
};

// Errors of every parser (a folder that cannot be read): "Ошибка при парсинге {folder}".
struct ParserSignals {
    Signal<QString> error;
    static ParserSignals& shared();
};

struct FailedDocument {
    QString path;
    QString reason;
    bool document = true;  // false: a list or a folder
};

class DocumentsMatchesParser {
public:
    // Runs the whole search unless `minimal_init`.
    DocumentsMatchesParser(SearchSettings settings, ParserOptions options = {});

    // The whole search, for a parser made with `minimal_init` (so a caller can attach its control
    // first). Throws RunCancelled when the control asked for a stop: nothing is written then.
    void run_search() { run(); }

    static constexpr const char* VERSION = "2.3";

    // One document: its data under its name. Failures of the readers are the caller's (see run()).
    // `text_read` receives the document's text when it was read whole (not by rows or in blocks).
    DocumentData work_with_document(const QString& path, const QString& name, const SearchSnapshot& snapshot,
                                    const TypeFilter* filter = nullptr, bool sequential = true,
                                    QString* text_read = nullptr);
    // The folder's documents; a folder that cannot be read is reported on the shared error signal and
    // to `on_error`.
    QStringList get_paths_from_directory(const QString& folder,
                                         const std::function<void(const QString&)>& on_error = {}) const;
    void add_dictionary(const QString& path);

    // Results of a full run.
    const RunData& data() const { return m_data; }
    const Tables& tables() const { return m_tables; }
    // The tables whose source cells database contexts mark.
    Tables& tables_to_mark() { return m_tables; }
    const Matches& matches() const { return m_matches; }
    const QStringList& files_paths() const { return m_files_paths; }
    const QStringList& files_names() const { return m_files_names; }
    const std::optional<QString>& target_file_name() const { return m_target_file_name; }
    const OrderedMap<QString, QString>& names_with_paths() const { return m_names_with_paths; }
    RowPositions& objects_rows_indexes() { return m_rows_indexes; }
    RecordedForms& original_objects() { return m_original_objects; }
    const QStringList& special_dictionaries_paths() const { return m_list_paths; }
    const OrderedMap<QString, ListData>& special_dictionaries_data() const { return m_lists; }
    const nlohmann::ordered_json& global_matches() const { return m_global_matches; }
    // Documents, lists and folders that could not be read (paths as the file system names them).
    const std::vector<FailedDocument>& failed_documents() const { return m_failed; }
    // Devices, FIFOs and sockets met in the folders: never read.
    const std::vector<FailedDocument>& skipped_files() const { return m_skipped; }
    const ParserOptions& options() const { return m_options; }
    SearchSettings& settings() { return m_settings; }
    // "Лимит контекстов одного объекта" and "Лимит символов одного контекста".
    ContextLimits context_limits() const;

    // Stop requests and progress of a run (documents done, total, the document just done).
    RunControl& control() { return m_control; }

private:
    void run();
    void read_lists(const SearchSnapshot& snapshot);
    void collect_documents();
    // The folder's files; its problems are logged and kept for the run's summary.
    QStringList walk_and_record(const QString& folder, const nlohmann::ordered_json& formats);
    void read_history();
    void process_documents(const SearchSnapshot& snapshot);
    void write_history();
    void report_failures() const;

    SearchSettings m_settings;
    ParserOptions m_options;
    RunData m_data;
    Matches m_matches;
    Tables m_tables;
    QStringList m_files_paths;
    QStringList m_files_names;
    std::optional<QString> m_target_file_name;
    OrderedMap<QString, QString> m_names_with_paths;
    RowPositions m_rows_indexes;
    RecordedForms m_original_objects;
    QStringList m_list_paths;
    OrderedMap<QString, ListData> m_lists;
    bool m_lists_read = false;
    nlohmann::ordered_json m_global_matches;
    std::vector<FailedDocument> m_failed;
    std::vector<FailedDocument> m_skipped;
    RunControl m_control;
};

}  // namespace korval
