#pragma once
// A search over documents written into a scratch folder, with default settings and no name analyser
// (personal names are left out, so the tables hold only what the tests put in).

#include "search/documents_matches_parser.h"

#include "support/search_environment.h"

#include <QDir>

namespace korval::test {

class SearchFixture : public SearchEnvironment {
public:
    std::unique_ptr<DocumentsMatchesParser> run(ParserOptions options) {
        return std::make_unique<DocumentsMatchesParser>(SearchSettings::of(settings), std::move(options));
    }
};

// A table's rows as "value|cell|cell..." with booleans as 1/0 and numbers by the number helper.
QStringList table_rows(const MatchTable& table);

}  // namespace korval::test
