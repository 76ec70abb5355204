#pragma once
// Reading and building large insertion-ordered JSON objects. nlohmann's ordered_json looks every new
// key up by a linear scan, which makes an object of n keys cost n² to build; graph files hold one
// object with a key per node. These keep insertion order and the last-value-wins rule for repeated
// keys, at a cost linear in the size of the text.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace korval {

// Deepest nesting of arrays and objects accepted in any file the program reads. Real settings and
// graph files stay under ten levels; the limit keeps every recursive walk of a document (copies,
// comparisons, writing) far from the stack's end, also on worker threads with small stacks.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// The message for a document nested deeper than MAX_JSON_DEPTH.
std::string json_too_deep_message();

// True when no array or object of the text is nested deeper than `limit`. Reads the text once,
// without building anything; meant for a check before handing a text to a recursive parser.
bool json_depth_within(std::string_view text, std::size_t limit = MAX_JSON_DEPTH);

// Parses a JSON text; a text that is not JSON, or that nests deeper than MAX_JSON_DEPTH, gives a
// discarded value (is_discarded()); `error`, when given, then says why.
// A key repeated in one object keeps its first place and takes the last value.
nlohmann::ordered_json parse_ordered_json(std::string_view text, std::string* error = nullptr);

// Appends a key that the caller knows is not yet in the object (no look-up); the object must be an
// object. Returns the new value.
nlohmann::ordered_json& append_new_key(nlohmann::ordered_json& object, std::string key,
                                       nlohmann::ordered_json value);

// The compact text of a value with every non-ASCII character as a \u escape (surrogate pairs above
// U+FFFF) and invalid UTF-8 left out: the same text as dump(-1, ' ', true, ignore), written without
// a formatted print per escaped character, which dominated saving graphs of Cyrillic names.
std::string dump_ascii(const nlohmann::ordered_json& value);
// The same text appended to `out`, for writers that stream a large document piece by piece.
void append_ascii_json(std::string& out, const nlohmann::ordered_json& value);
// A JSON string literal of UTF-8 text, escaped the same way.
void append_ascii_json_string(std::string& out, std::string_view text);

}  // namespace korval
