// The graph as a workbook: one column per node, the node on top and its neighbours below.

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "graph/graph_file_error.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace korval {

namespace {

constexpr int CELL_LIMIT = 32767;

std::filesystem::path native_path(const QString& path) {
    const std::string bytes = path.toStdString();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

void GraphData::save_graph_to_excel(const QString& path) {
    QStringList nodes = get_selected_nodes_names();
    if (nodes.isEmpty())
        for (const auto& [name, entry] : m_graph.nodes()) nodes.push_back(name);

    // A group among the neighbours stands for its members; a member linked both itself and through
    // its group is listed once.
    const auto neighbours = [this](const QString& name) {
        QStringList expanded;
        QSet<QString> seen;
        const auto take = [&](const QString& neighbor) {
            if (!seen.contains(neighbor)) {
                seen.insert(neighbor);
                expanded.push_back(neighbor);
            }
        };
        for (const QString& neighbor : get_node_neighbors(name)) {
            const ModifiedNode* node = get_node(neighbor);
            if (node && node->is_group()) {
                for (const QString& member : existing_members(neighbor)) take(member);
            } else {
                take(neighbor);
            }
        }
        return expanded;
    };
    std::vector<QStringList> columns;
    for (const QString& name : nodes) {
        const ModifiedNode* node = get_node(name);
        if (!node) continue;
        const QStringList below = neighbours(name);
        if (node->is_group()) {
            for (const QString& member : existing_members(name)) columns.push_back(QStringList{member} + below);
        } else {
            columns.push_back(QStringList{name} + below);
        }
    }

    // libxlsxwriter writes to a path of its own: a temporary file beside the target replaces it only
    // when complete, so a failed export never leaves half a workbook in place of an older one.
    const QString temporary = path + QStringLiteral(".part");
    const auto failed = [&](const std::string& reason) {
        QFile::remove(temporary);
        log().error("Could not write the graph workbook " + utf8(path) + ": " + reason);
        throw GraphFileError(utf8(QStringLiteral("Не удалось записать файл ") + path));
    };
    lxw_workbook* workbook = workbook_new(QFile::encodeName(temporary).constData());
    if (!workbook) failed("cannot create the file");
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, "Arial");
    format_set_font_size(format, 10);
    format_set_text_wrap(format);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, graph_file_messages::WORKBOOK_SHEET);

    QHash<QString, std::string> texts;
    for (std::size_t column = 0; column < columns.size() && column < LXW_COL_MAX; ++column) {
        const QStringList& cells = columns[column];
        for (int row = 0; row < cells.size() && row < static_cast<int>(LXW_ROW_MAX); ++row) {
            auto found = texts.find(cells[row]);
            if (found == texts.end()) {
                QString text = get_formated_node_data(cells[row]);
                if (text.size() > CELL_LIMIT) text.truncate(CELL_LIMIT);
                found = texts.insert(cells[row], utf8(text));
            }
            worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                   found->c_str(), format);
        }
    }
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) failed(lxw_strerror(error));
    std::error_code error;
    std::filesystem::rename(native_path(temporary), native_path(path), error);
    if (error) failed(error.message());
    open_with_system_program(path);
}

}  // namespace korval
