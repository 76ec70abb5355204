/*
 * compare_sort_keys gives a three-way order that recurses into lists. The hidden item's operator<
 * uses it against another hidden item's key, or against a plain cell's text when the other cell is
 * not a hidden item.
 */
#include "tables/hidden_text_item.h"

namespace korval {

namespace {

// Only these variant types compare numerically; a string holding digits stays text, so "10" sorts
// before "9".
bool is_number(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

}  // namespace

int compare_sort_keys(const QVariant& a, const QVariant& b) {
    // A list on either side turns both sides into lists, with a scalar becoming a one-part list.
    // So [3, "a"] against 3 ties on the first part, and the shorter one comes first.
    if (a.userType() == QMetaType::QVariantList || b.userType() == QMetaType::QVariantList) {
        const QVariantList left = a.userType() == QMetaType::QVariantList ? a.toList() : QVariantList{a};
        const QVariantList right = b.userType() == QMetaType::QVariantList ? b.toList() : QVariantList{b};
        for (int i = 0; i < std::min(left.size(), right.size()); ++i)
            if (const int order = compare_sort_keys(left[i], right[i])) return order;
        return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
    }
    if (is_number(a) && is_number(b)) {
        // Mixed integer and floating types compare as doubles: 2 against 2.5 gives -1.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int order = QString::compare(a.toString(), b.toString());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

QTableWiggetHiddenTextItem::QTableWiggetHiddenTextItem(const QVariant& key) : QTableWidgetItem(QString()) {
    setData(Qt::UserRole, key);
}

bool QTableWiggetHiddenTextItem::operator<(const QTableWidgetItem& other) const {
    if (const auto* hidden = dynamic_cast<const QTableWiggetHiddenTextItem*>(&other))
        return compare_sort_keys(key(), hidden->key()) < 0;
    // Only a list key's first part meets the plain cell. The other side is always a string, so
    // this comparison is in text order.
    const QVariant own = key().userType() == QMetaType::QVariantList && !key().toList().isEmpty() ? key().toList().first() : key();
    return compare_sort_keys(own, other.text()) < 0;
}

}  // namespace korval
