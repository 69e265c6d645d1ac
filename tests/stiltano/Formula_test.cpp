#include "stiltano/Formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Stiltano::formula;

struct ApplyCase {
    float value;
    const char* tail;
    bool wrap;
    const char* expression;
    float expected;
};

TEST(FormulaTest, AppliesTailsToHundredthsRoundingHalvesToEven) {
    const ApplyCase cases[] = {
        {0.2f, "+10", true, "(20)+10", 0.3f},
        {0.2f, "*2", false, "20*2", 0.4f},
        {0.2f, "/3", true, "(20)/3", 0.07f},   // 6.67
        {0.25f, "/2", true, "(25)/2", 0.12f},  // 12.5 goes down to the even 12
        {0.35f, "/2", true, "(35)/2", 0.18f},  // 17.5 goes up to the even 18
        {0.2f, "-15", true, "(20)-15", 0.05f},
        {0.2f, "*-1", false, "20*-1", -0.2f},
        {0.2f, "+10*2", false, "20+10*2", 0.4f},  // usual precedence
        {0.2f, "*(1+1.5)", true, "(20)*(1+1.5)", 0.5f},
        {0.3f, "-(5-2)", false, "30-(5-2)", 0.27f},  // 0.3 × 100 is 30.000002 in single precision
        {0.07f, "+3", true, "(7)+3", 0.1f},
        {0.f, "+ 12", false, "0+ 12", 0.12f},
    };
    for (const ApplyCase& c : cases) {
        EXPECT_EQ(Expression(c.value, c.tail, c.wrap), c.expression);
        std::string error;
        const auto result = Apply(c.value, c.tail, c.wrap, &error);
        ASSERT_TRUE(result) << c.expression << ": " << error;
        EXPECT_FLOAT_EQ(*result, c.expected) << c.expression;
        const Prepared prepared(c.tail, c.wrap);
        EXPECT_EQ(prepared.Error(), "") << c.tail;
        const auto evaluated = prepared.Apply(c.value, &error);
        ASSERT_TRUE(evaluated) << c.expression << ": " << error;
        EXPECT_EQ(*evaluated, *result) << c.expression;
    }
}

TEST(FormulaTest, DivisionIsFractionalBetweenWholeNumbers) {
    std::string error;
    const auto v = Evaluate("20/3", &error);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, 6.6667, 1e-4);
}

TEST(FormulaTest, AnythingButNumbersAndTheFourOperatorsIsRefused) {
    const char* bad[] = {"20/0", "(20)+x", "20+", "20+sin(1)", "20+_pi",   "20^2", "20*1e3", "1?2:3",
                         "20>1", "(20",    "20)", "20,1",      "20&&1",    "a=1",  "",       "20 20",
                         "2..5", "20*",    "inf", "nan",       "20/(1-1)", "0/0"};
    for (const char* expression : bad) {
        std::string error;
        EXPECT_FALSE(Evaluate(expression, &error)) << expression;
        EXPECT_NE(error.find(expression), std::string::npos) << error;
    }
}

// Parsed once, a tail is refused with the parser's reason; applied, it fails as its text does.
TEST(FormulaTest, PreparedTailsThatDontParseSayWhyAndFailAsTheirText) {
    const char* bad[] = {"+", "+x", "*", "^2", "+sin(1)", "+(1", ")", "+1,2", "+_pi", " 5", "+1e3"};
    for (const char* tail : bad) {
        for (const bool wrap : {true, false}) {
            const Prepared prepared(tail, wrap);
            EXPECT_NE(prepared.Error(), "") << tail;
            EXPECT_EQ(prepared.Error().find(" at position"), std::string::npos) << prepared.Error();
            std::string error, textError;
            EXPECT_FALSE(prepared.Apply(0.2f, &error)) << tail;
            EXPECT_FALSE(Apply(0.2f, tail, wrap, &textError));
            EXPECT_EQ(error, textError);
            EXPECT_NE(error.find(Expression(0.2f, tail, wrap)), std::string::npos) << error;
        }
    }
    EXPECT_NE(Prepared("+x", true).Error().find("'x' is not allowed"), std::string::npos);
}

