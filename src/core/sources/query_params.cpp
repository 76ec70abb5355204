/*
 * Converts the positional JSON records of database, program and mapper templates to their typed
 * views and back. Each from_record first builds a RecordReader, which refuses a record of the
 * wrong length, and then reads the fields by index in record order. Each to_record writes the same
 * fields in the same order but leaves out the template name, which is the record's key. So
 * from_record(place, x.to_record()) rebuilds x when place carries x's name.
 */
#include "sources/query_params.h"

#include "sources/marks.h"

namespace korval {

using nlohmann::ordered_json;

SQLParams SQLParams::from_record(const RecordPlace& place, const ordered_json& record) {
    const RecordReader reader(place, record, RECORD_SIZE);
    // The braced list follows the member order of SQLParams and is evaluated left to right, so the
    // first ill-typed element is the one reported.
    return {place.name,           reader.text(0, "query"), reader.text(1, "node_type"), reader.texts(2, "groups"),
            reader.text(3, "note"), reader.text(4, "icon_path")};
}

ordered_json SQLParams::to_record() const { return ordered_json::array({query, node_type, groups, note, icon_path}); }

AppParams AppParams::from_record(const RecordPlace& place, const ordered_json& record) {
    const RecordReader reader(place, record, RECORD_SIZE);
    AppParams params;
    params.query_name = place.name;
    params.executable_path = reader.text(0, "executable_path");
    params.args = reader.texts(1, "args");
    params.required_params = reader.text(2, "required_params");
    params.node_type = reader.text(3, "node_type");
    params.obj_name = reader.text(4, "obj_name");
    params.attributes = reader.texts(5, "attributes");
    params.groups = reader.texts(6, "groups");
    params.note = reader.text(7, "note");
    params.icon_path = reader.text(8, "icon_path");
    return params;
}

ordered_json AppParams::to_record() const {
    return ordered_json::array(
        {executable_path, args, required_params, node_type, obj_name, attributes, groups, note, icon_path});
}

std::vector<std::string> AppParams::required_names() const {
    std::vector<std::string> names;
    std::string current;
    const auto flush = [&] {
        const auto first = current.find_first_not_of(" \t\r\n");
        if (first != std::string::npos) {
            const auto last = current.find_last_not_of(" \t\r\n");
            names.push_back(current.substr(first, last - first + 1));
        }
        current.clear();
    };
    // Only the delimiter's first character splits. For "&", " inn & name&& " gives the pieces "
    // inn ", " name", "" and " ", and flush keeps only "inn" and "name".
    for (const char c : required_params) {
        if (c == ATTRIBUTE_DELIMETER[0]) {
            flush();
            continue;
        }
        current += c;
    }
    flush();
    return names;
}

MapperParams MapperParams::from_record(const RecordPlace& place, const ordered_json& record) {
    const RecordReader reader(place, record, RECORD_SIZE);
    return {place.name, reader.text(0, "url"), reader.texts(1, "groups"), reader.text(2, "note")};
}

ordered_json MapperParams::to_record() const { return ordered_json::array({url, groups, note}); }

}  // namespace korval
