// The redirector's numeric value of a text, on any text: the integer is the rounded number
// within the range of int, and the value depends only on the text's leading number.

#include "redirector/tools/NumericValue.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QString>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const double value = numericValue(text);
    check(!std::isnan(value));
    const int integer = integerValue(text);
    if (value >= INT_MAX)
        check(integer == INT_MAX);
    else if (value <= INT_MIN)
        check(integer == INT_MIN);
    else
        check(std::fabs(value - integer) <= 0.5);
    // What follows a letter never counts.
    check(numericValue(text + QStringLiteral("x9")) == value);
    return 0;
}
