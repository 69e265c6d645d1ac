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
        {0.2f, "/3", true, "(20)/3", 0.07f},     // 6.67
        {0.25f, "/2", true, "(25)/2", 0.12f},    // 12.5 goes down to the even 12
        {0.35f, "/2", true, "(35)/2", 0.18f},    // 17.5 goes up to the even 18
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
    }
}

TEST(FormulaTest, DivisionIsFractionalBetweenWholeNumbers) {
    std::string error;
    const auto v = Evaluate("20/3", &error);
    ASSERT_TRUE(v);
    EXPECT_NEAR(*v, 6.6667, 1e-4);
}

TEST(FormulaTest, AnythingButNumbersAndTheFourOperatorsIsRefused) {
    const char* bad[] = {"20/0",  "(20)+x", "20+",    "20+sin(1)", "20+_pi",  "20^2",  "20*1e3", "1?2:3",
                         "20>1",  "(20",    "20)",    "20,1",      "20&&1",   "a=1",   "",       "20 20",
                         "2..5",  "20*",    "inf",    "nan",       "20/(1-1)", "0/0"};
    for (const char* expression : bad) {
        std::string error;
        EXPECT_FALSE(Evaluate(expression, &error)) << expression;
        EXPECT_NE(error.find(expression), std::string::npos) << error;
    }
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
    const Case cases[] = {{"-5", true, "-5"}, {"/2", true, ":2"}, {"*2", false, "x2"},
                          {"*-1", true, "x-1"}, {"+10", false, "+10"}, {"*2/4", true, "x2:4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsShrinking(c.formula), c.shrinking) << c.formula;
        EXPECT_EQ(Label(c.formula), c.label);
    }
}

}  // namespace
