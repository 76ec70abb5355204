/*
 * Maps each canonical value to the texts it was found as, with every member taking the one mutex
 * so that parallel workers can add while others read. forms and snapshot return copies, so callers
 * can keep reading them after the lock is released.
 */
#include "extraction/recorded_forms.h"

namespace korval {

void RecordedForms::add(const QString& value, const QString& form) {
    std::lock_guard lock(m_mutex);
    // operator[] creates an empty list for a value not met before, so the first add for a value
    // starts its list and repeated forms are appended again.
    m_forms[value].push_back(form);
}

QStringList RecordedForms::forms(const QString& value) const {
    std::lock_guard lock(m_mutex);
    const QStringList* found = m_forms.find(value);
    return found ? *found : QStringList();
}

OrderedMap<QString, QStringList> RecordedForms::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_forms;
}

std::size_t RecordedForms::size() const {
    std::lock_guard lock(m_mutex);
    return m_forms.size();
}

void RecordedForms::clear() {
    std::lock_guard lock(m_mutex);
    m_forms.clear();
}

}  // namespace korval
