/*
 * Edits cell text in an .xlsx workbook and writes the whole package back. The constructor keeps
 * only the sheet part names that XlsxReader reports. sheet() parses a part into a pugixml tree on
 * first use and keeps it by index, so later edits go to the same tree. set_text writes an inline
 * string into one cell, numbers the rows and cells it passes, and widens the row and sheet extent
 * hints. save refuses while lock files show the workbook open, builds a new zip in memory,
 * replaces the file through QSaveFile, and then drops every loaded tree.
 */
#include "documents/office/xlsx_patcher.h"

#include "common/excel_limits.h"
#include "documents/document_error.h"
#include "documents/office/xlsx_reader.h"
#include "documents/office/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace korval {

namespace {

// A sheet is held as a tree while it is edited; beyond this it is refused rather than filling memory.
constexpr std::int64_t SHEET_EDIT_LIMIT = std::int64_t{512} << 20;
// Columns run from 0 to 16383. parse_reference treats more letters than this as no column, and
// set_text refuses anything at or beyond it. "XFD" scores 24*676 + 6*26 + 4 = 16384, which is
// column 16383, the last one.
constexpr int MAX_COLUMNS = 16384;

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

// Drops everything up to the last colon, so "x:row" and "row" compare alike whatever prefix the
// sheet uses.
std::string local_name(const pugi::xml_node& node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// New elements take the prefix their parent uses for the sheet's namespace ("x:c" beside "x:row").
std::string with_prefix_of(const pugi::xml_node& node, const char* name) {
    const std::string full = node.name();
    const auto colon = full.rfind(':');
    return colon == std::string::npos ? name : full.substr(0, colon + 1) + name;
}

// Returns the first element child with that local name, or an empty (false) node when there is
// none.
pugi::xml_node child_named(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && local_name(child) == name) return child;
    return {};
}

// Bijective base 26, built from the last letter backwards. Column 27 gives n = 28, so (28-1) % 26
// = 1 is 'B'; then n = 27/26 = 1, which is 'A'; the result is "AB".
std::string column_letters(int column) {
    std::string letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters;
}

// "AB12" -> column 27, row 11 (0-based); -1 for a part that is missing.
void parse_reference(const char* text, int& column, int& row) {
    // Both outputs start at -1, so every early return leaves the missing parts at -1.
    column = -1;
    row = -1;
    if (!text) return;
    int letters = 0;
    const char* at = text;
    // Only uppercase letters count: "$A1" or "a1" yields no column, and because the digit loop
    // then starts at a non-digit, no row either.
    for (; *at >= 'A' && *at <= 'Z'; ++at) letters = letters * 26 + (*at - 'A' + 1);
    int digits = 0;
    bool any = false;
    for (; *at >= '0' && *at <= '9'; ++at) {
        digits = digits * 10 + (*at - '0');
        any = true;
        // A row number past ten million returns at once, so the column is left at -1 even when the
        // letters were valid.
        if (digits > 10'000'000) return;
    }
    if (letters > 0 && letters <= MAX_COLUMNS) column = letters - 1;
    // "A0" has no usable row, since row numbers start at 1.
    if (any && digits > 0) row = digits - 1;
}

// A cell counts as used only when it has a formula, an inline string or a non-empty value. A cell
// carrying only a style, or an empty <v/>, does not count.
bool holds_value(const pugi::xml_node& cell) {
    for (pugi::xml_node child : cell.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = local_name(child);
        if (name == "f" || name == "is" || (name == "v" && *child.child_value())) return true;
    }
    return false;
}

// Texts XML 1.0 can carry, line ends as line feeds, and Excel's "_xHHHH_" escapes kept literal.
QString cell_text(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    // CRLF is replaced before a lone CR; in the other order each CRLF would become two line feeds.
    const QString unified = QString(text).replace("\r\n", "\n").replace('\r', '\n');
    for (int i = 0; i < unified.size(); ++i) {
        const QChar c = unified.at(i);
        // A valid surrogate pair is copied whole. Any unpaired surrogate is dropped on the next
        // check.
        if (c.isHighSurrogate() && i + 1 < unified.size() && unified.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += unified.at(++i);
            continue;
        }
        if (c.isSurrogate()) continue;
        const char16_t u = c.unicode();
        // Tab and line feed are the only control characters kept; U+FFFE and U+FFFF are dropped as
        // well.
        if (u == 0x9 || u == 0xA || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF)) clean += c;
    }
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // "_x0041_" becomes "_x005F_x0041_". The leading underscore is itself escaped, so a reader
    // that decodes escapes shows the original text rather than "A".
    clean.replace(escape, QStringLiteral("_x005F_\\1"));
    return cut_for_cell(clean);
}

