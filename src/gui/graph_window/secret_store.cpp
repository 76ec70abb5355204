/*
 * Keeps secret values in memory, keyed by the hex SHA-256 of their UTF-8 bytes, so storing an
 * equal value again reuses the same key and entry.
 */
#include "graph_window/secret_store.h"

#include <QCryptographicHash>

namespace korval {

QString SecretStore::put(const QString& value) {
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex());
    m_values.insert(key, value);
    return key;
}

std::optional<QString> SecretStore::value(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) return std::nullopt;
    return *found;
}

}  // namespace korval
