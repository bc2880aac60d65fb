#include "game/shell/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace rm::game {

namespace {

std::optional<NumberCulture>& culture_slot() {
    static std::optional<NumberCulture> c;
    return c;
}

void use_separator(std::string& s, char sep) {
    for (char& c : s)
        if (c == '.') c = sep;
}

}  // namespace

namespace {

std::string use_culture(std::string s) {
    use_separator(s, number_culture().decimal_separator);
    return s;
}

}  // namespace

NumberCulture culture_for_locale(const std::string& name) {
    // Languages whose number culture writes a decimal comma.
    static const char* comma[] = {"de", "tr", "fr", "es", "it", "nl", "pt", "ru", "pl", "cs", "da", "fi",
                                  "nb", "nn", "no", "sv", "hu", "ro", "sk", "sl", "hr", "el", "bg", "uk", "id"};
    NumberCulture c;
    const std::string lang = name.substr(0, name.find_first_of("_.@"));
    for (const char* l : comma)
        if (lang == l) c.decimal_separator = ',';
    return c;
}

const NumberCulture& number_culture() {
    auto& c = culture_slot();
    if (!c) {
        const char* name = nullptr;
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                name = v;
                break;
            }
        }
        c = culture_for_locale(name ? name : "C");
    }
    return *c;
}

void set_number_culture(NumberCulture culture) { culture_slot() = culture; }

std::string format_general(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    // Seven significant digits, rounded as printf rounds the float's exact value.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
    // buf: [-]d.dddddde[+-]XX
    std::string s(buf);
    const auto epos = s.find('e');
    const int exponent = std::atoi(s.c_str() + epos + 1);
    std::string out;
    if (exponent >= 7 || exponent < -4) {
        std::string mant = s.substr(0, epos);
        if (mant.find('.') != std::string::npos) {
            while (mant.back() == '0') mant.pop_back();
            if (mant.back() == '.') mant.pop_back();
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out = mant + e;
    } else {
        const int decimals = std::max(0, 6 - exponent);
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
        out = buf;
        if (out.find('.') != std::string::npos) {
            while (out.back() == '0') out.pop_back();
            if (out.back() == '.') out.pop_back();
        }
        if (out == "-0") out = "0";
    }
    use_separator(out, number_culture().decimal_separator);
    return out;
}

// The float is first cut to the seven significant digits it shows in general form, and that
// decimal value is rounded to one decimal, halves away from zero: a total stored as 0.45 (whose
// exact binary value lies just below) reads 0.5, not 0.4, and 123456789 reads 123456800.0.
std::string format_fixed1(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return use_culture("0.0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(std::fabs(value)));
    // buf: d.dddddde[+-]XX; the value is the seven digits M times ten to (exponent - 6).
    const std::string s(buf);
    const auto epos = s.find('e');
    const int exponent = std::atoi(s.c_str() + epos + 1);
    const std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    // The value in tenths: M times ten to (exponent - 5).
    std::string tenths;
    if (exponent >= 5) {
        tenths = digits + std::string(static_cast<std::size_t>(exponent - 5), '0');
    } else if (5 - exponent <= 7) {
        std::uint64_t div = 1;
        for (int i = 0; i < 5 - exponent; ++i) div *= 10;
        const std::uint64_t m = std::strtoull(digits.c_str(), nullptr, 10);
        tenths = std::to_string((m + div / 2) / div);
    } else {
        tenths = "0";  // below 0.05 at most
    }
    if (tenths.size() < 2) tenths.insert(0, 2 - tenths.size(), '0');
    std::string out = tenths.substr(0, tenths.size() - 1) + "." + tenths.back();
    if (value < 0 && out != "0.0") out.insert(0, "-");
    return use_culture(out);
}

}  // namespace rm::game