// zip_discard frees the archive without writing anything. The source is only ever read, and the
// target's guard is released once zip_close succeeds.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The user-facing message names the file, the stage that failed and libzip's error text; the error
// text is empty when error is null.
[[noreturn]] void fail_package(const QString& path, const char* what, zip_error_t* error) {
    throw WorkbookPatchError(QStringLiteral("Не удалось подготовить запись в файл \"%1\": %2 (%3)")
                                 .arg(file_name(path), QString::fromUtf8(what),
                                      QString::fromUtf8(error ? zip_error_strerror(error) : ""))
                                 .toStdString());
}

}  // namespace

struct XlsxPatcher::LoadedSheet {
    QString part;
    pugi::xml_document document;
    pugi::xml_node sheet_data;
};

// Only part names are kept here; no sheet XML is read until sheet() is first called for that
// index.
XlsxPatcher::XlsxPatcher(const QString& path) : m_path(path) {
    XlsxReader reader(path);
    for (int i = 0; i < reader.sheet_count(); ++i) m_parts << reader.sheet_part(i);
}

XlsxPatcher::~XlsxPatcher() = default;

int XlsxPatcher::sheet_count() const { return static_cast<int>(m_parts.size()); }

// Loads lazily. A second call returns the cached tree, so edits build up until save() clears the
// cache.
XlsxPatcher::LoadedSheet& XlsxPatcher::sheet(int index) {
    if (index < 0 || index >= sheet_count()) throw DocumentError("no such sheet");
    auto& loaded = m_sheets[index];
    if (loaded) return *loaded;
    auto fresh = std::make_unique<LoadedSheet>();
    fresh->part = m_parts[index];
    // Parts larger than SHEET_EDIT_LIMIT are refused by the archive read instead of being parsed.
    const QByteArray xml = ZipArchive(m_path).read(fresh->part, SHEET_EDIT_LIMIT);
    // Whitespace-only texts are data in a cell (" "), so every text node is kept as it was; comments
    // and processing instructions are kept too, so the sheet changes only where a cell is written.
    const auto parsed = fresh->document.load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                                                    pugi::parse_default | pugi::parse_declaration |
                                                        pugi::parse_ws_pcdata | pugi::parse_doctype |
                                                        pugi::parse_comments | pugi::parse_pi,
                                                    pugi::encoding_utf8);
    // A parse error throws DocumentError naming the part; nothing is cached, so the next call
    // tries again.
    if (!parsed) throw DocumentError("damaged sheet " + fresh->part.toStdString() + ": " + parsed.description());
    pugi::xml_node root = fresh->document.document_element();
    fresh->sheet_data = child_named(root, "sheetData");
    // A sheet without sheetData gets one appended as the root's last child, using the root's
    // prefix.
    if (!fresh->sheet_data) fresh->sheet_data = root.append_child(with_prefix_of(root, "sheetData").c_str());
    loaded = std::move(fresh);
    return *loaded;
}

