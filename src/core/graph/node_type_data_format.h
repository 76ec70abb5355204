#pragma once
// The record that describes a document file on the graph: where it is, its name, extension, size
// and times. Shortcuts (".lnk") and symbolic links are followed to the file they name.

#include <QString>

#include <nlohmann/json.hpp>

namespace korval {

class NodeTypeDataFormat {
public:
    // "LOCATION", "NODE_TYPE", "Файл", "Тип", "Размер", "Создан", "Изменен", "Доступ" of an existing
    // file, only "LOCATION" and "NODE_TYPE" for anything else, nothing when a link cannot be resolved;
    // `data` is laid over the record.
    static nlohmann::ordered_json document_format(const QString& path,
                                                  const nlohmann::ordered_json& data = nlohmann::ordered_json());

    // A time as year-month-day hours:minutes:seconds, local time, with six digits of the second's
    // fraction when it is not zero.
    static QString time_text(qint64 seconds, int microseconds);
};

}  // namespace korval
