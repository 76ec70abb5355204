#pragma once
// The general personal list "Общий Список.csv": values added from the results window, one row per
// (type, value), each value once, with its context.

#include "search/matching.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korval {

inline constexpr const char* GENERAL_LIST_NAME = "Общий Список.csv";

struct GeneralListResult {
    QString path;
    bool created = false;
    int added = 0;
    // Values the list's encoding (Windows-1251) cannot hold: not written, reported to the user.
    QStringList unwritable;
};

// `add_objects_to_list`: appends the tables' values not yet in the list (compared by value alone).
GeneralListResult add_objects_to_list(const QString& lists_folder, const Tables& tables,
                                      const std::function<QString(const QString& type, const QString& value)>& context = {});

// A ";"-separated record with quoting where a field needs it.
QString csv_record(const QStringList& fields);

}  // namespace korval