// Returns the 0-based column of the rightmost cell that holds a value in any row, or -1 when there
// is none. Loading the sheet here also marks it for rewriting on save.
int XlsxPatcher::last_used_column(int index) {
    const LoadedSheet& loaded = sheet(index);
    int last = -1;
    for (pugi::xml_node row : loaded.sheet_data.children()) {
        if (row.type() != pugi::node_element || local_name(row) != "row") continue;
        int column = -1;
        for (pugi::xml_node cell : row.children()) {
            if (cell.type() != pugi::node_element || local_name(cell) != "c") continue;
            int at = -1;
            int unused = -1;
            parse_reference(cell.attribute("r").value(), at, unused);
            // A cell without a readable reference follows the previous cell in its row, and the
            // count restarts for each row. Cells "C5", unnamed, unnamed sit in columns 2, 3 and 4.
            column = at >= 0 ? at : column + 1;
            if (column > last && holds_value(cell)) last = column;
        }
    }
    return last;
}

// Indices are 0-based and checked before the sheet is loaded, so a refused cell never loads the
// sheet.
void XlsxPatcher::set_text(int index, int row_index, int column, const QString& text) {
    if (row_index < 0 || row_index >= EXCEL_MAX_ROWS || column < 0 || column >= MAX_COLUMNS)
        throw DocumentError("cell outside the sheet");
    LoadedSheet& loaded = sheet(index);
    pugi::xml_node data = loaded.sheet_data;

    // Rows (and cells) may leave their numbers out and count on order: once something is put
    // between them, every one gets its number written, so none moves.
    pugi::xml_node row;
    pugi::xml_node row_after;
    int number = -1;
    for (pugi::xml_node node : data.children()) {
        if (node.type() != pugi::node_element || local_name(node) != "row") continue;
        const int stated = node.attribute("r").as_int(0);
        // An r of 0 or one that is not a number counts as missing. Rows r=3, none, none are
        // numbers 2, 3 and 4, and they receive r="4" and r="5".
        number = stated > 0 ? stated - 1 : number + 1;
        // This holds for every row in sheetData, not just those near the target, so a row inserted
        // later cannot shift unnumbered rows that follow it.
        if (!node.attribute("r")) node.append_attribute("r") = number + 1;
        if (number == row_index) row = node;
        if (number > row_index && !row_after) row_after = node;
    }
    if (!row) {
        const std::string name = with_prefix_of(data, "row");
        // The new row goes before the first row numbered above the target, which keeps rows in
        // ascending order; with no such row it is appended.
        row = row_after ? data.insert_child_before(name.c_str(), row_after) : data.append_child(name.c_str());
        row.append_attribute("r") = row_index + 1;
    }

    pugi::xml_node cell;
    pugi::xml_node cell_after;
    int at = -1;
    for (pugi::xml_node node : row.children()) {
        if (node.type() != pugi::node_element || local_name(node) != "c") continue;
        int stated = -1;
        int unused = -1;
        parse_reference(node.attribute("r").value(), stated, unused);
        at = stated >= 0 ? stated : at + 1;
        // Only cells with no readable reference are renumbered. Their new reference uses the
        // target row's number, and r is prepended when absent.
        if (stated < 0) {
            pugi::xml_attribute reference = node.attribute("r") ? node.attribute("r") : node.prepend_attribute("r");
            reference.set_value((column_letters(at) + std::to_string(row_index + 1)).c_str());
        }
        if (at == column) cell = node;
        if (at > column && !cell_after) cell_after = node;
    }
    const std::string reference = column_letters(column) + std::to_string(row_index + 1);
    if (!cell) {
        const std::string name = with_prefix_of(row, "c");
        cell = cell_after ? row.insert_child_before(name.c_str(), cell_after) : row.append_child(name.c_str());
        cell.append_attribute("r") = reference.c_str();
    }
    while (cell.first_child()) cell.remove_child(cell.first_child());
    cell.remove_attribute("t");
    cell.remove_attribute("cm");
    cell.remove_attribute("vm");
    cell.append_attribute("t") = "inlineStr";
    pugi::xml_node inline_string = cell.append_child(with_prefix_of(cell, "is").c_str());
    pugi::xml_node t = inline_string.append_child(with_prefix_of(cell, "t").c_str());
    // Keeps leading and trailing spaces, and text that is only whitespace, when the sheet is read
    // back.
    t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(cell_text(text).toUtf8().constData());

    // The hints of the row's extent and the sheet's used range grow to take the new cell in.
    if (pugi::xml_attribute spans = row.attribute("spans")) {
        const QString value = QString::fromUtf8(spans.value());
        const int colon = value.indexOf(':');
        bool ok_low = false;
        bool ok_high = false;
        const int low = value.left(colon).toInt(&ok_low);
        const int high = value.mid(colon + 1).toInt(&ok_high);
        if (colon > 0 && ok_low && ok_high) {
            const QString grown = QStringLiteral("%1:%2").arg(std::min(low, column + 1)).arg(std::max(high, column + 1));
            spans.set_value(grown.toUtf8().constData());
        } else {
            row.remove_attribute("spans");
        }
    }
    const pugi::xml_node root = loaded.document.document_element();
    // "B2:D9" with row 11, column 0 written grows to "A2:D12". A single reference such as "A1" is
    // both corners. Any unreadable corner resets the range to the new cell alone.
    if (pugi::xml_node dimension = child_named(root, "dimension")) {
        const std::string range = dimension.attribute("ref").value();
        const auto colon = range.find(':');
        int first_column = -1, first_row = -1, last_column = -1, last_row = -1;
        parse_reference(range.substr(0, colon).c_str(), first_column, first_row);
        if (colon != std::string::npos)
            parse_reference(range.substr(colon + 1).c_str(), last_column, last_row);
        else
            last_column = first_column, last_row = first_row;
        if (first_column < 0 || first_row < 0 || last_column < 0 || last_row < 0) {
            first_column = last_column = column;
            first_row = last_row = row_index;
        }
        first_column = std::min(first_column, column);
        first_row = std::min(first_row, row_index);
        last_column = std::max(last_column, column);
        last_row = std::max(last_row, row_index);
        const std::string grown = column_letters(first_column) + std::to_string(first_row + 1) + ":" +
                                  column_letters(last_column) + std::to_string(last_row + 1);
        pugi::xml_attribute ref = dimension.attribute("ref") ? dimension.attribute("ref") : dimension.append_attribute("ref");
        ref.set_value(grown.c_str());
    }
}

