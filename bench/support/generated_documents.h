#pragma once
// Documents of every readable format written from lines of text, for benchmarks over generated sets.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korval::bench {

void write_file(const QString& path, const QByteArray& data);
// A zip archive of named parts (the office formats).
void zip_parts(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& parts);

// One paragraph per line.
void write_docx(const QString& path, const QStringList& lines);
// One row per line, cells split at ";" (inline strings; cells of digits only as numbers).
void write_xlsx(const QString& path, const QStringList& rows);
// A text PDF (Helvetica, WinAnsi) with `lines_per_page` lines of `size` points on each page; lines must be Latin-1.
QByteArray make_pdf(const std::vector<QByteArray>& lines, int lines_per_page, int size);
// An RTF document in Windows-1251, one paragraph per line.
void write_rtf(const QString& path, const QStringList& lines);

}  // namespace korval::bench
