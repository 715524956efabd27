#pragma once

#include <optional>

// Numbers as text files hold them (UTF-8), read without a locale: what the
// spectrum importer and the lamp calibration file accept as a value.
namespace NumberText
{

// True when [begin, end) holds nothing but blanks: ASCII white space and the
// Unicode spaces spreadsheets write (no-break and narrow no-break space, the
// U+2000 to U+200A spaces, U+1680, U+205F, U+3000 and the byte order mark).
bool isBlank(const char *begin, const char *end);

enum class Precision { Single, Double };

// A number field: blanks around it ignored, a decimal comma read as a point,
// U+2212 read as a minus, in the given precision. Nothing when the whole
// field is not a number or the value is not finite in that precision; a
// value too small for it reads as 0.
std::optional<double> readNumber(const char *begin, const char *end, Precision precision = Precision::Single);

} // namespace NumberText
