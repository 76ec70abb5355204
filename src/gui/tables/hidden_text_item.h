#pragma once
// A cell that shows nothing and sorts by a hidden key: one value or several compared in order
// (a QVariantList), numbers as numbers and the rest as text.

#include <QTableWidgetItem>
#include <QVariant>

namespace korval {

class QTableWiggetHiddenTextItem : public QTableWidgetItem {
public:
    explicit QTableWiggetHiddenTextItem(const QVariant& key);

    QVariant key() const { return data(Qt::UserRole); }
    // Against a plain cell, the key (its first part for a list) is compared with that cell's text.
    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override { return new QTableWiggetHiddenTextItem(*this); }
};

// -1, 0 or 1: lists part by part (a shorter prefix first), numbers numerically, the rest as text.
int compare_sort_keys(const QVariant& a, const QVariant& b);

}  // namespace korval
