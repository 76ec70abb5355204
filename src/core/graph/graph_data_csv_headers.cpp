// Header rows of CSV file nodes, and the encodings of text files the graph reads.

#include "graph/graph_data.h"

#include "app_shell/logger.h"
#include "documents/csv_dialect.h"
#include "documents/document_error.h"
#include "documents/encodings.h"
#include "documents/text_options_from_settings.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

#include <QFile>

namespace korval {

using nlohmann::ordered_json;

namespace {

// Enough bytes for any header row; a larger file is cut at its last line break within them, so no
// character is split.
constexpr qint64 HEADER_READ_BYTES = 1 << 20;

std::optional<QString> read_head_text(const QString& path, const QString& encoding) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(HEADER_READ_BYTES);
    const bool complete = file.atEnd();
    if (!complete) {
        const qsizetype line_end = bytes.lastIndexOf('\n');
        if (line_end >= 0) bytes.truncate(line_end + 1);
    }
    if (auto text = decode_strict(bytes, encoding)) return text;
    // Something further on does not decode: the first line still does, as detection found.
    const qsizetype line_end = bytes.indexOf('\n');
    if (line_end >= 0) return decode_strict(bytes.left(line_end + 1), encoding);
    return std::nullopt;
}

// The row as a JSON array with blanks after the commas and non-ASCII characters as they are.
std::string json_row(const QStringList& row) {
    std::string text = "[";
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0) text += ", ";
        text += ordered_json(utf8(row[i])).dump();
    }
    return text + "]";
}

}  // namespace

QStringList GraphData::available_encodings() const {
    return korval::available_encodings(text_options_from_settings(m_settings.settings()));
}

std::optional<QString> GraphData::encoding_detect(const QString& path) {
    try {
        if (auto encoding = korval::encoding_detect(path, text_options_from_settings(m_settings.settings())))
            return encoding;
    } catch (const DocumentError& error) {
        // A file that cannot be opened has no encoding to complain about.
        log().warning("Encoding of " + utf8(path) + " not detected: " + error.what());
        return std::nullopt;
    }
    show_message_box(MessageRequest{QString::fromUtf8(search_messages::ENCODING_TITLE),
                                    QString::fromUtf8(search_messages::ENCODING_UNSUPPORTED),
                                    std::nullopt, std::nullopt, std::nullopt});
    return std::nullopt;
}

QStringList GraphData::get_csv_headers(const QString& name) {
    QStringList answered;
    for (const QString& file_node : existing_members(name)) {
        if (!file_node.endsWith(QString::fromUtf8(search_keys::CSV_SUFFIX), Qt::CaseInsensitive)) continue;
        const std::optional<QString> encoding = encoding_detect(file_node);
        if (!encoding) continue;
        const std::optional<QString> text = read_head_text(file_node, *encoding);
        if (!text) {
            log().warning("Header row of " + utf8(file_node) + " could not be read");
            continue;
        }
        const QString sample = text->left(CSV_SNIFF_SAMPLE);
        const CsvDialect dialect =
            sniff_csv_dialect(sample, text->size() <= CSV_SNIFF_SAMPLE).value_or(CsvDialect{QLatin1Char(';')});
        const std::vector<QStringList> rows = parse_csv(*text, dialect, 1);
        ModifiedNode* node = get_node(file_node);
        if (!node) continue;
        ordered_json record = ordered_json::object();
        record[search_keys::CSV_HEADERS] = json_row(rows.empty() ? QStringList() : rows.front());
        if (const ordered_json* path = json_find(node->data(), search_keys::PATH)) record[search_keys::CSV_FILE] = *path;
        AttributeOptions options;
        options.nodes_names = &answered;
        options.relevance_policy = RelevancePolicy::NEW;
        answered.push_back(file_node);
        add_attributes(node, std::move(record), options);
    }
    return answered;
}

}  // namespace korval
