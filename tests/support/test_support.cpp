/*
 * File helpers shared by the tests. Each failure to create, read or write throws
 * std::runtime_error naming the path, so a test stops at the first bad file.
 */
#include "support/test_support.h"

#include "documents/office/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace korval::test {

ScratchDir::ScratchDir() {
    if (!m_dir.isValid()) throw std::runtime_error("cannot create a scratch folder");
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void write_file(const QString& path, const QByteArray& data) {
    // Parent folders are made first, so a path such as "docs/a/b.txt" in a fresh scratch folder
    // can be written directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(data);
}

QString fixture(const QString& name) { return QString(KORVAL_FIXTURES_DIR) + "/" + name; }

QStringList sheet_rows(const QString& path) {
    QStringList rows;
    open_workbook(path)->read_sheet(0, [&](int, const std::vector<Cell>& cells) {
        QStringList texts;
        for (const Cell& cell : cells) texts << cell.text;
        // Each row becomes its cells' texts joined by '|'; the callback returns true for every
        // row.
        rows << texts.join('|');
        return true;
    });
    return rows;
}

}  // namespace korval::test
