#pragma once
// Reading documents for the graph away from the interface thread. The job is filled on the interface
// thread with copies of everything the reading needs, so the task shares nothing mutable with it: the
// parser's work_with_document only reads the snapshot it is given and writes the parser's two shared
// mappings (recorded forms and row positions), which lock themselves.

#include "common/ordered_map.h"
#include "common/run_control.h"
#include "search/contexts.h"
#include "search/search_settings.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korval {

class DocumentsMatchesParser;

struct DocumentParsingJob {
    std::shared_ptr<DocumentsMatchesParser> parser;
    SearchSnapshot snapshot;
    // Document node name → its "LOCATION" (empty when the node has none).
    std::vector<std::pair<QString, QString>> documents;
    bool with_contexts = false;
    ContextLimits limits;
    // User-defined type → its "preformat".
    OrderedMap<QString, QString> preformats;
    // Type → the "RELEVANCE" of its filter record.
    OrderedMap<QString, double> relevances;
    // Stop requests and progress (documents done of all); none: the reading cannot be stopped.
    std::shared_ptr<RunControl> control;
};

// The documents of a parsing result that could not be read (those with their "ВНИМАНИЕ" record).
int failed_documents(const nlohmann::ordered_json& parsing);

// Document name → {"Parser": type → object records}; a document that fails gives its "ВНИМАНИЕ" record.
// Throws RunCancelled between documents once the job's control asks for a stop.
nlohmann::ordered_json run_document_parsing(const DocumentParsingJob& job);

// The object records of one document's data (types that are neither built-in nor user-defined are
// skipped, a user-defined type's cleaner applied first). `contexts`: type → value → context, when
// contexts are extracted. Throws what a cleaner throws.
nlohmann::ordered_json document_object_records(const QString& document, const DocumentData& data,
                                               const DocumentParsingJob& job,
                                               const OrderedMap<QString, OrderedMap<QString, QString>>* contexts);

// The record of a document that could not be read.
nlohmann::ordered_json document_error_record(const QString& document, const QString& path);

// The files of the folder (as a parser lists them with these formats) as document records with
// "TAG" = the path; a path that gives no document name is logged and skipped. Folders that cannot be
// read are reported to `on_error`.
nlohmann::ordered_json list_folder_files(const QString& folder, const nlohmann::ordered_json& formats,
                                         bool read_subfolders,
                                         const std::function<void(const QString&)>& on_error = {});

}  // namespace korval
