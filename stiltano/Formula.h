#pragma once
// Formula texts of the gates: an arithmetic tail such as "+10" or "*2" appended to a value counted
// in hundredths. Expressions hold numbers, + - * /, and parentheses, nothing else.
#include <optional>
#include <string>
#include <string_view>

namespace Stiltano::formula {

// The value of an expression; nothing, with *error saying why, when it doesn't parse, divides by
// zero or has no finite value.
std::optional<double> Evaluate(std::string_view expression, std::string* error);

// value × 100 written as a decimal number (in parentheses when wrapValue), followed by tail:
// "(20)+10" or "20*2".
std::string Expression(float value, std::string_view tail, bool wrapValue);

// The new value of applying tail to value: the expression's result rounded to a whole number of
// hundredths, halves to the even neighbour. Nothing, with *error, when the expression fails or
// the rounded result leaves the 32-bit range.
std::optional<float> Apply(float value, std::string_view tail, bool wrapValue, std::string* error);

// A formula that takes away: its text holds "/" or "-".
bool IsShrinking(std::string_view formula);
// The gate label: "*" shown as "x", "/" as ":".
std::string Label(std::string_view formula);

}  // namespace Stiltano::formula
