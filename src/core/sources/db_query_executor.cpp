/*
 * Runs a database template for one node and turns the worker's typed rows into JSON answer rows.
 * execute makes a fresh worker, runs the statement inside a DbScope, gives subclasses the
 * prepare_rows hook, converts each cell with cell_json and then applies output attribute
 * processing. Connection failures propagate, while any other std::exception becomes a single error
 * row. The Oracle subclass uses the hook to write ICON bytes to files so the answer carries their
 * paths, and the OrientDB subclass logs connection failures before passing them on.
 */
#include "sources/db_query_executor.h"

#include "app_shell/logger.h"
#include "common/path_text.h"
#include "sources/db_worker_factory.h"

#include <QDir>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace korval {

using nlohmann::ordered_json;

namespace {

// Zero-padded to at least two digits, so two(5) gives "05"; four(987) below gives "0987".
std::string two(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string four(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

// Checks byte structure only: the lead byte sets the length (1 to 4) and each following byte must
// have the form 10xxxxxx. For example C3 A9 passes, while a lone 0x80 has length 0 and fails.
bool valid_utf8(const std::vector<unsigned char>& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const unsigned char lead = bytes[at];
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > bytes.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((bytes[at + i] & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

ordered_json cell_json(const DbValue& value) {
    struct Visitor {
        ordered_json operator()(const DbNull&) const { return nullptr; }
        ordered_json operator()(bool flag) const { return flag; }
        ordered_json operator()(std::int64_t number) const { return number; }
        ordered_json operator()(double number) const { return number; }
        ordered_json operator()(const std::string& text) const {
            // A text that is not UTF-8 is handed to the bytes branch, which then writes it as
            // hexadecimal.
            if (valid_utf8(std::vector<unsigned char>(text.begin(), text.end()))) return text;
            return operator()(DbBytes{std::vector<unsigned char>(text.begin(), text.end())});
        }
        ordered_json operator()(const DbDate& date) const {
            return two(date.day) + "." + two(date.month) + "." + four(date.year);
        }
        ordered_json operator()(const DbDateTime& time) const {
            return four(time.year) + "-" + two(time.month) + "-" + two(time.day) + " " + two(time.hour) + ":" +
                   two(time.minute) + ":" + two(time.second);
        }
        ordered_json operator()(const DbBytes& bytes) const {
            if (valid_utf8(bytes.bytes)) return std::string(bytes.bytes.begin(), bytes.bytes.end());
            // Each byte becomes two lowercase digits, so the bytes FF 01 give "0xff01". Empty
            // bytes count as valid UTF-8 and give "".
            static const char* digits = "0123456789abcdef";
            std::string text = "0x";
            for (const unsigned char byte : bytes.bytes) {
                text += digits[byte >> 4];
                text += digits[byte & 0xF];
            }
            return text;
        }
    };
    return std::visit(Visitor{}, value);
}

// Rounds to the nearest second with a floor of one: 0.4 gives 1 and 2.5 gives 3.
int whole_seconds(double timeout) { return std::max(1, static_cast<int>(std::lround(timeout))); }

}  // namespace

DBQueryExecutor::DBQueryExecutor(std::string kind, ordered_json settings, double timeout,
                                 ExecutorEnvironment environment)
    : AbstractQueryExecutor(std::move(settings), timeout, std::move(environment)), m_kind(std::move(kind)) {
    // Reads the section through its typed view now, so a section that does not fit fails the build
    // of the executor rather than every node's run; the worker itself connects only when opened.
    DBWorkerFactory::create(m_kind, this->settings(), whole_seconds(this->timeout()));
}

AnswerRows DBQueryExecutor::answer_rows(const DbRows& rows) {
    AnswerRows answer = AnswerRows::array();
    for (const DbRow& row : rows) {
        ordered_json object = ordered_json::object();
        for (const auto& [column, cell] : row) {
            // Null cells are skipped, so the column is absent from the object rather than present
            // as null.
            if (std::holds_alternative<DbNull>(cell)) continue;
            object[column] = cell_json(cell);
        }
        answer.push_back(std::move(object));
    }
    return answer;
}

std::unique_ptr<AbstractDBWorker> DBQueryExecutor::make_worker() {
    return DBWorkerFactory::create(m_kind, settings(), whole_seconds(timeout()));
}

void DBQueryExecutor::prepare_rows(DbRows&) {}

AnswerRows DBQueryExecutor::execute(const QueryNode& node, const QueryParams& params) {
    const auto* sql = std::get_if<SQLParams>(&params);
    if (!sql) throw QueryRunError("A " + m_kind + " executor runs database templates only");
    // A new worker for every call, so no connection or transaction is shared between nodes.
    std::unique_ptr<AbstractDBWorker> worker = make_worker();
    // A connection that cannot be opened leaves the scope's constructor and reaches the caller; a
    // failed statement (or commit) becomes the node's error row after the scope rolled back.
    try {
        DbRows rows;
        {
            // The inner block ends the scope before conversion; failures in prepare_rows or in
            // conversion still reach the generic catch below and become an error row.
            DbScope scope(*worker);
            rows = worker->run_query(sql->query, node.attributes);
        }
        prepare_rows(rows);
        AnswerRows answer = answer_rows(rows);
        output_atrribute_processing(answer);
        return answer;
    } catch (const DbConnectionError&) {
        throw;
    } catch (const std::exception& failure) {
        log().error(percent_format("Error executing query: %s", {failure.what()}));
        log().debug(percent_format("Failed template %s for %s on %s", {sql->query_name, node.name, m_kind}));
        return AnswerRows::array({error_row(failure.what())});
    }
}

// Adds only a log line; the failure still propagates as in the base class.
AnswerRows OrientDBQueryExecutor::execute(const QueryNode& node, const QueryParams& params) {
    try {
        return DBQueryExecutor::execute(node, params);
    } catch (const DbConnectionError& failure) {
        log().error(percent_format("OrientDB connection error: %s", {failure.what()}));
        throw;
    }
}

std::size_t OracleQueryExecutor::write_icon_files(DbRows& rows, const std::string& folder) {
    // Keyed on the whole byte content, so identical images share one file and path, and size()
    // counts distinct contents.
    std::map<std::vector<unsigned char>, std::string> written;
    for (DbRow& row : rows) {
        for (auto& [column, cell] : row) {
            if (column != answer_keys::ICON) continue;
            const auto* bytes = std::get_if<DbBytes>(&cell);
            if (!bytes) continue;
            auto found = written.find(bytes->bytes);
            if (found == written.end()) {
                // The name is random, so a later call writes a new file even for content already
                // written earlier.
                const std::string name = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".jpeg";
                const std::filesystem::path path = utf8_path(folder) / utf8_path(name);
                std::ofstream file(path, std::ios::binary);
                file.write(reinterpret_cast<const char*>(bytes->bytes.data()),
                           static_cast<std::streamsize>(bytes->bytes.size()));
                file.close();
                // The stream is checked after close; the runtime_error thrown here is turned by
                // execute into the node's error row.
                if (!file) throw std::runtime_error("Cannot write image file " + path_utf8(path));
                found = written.emplace(bytes->bytes, path_utf8(path)).first;
            }
            cell = found->second;
        }
    }
    return written.size();
}

void OracleQueryExecutor::prepare_rows(DbRows& rows) {
    std::string folder = environment().temp_folder;
    // The folder is chosen in order: the environment's temp_folder, then KORVAL_TEMP_PATH, then
    // the Qt temporary path. It is not created here.
    if (folder.empty()) {
        const QByteArray from_environment = qgetenv("KORVAL_TEMP_PATH");
        folder = from_environment.isEmpty() ? QDir::tempPath().toStdString() : from_environment.toStdString();
    }
    write_icon_files(rows, folder);
}

}  // namespace korval
