#include "common/object_types.h"

#include <QSet>

namespace korval {

const QStringList& fields_names() {
    using namespace type_names;
    static const QStringList names = {DOCUMENT, ITN_LEGAL, ITN_PERSON, OGRN,    FULL_NAME, COMPANY,
                                      TITLE,    EMAIL,     DOMAIN,     PHONE,   ADDRESS,   INITIALS,
                                      SURNAME,  TAGS,      REGION,     SURNAME_AND_NAME, ACCOUNT,
                                      BANK_CARD, PASSPORT, DATE,       CUSTOM};
    return names;
}

bool is_builtin_type(const QString& name) {
    static const QSet<QString> names(fields_names().begin(), fields_names().end());
    return names.contains(name);
}

}  // namespace korval
