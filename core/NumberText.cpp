#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

namespace
{

// The Unicode blanks, UTF-8 encoded.
constexpr const char *unicodeBlanks[] = {
    "\xC2\xA0",     // U+00A0 no-break space
    "\xE1\x9A\x80", // U+1680 ogham space mark
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", // U+2000 to U+200A
    "\xE2\x80\xAF",                                                                 // U+202F narrow no-break space
    "\xE2\x81\x9F",                                                                 // U+205F medium mathematical space
    "\xE3\x80\x80",                                                                 // U+3000 ideographic space
    "\xEF\xBB\xBF",                                                                 // U+FEFF byte order mark
};
constexpr char unicodeMinus[] = "\xE2\x88\x92"; // U+2212

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Length of the blank that starts at begin; 0 when none does.
int leadingBlank(const char *begin, const char *end)
{
    if (begin == end)
        return 0;
    if (isAscii(*begin))
        return isAsciiBlank(*begin) ? 1 : 0;
    for (const char *blank : unicodeBlanks) {
        const auto length = std::ptrdiff_t(std::strlen(blank));
        if (end - begin >= length && std::equal(blank, blank + length, begin))
            return int(length);
    }
    return 0;
}

// Length of the blank that ends at end; 0 when none does.
int trailingBlank(const char *begin, const char *end)
{
    if (begin == end)
        return 0;
    if (isAscii(end[-1]))
        return isAsciiBlank(end[-1]) ? 1 : 0;
    for (const char *blank : unicodeBlanks) {
        const auto length = std::ptrdiff_t(std::strlen(blank));
        if (end - begin >= length && std::equal(blank, blank + length, end - length))
            return int(length);
    }
    return 0;
}

void trim(const char *&begin, const char *&end)
{
    while (int length = leadingBlank(begin, end))
        begin += length;
    while (int length = trailingBlank(begin, end))
        end -= length;
}

} // namespace

namespace NumberText
{

bool isBlank(const char *begin, const char *end)
{
    trim(begin, end);
    return begin == end;
}

std::optional<double> readNumber(const char *begin, const char *end, Precision precision)
{
    trim(begin, end);
    // A decimal comma or a Unicode minus: read from a copy in ASCII.
    std::string ascii;
    const bool hasComma = std::memchr(begin, ',', size_t(end - begin)) != nullptr;
    const bool hasMinus = std::memchr(begin, unicodeMinus[0], size_t(end - begin)) != nullptr &&
                          std::search(begin, end, unicodeMinus, unicodeMinus + 3) != end;
    if (hasComma || hasMinus) {
        ascii.reserve(size_t(end - begin));
        for (const char *p = begin; p < end; ++p) {
            if (end - p >= 3 && std::equal(unicodeMinus, unicodeMinus + 3, p)) {
                ascii += '-';
                p += 2;
            } else {
                ascii += *p == ',' ? '.' : *p;
            }
        }
        begin = ascii.data();
        end = begin + ascii.size();
    }
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && *begin == '-')
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    double value = 0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    if (read.ptr != end)
        return std::nullopt;
    if (read.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is no number.
        const char *exponent = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
        if (exponent + 1 >= end || exponent[1] != '-')
            return std::nullopt;
        value = 0;
    } else if (read.ec != std::errc()) {
        return std::nullopt;
    }
    if (precision == Precision::Double)
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    const float narrowed = float(value);
    if (!std::isfinite(narrowed))
        return std::nullopt;
    return double(narrowed);
}

} // namespace NumberText
