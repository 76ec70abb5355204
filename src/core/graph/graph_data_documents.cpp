#include "graph/graph_data.h"

#include "app_shell/logger.h"

// Placeholder bodies while the document operations are being written; they add nothing.
namespace korval {

void GraphData::add_documents(const QStringList&, std::optional<Position>) { log().warning("add_documents: not available yet"); }
void GraphData::add_images(const QStringList&) { log().warning("add_images: not available yet"); }
void GraphData::add_temp_document(const QString&) { log().warning("add_temp_document: not available yet"); }
void GraphData::add_files(const QString&, std::optional<Position>) { log().warning("add_files: not available yet"); }
void GraphData::change_relevance(const QString&) { log().warning("change_relevance: not available yet"); }
void GraphData::add_documents_start(const MatchesGraph&, const OrderedMap<QString, QString>&, const ContextsTable*) {
    log().warning("add_documents_start: not available yet");
}

}  // namespace korval
