#pragma once
// Number texts, in one place so that every screen writes numbers alike:
// - general: at most 7 significant digits, no trailing zeros, exponent form ("1.234568E+07") from
//   ten million on and below 0.0001 (as 1E-05); prices and most coin labels;
// - fixed1: fixed-point with one decimal; the garage's coin label;
// - whole numbers for percentages and counters need no helper.
// The decimal separator is the player's number culture's, taken from the locale at start-up.
#include <string>

namespace rm::game {

struct NumberCulture {
    char decimal_separator = '.';
};

// The culture in use. Read once from LC_ALL, LC_NUMERIC or LANG ("de_DE.UTF-8" → ','); tests set it.
const NumberCulture& number_culture();
void set_number_culture(NumberCulture culture);
// The culture a locale name implies ("de_DE.UTF-8", "tr_TR", "en_GB", "C").
NumberCulture culture_for_locale(const std::string& locale_name);

std::string format_general(float value);
std::string format_fixed1(float value);

}  // namespace rm::game