QByteArray XlsxPatcher::build_package() const {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> source(zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code));
    if (!source) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw WorkbookPatchError(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(file_name(m_path), reason).toStdString());
    }
    // Every sheet loaded since the last save is written back, even one only read through
    // last_used_column.
    std::map<std::string, const LoadedSheet*> replaced;
    for (const auto& [index, loaded] : m_sheets) replaced[loaded->part.toStdString()] = loaded.get();

    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory source; the new archive is written into it.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) fail_package(m_path, "memory", &error);
    // The buffer outlives the archive written into it: its bytes are read after the close.
    zip_source_keep(buffer);
    // Drops the kept reference on every exit, including the throws that follow.
    struct BufferFree {
        zip_source_t* source;
        ~BufferFree() { zip_source_free(source); }
    } buffer_guard{buffer};
    zip_t* target = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!target) fail_package(m_path, "archive", &error);
    std::unique_ptr<zip_t, ZipCloser> target_guard(target);

    const zip_int64_t count = zip_get_num_entries(source.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(source.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        if (!name || zip_stat_index(source.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0)
            fail_package(m_path, "entry", zip_get_error(source.get()));
        zip_source_t* data = nullptr;
        const auto edited = replaced.find(name);
        const bool is_edited = edited != replaced.end();
        if (is_edited) {
            std::ostringstream out;
            // Written raw, with no indentation, and without an XML declaration.
            edited->second->document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
            const std::string xml = out.str();
            // At least one byte is allocated so an empty sheet still gets a buffer. With freep set
            // to 1 the zip source owns the copy on success, so it is freed here only when creation
            // fails.
            void* copy = std::malloc(xml.size() ? xml.size() : 1);
            if (!copy) fail_package(m_path, "memory", nullptr);
            std::memcpy(copy, xml.data(), xml.size());
            data = zip_source_buffer(target, copy, xml.size(), 1);
            if (!data) std::free(copy);
        } else {
            // Copied as stored: the same compressed bytes, never inflated and deflated again.
            data = zip_source_zip(target, source.get(), static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED, 0, -1);
        }
        if (!data) fail_package(m_path, "entry", zip_get_error(target));
        const zip_int64_t added = zip_file_add(target, name, data, ZIP_FL_ENC_GUESS);
        if (added < 0) {
            // A failed zip_file_add leaves the source with the caller, so it is freed before
            // throwing.
            zip_source_free(data);
            fail_package(m_path, "entry", zip_get_error(target));
        }
        const auto at = static_cast<zip_uint64_t>(added);
        // Copied entries keep their stored method so their compressed bytes stay valid; rewritten
        // sheets are deflated.
        const zip_int32_t method = is_edited ? ZIP_CM_DEFLATE : static_cast<zip_int32_t>(stat.comp_method);
        zip_set_file_compression(target, at, method, 0);
        // Modification times and external attributes are carried over when the source has them.
        if (stat.valid & ZIP_STAT_MTIME) zip_file_set_mtime(target, at, stat.mtime, 0);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(source.get(), static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0)
            zip_file_set_external_attributes(target, at, 0, system, attributes);
    }
    int comment_length = 0;
    if (const char* comment = zip_get_archive_comment(source.get(), &comment_length, ZIP_FL_ENC_RAW); comment && comment_length > 0)
        zip_set_archive_comment(target, comment, static_cast<zip_uint16_t>(comment_length));

    // zip_close writes into the buffer and frees the archive on success, so the guard must not
    // discard it again. On failure the guard still discards it.
    if (zip_close(target) != 0) fail_package(m_path, "archive", zip_get_error(target));
    target_guard.release();

    QByteArray bytes;
    zip_stat_t written;
    zip_stat_init(&written);
    // Once the archive is closed, the buffer is reopened and read whole; a short read counts as
    // failure.
    if (zip_source_stat(buffer, &written) != 0 || zip_source_open(buffer) != 0)
        fail_package(m_path, "archive", zip_source_error(buffer));
    bytes.resize(static_cast<qsizetype>(written.size));
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), written.size);
    zip_source_close(buffer);
    if (read < 0 || static_cast<zip_uint64_t>(read) != written.size) fail_package(m_path, "archive", zip_source_error(buffer));
    return bytes;
}

