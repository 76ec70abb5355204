#pragma once
// Small helpers shared by the tests: a scratch folder and whole-file reads and writes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korval::test {

class ScratchDir {
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

QByteArray read_file(const QString& path);
void write_file(const QString& path, const QByteArray& data);
QString fixture(const QString& name);

// The first sheet of a workbook, one "cell|cell|..." text per row (cells as the reader gives them).
QStringList sheet_rows(const QString& path);

// Whether SQLCipher can be loaded: not in a sanitizer build, whose runtime refuses RTLD_DEEPBIND.
#ifdef KORVAL_INSTRUMENTED
inline constexpr bool CIPHER_LOADABLE = false;
#else
inline constexpr bool CIPHER_LOADABLE = true;
#endif

}  // namespace korval::test

// Readable failure messages for Qt strings.
#include <QStringList>
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join("\", \"").prepend('"').append('"').toStdString() << ']';
}
