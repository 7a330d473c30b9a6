// JSON text for the console's answers. Every string goes out as valid UTF-8 with the characters
// that could end a string, a line or an HTML element escaped, whatever bytes the report held.
#ifndef FENWIX_TOOLS_REPORT_INBOX_JSON_H
#define FENWIX_TOOLS_REPORT_INBOX_JSON_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inbox {

// Writes one JSON value: objects and arrays are opened and closed in order, and the separators
// come by themselves. Within an object each value follows its key().
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    // Text that is not UTF-8 (or holds NUL) is read as Latin-1, as the inbox reads reports.
    JsonWriter& string(std::string_view text);
    // null for an empty optional.
    JsonWriter& stringOrNull(const std::optional<std::string>& text);
    JsonWriter& number(std::int64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();

    const std::string& text() const { return text_; }

private:
    void beforeValue();

    std::string text_;
    // Whether the innermost object or array has a member yet, and whether a key is waiting
    // for its value.
    bool hasMember_ = false;
    bool afterKey_ = false;
};

// text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

}  // namespace inbox

#endif