void XlsxPatcher::save() {
    if (workbook_is_open_elsewhere(m_path))
        throw WorkbookPatchError(QStringLiteral("Файл \"%1\" открыт в другой программе. Закройте его и повторите запись.")
                                     .arg(file_name(m_path))
                                     .toStdString());
    // The package is built before the save file is opened, so a failure while building leaves the
    // workbook untouched.
    const QByteArray bytes = build_package();
    QSaveFile file(m_path);
    // cancelWriting makes QSaveFile drop its temporary file, so the original is kept on every
    // failure.
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        return WorkbookPatchError(
            QStringLiteral("Не удалось записать файл \"%1\": %2. Файл оставлен без изменений.")
                .arg(QDir::toNativeSeparators(m_path), reason)
                .toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) throw fail(file.errorString());
    if (file.write(bytes) != bytes.size()) throw fail(file.errorString());
    // On Windows the rename fails while Excel holds the file: that is the "open elsewhere" case.
    if (!file.commit()) throw fail(file.errorString() + QStringLiteral(" (возможно, файл открыт в другой программе)"));
    // Loaded trees are dropped so later edits reload from the file just written.
    m_sheets.clear();
}

// Looks for owner or lock files beside the workbook. The shortened-name form is checked for every
// name, whatever its length.
bool workbook_is_open_elsewhere(const QString& path) {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    // Excel shortens a longer name by its first two characters.
    return folder.exists(QStringLiteral("~$") + info.fileName()) ||
           folder.exists(QStringLiteral("~$") + info.fileName().mid(2)) ||
           folder.exists(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

}  // namespace korval
