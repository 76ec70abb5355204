/*
 * Appends search results to the general list CSV in Windows-1251. The file is created with a
 * header when absent, and its existing values are read back. Every table value not already present
 * is then written as a type, value and context row in a single append.
 */
#include "search/general_list.h"

#include "app_shell/logger.h"
#include "documents/encodings.h"
#include "documents/office/express_reading.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTextCodec>

#include <cstdio>

namespace korval {

namespace {

QTextCodec* list_codec() { return QTextCodec::codecForName("Windows-1251"); }

}  // namespace

// Fields holding ';', '"', CR or LF are quoted, with inner quotes doubled: a"b;c becomes "a""b;c".
// Other fields pass unchanged.
QString csv_record(const QStringList& fields) {
    QStringList out;
    for (QString field : fields) {
        if (field.contains(';') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
            field.replace("\"", "\"\"");
            field = "\"" + field + "\"";
        }
        out << field;
    }
    return out.join(';');
}

GeneralListResult add_objects_to_list(const QString& lists_folder, const Tables& tables,
                                      const std::function<QString(const QString&, const QString&)>& context) {
    QElapsedTimer timer;
    timer.start();
    GeneralListResult result;
    result.path = QDir(lists_folder).filePath(GENERAL_LIST_NAME);
    QTextCodec* codec = list_codec();
    QFile file(result.path);
    if (!file.exists()) {
        QDir().mkpath(lists_folder);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(("Не удалось создать файл " + result.path).toStdString());
        file.write(codec->fromUnicode(csv_record({"Тип", "Значение"}) + "\r\n"));
        file.close();
        result.created = true;
        std::printf("General dictionary is created: %s\n", result.path.toUtf8().constData());
    }
    QSet<QString> present;
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("Не удалось прочитать файл " + result.path).toStdString());
    const auto text = decode_with_chain(file.readAll(), TextOptions{});
    file.close();
    // Only the second field of each record counts as present, so a value already listed under
    // another type is not added again. Text that cannot be decoded leaves the set empty, and then
    // every value is appended.
    if (text)
        for (const QStringList& record : parse_semicolon_csv(*text))
            if (record.size() > 1) present.insert(record[1]);

    QByteArray appended;
    for (const auto& [type, table] : tables) {
        for (const MatchRow& row : table.rows) {
            const QString& value = row.value;
            if (present.contains(value)) continue;
            const QString line = csv_record({type, value, context ? context(type, value) : QString()}) + "\r\n";
            // The whole line is tested, so a type or context the codec cannot hold also puts the
            // value in unwritable.
            if (!codec->canEncode(line)) {
                result.unwritable << value;
                continue;
            }
            appended += codec->fromUnicode(line);
            ++result.added;
        }
    }
    // The appended bytes are written in one call, and a short write throws. added counts the lines
    // queued.
    if (!file.open(QIODevice::Append)) throw std::runtime_error(("Не удалось записать файл " + result.path).toStdString());
    if (file.write(appended) != appended.size()) throw std::runtime_error(("Не удалось записать файл " + result.path).toStdString());
    file.close();
    std::printf("Data added to general dictionary in %.2f s.\n", timer.nsecsElapsed() / 1e9);
    return result;
}

}  // namespace korval
