#pragma once
// Numbers as text in the invariant culture, the way configuration and JSON carry them: a '.'
// decimal point, no grouping, the shortest text that reads back to the same value; exponent form
// ("1E+15", "1E-05") only for very large or small magnitudes; "NaN", "Infinity", "-Infinity".
#include <optional>
#include <string>
#include <string_view>

namespace Veldane {

// `singlePrecision`: the value is a float; its shortest float text is written.
std::string FormatInvariant(double value, bool singlePrecision = false);

// Surrounding white space and a leading sign are accepted; an exponent too; nothing else. A value
// too large for a double is refused; one too small reads as zero.
std::optional<double> ParseInvariant(std::string_view text);

}  // namespace Veldane
