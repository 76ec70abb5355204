#pragma once
// The record of one link: its attributes under "data" ("RELEVANCE", "EDGE_TEXT", "FROM", "CONTEXT",
// "EXCLUDE_CONTEXT", "INNER_NODES") and the transient layout weight, which is never saved.

#include "graph/json_values.h"
#include "graph/graph_texts.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace korval {

class EdgeGraphFactory {
public:
    EdgeGraphFactory() = default;
    explicit EdgeGraphFactory(nlohmann::ordered_json data) : data(std::move(data)) {}

    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    // 5 for an ordinary link, 1 for a short one; only layouts read it.
    double weight = 5.0;

    // Each property is absent when its key is.
    std::optional<double> relevance() const { return number(graph_keys::RELEVANCE); }
    std::optional<QString> text() const { return textual(graph_keys::EDGE_TEXT); }
    std::optional<QString> source() const { return textual(graph_keys::FROM); }
    std::optional<QString> context() const { return textual(graph_keys::CONTEXT); }
    const nlohmann::ordered_json* exclude_context() const { return json_find(data, graph_keys::EXCLUDE_CONTEXT); }

    void set_relevance(double value) { data[graph_keys::RELEVANCE] = value; }
    void set_text(const QString& value) { data[graph_keys::EDGE_TEXT] = utf8(value); }
    void set_source(const QString& value) { data[graph_keys::FROM] = utf8(value); }

private:
    std::optional<double> number(const char* key) const {
        const nlohmann::ordered_json* value = json_find(data, key);
        if (!value) return std::nullopt;
        return json_number(*value);
    }
    std::optional<QString> textual(const char* key) const {
        const nlohmann::ordered_json* value = json_find(data, key);
        if (!value) return std::nullopt;
        return json_text(*value);
    }
};

}  // namespace korval
