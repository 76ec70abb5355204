#include "extraction/name_resources_loader.h"

#include "app_shell/logger.h"
#include "extraction/morph/morph_analyzer.h"
#include "extraction/name_resources.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace korval {

namespace {

class MorphNameTagger : public NameTagger {
public:
    explicit MorphNameTagger(const MorphAnalyzer& analyzer) : m_analyzer(analyzer) {}
    QString tags(const QString& word) const override { return m_analyzer.tags_text(word); }

    bool is_nominative(const QString& word, NameKind kind, bool male) const override {
        const QString grammeme = kind == NameKind::Surname ? "Surn" : kind == NameKind::Name ? "Name" : "Patr";
        for (const Parse& parse : m_analyzer.parse(word)) {
            const QStringList grammemes = parse.tag.split(QRegularExpression("[, ]"), Qt::SkipEmptyParts);
            if (grammemes.contains(grammeme) && grammemes.contains("nomn") && grammemes.contains("sing") &&
                !grammemes.contains(male ? "femn" : "masc"))
                return true;
        }
        return false;
    }

private:
    const MorphAnalyzer& m_analyzer;
};

}  // namespace

std::shared_ptr<const NameTagger> make_morph_name_tagger() {
    return std::make_shared<MorphNameTagger>(MorphAnalyzer::instance());
}

void load_name_resources(const QString& program_folder) {
    const MorphAnalyzer& analyzer = MorphAnalyzer::instance();
    const QString path = QDir::toNativeSeparators(QDir(program_folder).filePath(SURNAMES_FILE_NAME));
    auto lists = std::make_shared<NameLists>(read_name_lists(path));
    log().info("Name lists loaded: " + std::to_string(lists->surnames.size()) + " surnames, " +
               std::to_string(lists->names.size()) + " first names");
    set_name_resources({std::make_shared<MorphNameTagger>(analyzer), std::move(lists)});
}

}  // namespace korval
