#include "extraction/name_resources_loader.h"

#include "app_shell/logger.h"
#include "extraction/morph/morph_analyzer.h"
#include "extraction/name_resources.h"

#include <QDir>

namespace korval {

namespace {

class MorphNameTagger : public NameTagger {
public:
    explicit MorphNameTagger(const MorphAnalyzer& analyzer) : m_analyzer(analyzer) {}
    QString tags(const QString& word) const override { return m_analyzer.tags_text(word); }

private:
    const MorphAnalyzer& m_analyzer;
};

}  // namespace

void load_name_resources(const QString& program_folder) {
    const MorphAnalyzer& analyzer = MorphAnalyzer::instance();
    const QString path = QDir::toNativeSeparators(QDir(program_folder).filePath(SURNAMES_FILE_NAME));
    auto lists = std::make_shared<NameLists>(read_name_lists(path));
    log().info("Name lists loaded: " + std::to_string(lists->surnames.size()) + " surnames, " +
               std::to_string(lists->names.size()) + " first names");
    set_name_resources({std::make_shared<MorphNameTagger>(analyzer), std::move(lists)});
}

}  // namespace korval
