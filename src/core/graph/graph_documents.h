#pragma once
// Documents on the graph, owned by the graph model and working through its public operations:
// documents, pictures, pasted text and folders become nodes, and their objects follow when the
// background reading completes.

#include "common/ordered_map.h"
#include "common/position.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace korval {

class ContextsTable;
class DocumentsMatchesParser;
class GraphData;
struct DocumentParsingJob;
struct MatchesGraph;

class GraphDocuments {
public:
    explicit GraphDocuments(GraphData& data);

    // Tasks keep their own reference, so replacing the reader while one runs is safe.
    void set_parser(std::shared_ptr<DocumentsMatchesParser> parser);
    const std::shared_ptr<DocumentsMatchesParser>& parser() const { return m_document_parser; }
    // Where pasted texts and picture copies go (empty: the start paths' temporary folder).
    void set_temp_folder(const QString& folder) { m_documents_temp_folder = folder; }
    QString temp_folder() const;

    std::shared_ptr<DocumentParsingJob> prepare_parsing(const QStringList& names) const;
    nlohmann::ordered_json parsing(const QStringList& names) const;

    void add_documents(const QStringList& paths, std::optional<Position> position);
    void add_images(const QStringList& paths);
    void add_temp_document(const QString& text);
    nlohmann::ordered_json get_files(const QString& folder) const;
    void add_files(const QString& folder, std::optional<Position> position);
    void add_documents_start(const MatchesGraph& start, const OrderedMap<QString, QString>& files_paths,
                             const ContextsTable* contexts);

private:
    // `unreadable_folders`: folders of the same action that could not be listed (counted as skipped).
    void start_parsing(const QStringList& names, const QString& status, int unreadable_folders = 0);

    GraphData& m_data;
    std::shared_ptr<DocumentsMatchesParser> m_document_parser;
    QString m_documents_temp_folder;
};

}  // namespace korval
