// The library's text type: a mutable, growable run of 8-bit characters (no encoding) that is
// also an Object, so it can be a Hashtable key or a container element.
//
// Strings are values: copies never share a buffer. The buffer always holds the text followed by
// a NUL, so c_str() can be handed to C functions. Every operation works on the counted length,
// so a NUL byte inside the text (one read from a socket, say) is a character like any other.
//
// Index errors are not exceptions: charAt, at and substring with a position past the text write
// a diagnostic to standard error and end the process with status 1.
//
// Character classes and case follow the classic "C" locale whatever the process's locale is:
// only A-Z and a-z change case; white space is space, \t, \n, \v, \f and \r.
//
// Concurrency: none. A String must not be used from two threads at once, not even to read.
#ifndef FENWIX_CORE_STRING_H
#define FENWIX_CORE_STRING_H

#include "core/Object.h"

#include <cstdint>

namespace core {

class String : public Object {
public:
    // Copies the NUL-terminated s; null gives the empty string.
    String(const char* s = nullptr);
    // Copies the first n bytes of s.
    String(const char* s, std::uint32_t n);
    // A fresh Object part and a buffer exactly as long as the source's text.
    String(const String& other);
    // Reuses the buffer when the source is not longer than this text, else takes one of
    // exactly the source's length.
    String& operator=(const String& other);
    ~String() override;

    std::uint32_t length() const { return length_; }
    // Characters the buffer holds without growing (not counting the terminating NUL).
    std::uint32_t capacity() const { return capacity_; }
    // Valid until the String is next changed or destroyed.
    const char* c_str() const { return text_; }

    char charAt(std::uint32_t i) const;
    char& at(std::uint32_t i);

    // Appending one character doubles the buffer when full (capacity 0, 2, 6, 14, 30, ...);
    // appending text grows it to exactly the size needed.
    String& append(char c);
    // The decimal form: a minus sign for negatives, nothing else around the digits.
    String& append(int n);
    String& append(const String& s);

    bool equals(const String& s) const;
    bool equalsIgnoreCase(const String& s) const;
    bool startsWith(const String& prefix) const;
    bool startsWith(const String& prefix, std::uint32_t offset) const;
    bool endsWith(const String& suffix) const;
    // -1 when nothing is found. An empty pattern is found at from (when from < length).
    std::int32_t indexOf(const String& pattern, std::uint32_t from = 0) const;
    // Searches backward for a match starting at or before from; callers pass
    // length() - pattern.length(). An empty pattern is never found.
    std::int32_t lastIndexOf(const String& pattern, std::uint32_t from) const;

    // The characters from start up to but not including end; the two are exchanged when
    // start > end. An end past the text is an index error.
    String substring(std::uint32_t start, std::uint32_t end) const;
    String substring(std::uint32_t start) const;
    String toLowerCase() const;
    String toUpperCase() const;
    String trim() const;
    // Every occurrence of pattern, left to right without overlap. An empty pattern changes
    // nothing.
    String replace(const String& pattern, const String& replacement) const;

    // Decimal like the C library's atol: leading white space, an optional sign, digits up to
    // the first other character; no digits gives 0; values beyond 32 bits wrap.
    static std::int32_t parseInt(const String& s);

private:
    // Reallocates to hold newCapacity characters, keeping the text.
    void reserveExactly(std::uint32_t newCapacity);
    String mapped(char (*map)(char)) const;
    [[noreturn]] void indexError(std::uint32_t position) const;

    char* text_;
    std::uint32_t capacity_;
    std::uint32_t length_;
};

}  // namespace core

#endif
