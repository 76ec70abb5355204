#pragma once
// Secret values typed into a graph window (passwords of a query's parameters). A node never holds
// the value itself, only the key it is kept under here, so graph files and autosaves carry no secret.

#include <QHash>
#include <QString>

#include <optional>

namespace korval {

class SecretStore {
public:
    // Keeps the value and returns its key: a hash of the value.
    QString put(const QString& value);
    // The value kept under the key, absent for an unknown key.
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return m_values.contains(key); }
    int size() const { return m_values.size(); }
    void clear() { m_values.clear(); }

private:
    QHash<QString, QString> m_values;
};

}  // namespace korval
