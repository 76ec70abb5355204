#pragma once
// The parameter window of a quick-access query run with no node selected: one field per parameter
// of the query; "ОК" hands the typed values over, "Отмена" closes.

#include "sources/marks.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QIcon;

namespace korval {

// The distinct names written between "{" and "}" (shortest match) in the texts, sorted.
QStringList query_parameter_names(const QStringList& texts);

// Field name → typed text, in the order of the fields.
using QueryFields = std::vector<std::pair<QString, QString>>;

class QueryWindow : public QWidget {
    Q_OBJECT
public:
    // `accepted` gets the fields when "ОК" is pressed; the window closes afterwards.
    QueryWindow(const QString& title, const QStringList& parameters, const QIcon& icon,
                std::function<void(const QueryFields&)> accepted);

    // A secret value is typed into a password field and never stored in a node.
    static bool is_secret(const QString& parameter) {
        return parameter.startsWith(QLatin1Char(SYMBOL_SECRET_VARIABLE));
    }

private:
    void accept();

    QStringList m_parameters;
    std::function<void(const QueryFields&)> m_accepted;
};

}  // namespace korval
