/*
 * Builds one table column of database contexts per source section. get_dbms_contexts first turns
 * each section into a SectionPlan: whether it is switched on, whether its login is complete, which
 * engine it names, any fault found before connecting, and one TypeJob per type holding the type's
 * first query and its matched values. It then runs the plans in order. Each usable section gets
 * one worker, and each value runs one query through it. context_query moves the value out of the
 * statement text into bound values, and the distinct answer lines become the value's cell. A
 * DbError skips only its value, while any other failure ends the rest of that section.
 */
#include "search/dbms_contexts.h"

#include "app_shell/logger.h"
#include "sources/db_errors.h"
#include "sources/db_worker_factory.h"

#include <QElapsedTimer>
#include <QSet>

#include <cctype>
#include <optional>
#include <vector>

namespace korval {

using nlohmann::ordered_json;

namespace {

// Bind name of the value itself; bound literals are named after it with a running number, as
// "context value 1", "context value 2".
const std::string VALUE_NAME = "context value";
// Settings key read by time_limit. Its value is taken as whole seconds, at least 1, and defaults
// to 10.
const char* TIME_LIMIT = "Лимит времени ожидания ответа СУБД (сек.)";
// Section key of an Oracle source. When it holds true, the section gets a fault and is not
// connected.
const char* ORACLE_32_BIT = "Использовать 32-битную разрядность (для 64-бит. систем)";

// A piece of a template: text outside literals (quote 0) or the content of a quoted literal with its
// doubled quotes made single.
struct Piece {
    std::string text;
    char quote = 0;
};

// Splits a query on quote characters, keeping order. For example, a='it''s' b gives {"a=",0},
// {"it's",'\''}, {" b",0}. An unclosed quote, as in x 'abc, leaves the rest of the text outside as
// a single piece.
std::vector<Piece> split_literals(const std::string& query) {
    std::vector<Piece> pieces;
    std::string outside;
    std::size_t at = 0;
    while (at < query.size()) {
        const char c = query[at];
        if (c != '\'' && c != '"') {
            outside += c;
            ++at;
            continue;
        }
        std::string content;
        std::size_t end = at + 1;
        bool closed = false;
        while (end < query.size()) {
            if (query[end] == c) {
                // A doubled quote inside a literal stands for one quote character and does not
                // close the literal.
                if (end + 1 < query.size() && query[end + 1] == c) {
                    content += c;
                    end += 2;
                    continue;
                }
                closed = true;
                break;
            }
            content += query[end++];
        }
        if (!closed) {
            // The opening quote and everything after it are kept as plain text, so nothing after
            // an unmatched quote is treated as a literal.
            outside.append(query, at, std::string::npos);
            break;
        }
        if (!outside.empty()) pieces.push_back({std::move(outside), 0});
        outside.clear();
        pieces.push_back({std::move(content), c});
        at = end + 1;
    }
    if (!outside.empty()) pieces.push_back({std::move(outside), 0});
    return pieces;
}

// Each "&", one or more characters other than "&", "&" replaced by `replacement`.
std::string replace_ampersand_placeholders(const std::string& text, const std::string& replacement, bool* found = nullptr) {
    std::string result;
    std::size_t at = 0;
    std::size_t copied = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('&', at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('&', open + 1);
        if (close == std::string::npos) break;
        // An empty "&&" is no placeholder. The search restarts at its second ampersand, which may
        // open the next placeholder.
        if (close == open + 1) {
            at = open + 1;
            continue;
        }
        result.append(text, copied, open - copied);
        result += replacement;
        if (found) *found = true;
        copied = at = close + 1;
    }
    result.append(text, copied, std::string::npos);
    return result;
}

// Writes a Piece back as a literal, doubling its quote character; this undoes what split_literals
// did to the piece.
std::string quoted(const Piece& piece) {
    std::string text(1, piece.quote);
    for (const char c : piece.text) {
        text += c;
        if (c == piece.quote) text += c;
    }
    return text + piece.quote;
}

// A switch counts as on unless the settings hold it as the boolean false. A missing key, a value
// that is not a boolean, or settings that are not an object all leave it on.
bool setting_on(const ordered_json& settings, const std::string& name) {
    if (!settings.is_object()) return true;
    const auto found = settings.find(name);
    return found == settings.end() || !found->is_boolean() || found->get<bool>();
}

// A number is truncated toward zero and raised to at least 1, so 0.5 gives 1. A string such as "
// 30 " is trimmed and parsed; if it does not parse or is not positive, the default of 10 is used.
int time_limit(const ordered_json& settings) {
    if (!settings.is_object() || !settings.contains(TIME_LIMIT)) return 10;
    const auto& value = settings[TIME_LIMIT];
    if (value.is_number()) return std::max(1, static_cast<int>(value.get<double>()));
    if (value.is_string()) {
        bool ok = false;
        const double number = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && number > 0) return std::max(1, static_cast<int>(number));
    }
    return 10;
}

// Every member except "SQL" and boolean switches must be neither null nor an empty string. Numbers
// and nested objects pass, and an empty section counts as complete.
bool login_complete(const ordered_json& section) {
    for (const auto& [name, value] : section.items()) {
        if (name == "SQL" || value.is_boolean()) continue;
        if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return false;
    }
    return true;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Why an OrientDB address "host:port" cannot be used; empty when it can.
std::string address_fault(std::string address) {
    for (const char* prefix : {"http://", "https://"})
        if (address.rfind(prefix, 0) == 0) address = address.substr(std::string(prefix).size());
    while (!address.empty() && address.back() == '/') address.pop_back();
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return "server address \"" + address + "\" is not host:port";
    const std::string port = address.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return "server address \"" + address + "\" has no port number";
    return {};
}

// The first query stored for the type in the section, trimmed; empty when none.
std::string first_query(const ordered_json& section, const QString& type) {
    const auto sql = section.find("SQL");
    if (sql == section.end() || !sql->is_object()) return {};
    const auto records = sql->find(type.toStdString());
    if (records == sql->end() || !records->is_object() || records->empty()) return {};
    const auto& record = records->begin().value();
    if (!record.is_array() || record.empty() || !record.front().is_string()) return {};
    return QString::fromStdString(record.front().get<std::string>()).trimmed().toStdString();
}

// The values are copied from the type's match table in row order, so an index into `values` is
// also a row index into that table.
struct TypeJob {
    QString type;
    std::string query;
    std::vector<QString> values;
};

struct SectionPlan {
    std::string name;
    std::string kind;  // empty: the section gives no contexts
    const ordered_json* section = nullptr;
    bool enabled = true;
    bool login = true;
    std::string fault;  // why it is skipped before connecting
    std::vector<TypeJob> jobs;
};

// Joins the text of every cell in the row with single spaces. Oracle lines are trimmed, and other
// engines' lines are kept as they are.
QString row_line(const DbRow& row, bool trim) {
    QStringList cells;
    for (const auto& [column, value] : row) cells << QString::fromStdString(db_value_text(value));
    const QString line = cells.join(' ');
    return trim ? line.trimmed() : line;
}

}  // namespace

// Picks the binding mode. If any "&…&" placeholder appears anywhere in the template, every
// placeholder becomes {context value}. With none, every single-quoted literal becomes the marker,
// or, when the template has no single-quoted literal, every double-quoted one does. A template
// with neither is returned unchanged with no values. For example, where a = &x& gives where a =
// {context value}, bound to the value.
ContextQuery context_query(const std::string& query_template, const std::string& value) {
    const std::string marker = "{" + VALUE_NAME + "}";
    ContextQuery made;
    const std::vector<Piece> pieces = split_literals(query_template);
    bool has_placeholder = false;
    // Run once over the whole template only to learn whether a placeholder exists; its result is
    // discarded.
    replace_ampersand_placeholders(query_template, {}, &has_placeholder);
    char literal_kind = 0;
    if (!has_placeholder) {
        for (const char kind : {'\'', '"'}) {
            for (const Piece& piece : pieces)
                if (piece.quote == kind) literal_kind = kind;
            if (literal_kind) break;
        }
    }
    if (!has_placeholder && !literal_kind) {
        made.query = query_template;
        return made;
    }
    made.values[VALUE_NAME] = value;
    int bound = 0;
    // A literal bound in its place keeps its text; braces inside a kept literal would otherwise read
    // as placeholders.
    const auto bind_literal = [&](const std::string& content) {
        const std::string name = VALUE_NAME + " " + std::to_string(++bound);
        made.values[name] = content;
        made.query += "{" + name + "}";
    };
    for (const Piece& piece : pieces) {
        if (!piece.quote) {
            // Outside literals, placeholders become the marker. In the literal-replacing mode the
            // text is copied unchanged.
            made.query += has_placeholder ? replace_ampersand_placeholders(piece.text, marker) : piece.text;
            continue;
        }
        if (has_placeholder) {
            bool inside = false;
            // A placeholder inside a literal is filled with the value itself, and the whole
            // literal is then bound. For example, '%&x&%' with value v gives {context value 1},
            // bound to "%v%".
            const std::string content = replace_ampersand_placeholders(piece.text, value, &inside);
            if (inside) {
                bind_literal(content);
                continue;
            }
        } else if (piece.quote == literal_kind) {
            made.query += marker;
            continue;
        }
        // Literals that are kept are written back with quoted() unless they contain a brace; those
        // are bound under numbered names instead.
        if (piece.text.find('{') != std::string::npos)
            bind_literal(piece.text);
        else
            made.query += quoted(piece);
    }
    return made;
}

void get_dbms_contexts(ContextsTable& table, const DbmsContextsInput& input) {
    // Without an object of sections nothing is done, and the table gets no columns.
    if (!input.sources || !input.sources->is_object()) return;
    // The static keeps the reference in `settings` valid for the whole call when no settings are
    // given.
    static const ordered_json no_settings = ordered_json::object();
    const ordered_json& settings = input.settings ? *input.settings : no_settings;
    const int timeout = time_limit(settings);

    std::vector<SectionPlan> plans;
    int total = 0;
    for (const auto& [name, section] : input.sources->items()) {
        // The "osn" section is skipped entirely and gets no column.
        if (name == "osn") continue;
        SectionPlan plan;
        plan.name = name;
        plan.section = &section;
        plan.enabled = setting_on(settings, "Выполнение запросов " + name);
        plan.login = section.is_object() && login_complete(section);
        // The engine is chosen from the section name, case-insensitively. "orient" is checked
        // before "oracle", and any other name leaves kind empty, so the section gets a column but
        // no queries.
        const std::string folded = lower(name);
        if (folded.find("orient") != std::string::npos) plan.kind = "OrientDB";
        else if (folded.find("oracle") != std::string::npos) plan.kind = "Oracle";
        // Faults and jobs are worked out only for sections that will be run.
        if (plan.enabled && plan.login && !plan.kind.empty()) {
            if (plan.kind == "OrientDB") {
                const auto address = section.find("Адрес сервера");
                plan.fault = address_fault(address != section.end() && address->is_string() ? address->get<std::string>() : "");
            } else {
                const auto helper = section.find(ORACLE_32_BIT);
                if (helper != section.end() && helper->is_boolean() && helper->get<bool>())
                    plan.fault = "the 32-bit Oracle client program is not available on this system";
            }
            for (const QString& type : input.types) {
                const MatchTable* matches = input.tables ? input.tables->find(type) : nullptr;
                std::string query = first_query(section, type);
                // A job exists only when the type has a match table and a non-empty first query.
                // Since jobs need a non-null input.tables, the later input.tables->find cannot be
                // reached with tables absent.
                if (!matches || query.empty()) continue;
                TypeJob job{type, std::move(query), {}};
                for (const MatchRow& row : matches->rows) job.values.push_back(row.value);
                // Values of a section with a fault are not counted, so `total` counts only values
                // that will be queried and later reported through next_value.
                if (plan.fault.empty()) total += static_cast<int>(job.values.size());
                plan.jobs.push_back(std::move(job));
            }
        }
        plans.push_back(std::move(plan));
    }

    int done = 0;
    // Called once per queried value, whether its query succeeded or failed, so `done` reaches
    // `total` when every section runs to its end.
    const auto next_value = [&] {
        ++done;
        if (input.control) input.control->report(done, total, {});
    };
    for (const SectionPlan& plan : plans) {
        const QString column = QString::fromStdString(plan.name);
        // Every non-"osn" section gets its column, in section order, even when it is switched off,
        // incomplete, unknown or faulty.
        table.add_column(column);
        if (!plan.enabled) continue;
        log().info("Working with " + plan.name + " DBMS");
        if (!plan.login) {
            log().info("There is no enough login information for " + plan.name);
            continue;
        }
        if (plan.kind.empty()) continue;
        if (!plan.fault.empty()) {
            log().error("Get document context: " + plan.fault);
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        for (const TypeJob& job : plan.jobs)
            for (const QString& value : job.values) table.set(value, column, table.get(value, column));
        try {
            // An injected maker is used when one is given; otherwise the factory builds the worker
            // from the engine kind, the section and the timeout.
            std::unique_ptr<AbstractDBWorker> worker = input.make_worker
                                                           ? input.make_worker(plan.kind, *plan.section, timeout)
                                                           : DBWorkerFactory::create(plan.kind, *plan.section, timeout);
            // Kept alive across all of this section's jobs. It is destroyed when the try block is
            // left, before any handler below runs.
            DbScope scope(*worker);
            for (const TypeJob& job : plan.jobs) {
                log().info(plan.name + " query -> " + job.query);
                MatchTable* matches = input.tables->find(job.type);
                // -1 when the type has no table or the table has no column named after the
                // section; no cell is then marked.
                const int marked_column = matches ? static_cast<int>(matches->columns.indexOf(column)) : -1;
                for (std::size_t row = 0; row < job.values.size(); ++row) {
                    // Cancellation is checked before each value. The RunCancelled it throws is
                    // rethrown below, so the run stops without fill_missing.
                    if (input.control) input.control->throw_if_cancelled();
                    const QString& value = job.values[row];
                    const ContextQuery query = context_query(job.query, value.toStdString());
                    DbRows answer;
                    try {
                        answer = worker->run_query(query.query, query.values);
                    } catch (const DbError& error) {
                        log().error(std::string("Error get dbms context: ") + error.what());
                        next_value();
                        continue;
                    }
                    QStringList lines;
                    // Keeps the first occurrence of each line, in answer order, so duplicate
                    // records add nothing.
                    QSet<QString> seen;
                    for (const DbRow& record : answer) {
                        const QString line = row_line(record, plan.kind == "Oracle");
                        if (!seen.contains(line)) {
                            seen.insert(line);
                            lines << line;
                        }
                    }
                    table.set(value, column, get_full_context(lines, input.limits.length, input.limits.count));
                    // A row is marked only when the answer had lines. The value is checked again
                    // so that a row whose value no longer matches the planned one is left alone.
                    if (!lines.isEmpty() && marked_column >= 0 && matches->rows[row].value == value)
                        matches->set_true(row, marked_column);
                    next_value();
                }
            }
        } catch (const RunCancelled&) {
            throw;
        } catch (const std::exception& error) {
            // The connection (or its closing) failed: the section's other values are passed over.
            log().error(std::string("Error get dbms context: ") + error.what());
        }
        // Logged for each section that was tried, including one whose connection failed.
        log().info(plan.name + " done in " + QString::number(timer.nsecsElapsed() / 1e9, 'f', 2).toStdString() + " s.");
    }
    // Runs once, after all sections.
    table.fill_missing();
}

}  // namespace korval
