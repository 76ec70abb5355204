#pragma once
// A cell that shows a formatted text (a percentage, say) and sorts by the number behind it.

#include <QTableWidgetItem>

namespace korval {

class QTableWiggetNumericItem : public QTableWidgetItem {
public:
    QTableWiggetNumericItem(const QString& text, double number);

    double number() const;
    // Against a plain cell, the number is compared with that cell's text read as a number (text
    // order when it is not one).
    bool operator<(const QTableWidgetItem& other) const override;
    QTableWidgetItem* clone() const override { return new QTableWiggetNumericItem(*this); }
};

}  // namespace korval
