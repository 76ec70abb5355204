#pragma once
// A statement figure typed by the user: any number, a loss with a minus, a decimal point or comma;
// an empty field means that there is no figure.

#include "finance/finance_analyzer.h"

#include <QLineEdit>

namespace korval {

class FigureField : public QLineEdit {
    Q_OBJECT
public:
    explicit FigureField(QWidget* parent = nullptr);

    FinanceFigure figure() const;
    void set_figure(const FinanceFigure& figure);
};

}  // namespace korval
