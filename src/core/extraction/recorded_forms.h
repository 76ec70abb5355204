#pragma once
// The forms in which each canonical value was found (canonical value -> texts, in the order met,
// repeats kept), so that contexts can later find the value in the text. Written by every worker of a
// parallel run, hence the lock.

#include "common/ordered_map.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace korval {

class RecordedForms {
public:
    void add(const QString& value, const QString& form);
    QStringList forms(const QString& value) const;
    OrderedMap<QString, QStringList> snapshot() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    OrderedMap<QString, QStringList> m_forms;
};

// Adds when a mapping is given; a cleaner called without one records nothing.
inline void record_form(RecordedForms* forms, const QString& value, const QString& form) {
    if (forms) forms->add(value, form);
}

}  // namespace korval
