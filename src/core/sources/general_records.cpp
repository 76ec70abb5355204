// Typed views of the general settings "templates", "quick_panel" and of the per-type settings.
#include "sources/node_type_settings.h"
#include "sources/setting_function.h"
#include "sources/template_settings.h"

#include "app_shell/source_settings.h"
#include "sources/query_types.h"
#include "sources/record_reader.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace korval {

using nlohmann::ordered_json;

namespace {

// Reads typed keys from one settings record and throws SettingsValidationError prefixed by the
// record's place. The constructor rejects a non-mapping, so find is only ever called on a mapping.
class MappingReader {
public:
    MappingReader(RecordPlace place, const ordered_json& record) : m_place(std::move(place)), m_record(record) {
        if (!record.is_object()) fail("the record is not a mapping");
    }

    const ordered_json* find(const char* key) const {
        const auto found = m_record.find(key);
        return found == m_record.end() ? nullptr : &*found;
    }

    // The fallback applies only when the key is absent; a key that is present but not text,
    // including null, fails even when a fallback is given.
    std::string text(const char* key, std::optional<std::string> fallback = std::nullopt) const {
        const ordered_json* value = find(key);
        if (!value) {
            if (fallback) return *fallback;
            fail(std::string("the key \"") + key + "\" is missing");
        }
        if (!value->is_string()) fail(std::string("\"") + key + "\" must be text");
        return value->get<std::string>();
    }

    bool truth(const char* key, bool fallback) const {
        const ordered_json* value = find(key);
        if (!value) return fallback;
        if (!value->is_boolean()) fail(std::string("\"") + key + "\" must be a truth value");
        return value->get<bool>();
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw SettingsValidationError(m_place.describe() + ": " + what);
    }

private:
    RecordPlace m_place;
    // Holds a reference, so the reader must not outlive the record; every reader here is a local.
    const ordered_json& m_record;
};

// The name a record of a sequence setting goes by in messages: its "name", else its position.
std::string record_label(const ordered_json& record, std::size_t position) {
    if (record.is_object())
        if (const auto name = record.find("name"); name != record.end() && name->is_string())
            return name->get<std::string>();
    // An unnamed third record is labelled "№3"; position 0 gives an empty label.
    return position ? "№" + std::to_string(position) : std::string();
}

}  // namespace

TemplateSettings TemplateSettings::from_json(const ordered_json& record, std::size_t position) {
    return from_record(RecordPlace{"templates", {}, record_label(record, position)}, record);
}

TemplateSettings TemplateSettings::from_record(const RecordPlace& place, const ordered_json& record) {
    const MappingReader reader(place, record);
    TemplateSettings settings;
    // enable defaults to true, while name and path are required and throw when missing.
    settings.enable = reader.truth("enable", true);
    settings.name = reader.text("name");
    settings.path = reader.text("path");
    settings.icon_path = reader.text("icon_path", "");
    // types is replaced only when present; a present value that read_texts rejects fails the
    // record.
    if (const ordered_json* types = reader.find("types"); types && !read_texts(*types, settings.types))
        reader.fail("\"types\" must be a sequence of text");
    return settings;
}

ordered_json TemplateSettings::to_json() const {
    // All five keys are always written, including an empty icon_path and an empty types list.
    return {{"enable", enable}, {"name", name}, {"path", path}, {"icon_path", icon_path}, {"types", types}};
}

SettingFunction SettingFunction::from_json(const ordered_json& record, std::size_t position) {
    return from_record(RecordPlace{"quick_panel", {}, record_label(record, position)}, record);
}

SettingFunction SettingFunction::from_record(const RecordPlace& place, const ordered_json& record) {
    const MappingReader reader(place, record);
    SettingFunction function;
    function.name = reader.text("name");
    // A missing type takes the text of QueryTypes::SPECIAL.
    function.type = reader.text("type", std::string(query_type_text(QueryTypes::SPECIAL)));
    // A null icon_path is treated like a missing one and leaves the optional empty.
    if (const ordered_json* icon = reader.find("icon_path"); icon && !icon->is_null()) {
        if (!icon->is_string()) reader.fail("\"icon_path\" must be text");
        function.icon_path = icon->get<std::string>();
    }
    return function;
}

ordered_json SettingFunction::to_json() const {
    ordered_json record{{"name", name}, {"type", type}};
    // Written only when set, so a record without an icon stays without one when it is read back.
    if (icon_path) record["icon_path"] = *icon_path;
    return record;
}

bool SettingFunction::operator<(const SettingFunction& other) const {
    // A strict order (kind, then name) so that any list sorts safely; on a list of one kind it is the
    // order of names.
    return std::tie(type, name) < std::tie(other.type, other.name);
}

// Truncates toward zero after a small nudge away from zero. For example, 0.29 * 100 is
// 28.999999999999996, which becomes 29 instead of 28; 0.125 still gives 12 and -0.125 gives -12. A
// non-finite value gives 0, and results are clamped to the int range.
int whole_percent(double fraction) {
    if (!std::isfinite(fraction)) return 0;
    const double percent = fraction * 100.0;
    // Absorbs the error of the multiplication only, not a real fraction of a percent.
    const double nudged = percent + (percent >= 0 ? 1e-9 : -1e-9) * std::max(1.0, std::fabs(percent));
    const double truncated = std::trunc(nudged);
    if (truncated > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (truncated < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

NodeTypeSettings NodeTypeSettings::from_json(const std::string& name, const ordered_json& record) {
    return from_record(RecordPlace{"fields", {}, name}, record);
}

NodeTypeSettings NodeTypeSettings::from_record(const RecordPlace& place, const ordered_json& record) {
    // The type's name comes from the place, so from_json passes the type name in as the record's
    // label.
    const std::string& name = place.name;
    const MappingReader reader(place, record);
    NodeTypeSettings settings;
    settings.name = name;
    settings.parsing = reader.truth("parsing", true);
    settings.matching = reader.truth("matching", true);
    settings.favorites = reader.truth("favorites", false);
    settings.preformat = reader.text("preformat", "");
    const ordered_json* relevance = reader.find("edge_relevance");
    // edge_relevance takes precedence, and RELEVANCE is read only when it is absent.
    if (!relevance) relevance = reader.find("RELEVANCE");
    if (relevance) {
        if (!relevance->is_number()) reader.fail("\"RELEVANCE\" must be a number");
        // A fraction is stored as a whole percent, so 0.75 becomes 75.
        settings.edge_relevance = whole_percent(relevance->get<double>());
    }
    // A null value is treated as absent; otherwise the mapping is copied whole, without checking
    // its entries.
    if (const ordered_json* attributes = reader.find("attributes"); attributes && !attributes->is_null()) {
        if (!attributes->is_object()) reader.fail("\"attributes\" must be a mapping");
        settings.attributes = *attributes;
    }
    return settings;
}

}  // namespace korval
