/*
 * Keeps a cell's shown text and the number it sorts by under Qt::UserRole.
 */
#include "tables/numeric_item.h"

#include "common/number_text.h"

namespace korval {

QTableWiggetNumericItem::QTableWiggetNumericItem(const QString& text, double number) : QTableWidgetItem(text) {
    setData(Qt::UserRole, number);
}

double QTableWiggetNumericItem::number() const { return data(Qt::UserRole).toDouble(); }

bool QTableWiggetNumericItem::operator<(const QTableWidgetItem& other) const {
    if (const auto* numeric = dynamic_cast<const QTableWiggetNumericItem*>(&other)) return number() < numeric->number();
    bool ok = false;
    // A plain cell whose text parses as a number compares numerically. Otherwise the formatted
    // number is compared with that text as strings.
    const double other_number = other.text().toDouble(&ok);
    if (ok) return number() < other_number;
    return number_to_qtext(number()) < other.text();
}

}  // namespace korval