// Errors that only the value brings out show when the tail is applied.
TEST(FormulaTest, PreparedTailsFailOnDivisionByZeroAndRangeWhenApplied) {
    struct Case {
        const char* tail;
        bool wrap;
        float value;
        const char* why;
    };
    const Case cases[] = {{"/0", true, 0.2f, "division by zero"},
                          {"/(1-1)", false, 0.2f, "division by zero"},
                          {"+1/0", true, 0.2f, "division by zero"},
                          {"/(2-2*1)", true, 0.f, "division by zero"},
                          {"*1000000000", false, 0.2f, "32-bit"}};
    for (const Case& c : cases) {
        const Prepared prepared(c.tail, c.wrap);
        EXPECT_EQ(prepared.Error(), "") << c.tail;
        std::string error;
        EXPECT_FALSE(prepared.Apply(c.value, &error)) << c.tail;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find(Expression(c.value, c.tail, c.wrap)), std::string::npos) << error;
        // The failure leaves the tail usable with another value.
        if (std::string_view(c.why) == "32-bit") {
            EXPECT_EQ(prepared.Apply(0.01f, &error), 10000000.f);
        }
    }
}

// Each prepared tail evaluates with the value it is given, whichever tails ran before it, and
// tails shared by several holders or parsed for the other layout keep their own results.
TEST(FormulaTest, PreparedTailsBindTheirOwnValue) {
    const Prepared plusTen("+10", true);
    const Prepared twice("*2", false);
    const Prepared plusTenAgain("+10", true);
    const Prepared plusTenWeight("+10", false);
    EXPECT_FLOAT_EQ(*plusTen.Apply(0.2f, nullptr), 0.3f);
    EXPECT_FLOAT_EQ(*twice.Apply(0.5f, nullptr), 1.f);
    EXPECT_FLOAT_EQ(*plusTenAgain.Apply(0.7f, nullptr), 0.8f);
    EXPECT_FLOAT_EQ(*plusTen.Apply(0.4f, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(*plusTenWeight.Apply(-0.3f, nullptr), -0.2f);
    EXPECT_FLOAT_EQ(*twice.Apply(0.2f, nullptr), 0.4f);
    // Digits after an unwrapped value carry on its number, as the text reads: 20 then 5 is 205;
    // wrapped, (20)5 doesn't parse.
    const Prepared fiveWeight("5", false);
    const Prepared fiveTall("5", true);
    EXPECT_EQ(fiveWeight.Error(), "");
    EXPECT_FLOAT_EQ(*fiveWeight.Apply(0.2f, nullptr), 2.05f);
    EXPECT_NE(fiveTall.Error(), "");
    EXPECT_FLOAT_EQ(*Prepared(".5+1", false).Apply(0.2f, nullptr), 0.22f);  // 20.5+1 = 21.5, to the even 22
}

// A holder parses again only when its text changes; an empty text is nothing to apply.
TEST(FormulaTest, PreparedFollowsItsText) {
    Prepared prepared(true);
    EXPECT_EQ(prepared.Tail(), "");
    EXPECT_EQ(prepared.Error(), "");
    EXPECT_FLOAT_EQ(*prepared.Of("+10").Apply(0.2f, nullptr), 0.3f);
    EXPECT_FLOAT_EQ(*prepared.Of("-5").Apply(0.2f, nullptr), 0.15f);
    EXPECT_EQ(prepared.Tail(), "-5");
    EXPECT_NE(prepared.Of("-").Error(), "");
    EXPECT_EQ(prepared.Of("").Tail(), "");
    EXPECT_EQ(prepared.Error(), "");
}

TEST(FormulaTest, ResultsBeyondThirtyTwoBitsAreRefused) {
    std::string error;
    EXPECT_FALSE(Apply(0.2f, "*1000000000", false, &error));
    EXPECT_NE(error.find("32-bit"), std::string::npos) << error;
    EXPECT_TRUE(Apply(0.2f, "*100000000", false, &error));  // 2e9 still fits
}

TEST(FormulaTest, ShrinkingFormulasAndLabels) {
    struct Case {
        const char* formula;
        bool shrinking;
        const char* label;
    };
    const Case cases[] = {{"-5", true, "-5"},   {"/2", true, ":2"},    {"*2", false, "x2"},
                          {"*-1", true, "x-1"}, {"+10", false, "+10"}, {"*2/4", true, "x2:4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsShrinking(c.formula), c.shrinking) << c.formula;
        EXPECT_EQ(Label(c.formula), c.label);
    }
}

}  // namespace
