/*
 * Builds JSON text piece by piece in one string. Calls that write a value or a key first go
 * through beforeValue(), which decides on the comma from two flags; text then passes through
 * jsonString(), which makes it UTF-8 and escapes it. The flags keep no stack of open brackets, so
 * the caller has to close what it opens in the right order.
 */
#include "Json.h"

#include "ReportFields.h"

#include <array>
#include <cstdio>

namespace inbox {

std::string jsonString(std::string_view raw) {
    bool converted = false;
    const std::string text = asUtf8(raw, &converted);
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // the test for control characters.
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        // Control characters, and <, > and & so that no reader taking the text for HTML
        // finds markup in it.
        if (byte < 0x20 || byte == 0x7F || byte == '<' || byte == '>' || byte == '&') {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
            continue;
        }
        // U+2028 and U+2029 end a line in JavaScript source.
        if (byte == 0xE2 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Both characters take three bytes in UTF-8: two are skipped here, the third by the
            // loop's own step.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out + "\"";
}

void JsonWriter::beforeValue() {
    // A value right after its key takes no comma, as key() has already written one if it was
    // needed.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasMember_) {
        text_ += ',';
    }
    hasMember_ = true;
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    text_ += '{';
    hasMember_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    text_ += '}';
    // The closed object is itself a member of whatever holds it, so even an empty one has a comma
    // after it: {"a":{},"b":1}.
    hasMember_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    text_ += '[';
    hasMember_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    text_ += ']';
    hasMember_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    beforeValue();
    text_ += jsonString(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    beforeValue();
    text_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::stringOrNull(const std::optional<std::string>& text) {
    return text ? string(std::string_view(*text)) : null();
}

JsonWriter& JsonWriter::number(std::int64_t value) {
    beforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    beforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    text_ += "null";
    return *this;
}

}  // namespace inbox
