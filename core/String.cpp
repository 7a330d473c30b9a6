#include "core/String.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <utility>

namespace core {
namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

String::String(const char* s) : String(s, s == nullptr ? 0 : std::strlen(s)) {}

String::String(const char* s, std::uint32_t n)
    : text_(new char[std::size_t{n} + 1]), capacity_(n), length_(n) {
    if (n != 0) {
        std::memcpy(text_, s, n);
    }
    text_[n] = '\0';
}

// Delegating gives the copy a fresh Object part, as for any Object copy.
String::String(const String& other) : String(other.text_, other.length_) {}

String& String::operator=(const String& other) {
    if (&other == this) {
        return *this;
    }
    if (other.length_ > length_) {
        char* buffer = new char[std::size_t{other.length_} + 1];
        delete[] text_;
        text_ = buffer;
        capacity_ = other.length_;
    }
    std::memcpy(text_, other.text_, std::size_t{other.length_} + 1);
    length_ = other.length_;
    return *this;
}

String::~String() {
    delete[] text_;
}

void String::indexError(std::uint32_t position) const {
    std::cerr << "Index Out Of Bounds Exception at [" << position << "] in:\n"
              << text_ << std::endl;
    std::exit(1);
}

char String::charAt(std::uint32_t i) const {
    if (i >= length_) {
        indexError(i);
    }
    return text_[i];
}

char& String::at(std::uint32_t i) {
    if (i >= length_) {
        indexError(i);
    }
    return text_[i];
}

void String::reserveExactly(std::uint32_t newCapacity) {
    char* buffer = new char[std::size_t{newCapacity} + 1];
    std::memcpy(buffer, text_, std::size_t{length_} + 1);
    delete[] text_;
    text_ = buffer;
    capacity_ = newCapacity;
}

String& String::append(char c) {
    if (length_ == capacity_) {
        reserveExactly(2 * capacity_ + 2);
    }
    text_[length_++] = c;
    text_[length_] = '\0';
    return *this;
}

String& String::append(int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return append(String(digits, static_cast<std::uint32_t>(end - digits)));
}

String& String::append(const String& s) {
    // Read the source's size first: s may be this String, whose buffer the growth replaces.
    const std::uint32_t added = s.length_;
    const std::uint32_t newLength = length_ + added;
    if (newLength > capacity_) {
        reserveExactly(newLength);
    }
    std::memcpy(text_ + length_, s.text_, added);
    length_ = newLength;
    text_[length_] = '\0';
    return *this;
}

bool String::equals(const String& s) const {
    return length_ == s.length_ && std::memcmp(text_, s.text_, length_) == 0;
}

bool String::equalsIgnoreCase(const String& s) const {
    if (&s == this) {
        return true;
    }
    if (length_ != s.length_) {
        return false;
    }
    return toLowerCase().equals(s.toLowerCase());
}

bool String::startsWith(const String& prefix) const {
    return length_ >= prefix.length_ && startsWith(prefix, 0);
}

bool String::startsWith(const String& prefix, std::uint32_t offset) const {
    if (std::uint64_t{offset} + prefix.length_ > length_) {
        return false;
    }
    return std::memcmp(text_ + offset, prefix.text_, prefix.length_) == 0;
}

bool String::endsWith(const String& suffix) const {
    return length_ >= suffix.length_ &&
           std::memcmp(text_ + length_ - suffix.length_, suffix.text_, suffix.length_) == 0;
}

std::int32_t String::indexOf(const String& pattern, std::uint32_t from) const {
    if (from >= length_) {
        return -1;
    }
    const std::string_view rest(text_ + from, length_ - from);
    const std::size_t found = rest.find(std::string_view(pattern.text_, pattern.length_));
    return found == std::string_view::npos ? -1 : static_cast<std::int32_t>(from + found);
}

std::int32_t String::lastIndexOf(const String& pattern, std::uint32_t from) const {
    // Callers pass from = length - pattern length, so a pattern longer than from + 1 characters
    // may still match: only the empty pattern and a from past the text find nothing.
    if (pattern.length_ == 0 || from >= length_) {
        return -1;
    }
    const char first = pattern.text_[0];
    for (std::int64_t i = from; i >= 0; --i) {
        // A match must fit inside the text: callers may pass a from too close to the end.
        if (text_[i] == first && i + pattern.length_ <= length_ &&
            std::memcmp(text_ + i, pattern.text_, pattern.length_) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

String String::substring(std::uint32_t start, std::uint32_t end) const {
    if (start > end) {
        std::swap(start, end);
    }
    if (end > length_) {
        std::cerr << "Index Out Of Bounds Exception w/ substring(" << start << "," << end << "]:\n"
                  << text_ << std::endl;
        std::exit(1);
    }
    return String(text_ + start, end - start);
}

String String::substring(std::uint32_t start) const {
    return substring(start, length_);
}

String String::mapped(char (*map)(char)) const {
    String result(*this);
    for (std::uint32_t i = 0; i < length_; ++i) {
        result.text_[i] = map(text_[i]);
    }
    return result;
}

String String::toLowerCase() const {
    return mapped(lower);
}

String String::toUpperCase() const {
    return mapped(upper);
}

String String::trim() const {
    std::uint32_t first = 0;
    while (first < length_ && isSpace(text_[first])) {
        ++first;
    }
    std::uint32_t end = length_;
    while (end > first && isSpace(text_[end - 1])) {
        --end;
    }
    return String(text_ + first, end - first);
}

String String::replace(const String& pattern, const String& replacement) const {
    if (pattern.length_ == 0) {
        return *this;
    }
    String result;
    std::uint32_t rest = 0;
    for (std::int32_t p; (p = indexOf(pattern, rest)) != -1;) {
        result.append(String(text_ + rest, p - rest)).append(replacement);
        rest = p + pattern.length_;
    }
    return result.append(String(text_ + rest, length_ - rest));
}

std::int32_t String::parseInt(const String& s) {
    const char* p = s.text_;
    const char* const end = p + s.length_;
    while (p != end && isSpace(*p)) {
        ++p;
    }
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
        ++p;
    }
    std::uint32_t value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

}  // namespace core
