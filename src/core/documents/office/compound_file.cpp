/*
 * Parses a compound file held in memory. The constructor reads the header, gathers the FAT from
 * the header list and the DIFAT chain, then reads the directory, the mini-FAT and the mini stream;
 * later calls only read these. stream finds a name among the root's children through
 * find_root_child and follows its chain. Streams below the cutoff go through the mini-FAT and mini
 * stream, the others through the FAT and sector. Every offset is checked against the data, and any
 * damage is reported as DocumentError.
 */
#include "documents/office/compound_file.h"

#include "documents/document_error.h"

#include <cstring>
#include <set>

namespace korval {

namespace {

// Ids above MAX_REGULAR_SECTOR are markers, not places in the file: END_OF_CHAIN ends a chain, and
// NO_STREAM marks an absent tree link.
constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr std::uint32_t NO_STREAM = 0xFFFFFFFF;
constexpr std::uint32_t MAX_REGULAR_SECTOR = 0xFFFFFFFA;
const char SIGNATURE[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

std::uint16_t u16_at(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 2 > data.size()) throw DocumentError("compound file is truncated");
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32_at(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 4 > data.size()) throw DocumentError("compound file is truncated");
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void append_entries(std::vector<std::uint32_t>& table, const QByteArray& bytes) {
    for (qsizetype offset = 0; offset + 4 <= bytes.size(); offset += 4) table.push_back(u32_at(bytes, offset));
}

}  // namespace

CompoundFile::CompoundFile(QByteArray data) : m_data(std::move(data)) {
    if (m_data.size() < 512 || std::memcmp(m_data.constData(), SIGNATURE, 8) != 0)
        throw DocumentError("not a compound document");
    const std::uint16_t sector_shift = u16_at(m_data, 0x1E);
    const std::uint16_t mini_shift = u16_at(m_data, 0x20);
    // Only 512- or 4096-byte sectors with 64-byte mini sectors are accepted.
    if ((sector_shift != 9 && sector_shift != 12) || mini_shift != 6)
        throw DocumentError("compound file header is damaged");
    m_sector_size = 1u << sector_shift;
    m_mini_sector_size = 1u << mini_shift;
    m_mini_cutoff = u32_at(m_data, 0x38);
    const std::uint32_t fat_sectors = u32_at(m_data, 0x2C);
    const std::uint32_t first_directory = u32_at(m_data, 0x30);
    const std::uint32_t first_mini_fat = u32_at(m_data, 0x3C);
    const std::uint32_t mini_fat_sectors = u32_at(m_data, 0x40);
    std::uint32_t difat_sector = u32_at(m_data, 0x44);
    const std::uint32_t difat_sectors = u32_at(m_data, 0x48);
    // This is an upper bound on the sectors the data can hold, counting the header. A header
    // claiming more table sectors than this is rejected before any loop runs on that count.
    const std::uint64_t sector_count = static_cast<std::uint64_t>(m_data.size()) / m_sector_size + 1;
    if (fat_sectors > sector_count || mini_fat_sectors > sector_count || difat_sectors > sector_count)
        throw DocumentError("compound file header is damaged");

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fat_ids;
    for (std::uint32_t i = 0; i < 109 && fat_ids.size() < fat_sectors; ++i) fat_ids.push_back(u32_at(m_data, 0x4C + 4 * i));
    // The last 4 bytes of each DIFAT sector name the next DIFAT sector, so a 512-byte sector holds
    // 127 FAT sector ids.
    const std::uint32_t per_difat = m_sector_size / 4 - 1;
    for (std::uint32_t n = 0; n < difat_sectors && fat_ids.size() < fat_sectors; ++n) {
        if (difat_sector > MAX_REGULAR_SECTOR) throw DocumentError("compound file DIFAT is damaged");
        const QByteArray bytes = sector(difat_sector);
        for (std::uint32_t i = 0; i < per_difat && fat_ids.size() < fat_sectors; ++i) fat_ids.push_back(u32_at(bytes, 4 * i));
        difat_sector = u32_at(bytes, 4 * per_difat);
    }
    for (const std::uint32_t id : fat_ids) append_entries(m_fat, sector(id));

    const QByteArray directory = chain(first_directory, m_fat, UINT64_MAX, false);
    for (qsizetype offset = 0; offset + 128 <= directory.size(); offset += 128) {
        Entry entry;
        // The stored name length is in bytes and counts the closing null, so 12 bytes give 5
        // characters. The 64-byte cap keeps the read inside the 128-byte entry.
        const int name_bytes = std::min<int>(u16_at(directory, offset + 0x40), 64);
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + offset),
                                        std::max(0, name_bytes / 2 - 1));
        entry.type = static_cast<unsigned char>(directory.at(offset + 0x42));
        entry.left = u32_at(directory, offset + 0x44);
        entry.right = u32_at(directory, offset + 0x48);
        entry.child = u32_at(directory, offset + 0x4C);
        entry.start = u32_at(directory, offset + 0x74);
        entry.size = u32_at(directory, offset + 0x78);
        // Only files with 4096-byte sectors carry the high half of the size.
        if (sector_shift == 12) entry.size |= static_cast<std::uint64_t>(u32_at(directory, offset + 0x7C)) << 32;
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries.front().type != 5) throw DocumentError("compound file has no root entry");

