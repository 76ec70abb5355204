// Saving and opening the graph, and the parameter window of a quick-access query.

#include "graph_window/graph_visualization.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph_window/graph_window_texts.h"

namespace korval {

namespace texts = window_texts;

// to_excel chooses both the suggested name ("korval.xlsx" or "korval.json") and the file filter.
void GraphVisualization::save_graph_manually(bool to_excel) {
    Prompter* prompter = current_prompter();
    // Without a prompter nothing is asked and nothing is saved.
    if (!prompter) return;
    const QString suffix = to_excel ? QStringLiteral("xlsx") : QStringLiteral("json");
    const auto path = prompter->ask_save_file_named(
        QString::fromUtf8(texts::SAVE_TITLE), QStringLiteral("korval.") + suffix,
        QString::fromUtf8(to_excel ? texts::SAVE_EXCEL_FILTER : texts::SAVE_JSON_FILTER));
    // A cancelled dialog or an empty path ends here with the status line untouched.
    if (!path || path->isEmpty()) return;
    // The red "saving" status stays up during the write and is replaced by the saved or the failed
    // message.
    set_status(QString::fromUtf8(texts::SAVING), StatusCode::RED);
    try {
        if (to_excel) {
            save_graph_to_excel(*path);
        } else {
            // The storage writes the whole file or nothing, and throws where the model only logs.
            storage()->save_text(graph_text(), utf8(*path));
        }
    } catch (const std::exception& failure) {
        // On failure the path and reason go to the log, a critical box with a single "ОК" is
        // shown, and the status line shows the failure; the return keeps the "saved" message from
        // replacing it.
        log().error(percent_format("Could not save the graph to %s: %s", {utf8(*path), failure.what()}));
        prompter->ask_with_buttons(MessageKind::Critical, QString::fromUtf8(texts::STATUS_ERROR),
                                   QString::fromUtf8(texts::SAVE_FAILED), QStringLiteral("ОК"), std::nullopt,
                                   std::nullopt);
        set_status(QString::fromUtf8(texts::SAVE_FAILED));
        return;
    }
    set_status(QString::fromUtf8(texts::SAVED));
}

void GraphVisualization::open_graph_manually() {
    Prompter* prompter = current_prompter();
    if (!prompter) return;
    const auto path = prompter->ask_open_file(QString::fromUtf8(texts::OPEN_TITLE), QString::fromUtf8(texts::OPEN_FILTER));
    if (!path || path->isEmpty()) return;
    set_status(QString::fromUtf8(texts::LOADING), StatusCode::RED);
    // When opening fails, the view is not fitted and nothing is autosaved.
    if (!open_existing_graph(*path)) return;
    // The whole opened graph is in view, wherever it was drawn when saved.
    fit_view();
    // The freshly opened graph is autosaved at once.
    autosave();
}

QWidget* GraphVisualization::create_query_window(const QString& title, const QString& node_type,
                                                 const QStringList& parameters, NodesAction action) {
    // Only one parameter window is open at a time. m_query_window is a QPointer, so it reads null
    // once the old window has been destroyed.
    if (m_query_window) m_query_window->close();
    auto* window = new QueryWindow(title, parameters, m_inputs.windows_icon,
                                   [this, node_type, action = std::move(action)](const QueryFields& fields) {
                                       add_node_and_run_query(node_type, fields, action);
                                   });
    m_query_window = window;
    window->show();
    return window;
}

void GraphVisualization::add_node_and_run_query(const QString& node_type, const QueryFields& fields,
                                                const NodesAction& action) {
    // ordered_json keeps the fields in the window's order.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    QString tag;
    for (const auto& [name, text] : fields) {
        // A secret stays in the window; the node keeps only the key it is found under.
        data[utf8(name)] = QueryWindow::is_secret(name) ? m_secrets.put(utf8(text)) : utf8(text);
        // A TAG field names the node; when it is absent or empty, a name is generated from the
        // node type.
        if (name == QLatin1String(graph_keys::TAG)) tag = text;
    }
    const QString name = tag.isEmpty() ? generate_node_name(node_type) : tag;
    NodeInit init;
    init.meta = nlohmann::ordered_json{{graph_keys::META_TYPE, utf8(node_type)}};
    init.data = std::move(data);
    // The node gets only the type in its meta and the fields as data, with autofill switched off.
    init.autofill = false;
    const ModifiedNode* node = add_node(name, std::move(init));
    // If add_node gives no node, the action is not run.
    if (!node) return;
    // The action gets a list holding just the new node's name; an empty action is skipped.
    if (action) action(QStringList{name});
}

}  // namespace korval
