#pragma once
// Formula texts of the gates: an arithmetic tail such as "+10" or "*2" appended to a value counted
// in hundredths. Expressions hold numbers, + - * /, and parentheses, nothing else.
#include <memory>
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

// Layouts of the value: a height is wrapped in parentheses, a weight is not.
inline constexpr bool kTallLayout = true;
inline constexpr bool kWeightLayout = false;

namespace detail {
struct Compiled;
}

// A tail parsed once for one layout, the value bound as a variable: applying it evaluates only,
// with no text built and nothing allocated. Holders of the same tail and layout share one parser.
class Prepared {
public:
    explicit Prepared(bool wrapValue);
    Prepared(std::string_view tail, bool wrapValue);
    ~Prepared();
    Prepared(Prepared&&) noexcept;
    Prepared& operator=(Prepared&&) noexcept;

    // Takes tail, parsing it unless it is the tail held already.
    const Prepared& Of(std::string_view tail);
    std::string_view Tail() const;
    bool WrapValue() const { return wrapValue_; }
    // Why the tail doesn't parse; empty when it does.
    std::string_view Error() const;

    // The same result and error as Apply(value, Tail(), WrapValue(), error).
    std::optional<float> Apply(float value, std::string* error) const;

private:
    bool wrapValue_;
    std::shared_ptr<detail::Compiled> compiled_;
};

// A formula that takes away: its text holds "/" or "-".
bool IsShrinking(std::string_view formula);
// The gate label: "*" shown as "x", "/" as ":".
std::string Label(std::string_view formula);

}  // namespace Stiltano::formula
