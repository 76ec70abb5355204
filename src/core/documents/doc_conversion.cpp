/*
 * Turns .doc documents into .docx copies through a DocConverter, either to be read in place of the
 * originals or to be saved beside them. convert_doc_format filters the .doc paths, takes a default
 * converter when none is given, has it write into a temporary staging folder, then moves each copy
 * to a free place in the temporary folder and returns paths in the input's order. save_doc_copies
 * groups documents by folder and converts each group into that folder. LibreOfficeConverter runs
 * soffice headless once per batch of distinctly named documents with a private profile, and judges
 * each document by its output file alone.
 */
#include "documents/doc_conversion.h"

#include <QMap>

#include <set>
#include <stdexcept>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "documents/program_run.h"
#include "documents/document_format.h"

namespace korval {

namespace {

// Used only when no timeout was given: a fixed start allowance plus one per document of the batch.
constexpr int LIBREOFFICE_START_MS = 60000;
constexpr int LIBREOFFICE_PER_DOCUMENT_MS = 60000;

// Falls back to the system temporary folder when the configured one is empty.
QString temporary_folder()
{
    const QString folder = temp_path();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// A free place for the copy in the temporary folder under its own name: the folder itself, or a
// numbered subfolder when documents of the same name meet there.
QString free_place(const QString& folder, const QString& name)
{
    // With "a.docx" already in the folder, the next goes to "2/a.docx", then "3/a.docx", creating
    // each subfolder as it is tried.
    QString target = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(target); ++n) {
        const QString subfolder = QDir(folder).filePath(QString::number(n));
        QDir().mkpath(subfolder);
        target = QDir(subfolder).filePath(name);
    }
    return target;
}

// LibreOffice names its output after the input and writes all of a run into one folder, so a run
// takes documents whose names differ.
std::vector<std::vector<int>> batches_of_distinct_names(const QStringList& documents)
{
    std::vector<std::vector<int>> batches;
    std::vector<std::set<QString>> names;
    for (int i = 0; i < documents.size(); ++i) {
        // Names are compared lowercased without the last extension: "a.doc", "A.DOC" elsewhere and
        // "b.doc" make batches {0, 2} and {1}.
        const QString name = QFileInfo(documents.at(i)).completeBaseName().toLower();
        size_t batch = 0;
        // Each document joins the first batch that lacks its name, opening a new batch when none
        // does.
        while (batch < batches.size() && names[batch].count(name))
            ++batch;
        if (batch == batches.size()) {
            batches.emplace_back();
            names.emplace_back();
        }
        batches[batch].push_back(i);
        names[batch].insert(name);
    }
    return batches;
}

}  // namespace

QString doc_copy_name(const QString& document_path)
{
    const QString name = file_name_of(document_path);
    const QString format = format_of(name);
    // Only the extension is cut: "report.doc" becomes "report (copy).docx" when format_of gives
    // ".doc".
    return name.left(name.size() - format.size()) + QLatin1String(" (copy).docx");
}

LibreOfficeConverter::LibreOfficeConverter(QString program, int timeout_ms)
    : m_program(std::move(program)), m_timeout_ms(timeout_ms)
{
    // An empty program means a search of PATH for "soffice", then "libreoffice"; both may fail,
    // leaving it empty.
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
}

bool LibreOfficeConverter::available(QString* reason) const
{
    const QFileInfo program(m_program);
    if (!m_program.isEmpty() && program.isFile() && program.isExecutable())
        return true;
    if (reason)
        *reason = m_program.isEmpty() ? QStringLiteral("LibreOffice (soffice) is not installed")
                                      : QStringLiteral("LibreOffice is not available: %1 is not a program").arg(m_program);
    return false;
}

std::vector<DocCopy> LibreOfficeConverter::convert(const QStringList& documents, const QString& output_folder)
{
    std::vector<DocCopy> copies(static_cast<size_t>(documents.size()));
    // QTemporaryDir removes the working folder and profile when convert returns.
    QTemporaryDir work(QDir(output_folder).filePath(QStringLiteral("soffice-XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error("cannot create a working folder for LibreOffice in " + output_folder.toStdString());
    // A profile of our own: a user's running LibreOffice or a parallel conversion would otherwise hold
    // the shared one, and the run would hand its work to that instance or fail.
    const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();

    const auto batches = batches_of_distinct_names(documents);
    for (size_t b = 0; b < batches.size(); ++b) {
        // Batch b converts into its own "out" folder, and its copies are kept in a folder named b,
        // so equal copy names from different batches never meet.
        const QString out = work.filePath(QStringLiteral("out%1").arg(b));
        const QString kept = QDir(output_folder).filePath(QString::number(b));
        QDir().mkpath(out);
        QDir().mkpath(kept);
        QStringList arguments{QStringLiteral("-env:UserInstallation=") + profile,
                              QStringLiteral("--headless"),
                              QStringLiteral("--norestore"),
                              QStringLiteral("--nologo"),
                              QStringLiteral("--convert-to"),
                              QStringLiteral("docx"),
                              QStringLiteral("--outdir"),
                              out};
        for (int i : batches[b])
            arguments << QFileInfo(documents.at(i)).absoluteFilePath();
        // A batch of three without a given timeout has 60000 + 3 * 60000 = 240000 ms.
        const int timeout = m_timeout_ms > 0
                                ? m_timeout_ms
                                : LIBREOFFICE_START_MS + LIBREOFFICE_PER_DOCUMENT_MS * static_cast<int>(batches[b].size());
        const ProgramRun run = run_program(m_program, arguments, timeout);
        // A run that did not finish is only logged; whatever output it left is still collected
        // below.
        if (!run.finished)
            log().warning(percent_format("LibreOffice conversion did not complete: %s", {run.error.toStdString()}));
        // LibreOffice exits with 0 when a document cannot be loaded: the output file decides.
        for (int i : batches[b]) {
            const QString produced = QDir(out).filePath(QFileInfo(documents.at(i)).completeBaseName() + ".docx");
            DocCopy& copy = copies[static_cast<size_t>(i)];
            copy.copy = QDir(kept).filePath(doc_copy_name(documents.at(i)));
            // A document fails when no output appeared or it could not be moved to the kept
            // folder.
            copy.failed = !QFileInfo(produced).isFile() || !QFile::rename(produced, copy.copy);
        }
    }
    return copies;
}

bool WordConverter::available(QString* reason) const
{
    if (reason)
        *reason = QStringLiteral("Microsoft Word automation is not part of this build");
    return false;
}

std::vector<DocCopy> WordConverter::convert(const QStringList&, const QString&)
{
    throw std::runtime_error("Microsoft Word automation is not part of this build");
}

// On Windows the Word converter is tried first; otherwise, or when it is not available,
// LibreOffice is used.
std::unique_ptr<DocConverter> default_doc_converter()
{
#ifdef _WIN32
    auto word = std::make_unique<WordConverter>();
    if (word->available())
        return word;
#endif
    return std::make_unique<LibreOfficeConverter>();
}

QStringList convert_doc_format(const QStringList& paths, DocConverter* converter)
{
    QStringList documents;
    for (const QString& path : paths)
        if (format_of(path) == QLatin1String(".doc"))
            documents << QDir::toNativeSeparators(path);
    // Without .doc paths the input comes back as given, without native separators.
    if (documents.isEmpty())
        return paths;

    std::unique_ptr<DocConverter> own;
    if (!converter) {
        own = default_doc_converter();
        converter = own.get();
    }
    QString reason;
    if (!converter->available(&reason)) {
        log().info(percent_format("Converting .doc files to .docx is not available (%s): the documents are read as .doc",
                                  {reason.toStdString()}));
        // The originals are then read as .doc.
        return paths;
    }

    QElapsedTimer timer;
    timer.start();
    log().info("Converting .doc files to .docx");
    const QString temp = temporary_folder();
    QDir().mkpath(temp);
    QTemporaryDir staging(QDir(temp).filePath(QStringLiteral("doc-conversion-XXXXXX")));
    std::vector<DocCopy> copies;
    try {
        if (!staging.isValid())
            throw std::runtime_error("cannot create a folder in " + temp.toStdString());
        copies = converter->convert(documents, staging.path());
        // Guards the indexing below, which takes one copy per .doc document.
        if (copies.size() != static_cast<size_t>(documents.size()))
            throw std::runtime_error("the converter did not account for every document");
    } catch (const std::exception& error) {
        log().error(percent_format("Error converting document: %s", {error.what()}));
        // Any error here returns an empty list, so no path at all, not even the non-.doc ones, is
        // handed on.
        return {};
    }

    bool any_failed = false;
    for (const DocCopy& copy : copies)
        any_failed = any_failed || copy.failed;
    // Failed copies are deleted so nothing half-converted remains in the staging folder.
    if (any_failed) {
        log().warning("Failed conversion on files:");
        for (int i = 0; i < documents.size(); ++i) {
            const DocCopy& copy = copies[static_cast<size_t>(i)];
            if (!copy.failed)
                continue;
            log().warning(documents.at(i).toStdString());
            if (!copy.copy.isEmpty() && QFileInfo::exists(copy.copy))
                QFile::remove(copy.copy);
        }
    }

    QStringList result;
    int next_document = 0;
    // Copies are taken in order because documents were collected by the same .doc test over the
    // same paths.
    for (const QString& path : paths) {
        if (format_of(path) != QLatin1String(".doc")) {
            result << QDir::toNativeSeparators(path);
            continue;
        }
        const DocCopy& copy = copies[static_cast<size_t>(next_document++)];
        // A document whose conversion failed is left out of the result.
        if (copy.failed)
            continue;
        // Copies must leave the staging folder, which QTemporaryDir removes on return.
        const QString target = free_place(temp, file_name_of(copy.copy));
        // A copy that cannot be moved is not left behind; reading the missing file then fails
        // for this document alone.
        if (!QFile::rename(copy.copy, target) && !(QFile::copy(copy.copy, target) && QFile::remove(copy.copy)))
            QFile::remove(copy.copy);
        // The target path is listed even when the move failed.
        result << QDir::toNativeSeparators(target);
    }
    log().info("Documents conversion done in " + QString::number(timer.elapsed() / 1000.0, 'f', 2).toStdString()
               + " s.");
    return result;
}

QStringList save_doc_copies(const QStringList& paths, DocConverter* converter, QString* reason)
{
    // Documents by folder, since a converter writes one run's copies into one folder.
    QMap<QString, QStringList> by_folder;
    // Grouping by folder makes each run write its copies into numbered subfolders of that
    // document's folder.
    for (const QString& path : paths)
        if (format_of(path) == QLatin1String(".doc"))
            by_folder[QFileInfo(path).absolutePath()] << QFileInfo(path).absoluteFilePath();
    if (by_folder.isEmpty())
        return {};

    std::unique_ptr<DocConverter> own;
    if (!converter) {
        own = default_doc_converter();
        converter = own.get();
    }
    QString why;
    if (!converter->available(&why)) {
        log().warning(percent_format("No .docx copies of the .doc documents were saved: %s", {why.toStdString()}));
        if (reason)
            *reason = why;
        return {};
    }
    QStringList saved;
    // QMap visits folders in key order; one folder's failure does not stop the others.
    for (auto folder = by_folder.cbegin(); folder != by_folder.cend(); ++folder) {
        std::vector<DocCopy> copies;
        try {
            copies = converter->convert(folder.value(), folder.key());
        } catch (const std::exception& error) {
            log().error(percent_format("Error converting document: %s", {error.what()}));
            if (reason)
                *reason = QString::fromUtf8(error.what());
            continue;
        }
        // Both bounds are checked, since a converter could return a different count than documents
        // given.
        for (std::size_t i = 0; i < copies.size() && i < static_cast<std::size_t>(folder.value().size()); ++i) {
            const DocCopy& copy = copies[i];
            // A copy counts only if it is marked done and its file exists.
            if (copy.failed || copy.copy.isEmpty() || !QFileInfo::exists(copy.copy)) {
                log().warning("Failed conversion on file: " + folder.value().at(static_cast<int>(i)).toStdString());
                continue;
            }
            saved << copy.copy;
        }
    }
    log().info("Saved .docx copies: " + std::to_string(saved.size()));
    return saved;
}

}  // namespace korval
