/*
 * Turns a DocumentParsingJob into JSON records. Each listed document with an existing file is read
 * by the job's parser, contexts are optionally extracted from the same data, and
 * document_object_records turns every kept type's values into object records. A document whose
 * reading throws gets a single error record instead. failed_documents counts those error entries,
 * and list_folder_files turns a folder's files into document records. Cancellation is checked, and
 * progress reported, once per document through the job's RunControl.
 */
#include "graph/document_parsing_job.h"

#include "app_shell/logger.h"
#include "common/object_types.h"
#include "extraction/objects_processing.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/node_type_data_format.h"
#include "search/documents_matches_parser.h"
#include "search/folder_walk.h"

#include <QFileInfo>

#include <typeinfo>

namespace korval {

namespace {

namespace keys = graph_keys;
namespace doc = document_keys;
using nlohmann::ordered_json;

// The values are wrapped as MatchValue and passed to the cleaner the factory returns; its result
// replaces them. Any other preformat leaves the values unchanged.
QStringList preformatted(const QStringList& values, const QString& preformat) {
    // Only the cleaners are applied here; a preformat naming a stored query needs a database worker.
    if (!ObjectsProcessingFactory::field_types().contains(preformat)) {
        log().debug(("Preformat \"" + preformat + "\" is not a cleaner; values kept as found").toStdString());
        return values;
    }
    std::vector<MatchValue> matches;
    matches.reserve(values.size());
    for (const QString& value : values) matches.push_back(MatchValue{value});
    return ObjectsProcessingFactory::get_function(preformat)(matches, nullptr);
}

}  // namespace

ordered_json document_error_record(const QString& document, const QString& path) {
    ordered_json record = ordered_json::object();
    // The tag is the read-error prefix followed by the path, so documents at different paths get
    // distinct error tags.
    record[keys::TAG] = utf8(QString::fromUtf8(doc::READ_ERROR_TAG) + path);
    record[keys::SOURCE_PREFIX] = utf8(document);
    record[keys::EDGE_TEXT] = doc::READ_ERROR;
    record[keys::NODE_TYPE] = doc::ATTENTION_TYPE;
    return record;
}

ordered_json document_object_records(const QString& document, const DocumentData& data, const DocumentParsingJob& job,
                                     const OrderedMap<QString, OrderedMap<QString, QString>>* contexts) {
    ordered_json parser = ordered_json::object();
    for (const auto& [type, found] : data) {
        const bool custom = job.preformats.contains(type);
        if (!custom && !is_builtin_type(type)) continue;
        QStringList values = found;
        // A user-defined type with an empty preformat keeps its values as found. A type left with
        // no values gets no key at all.
        if (custom && !job.preformats.at(type).isEmpty()) values = preformatted(values, job.preformats.at(type));
        if (values.isEmpty()) continue;
        ordered_json records = ordered_json::array();
        for (const QString& value : values) {
            ordered_json record = ordered_json::object();
            record[keys::TAG] = utf8(value);
            record[keys::SOURCE_PREFIX] = utf8(document);
            record[keys::EDGE_TEXT] = doc::EXTRACTED;
            record[keys::NODE_TYPE] = utf8(type);
            record[keys::EDGE_RELEVANCE] = doc::OBJECT_EDGE_RELEVANCE;
            if (job.relevances.contains(type)) record[keys::RELEVANCE] = job.relevances.at(type);
            // The context key is written only when contexts are given. A value without a context,
            // or with an empty one, uses the value itself.
            if (contexts) {
                QString context;
                if (contexts->contains(type) && contexts->at(type).contains(value)) context = contexts->at(type).at(value);
                record[keys::CONTEXT] = utf8(context.isEmpty() ? value : context);
            }
            records.push_back(std::move(record));
        }
        parser[utf8(type)] = std::move(records);
    }
    return parser;
}

ordered_json run_document_parsing(const DocumentParsingJob& job) {
    ordered_json result = ordered_json::object();
    const int total = static_cast<int>(job.documents.size());
    int done = 0;
    for (const auto& [name, path] : job.documents) {
        // Checked before each document, so a document already being read is finished first. The
        // stop is thrown outside the try block below, so the catch never swallows it.
        if (job.control) job.control->throw_if_cancelled();
        log().info(("Document parsing: " + name).toStdString());
        ordered_json entry = ordered_json::object();
        // Starts as an empty object, so a document with no path or a missing file still appears,
        // with no records.
        entry[doc::PARSER] = ordered_json::object();
        try {
            // A node whose file is gone (or never was) simply has nothing to give.
            if (!path.isEmpty() && QFileInfo(path).isFile()) {
                const DocumentData data = job.parser->work_with_document(path, name, job.snapshot, nullptr, true);
                OrderedMap<QString, DocumentContexts> contexts;
                if (job.with_contexts) {
                    RunData run;
                    run[name] = data;
                    // Contexts are extracted for a one-document run keyed by this name alone.
                    contexts = get_contexts_from_data(run, {path}, job.snapshot.text, job.limits, nullptr);
                }
                const DocumentContexts* own = job.with_contexts && contexts.contains(name) ? &contexts.at(name) : nullptr;
                static const DocumentContexts no_contexts;
                // When contexts were wanted but none came back for this name, an empty map is
                // passed instead of null. That way the records still get a context key, filled
                // from their own values.
                if (job.with_contexts && !own) own = &no_contexts;
                entry[doc::PARSER] = document_object_records(name, data, job, own);
            }
        } catch (const std::exception& e) {
            log().error(QString::fromUtf8(document_messages::PARSING_ERROR).arg(path, QString::fromUtf8(e.what())).toStdString());
            log().debug(std::string("Trace: ") + typeid(e).name() + ": " + e.what());
            entry[doc::PARSER] = ordered_json::object();
            entry[doc::PARSER][doc::ATTENTION_TYPE] = ordered_json::array({document_error_record(name, path)});
        }
        // The result is keyed by name; a repeated name overwrites the earlier entry's value.
        result[utf8(name)] = std::move(entry);
        // Reported after every document, failed ones included, so `done` always reaches `total`
        // unless the run is stopped.
        if (job.control) job.control->report(++done, total, name);
    }
    return result;
}

int failed_documents(const ordered_json& parsing) {
    int failed = 0;
    for (const auto& [name, entry] : parsing.items()) {
        const ordered_json* found = json_find(entry, doc::PARSER);
        if (found && found->is_object() && found->contains(doc::ATTENTION_TYPE)) ++failed;
    }
    return failed;
}

ordered_json list_folder_files(const QString& folder, const ordered_json& formats, bool read_subfolders,
                               const std::function<void(const QString&)>& on_error) {
    ordered_json records = ordered_json::array();
    // Each path with a document name becomes a record with TAG = path, formatted by
    // NodeTypeDataFormat::document_format.
    for (const QString& path : get_paths_from_directory(folder, formats, read_subfolders, on_error)) {
        if (document_name(path).isEmpty()) {
            log().info((QString::fromUtf8(document_messages::FILE_NAME_ERROR) + path).toStdString());
            continue;
        }
        ordered_json data = ordered_json::object();
        data[keys::TAG] = utf8(path);
        records.push_back(NodeTypeDataFormat::document_format(path, data));
    }
    return records;
}

}  // namespace korval
