#pragma once
// A bounds-checked cursor over a BIFF record's payload together with its CONTINUE records.
// Where a string's characters run on into a CONTINUE record, that record starts with a fresh
// option byte (8-bit or 16-bit characters); the cursor knows the record boundaries for that.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QTextCodec;

namespace korval {

class BiffData {
public:
    BiffData() = default;
    explicit BiffData(QByteArray data) : m_data(std::move(data)) {}
    // Appends a CONTINUE record's payload, remembering where it begins.
    void append_continue(const QByteArray& data);

    qsizetype position() const { return m_position; }
    qsizetype size() const { return m_data.size(); }
    bool at_end() const { return m_position >= m_data.size(); }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(qsizetype bytes);
    void seek(qsizetype position);

    // BIFF8 unicode string: length (1 or 2 bytes), option byte, optional rich-text and
    // phonetic sizes, the characters (split over CONTINUE records), then the skipped extras.
    QString unicode_string(int length_bytes);
    // BIFF5 byte string: length (1 or 2 bytes), bytes in the workbook's code page.
    QString byte_string(int length_bytes, QTextCodec* codec);

private:
    void need(qsizetype bytes) const;
    // Where the record holding the cursor ends (the start of the next CONTINUE, or the end).
    qsizetype next_boundary() const;

    QByteArray m_data;
    std::vector<qsizetype> m_boundaries;
    qsizetype m_position = 0;
};

double decode_rk(std::uint32_t rk);

}  // namespace korval
