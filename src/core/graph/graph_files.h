#pragma once
// Graph files, owned by the graph model and working through its public operations: the graph
// document, saving through the host's storage, loading, and the autosave that serves as undo.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace korval {

class GraphData;

class GraphFiles {
public:
    explicit GraphFiles(GraphData& data);

    // The graph document: "nodes" (name → {"content": {"meta", "data"}, "position"}, members right
    // after their group), "edges" and "visualized".
    nlohmann::ordered_json to_dict();
    // The same document as compact JSON text with \u escapes, written without building it first.
    std::string graph_text();
    void save(const QString& key);
    void autosave();
    // Replaces the graph by the document's content; a document of the wrong shape changes nothing.
    bool load(nlohmann::ordered_json document);
    bool open_existing(const QString& key);
    void open_autosave();
    void clear_autosave();
    // True while load adds the nodes of a document.
    bool loading() const { return m_loading > 0; }

    static QString previous_autosave_key(const QString& key);

private:
    GraphData& m_data;
    int m_loading = 0;
    // The text last autosaved (its hash and length), to know an unchanged graph.
    std::size_t m_autosaved_hash = 0;
    std::size_t m_autosaved_length = 0;
};

}  // namespace korval
