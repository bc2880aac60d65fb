#include "game/shell/number_format.h"

#include <cmath>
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

std::string format_fixed1(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
    std::string out(buf);
    if (out == "-0.0") out = "0.0";
    use_separator(out, number_culture().decimal_separator);
    return out;
}

}  // namespace rm::game
