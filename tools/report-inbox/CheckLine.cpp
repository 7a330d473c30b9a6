/*
 * Turns one line of the log into a CheckLine, or into nothing as soon as one part of it fails.
 * readCheckLine cuts the line at its spaces; utcDay then moves the time to UTC and keeps the day,
 * while decodeArgument undoes the two layers of escaping on the other two fields. isGameSet and
 * isVersion judge the decoded text, so they must run after it. No state is kept between lines.
 */
#include "CheckLine.h"

#include "FormData.h"
#include "ReportFields.h"

#include <array>
#include <cstdint>
#include <vector>

namespace inbox {

namespace {

constexpr std::size_t kMaxGameSetDigits = 10;

// nginx's log escapes first (\xHH), then the query's percent-encoding.
std::optional<std::string> decodeArgument(std::string_view logged) {
    std::string query;
    for (std::size_t i = 0; i < logged.size(); ++i) {
        if (logged[i] != '\\') {
            query += logged[i];
            continue;
        }
        // hexByte checks its own bounds, so an escape cut off by the end of the field gives -1
        // too. A backslash that does not start \xHH makes the whole argument invalid.
        const int byte =
            i + 1 < logged.size() && logged[i + 1] == 'x' ? hexByte(logged, i + 2) : -1;
        if (byte < 0) {
            return std::nullopt;
        }
        query += static_cast<char>(byte);
        // Together with the loop's ++i this passes the four characters of \xHH.
        i += 3;
    }
    // The second pass needs the first one's whole result, since an escape can write a percent
    // sign: \x2541 becomes %41 here and then A.
    std::string value;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '+') {
            value += ' ';
        } else if (query[i] == '%') {
            const int byte = hexByte(query, i + 1);
            // Stricter than formField, which keeps a stray "%" as it is.
            if (byte < 0) {
                return std::nullopt;
            }
            value += static_cast<char>(byte);
            i += 2;
        } else {
            value += query[i];
        }
    }
    return value;
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int* value) {
    // On false, value may already hold part of the number ("1x" leaves 1), so callers use it only
    // after true.
    if (at + count > text.size()) {
        return false;
    }
    *value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, which puts a leap day at the year's end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so a negative year is shifted by 399 first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // With March as month 0 the formula gives the days before each month: April is (153 * 1 + 2) /
    // 5 = 31, May 61.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. That date
    // itself has era 4 and dayOfEra 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

std::string civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460 is the leap day that
    // ends year 3: (1460 - 1) / 365 = 3, where plain division would give 4.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day));
    return text.data();
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12 here; utcDay tests that before it calls.
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// "YYYY-MM-DDTHH:MM:SS" and "+HH:MM", "-HH:MM" or "Z": the UTC day of that moment.
std::optional<std::string> utcDay(std::string_view time) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Twenty characters are the 19 of date and time and at least one of the zone, so the fixed
    // indexes and substr(19) stay in range.
    if (time.size() < 20 || !digitsAt(time, 0, 4, &year) || time[4] != '-' ||
        !digitsAt(time, 5, 2, &month) || time[7] != '-' || !digitsAt(time, 8, 2, &day) ||
        time[10] != 'T' || !digitsAt(time, 11, 2, &hour) || time[13] != ':' ||
        !digitsAt(time, 14, 2, &minute) || time[16] != ':' || !digitsAt(time, 17, 2, &second)) {
        return std::nullopt;
    }
    // Second 60 is let through for leap seconds; seconds do not enter the sum below, so it cannot
    // move the day.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::string_view zone = time.substr(19);
    int offsetMinutes = 0;
    if (zone != "Z") {
        int offsetHours = 0;
        int offsetRest = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
            !digitsAt(zone, 1, 2, &offsetHours) || zone[3] != ':' ||
            !digitsAt(zone, 4, 2, &offsetRest) || offsetHours > 23 || offsetRest > 59) {
            return std::nullopt;
        }
        offsetMinutes = (zone[0] == '+' ? 1 : -1) * (offsetHours * 60 + offsetRest);
    }
    // Local time minus offset is UTC: 2024-03-01T00:30:00+02:00 is 90 minutes before that day's
    // start, so it counts for 2024-02-29.
    const std::int64_t minutes =
        daysFromCivil(year, month, day) * 1440 + hour * 60 + minute - offsetMinutes;
    // Rounds down before 1970 as well: minute -1 gives day -1, 1969-12-31, not day 0.
    return civilFromDays(minutes >= 0 ? minutes / 1440 : (minutes - 1439) / 1440);
}

bool isGameSet(const std::string& text) {
    // The digits stay text and are never converted, so the limit is on length, not on value.
    return !text.empty() && text.size() <= kMaxGameSetDigits &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

bool isVersion(const std::string& text) {
    if (text.empty() || text.size() > kMaxVersionBytes) {
        return false;
    }
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    bool converted = false;
    // Called for its flag alone: a text that had to be converted is refused, not stored in its
    // converted form.
    asUtf8(text, &converted);
    return !converted;
}

}  // namespace

std::optional<CheckLine> readCheckLine(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    // With "<=" a space at the line's end still yields an empty last field, and two spaces in a
    // row yield an empty one between them, which spoils the count of three.
    while (at <= line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    // Tested before decoding, because only a bare "-" marks a missing argument; %2D still decodes
    // to a version "-".
    if (fields.size() != 3 || fields[1] == "-" || fields[2] == "-") {
        return std::nullopt;
    }
    std::optional<std::string> day = utcDay(fields[0]);
    std::optional<std::string> gameSet = decodeArgument(fields[1]);
    std::optional<std::string> version = decodeArgument(fields[2]);
    if (!day || !gameSet || !version || !isGameSet(*gameSet) || !isVersion(*version)) {
        return std::nullopt;
    }
    return CheckLine{std::move(*gameSet), std::move(*version), std::move(*day)};
}

}  // namespace inbox
