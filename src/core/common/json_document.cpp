#include "common/json_document.h"

#include <cmath>

#include <unordered_map>
#include <vector>

namespace korval {

using nlohmann::ordered_json;

namespace {

using ObjectBase = std::vector<std::pair<const std::string, ordered_json>>;

// nlohmann's ordered_map derives from a vector of key/value pairs; treating it as that vector lets
// the builder append and look up entries itself instead of going through the map's linear key
// search.
ObjectBase& object_items(ordered_json& object) {
    return static_cast<ObjectBase&>(object.get_ref<ordered_json::object_t&>());
}

// Builds the document from parser events; each open object keeps a key index once it grows past a
// few keys, so repeated keys are found without a scan.
class OrderedBuilder final : public nlohmann::json_sax<ordered_json> {
public:
    // The builder writes straight into the caller's root, which must outlive it.
    explicit OrderedBuilder(ordered_json& root) : m_root(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(ordered_json::binary(std::move(value))); }

    // Depth is checked before the container is placed. Pointers kept on the stack stay valid
    // because only the innermost open container grows, and a parent gains its next entry only
    // after this child has closed.
    bool start_object(std::size_t) override {
        if (too_deep()) return false;
        ordered_json& object = place(ordered_json::object());
        m_stack.push_back(Open{&object, {}});
        return true;
    }
    // A repeated key keeps its first position and has its value reset to null, so the value that
    // follows overwrites it and the last value wins; m_slot then points at the entry the next
    // value fills.
    bool key(string_t& key) override {
        Open& open = m_stack.back();
        ObjectBase& items = object_items(*open.value);
        std::size_t found = items.size();
        if (!open.index.empty()) {
            const auto hit = open.index.find(key);
            if (hit != open.index.end()) found = hit->second;
        } else {
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].first == key) found = i;
        }
        if (found < items.size()) {
            m_slot = &items[found].second;
            *m_slot = nullptr;
            return true;
        }
        // The slot pointer into the vector is used before the next key can grow the vector and
        // move its entries.
        items.emplace_back(std::move(key), nullptr);
        m_slot = &items.back().second;
        // Small objects are scanned; larger ones get an index once.
        constexpr std::size_t INDEXED_FROM = 16;
        // The index is built once, when the 16th key arrives, from all entries; after that each
        // new key is added to it. With 15 keys a repeat is still found by scanning all 15.
        if (!open.index.empty())
            open.index.emplace(items.back().first, items.size() - 1);
        else if (items.size() == INDEXED_FROM)
            for (std::size_t i = 0; i < items.size(); ++i) open.index.emplace(items[i].first, i);
        return true;
    }
    bool end_object() override {
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (too_deep()) return false;
        ordered_json& array = place(ordered_json::array());
        m_stack.push_back(Open{&array, {}});
        return true;
    }
    bool end_array() override {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        // Returning false stops the parse; the library's message is kept for the caller.
        m_failed = true;
        m_error = error.what();
        return false;
    }
    bool failed() const { return m_failed; }
    const std::string& error() const { return m_error; }

private:
    struct Open {
        ordered_json* value;
        std::unordered_map<std::string, std::size_t> index;
    };

    // A value goes to the root when nothing is open, to the end of an open array, or into the slot
    // the last key prepared in an open object.
    ordered_json& place(ordered_json value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return m_root;
        }
        ordered_json& container = *m_stack.back().value;
        if (container.is_array()) {
            container.get_ref<ordered_json::array_t&>().push_back(std::move(value));
            return container.back();
        }
        *m_slot = std::move(value);
        return *m_slot;
    }
    bool put(ordered_json value) {
        place(std::move(value));
        return true;
    }

    bool too_deep() {
        // The stack counts open containers, so with 256 open a 257th is refused; the failure is
        // recorded here because no parse_error call follows a callback that returns false.
        if (m_stack.size() < MAX_JSON_DEPTH) return false;
        m_failed = true;
        m_error = json_too_deep_message();
        return true;
    }

    ordered_json& m_root;
    std::vector<Open> m_stack;
    ordered_json* m_slot = nullptr;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace

std::string json_too_deep_message() {
    return "the document nests arrays or objects deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
}

bool json_depth_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // A backslash skips the next character, so an escaped quote does not end the string,
            // and brackets inside strings are never counted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // For "[[1]]" with limit 1 the second bracket makes depth 2 and returns false. Closers
            // at depth 0 are ignored; the scan does not check that the text is JSON.
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