    if (mini_fat_sectors > 0 && first_mini_fat <= MAX_REGULAR_SECTOR)
        append_entries(m_mini_fat, chain(first_mini_fat, m_fat, UINT64_MAX, false));
    const Entry& root = m_entries.front();
    // The mini stream is the root entry's data in regular sectors. It is read in full here so that
    // mini chains can index it directly.
    if (root.size > 0 && root.start <= MAX_REGULAR_SECTOR) m_mini_stream = chain(root.start, m_fat, root.size, false);
}

QByteArray CompoundFile::sector(std::uint32_t id) const {
    // The header fills the first sector-sized block, so sector 0 starts one sector in: at byte 512
    // when sectors are 512 bytes.
    const std::uint64_t offset = (static_cast<std::uint64_t>(id) + 1) * m_sector_size;
    if (offset >= static_cast<std::uint64_t>(m_data.size())) throw DocumentError("compound file is truncated");
    // Some writers leave the last sector short; the missing tail reads as zeros.
    QByteArray bytes = m_data.mid(static_cast<qsizetype>(offset), m_sector_size);
    if (bytes.size() < static_cast<qsizetype>(m_sector_size)) bytes.append(QByteArray(m_sector_size - bytes.size(), '\0'));
    return bytes;
}

QByteArray CompoundFile::chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t size,
                               bool mini) const {
    const std::uint32_t unit = mini ? m_mini_sector_size : m_sector_size;
    QByteArray result;
    std::uint32_t id = start;
    // A chain never has more links than the data has sectors: more means a loop.
    const std::size_t max_steps =
        static_cast<std::size_t>((mini ? m_mini_stream.size() : m_data.size()) / unit) + 1;
    std::size_t steps = 0;
    // Links stop at END_OF_CHAIN or once the requested size is covered. UINT64_MAX asks for the
    // whole chain, without truncation or a length check.
    while (id != END_OF_CHAIN && static_cast<std::uint64_t>(result.size()) < size) {
        if (id >= table.size() || ++steps > max_steps) throw DocumentError("compound file chain is damaged");
        if (mini) {
            const std::uint64_t offset = static_cast<std::uint64_t>(id) * unit;
            if (offset + unit > static_cast<std::uint64_t>(m_mini_stream.size()))
                throw DocumentError("compound file mini stream is truncated");
            result.append(m_mini_stream.constData() + offset, static_cast<qsizetype>(unit));
        } else {
            result.append(sector(id));
        }
        id = table[id];
    }
    if (size != UINT64_MAX) {
        if (static_cast<std::uint64_t>(result.size()) < size) throw DocumentError("compound file stream is truncated");
        result.truncate(static_cast<qsizetype>(size));
    }
    return result;
}

const CompoundFile::Entry* CompoundFile::find_root_child(const QString& name) const {
    // Walk the red-black tree of the root's children; a damaged tree must not loop.
    std::vector<std::uint32_t> pending{m_entries.front().child};
    std::set<std::uint32_t> seen;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        // Only left and right links are followed, never child, so names inside sub-storages are
        // not found. The first stream entry (type 2) with a matching name wins.
        if (id == NO_STREAM || id >= m_entries.size() || !seen.insert(id).second) continue;
        const Entry& entry = m_entries[id];
        if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    return nullptr;
}

bool CompoundFile::has_stream(const QString& name) const {
    return find_root_child(name) != nullptr;
}

QByteArray CompoundFile::stream(const QString& name) const {
    const Entry* entry = find_root_child(name);
    if (!entry) throw DocumentError("compound file has no stream " + name.toStdString());
    if (entry->size == 0) return {};
    // A stated size larger than the whole file is rejected before any chain is followed.
    if (entry->size > static_cast<std::uint64_t>(m_data.size())) throw DocumentError("compound file stream is damaged");
    // Streams shorter than the cutoff from the header live in the mini stream. They are chained
    // through the mini-FAT in 64-byte units.
    if (entry->size < m_mini_cutoff) return chain(entry->start, m_mini_fat, entry->size, true);
    return chain(entry->start, m_fat, entry->size, false);
}

}  // namespace korval
