#include "stiltano/Formula.h"

#include <muParserBase.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

namespace Stiltano::formula {
namespace {

constexpr std::string_view kAllowed = "0123456789.+-*/() ";

// A parser that knows numbers and the four arithmetic operators; no variables, constants,
// functions or other built-in operators.
class ArithmeticParser final : public mu::ParserBase {
public:
    ArithmeticParser() {
        AddValIdent(IsNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
    }

    void InitCharSets() override {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        DefineOprtChars("+-*/");
        DefineInfixOprtChars("+-");
    }
    void InitFun() override {}
    void InitConst() override {}
    void InitOprt() override {
        EnableBuiltInOprt(false);
        DefineInfixOprt("-", [](double v) { return -v; });
        DefineInfixOprt("+", [](double v) { return v; });
        DefineOprt("+", [](double a, double b) { return a + b; }, mu::prADD_SUB);
        DefineOprt("-", [](double a, double b) { return a - b; }, mu::prADD_SUB);
        DefineOprt("*", [](double a, double b) { return a * b; }, mu::prMUL_DIV);
        DefineOprt("/", Divide, mu::prMUL_DIV);
    }

private:
    static double Divide(double a, double b) {
        if (b == 0) throw mu::ParserError("division by zero");
        return a / b;
    }

    // Whole or decimal numbers without sign or exponent; signs are operators.
    static int IsNumber(const char* text, int* position, double* value) {
        if (!(std::isdigit(static_cast<unsigned char>(*text)) || *text == '.')) return 0;
        const char* end = text + std::strlen(text);
        double v = 0;
        const auto [ptr, ec] = std::from_chars(text, end, v, std::chars_format::fixed);
        if (ec != std::errc() || ptr == text) return 0;
        *position += static_cast<int>(ptr - text);
        *value = v;
        return 1;
    }
};

ArithmeticParser& Parser() {
    static ArithmeticParser parser;
    return parser;
}

void SetError(std::string* error, std::string_view expression, std::string_view why) {
    if (error) *error = "Formula '" + std::string(expression) + "' can't be evaluated: " + std::string(why);
}

}  // namespace

std::optional<double> Evaluate(std::string_view expression, std::string* error) {
    if (const auto bad = expression.find_first_not_of(kAllowed); bad != std::string_view::npos) {
        SetError(error, expression,
                 "'" + std::string(1, expression[bad]) + "' is not allowed (numbers, + - * / and parentheses only)");
        return std::nullopt;
    }
    double result = 0;
    try {
        ArithmeticParser& parser = Parser();
        parser.SetExpr(std::string(expression));
        result = parser.Eval();
    } catch (const mu::ParserError& e) {
        SetError(error, expression, e.GetMsg());
        return std::nullopt;
    }
    if (!std::isfinite(result)) {
        SetError(error, expression, "the result is not a finite number");
        return std::nullopt;
    }
    return result;
}

namespace {

// A float as decimal digits without exponent, to the 7 significant digits a float holds, so a
// value kept in hundredths reads as a whole number ("30", not "30.000002").
std::string_view DecimalText(float v, std::span<char> buffer) {
    char general[32];
    std::snprintf(general, sizeof general, "%.7g", static_cast<double>(v));
    const double rounded = std::strtod(general, nullptr);
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded, std::chars_format::fixed);
    return {buffer.data(), ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0};
}

}  // namespace

std::string Expression(float value, std::string_view tail, bool wrapValue) {
    char digits[64];
    const std::string_view number = DecimalText(value * 100.f, digits);
    std::string text;
    text.reserve(number.size() + tail.size() + 2);
    if (wrapValue) text += '(';
    text += number;
    if (wrapValue) text += ')';
    text += tail;
    return text;
}

std::optional<float> Apply(float value, std::string_view tail, bool wrapValue, std::string* error) {
    const std::string expression = Expression(value, tail, wrapValue);
    const std::optional<double> result = Evaluate(expression, error);
    if (!result) return std::nullopt;
    const double whole = std::nearbyint(*result);  // the default rounding mode sends halves to even
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) {
        SetError(error, expression, "the result is out of the 32-bit range");
        return std::nullopt;
    }
    return static_cast<float>(static_cast<std::int32_t>(whole)) / 100.f;
}

bool IsShrinking(std::string_view formula) {
    return formula.find('/') != std::string_view::npos || formula.find('-') != std::string_view::npos;
}

std::string Label(std::string_view formula) {
    std::string label(formula);
    for (char& c : label) {
        if (c == '*') c = 'x';
        else if (c == '/') c = ':';
    }
    return label;
}

}  // namespace Stiltano::formula
