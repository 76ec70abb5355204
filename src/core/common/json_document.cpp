#include "common/json_document.h"

#include <unordered_map>
#include <vector>

namespace korval {

using nlohmann::ordered_json;

namespace {

using ObjectBase = std::vector<std::pair<const std::string, ordered_json>>;

ObjectBase& object_items(ordered_json& object) {
    return static_cast<ObjectBase&>(object.get_ref<ordered_json::object_t&>());
}

// Builds the document from parser events; each open object keeps a key index once it grows past a
// few keys, so repeated keys are found without a scan.
class OrderedBuilder final : public nlohmann::json_sax<ordered_json> {
public:
    explicit OrderedBuilder(ordered_json& root) : m_root(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(ordered_json::binary(std::move(value))); }

    bool start_object(std::size_t) override {
        ordered_json& object = place(ordered_json::object());
        m_stack.push_back(Open{&object, {}});
        return true;
    }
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
        items.emplace_back(std::move(key), nullptr);
        m_slot = &items.back().second;
        // Small objects are scanned; larger ones get an index once.
        constexpr std::size_t INDEXED_FROM = 16;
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
        ordered_json& array = place(ordered_json::array());
        m_stack.push_back(Open{&array, {}});
        return true;
    }
    bool end_array() override {
        m_stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_failed = true;
        return false;
    }
    bool failed() const { return m_failed; }

private:
    struct Open {
        ordered_json* value;
        std::unordered_map<std::string, std::size_t> index;
    };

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

    ordered_json& m_root;
    std::vector<Open> m_stack;
    ordered_json* m_slot = nullptr;
    bool m_failed = false;
};

}  // namespace

ordered_json parse_ordered_json(std::string_view text) {
    ordered_json root;
    OrderedBuilder builder(root);
    const bool ok = ordered_json::sax_parse(text.begin(), text.end(), &builder, ordered_json::input_format_t::json, true);
    if (!ok || builder.failed()) return ordered_json(ordered_json::value_t::discarded);
    return root;
}

ordered_json& append_new_key(ordered_json& object, std::string key, ordered_json value) {
    ObjectBase& items = object_items(object);
    items.emplace_back(std::move(key), std::move(value));
    return items.back().second;
}

}  // namespace korval
