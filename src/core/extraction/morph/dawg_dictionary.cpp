/*
 * Loads a DAWG from its stored bytes and walks it. from_bytes checks every size before reading: a
 * little-endian unit count, that many 32-bit units, then, when asked, a guide count that must
 * equal the unit count and two bytes per unit. find follows the key from the root and reads the
 * value of the node it ends on. DawgCompleter keeps the path from its start node as a stack of
 * unit indices, with the matching key bytes. Each next() moves a depth-first walk, steered by the
 * guide's child and sibling labels, on to the next node that has a value.
 */
#include "extraction/morph/dawg_dictionary.h"

#include <cstring>

#include "extraction/morph/morph_data_error.h"

namespace korval {

namespace {

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Combines bytes at..at+3 little-endian: 01 00 00 00 gives 1. The caller must already know
    // that four bytes exist.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

}  // namespace

DawgDictionary DawgDictionary::from_bytes(std::string_view bytes, bool with_guide, const std::string& source) {
    auto damaged = [&](const char* what) {
        return MorphDataError("Файл словаря морфологического анализатора повреждён (" + std::string(what) +
                              "): " + source);
    };
    DawgDictionary dawg;
    if (bytes.size() < 4) throw damaged("нет заголовка");
    const std::size_t units = read_u32(bytes, 0);
    // Dividing the remaining size, rather than multiplying the count by 4, keeps a huge count from
    // overflowing. A zero count is refused because root() is unit 0.
    if (units == 0 || (bytes.size() - 4) / 4 < units) throw damaged("обрезан массив узлов");
    dawg.m_units.resize(units);
    // Units are stored little-endian; read them portably.
    for (std::size_t i = 0; i < units; ++i) dawg.m_units[i] = read_u32(bytes, 4 + 4 * i);
    std::size_t at = 4 + 4 * units;
    if (with_guide) {
        if (bytes.size() - at < 4) throw damaged("нет путеводителя");
        const std::size_t guide = read_u32(bytes, at);
        at += 4;
        if (guide != units || (bytes.size() - at) / 2 < guide) throw damaged("обрезан путеводитель");
        // The guide is copied as raw bytes, two per unit: child label, then sibling label.
        dawg.m_guide.resize(2 * guide);
        std::memcpy(dawg.m_guide.data(), bytes.data() + at, 2 * guide);
    }
    return dawg;
}

std::optional<std::uint32_t> DawgDictionary::find(std::string_view key) const {
    std::uint32_t index = root();
    if (!follow(key, index) || !has_value(index)) return std::nullopt;
    return value(index);
}

DawgCompleter::DawgCompleter(const DawgDictionary& dictionary, std::uint32_t index) : m_dictionary(dictionary) {
    // Without a guide the stack stays empty, so next() returns false at once and nothing is
    // listed.
    if (dictionary.has_guide()) m_stack.push_back(index);
}

bool DawgCompleter::next() {
    if (m_stack.empty()) return false;
    std::uint32_t index = m_stack.back();
    // The first call only descends from the start node to its first key. Each later call moves to
    // the first child of the last key found, or else backtracks to a sibling.
    if (m_started) {
        const std::uint8_t child = m_dictionary.guide_child(index);
        // A zero guide label means "none" here.
        if (child != 0) {
            if (!descend(child, index)) return false;
            index = m_stack.back();
        } else {
            // Climb until a node has a next sibling, then step to it.
            for (;;) {
                const std::uint8_t sibling = m_dictionary.guide_sibling(index);
                // Each popped node drops the key byte that led to it. Once only the start node is
                // left, the key is already empty, which is why the pop is guarded.
                if (!m_key.empty()) m_key.pop_back();
                m_stack.pop_back();
                if (m_stack.empty()) return false;
                index = m_stack.back();
                if (sibling != 0) {
                    if (!descend(sibling, index)) return false;
                    index = m_stack.back();
                    break;
                }
            }
        }
    }
    m_started = true;
    return find_terminal(index);
}

bool DawgCompleter::descend(std::uint8_t label, std::uint32_t index) {
    if (!m_dictionary.follow(label, index)) return false;
    m_key.push_back(static_cast<char>(label));
    m_stack.push_back(index);
    return true;
}

bool DawgCompleter::find_terminal(std::uint32_t index) {
    while (!m_dictionary.has_value(index)) {
        // Following the first child at each step gives the smallest key below the node in label
        // order. If that label cannot be followed, the walk ends with false.
        if (!descend(m_dictionary.guide_child(index), index)) return false;
        index = m_stack.back();
    }
    // value() reads from m_last, so it must be the node of the key just built.
    m_last = index;
    return true;
}

}  // namespace korval
