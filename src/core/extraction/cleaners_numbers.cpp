// Cleaners of numeric objects: tax numbers, phones, passports, cards and dates.

#include "extraction/objects_processing.h"

#include <QSet>

namespace korval {

namespace {

// Keeps only the characters that QChar::isDigit accepts; blanks, dashes and brackets are all
// removed.
QString digits_of(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// Takes the weighted sum of the first weights.size() digits, then mod 11 and mod 10, so a
// remainder of 10 gives check digit 0. Callers check the digit count first.
int checksum(const QString& digits, const std::vector<int>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) sum += weights[i] * digits[static_cast<int>(i)].digitValue();
    return sum % 11 % 10;
}

QString without_blanks(QString text) { return text.remove(' '); }

}  // namespace

// Needs ten digits, the last equal to the checksum of the first nine (the last digit's own weight
// is 0). For "1000000002" the sum is 2·1 = 2 and 2 % 11 % 10 = 2, so it passes. Non-digits are
// ignored, so "10 000 000 02" passes too.
bool is_valid_legal_itn(const QString& value) {
    static const std::vector<int> weights = {2, 4, 10, 3, 5, 9, 4, 6, 8, 0};
    const QString digits = digits_of(value);
    return digits.size() == 10 && checksum(digits, weights) == digits[9].digitValue();
}

namespace {
// Needs twelve digits with two check digits: the eleventh comes from the first ten, the twelfth
// from the first eleven.
bool is_valid_person_itn(const QString& value) {
    static const std::vector<int> eleventh = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8, 0};
    static const std::vector<int> twelfth = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8, 0};
    const QString digits = digits_of(value);
    return digits.size() == 12 && checksum(digits, eleventh) == digits[10].digitValue() &&
           checksum(digits, twelfth) == digits[11].digitValue();
}
}  // namespace

QStringList clean_ITN(const QStringList& values, const QString& kind) {
    // Any kind other than "ИНН ЮЛ" is checked as a twelve-digit number.
    const bool legal = kind == QStringLiteral("ИНН ЮЛ");
    QStringList out;
    for (const QString& value : values) {
        if (legal ? is_valid_legal_itn(value) : is_valid_person_itn(value)) out.push_back(without_blanks(value));
    }
    return out;
}

QStringList clean_phone_numbers(const QStringList& values, RecordedForms* forms) {
    QStringList out;
    for (const QString& value : values) {
        QString digits = digits_of(value);
        // A leading 7 or 8 of an eleven-digit number is dropped: "8 (912) 345-67-89" gives
        // "9123456789". Seven-digit numbers are kept as they are.
        if (digits.size() == 11 && (digits[0] == '7' || digits[0] == '8')) digits.remove(0, 1);
        if (digits.size() == 7 || digits.size() == 10) {
            out.push_back(digits);
            record_form(forms, digits, value);
        }
    }
    return out;
}

QStringList clean_passports(const QStringList& values, RecordedForms* forms) {
    static const QSet<int> never_regions = {2, 6, 9, 10, 13, 16, 18, 21, 23, 30, 31, 35, 39, 70, 71};
    QSet<QString> tax_numbers;
    for (const QString& value : values) {
        const QString compact = without_blanks(value);
        // Values that pass the ten-digit tax number check are collected first and excluded below.
        if (compact.size() == 10 && is_valid_legal_itn(compact)) tax_numbers.insert(compact);
    }
    QStringList out;
    for (const QString& value : values) {
        const QString compact = without_blanks(value);
        bool region_ok = false;
        bool year_ok = false;
        const int region = compact.left(2).toInt(&region_ok);
        const int year = compact.mid(2, 2).toInt(&year_ok);
        // A value that is not digits (a user expression may give one) is skipped, not a failure of the document.
        if (!region_ok || !year_ok || compact.size() < 4) continue;
        if (tax_numbers.contains(compact)) continue;
        // A value is kept when its year pair is 00–19 or 97–99 and its region pair is not listed.
        // For example, "4510 123456" gives region 45 and year 10 and is kept as "4510123456".
        if (!((year >= 0 && year <= 19) || (year >= 97 && year <= 99))) continue;
        if (never_regions.contains(region)) continue;
        out.push_back(compact);
        record_form(forms, compact, value);
    }
    return out;
}

QStringList clean_bank_cards(const QStringList& values) {
    QStringList out;
    for (const QString& value : values) {
        const QString digits = digits_of(value);
        if (digits.isEmpty()) continue;
        int sum = 0;
        for (int i = 0; i < digits.size(); ++i) {
            int d = digits[i].digitValue();
            // Digits at even indexes, counted from the left, are doubled, and 9 is subtracted when
            // the result is above 9. "4242 4242 4242 4242" sums to 80, so it is kept unchanged.
            if (i % 2 == 0) {
                d *= 2;
                if (d > 9) d -= 9;
            }
            sum += d;
        }
        if (sum % 10 == 0) out.push_back(value);
    }
    return out;
}

QStringList clean_dates(const QStringList& values) {
    QStringList out;
    for (QString value : values) {
        // Every non-digit becomes a dot, one for one: "12/05/2020" gives "12.05.2020". Nothing is
        // validated.
        for (QChar& c : value)
            if (!c.isDigit()) c = '.';
        out.push_back(value);
    }
    return out;
}

}  // namespace korval