ordered_json parse_ordered_json(std::string_view text, std::string* error) {
    ordered_json root;
    OrderedBuilder builder(root);
    bool ok = false;
    try {
        // The final true asks for strict parsing, so text left after the value fails; exceptions
        // the library throws end in the same discarded value.
        ok = ordered_json::sax_parse(text.begin(), text.end(), &builder, ordered_json::input_format_t::json, true);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return ordered_json(ordered_json::value_t::discarded);
    }
    if (!ok || builder.failed()) {
        // The fallback message covers a failed parse that recorded no message.
        if (error) *error = builder.error().empty() ? std::string("not a JSON text") : builder.error();
        return ordered_json(ordered_json::value_t::discarded);
    }
    return root;
}

// No duplicate check is made, so a key already present would be stored twice. The returned
// reference lasts only until the object's next append, which may reallocate the vector.
ordered_json& append_new_key(ordered_json& object, std::string key, ordered_json value) {
    ObjectBase& items = object_items(object);
    items.emplace_back(std::move(key), std::move(value));
    return items.back().second;
}

namespace {

constexpr char HEX[] = "0123456789abcdef";

void escape_unit(std::string& out, unsigned unit) {
    const char text[6] = {'\\', 'u', HEX[(unit >> 12) & 0xF], HEX[(unit >> 8) & 0xF], HEX[(unit >> 4) & 0xF],
                          HEX[unit & 0xF]};
    out.append(text, 6);
}

void write_string(std::string& out, std::string_view text) {
    out.push_back('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            switch (byte) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    escape_unit(out, byte);
                } else {
                    out.push_back(static_cast<char>(byte));
                }
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence: its length from the lead byte, then continuation bytes checked.
        int length = 0;
        unsigned point = 0;
        // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, leave length 0 and so are
        // invalid; excluding C0 and C1 rules out two-byte overlong forms.
        if (byte >= 0xC2 && byte <= 0xDF) { length = 2; point = byte & 0x1F; }
        else if (byte >= 0xE0 && byte <= 0xEF) { length = 3; point = byte & 0x0F; }
        else if (byte >= 0xF0 && byte <= 0xF4) { length = 4; point = byte & 0x07; }
        // A sequence cut off by the end of the text is invalid.
        bool valid = length > 0 && i + length <= size;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = bytes[i + k];
            valid = (next & 0xC0) == 0x80;
            // Each continuation adds six bits: "Д" is D0 94, giving (0x10 << 6) | 0x14 = 0x414.
            point = (point << 6) | (next & 0x3F);
        }
        if (valid) {
            // Overlong forms, surrogates and points beyond U+10FFFF are not characters.
            valid = !(length == 3 && point < 0x800) && !(length == 4 && (point < 0x10000 || point > 0x10FFFF)) &&
                    !(point >= 0xD800 && point <= 0xDFFF);
        }
        if (!valid) {
            // Only the lead byte is skipped; the bytes after it are then judged on their own, so
            // stray continuations are dropped one by one.
            ++i;  // an invalid byte is left out, as the library does with its "ignore" handler
            continue;
        }
        if (point <= 0xFFFF) {
            escape_unit(out, point);
        } else {
            point -= 0x10000;
            escape_unit(out, 0xD800 + (point >> 10));
            escape_unit(out, 0xDC00 + (point & 0x3FF));
        }
        i += length;
    }
    out.push_back('"');
}

void write_value(std::string& out, const nlohmann::ordered_json& value) {
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            write_string(out, key);
            out.push_back(':');
            write_value(out, item);
        }
        out.push_back('}');
        break;
    }
    case value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) out.push_back(',');
            first = false;
            write_value(out, item);
        }
        out.push_back(']');
        break;
    }
    case value_t::string:
        write_string(out, value.get_ref<const std::string&>());
        break;
    case value_t::number_integer:
        out.append(std::to_string(value.get<std::int64_t>()));
        break;
    case value_t::number_unsigned:
        out.append(std::to_string(value.get<std::uint64_t>()));
        break;
    case value_t::number_float: {
        const double number = value.get<double>();
        // NaN and infinities have no JSON form and are written as null.
        if (!std::isfinite(number)) {
            out.append("null");
        } else {
            // The library's own shortest round-trip form ("1.0" for a whole number).
            char buffer[64];
            const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number);
            out.append(buffer, static_cast<std::size_t>(end - buffer));
        }
        break;
    }
    default:
        // Booleans, null and binary values in the library's own form.
        out.append(value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::ignore));
    }
}

}  // namespace

std::string dump_ascii(const nlohmann::ordered_json& value) {
    std::string out;
    write_value(out, value);
    return out;
}

// Appends without clearing out, so several values can be written into one buffer.
void append_ascii_json(std::string& out, const nlohmann::ordered_json& value) { write_value(out, value); }

void append_ascii_json_string(std::string& out, std::string_view text) { write_string(out, text); }

}  // namespace korval
