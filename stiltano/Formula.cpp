#include "stiltano/Formula.h"

#include <muParserBase.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace Stiltano::formula {
namespace {

constexpr std::string_view kAllowed = "0123456789.+-*/() ";
constexpr const char* kValueName = "v";

// Set by a division by zero; the evaluation then goes on with a NaN (the game runs on one thread).
bool divisionByZero = false;

// A parser that knows numbers and the four arithmetic operators; no constants, functions or other
// built-in operators, and at most the one variable it is given.
class ArithmeticParser final : public mu::ParserBase {
public:
    explicit ArithmeticParser(double* value = nullptr) {
        AddValIdent(IsNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        if (value) DefineVar(kValueName, value);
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
        DefineOprt(
            "+", [](double a, double b) { return a + b; }, mu::prADD_SUB);
        DefineOprt(
            "-", [](double a, double b) { return a - b; }, mu::prADD_SUB);
        DefineOprt(
            "*", [](double a, double b) { return a * b; }, mu::prMUL_DIV);
        DefineOprt("/", Divide, mu::prMUL_DIV);
    }

private:
    static double Divide(double a, double b) {
        if (b != 0) return a / b;
        divisionByZero = true;
        return std::numeric_limits<double>::quiet_NaN();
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

std::string NotAllowed(char c) {
    return "'" + std::string(1, c) + "' is not allowed (numbers, + - * / and parentheses only)";
}

// value × 100 to the 7 significant digits a float holds, so a value kept in hundredths is a
// whole number (30, not 30.000002).
double Hundredths(float value) {
    // printf and strtod rather than to_chars, which the browser build's C++ library lacks for
    // floating point; both round correctly, and the program keeps the C locale.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(value * 100.f));
    return std::strtod(digits, nullptr);
}

// A result as a value in hundredths, rounded halves to even (the default rounding mode); nothing
// beyond the 32-bit range.
std::optional<float> FromHundredths(double result) {
    const double whole = std::nearbyint(result);
    if (!(whole >= std::numeric_limits<std::int32_t>::min() && whole <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<float>(static_cast<std::int32_t>(whole)) / 100.f;
}

// The parser's reason without its position, which counts in the parser's own text.
std::string WithoutPosition(std::string why) {
    if (const auto at = why.find(" at position "); at != std::string::npos) why.erase(at);
    return why;
}

}  // namespace

std::optional<double> Evaluate(std::string_view expression, std::string* error) {
    if (const auto bad = expression.find_first_not_of(kAllowed); bad != std::string_view::npos) {
        SetError(error, expression, NotAllowed(expression[bad]));
        return std::nullopt;
    }
    double result = 0;
    divisionByZero = false;
    try {
        ArithmeticParser& parser = Parser();
        parser.SetExpr(std::string(expression));
        result = parser.Eval();
    } catch (const mu::ParserError& e) {
        SetError(error, expression, e.GetMsg());
        return std::nullopt;
    }
    if (divisionByZero) {
        SetError(error, expression, "division by zero");
        return std::nullopt;
    }
    if (!std::isfinite(result)) {
        SetError(error, expression, "the result is not a finite number");
        return std::nullopt;
    }
    return result;
}

std::string Expression(float value, std::string_view tail, bool wrapValue) {
    char digits[64];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, Hundredths(value), std::chars_format::fixed);
    const std::string_view number(digits, ec == std::errc() ? static_cast<std::size_t>(end - digits) : 0);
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
    const std::optional<float> applied = FromHundredths(*result);
    if (!applied) SetError(error, expression, "the result is out of the 32-bit range");
    return applied;
}

// ---- prepared tails ----

namespace detail {

struct Compiled {
    Compiled(std::string_view t, bool wrap) : tail(t), wrapValue(wrap) {
        if (const auto bad = tail.find_first_not_of(kAllowed); bad != std::string::npos) {
            error = NotAllowed(tail[bad]);
            return;
        }
        // Digits right after an unwrapped value carry on its number ("20" then "5" is 205), which
        // no variable can stand for: such tails are evaluated from text.
        if (tail.empty() || (!wrap && (std::isdigit(static_cast<unsigned char>(tail[0])) || tail[0] == '.'))) return;
        parser.emplace(&value);
        try {
            parser->SetExpr((wrap ? std::string("(") + kValueName + ")" : std::string(kValueName)) + tail);
            parser->Eval();  // parses; what the value makes of it shows when it is applied
        } catch (const mu::ParserError& e) {
            error = WithoutPosition(e.GetMsg());
            parser.reset();
        }
    }

    const std::string tail;
    const bool wrapValue;
    double value = 1;
    std::optional<ArithmeticParser> parser;  // none: not parsed, or evaluated from text
    std::string error;
};

}  // namespace detail

namespace {

std::shared_ptr<detail::Compiled> Share(std::string_view tail, bool wrapValue) {
    static std::vector<std::weak_ptr<detail::Compiled>> all;
    std::erase_if(all, [](const std::weak_ptr<detail::Compiled>& w) { return w.expired(); });
    for (const auto& w : all)
        if (auto c = w.lock(); c->tail == tail && c->wrapValue == wrapValue) return c;
    auto c = std::make_shared<detail::Compiled>(tail, wrapValue);
    all.push_back(c);
    return c;
}

}  // namespace

Prepared::Prepared(bool wrapValue) : wrapValue_(wrapValue) {}
Prepared::Prepared(std::string_view tail, bool wrapValue) : wrapValue_(wrapValue) { Of(tail); }
Prepared::~Prepared() = default;
Prepared::Prepared(Prepared&&) noexcept = default;
Prepared& Prepared::operator=(Prepared&&) noexcept = default;

const Prepared& Prepared::Of(std::string_view tail) {
    if (Tail() != tail) compiled_ = tail.empty() ? nullptr : Share(tail, wrapValue_);
    return *this;
}

std::string_view Prepared::Tail() const { return compiled_ ? std::string_view(compiled_->tail) : std::string_view(); }
std::string_view Prepared::Error() const { return compiled_ ? std::string_view(compiled_->error) : std::string_view(); }

std::optional<float> Prepared::Apply(float value, std::string* error) const {
    if (detail::Compiled* c = compiled_.get(); c && c->parser) {
        c->value = Hundredths(value);
        divisionByZero = false;
        try {
            const double result = c->parser->Eval();
            if (!divisionByZero && std::isfinite(result))
                if (const std::optional<float> applied = FromHundredths(result)) return applied;
        } catch (const mu::ParserError&) {
        }
    }
    // Text that doesn't parse, failures and what no parser holds: the text path says why.
    return formula::Apply(value, Tail(), wrapValue_, error);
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
