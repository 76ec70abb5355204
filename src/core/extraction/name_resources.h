#pragma once
// What the personal-name cleaners consult: the grammatical tags of a word (from the morphological
// analyser) and the installation's lists of surnames and first names ("surnames.json").

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace korval {

enum class NameKind { Surname, Name, Patronymic };
enum class NameSex { Male, Female, Either };

// One reading of a word as a personal name of some kind, in the singular.
struct NameReading {
    NameSex sex = NameSex::Either;  // Either: the word serves both ("Шевченко")
    QString grammatical_case;       // "nomn", "gent", "datv", "accs", "ablt", "loct", ...
    QString nominative;             // the same name in the nominative singular of that sex, lower case
    bool fixed = false;             // does not decline: every case has the same form
    bool known = false;             // from the dictionary, not guessed from the ending
};

// Tags of every parse of a word joined into one text; the cleaners look for "Surn", "Name", "Patr".
class NameTagger {
public:
    virtual ~NameTagger() = default;
    virtual QString tags(const QString& word) const = 0;
    // True when one reading of the word is already the nominative singular of that kind of name, of
    // the given sex: such a word needs no ending rule ("Артем" must not become "Артей").
    virtual bool is_nominative(const QString& word, NameKind kind, bool male) const { return false; }
    // Every singular reading of the word as that kind of name, best first; none without an analyser.
    virtual std::vector<NameReading> name_readings(const QString& word, NameKind kind) const { return {}; }
    // Whether the dictionary holds the word at all (as anything).
    virtual bool in_dictionary(const QString& word) const { return !tags(word).isEmpty(); }
};

struct NameLists {
    QSet<QString> surnames;
    QSet<QString> names;
};

// The file format: JSON {"SURNAMES": [...], "NAMES": [...]} as UTF-8, Base64-encoded, the Base64 text
// stored with its bytes in reverse order. Throws std::runtime_error on a malformed file.
NameLists decode_name_lists(const QByteArray& file_content);
QByteArray encode_name_lists(const NameLists& lists);
NameLists read_name_lists(const QString& path);

struct NameResources {
    std::shared_ptr<const NameTagger> tagger;
    std::shared_ptr<const NameLists> lists;
};

// The process-wide resources, set once at start (tests set their own). Read-only afterwards.
const NameResources& name_resources();
void set_name_resources(NameResources resources);

}  // namespace korval
