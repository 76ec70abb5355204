#pragma once
// Conversion of legacy Word (".doc") documents to ".docx" copies before reading: through Microsoft
// Word automation on Windows, through LibreOffice (headless) where it is installed. Without a converter
// the ".doc" documents go on as they are and are read through the text converters of doc_text.h.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

namespace korval {

// Where one document's ".docx" copy went.
struct DocCopy {
    QString copy;         // the " (copy).docx" file, also named when the conversion failed
    bool failed = false;  // no usable copy
};

class DocConverter {
public:
    virtual ~DocConverter() = default;
    // False when the converter cannot run here; `reason` says why.
    virtual bool available(QString* reason = nullptr) const = 0;
    // Saves a copy of each document named like it with ".doc" replaced by " (copy).docx" (beside the
    // document for Word; in `output_folder` for converters that may choose) and tells where, in input
    // order. Throws std::runtime_error when the converter as a whole fails.
    virtual std::vector<DocCopy> convert(const QStringList& documents, const QString& output_folder) = 0;
};

// " (copy).docx" in place of the document's ".doc" (the extension in any letter case).
QString doc_copy_name(const QString& document_path);

// LibreOffice in headless mode, one run per batch of documents with distinct names, each run with
// its own throw-away user profile (runs in parallel and first runs do not clash over a shared one).
class LibreOfficeConverter final : public DocConverter {
public:
    // `program` empty: "soffice" (or "libreoffice") from PATH.
    explicit LibreOfficeConverter(QString program = QString(), int timeout_ms = 0);
    bool available(QString* reason = nullptr) const override;
    std::vector<DocCopy> convert(const QStringList& documents, const QString& output_folder) override;
    const QString& program() const { return m_program; }

private:
    QString m_program;
    int m_timeout_ms;  // for one run: start-up plus a share for each document
};

// Microsoft Word automation ("Word.Application" running the procedure ConvertDocFilesToDocx of the macro
// document doc_converting_file.docm). Not part of this build: it reports itself unavailable.
class WordConverter final : public DocConverter {
public:
    bool available(QString* reason = nullptr) const override;
    std::vector<DocCopy> convert(const QStringList& documents, const QString& output_folder) override;
};

inline const QString DOC_FORMAT_CONVERTER_FILE_NAME = QStringLiteral("doc_converting_file.docm");
inline const QString DOC_FORMAT_CONVERTING_PROCEDURE = QStringLiteral("ConvertDocFilesToDocx");

// Word on Windows when it can be driven, LibreOffice otherwise.
std::unique_ptr<DocConverter> default_doc_converter();

// The paths with every converted ".doc" document replaced by its ".docx" copy, which is moved into
// the temporary folder (temp_path(), the system's when unset); documents that fail to convert are
// dropped. Without an available converter the paths come back unchanged. `converter` null means
// default_doc_converter().
QStringList convert_doc_format(const QStringList& paths, DocConverter* converter = nullptr);

// Saves a ".docx" copy of every ".doc" document among the paths beside it (" (copy).docx"), which is
// what the user agrees to when a search asks about legacy documents; the search itself goes on reading
// the originals. Returns the copies written. Without an available converter nothing is written and
// `reason` says why; documents that fail to convert are logged and skipped.
QStringList save_doc_copies(const QStringList& paths, DocConverter* converter = nullptr, QString* reason = nullptr);

}  // namespace korval
