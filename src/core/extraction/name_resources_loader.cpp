#include "extraction/name_resources_loader.h"

#include "app_shell/logger.h"
#include "extraction/morph/morph_analyzer.h"
#include "extraction/name_resources.h"

#include <QFileInfo>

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
    auto lists = std::make_shared<NameLists>();
    const QString path = program_folder + "/" + SURNAMES_FILE_NAME;
    if (QFileInfo::exists(path)) {
        *lists = read_name_lists(path);
    } else {
        log().warning("Name lists file not found, names are tested by the dictionary alone: " + path.toStdString());
    }
    set_name_resources({std::make_shared<MorphNameTagger>(analyzer), std::move(lists)});
}

}  // namespace korval
