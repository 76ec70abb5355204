#include "finance/figure_field.h"

#include "common/number_text.h"

#include <QRegularExpressionValidator>

namespace korval {

FigureField::FigureField(QWidget* parent) : QLineEdit(parent) {
    // Fifteen digits before the decimal separator, as many after it as the statement gives.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(-?\d{0,15}([.,]\d*)?)")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

FinanceFigure FigureField::figure() const {
    return figure_from_text(text());
}

void FigureField::set_figure(const FinanceFigure& figure) {
    if (!figure) return setText(QString());
    QString text = number_to_qtext(*figure);
    // The field takes plain digits only: a tiny fraction is written out rather than in exponent form.
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(*figure, 'f', 12);
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    setText(text);
}

}  // namespace korval
