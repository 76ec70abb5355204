#pragma once
// A stand-in for the morphological analyser: tags by a small word table (lower-cased look-up).

#include "extraction/name_resources.h"

#include <QHash>

namespace korval::test {

class FakeTagger : public NameTagger {
public:
    explicit FakeTagger(QHash<QString, QString> tags) : m_tags(std::move(tags)) {}
    QString tags(const QString& word) const override { return m_tags.value(word.toLower()); }
    // Nominative when the table's tags say so (sex is not modelled here).
    bool is_nominative(const QString& word, NameKind kind, bool) const override {
        const QString tags = m_tags.value(word.toLower());
        const char* grammeme = kind == NameKind::Surname ? "Surn" : kind == NameKind::Name ? "Name" : "Patr";
        return tags.contains(grammeme) && tags.contains("nomn");
    }
    // The table knows no lexemes: a nominative reading is known, an oblique one only guessed.
    std::vector<NameReading> name_readings(const QString& word, NameKind kind) const override {
        const QString tags = m_tags.value(word.toLower());
        const char* grammeme = kind == NameKind::Surname ? "Surn" : kind == NameKind::Name ? "Name" : "Patr";
        if (!tags.contains(grammeme) || !tags.contains("sing")) return {};
        NameReading reading;
        reading.sex = tags.contains("masc") ? NameSex::Male : tags.contains("femn") ? NameSex::Female : NameSex::Either;
        reading.grammatical_case = tags.section(',', -1);
        reading.known = reading.grammatical_case == "nomn";
        reading.nominative = reading.known ? word.toLower() : QString();
        return {reading};
    }

private:
    QHash<QString, QString> m_tags;
};

// Installs a tagger that knows the usual test names; restores nothing (every test installs its own).
inline void install_fake_names() {
    set_name_resources({std::make_shared<FakeTagger>(QHash<QString, QString>{
                            {"иванов", "NOUN,anim,masc,Sgtm,Surn sing,nomn"},
                            {"иванова", "NOUN,anim,femn,Sgtm,Surn sing,nomn"},
                            {"петров", "NOUN,anim,masc,Sgtm,Surn sing,nomn"},
                            {"иван", "NOUN,anim,masc,Name sing,nomn"},
                            {"ивану", "NOUN,anim,masc,Name sing,datv"},
                            {"мария", "NOUN,anim,femn,Name sing,nomn"},
                            {"марии", "NOUN,anim,femn,Name sing,gent"},
                            {"иванович", "NOUN,anim,masc,Patr sing,nomn"},
                            {"договор", "NOUN,inan,masc sing,nomn"},
                            {"артем", "NOUN,anim,masc,Name sing,nomn"},
                            {"купли", "NOUN,inan,femn sing,gent"},
                        }),
                        std::make_shared<NameLists>()});
}

}  // namespace korval::test
