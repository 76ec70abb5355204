#pragma once
// Hand-made legacy workbooks for the tests: BIFF records in a minimal Compound File, so that
// record layouts LibreOffice never writes (STRING after FORMULA, split strings, BIFF5) are covered.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace korval::test {

class BiffBuilder {
public:
    void record(std::uint16_t id, const QByteArray& payload);
    qsizetype size() const { return m_stream.size(); }
    void patch_u32(qsizetype offset, std::uint32_t value);
    const QByteArray& stream() const { return m_stream; }

private:
    QByteArray m_stream;
};

QByteArray u16(std::uint16_t value);
QByteArray u32(std::uint32_t value);
QByteArray f64(double value);
QByteArray utf16(const QString& text);
// Row, column and XF index: the start of every cell record.
QByteArray cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 0);

// A version 3 compound file holding one stream (padded past the mini-stream cutoff).
QByteArray compound_file(const QString& stream_name, QByteArray stream);
// The same with up to three streams, in this order.
QByteArray compound_file(const std::vector<std::pair<QString, QByteArray>>& streams);

}  // namespace korval::test
