/*
 * Turns the bytes of a posted report into fields and a list of what was odd about them. asUtf8()
 * first settles the encoding for the whole text; readReport() then walks it line by line, looks
 * each line up in kLabels and stores what follows the label in the field the table points to. The
 * custom text ends the walk, as all that follows its line belongs to it. A line that cannot be
 * read adds a problem and does not stop the reading.
 */
#include "ReportFields.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace inbox {

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when it is not a valid one (overlong forms,
// surrogates and values past U+10FFFF included) or is NUL.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead == 0) {
        return 0;
    }
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and must not be read past it.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value that needs each length, indexed by length. C0 AF gives 0x2F, which is
    // under 0x80 and would fit one byte, so it is refused.
    constexpr std::array<std::uint32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        // NUL ends up here too, and a zero step would never leave the loop.
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

struct Label {
    std::string_view prefix;
    std::optional<std::string> ReportFields::*field;
    std::string_view name;
};

// No prefix begins another, so at most one label fits a line. Problems about missing lines come in
// this order.
const std::array<Label, 6> kLabels{{
    {"product: ", &ReportFields::product, "product"},
    {"SkinnedGameID: ", &ReportFields::skinnedGame, "SkinnedGameID"},
    {"ProcessVersion: ", &ReportFields::processVersion, "ProcessVersion"},
    {"SystemException: ", &ReportFields::systemException, "SystemException"},
    {"errorCount: ", &ReportFields::errorCount, "errorCount"},
    {"OS version: ", &ReportFields::osVersion, "OS version"},
}};

constexpr std::string_view kCustomLine = "Custom text:";
// Lines with these two starts are expected but fill no field, so they raise no problem.
constexpr std::string_view kSystemInfo = "System Info: ";
constexpr std::string_view kStartupInfo = "Startup Info: ";

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string field(std::string_view value, std::string_view name, ReportFields* report) {
    if (value.size() > kMaxFieldBytes) {
        report->problems.push_back(std::string(name) + " cut at " + std::to_string(kMaxFieldBytes) +
                                   " bytes");
        value = value.substr(0, kMaxFieldBytes);
    }
    return std::string(value);
}

}  // namespace

std::string asUtf8(std::string_view text, bool* converted) {
    *converted = false;
    if (isUtf8(text)) {
        return std::string(text);
    }
    *converted = true;
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == 0) {
            out += "\xEF\xBF\xBD";
        } else if (byte < 0x80) {
            out += c;
        } else {
            // Two bytes for each of 0x80 to 0xFF: E9 becomes C3 A9. One bad byte has the whole
            // text read this way, so a proper C3 A9 elsewhere in it becomes C3 83 C2 A9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

ReportFields readReport(std::string_view raw) {
    ReportFields report;
    bool converted = false;
    const std::string text = asUtf8(raw, &converted);
    if (converted) {
        report.problems.emplace_back("not UTF-8 without NUL: read as Latin-1");
    }
    if (text.empty()) {
        report.problems.emplace_back("empty report");
        return report;
    }
    bool crLf = false;
    std::size_t at = 0;
    std::size_t lineNumber = 0;
    while (at <= text.size()) {
        // The last line may lack its line break: in "a\nb" find gives npos, end becomes 3 and at
        // 4, past the size, which ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            crLf = true;
        }
        // The first line is the heading whatever it says, even if it looks like a label.
        if (lineNumber == 1) {
            report.heading = field(line, "heading", &report);
            continue;
        }
        if (line == kCustomLine) {
            // When the text stops right after the label, at is one past the size and substr would
            // throw. The custom text is then empty but present.
            report.customText = at <= text.size() ? text.substr(at) : std::string();
            break;
        }
        const Label* label = nullptr;
        for (const Label& candidate : kLabels) {
            if (startsWith(line, candidate.prefix)) {
                label = &candidate;
            }
        }
        if (label != nullptr) {
            std::optional<std::string>& slot = report.*(label->field);
            // A line with nothing after its prefix still counts as given.
            if (slot) {
                report.problems.push_back(std::string(label->name) + " given twice: first kept");
            } else {
                slot = field(line.substr(label->prefix.size()), label->name, &report);
            }
        } else if (!startsWith(line, kSystemInfo) && !startsWith(line, kStartupInfo)) {
            report.problems.push_back("line " + std::to_string(lineNumber) + " not understood");
        }
    }
    if (crLf) {
        report.problems.emplace_back("lines end with CR LF");
    }
    for (const Label& label : kLabels) {
        if (!(report.*(label.field))) {
            report.problems.push_back("no " + std::string(label.name) + " line");
        }
    }
    if (!report.customText) {
        report.problems.emplace_back("no Custom text line");
    }
    return report;
}

}  // namespace inbox
