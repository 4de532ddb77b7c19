// Values of the range, float-range, Boolean and special-option controls.
#include <math.h>

#include <limits>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"

// Each value is clamped to the range first and then cut down to a whole number of increments above
// the minimum, not above zero. Setting 100 in -10..10 step 3 clamps to 10, 20 / 3 gives 6 whole
// steps, and -10 + 18 is 8. The last row has a span of 0xffffffff, which does not fit a signed
// 32-bit number: 613566756 steps of 7 end at 2147483644, three below the maximum.
TEST(RangeControl, SetValueClampsAndSnapsFromTheMinimum)
{
    struct Case {
        long minimum, maximum, increment, set, expected;
    } const cases[] = {
        {0, 100, 5, 42, 40},
        {0, 100, 5, -3, 0},
        {0, 100, 5, 250, 100},
        {1, 10, 2, 1, 1},     // stays inside the range (1, 3, 5, 7, 9)
        {1, 10, 2, 4, 3},
        {1, 10, 2, 10, 9},    // the top is not a step from the minimum
        {0, 10, 0, 7, 7},     // no increment: only clamped
        {-10, 10, 3, -6, -7}, // steps counted from -10: -10, -7, -4, ...
        {-10, 10, 3, 100, 8},
        {INT32_MIN, INT32_MAX, 7, 0x7fffffffL + 5000L, INT32_MIN + 7L * ((0xffffffffL) / 7)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " step " << c.increment << " set "
                                        << c.set);
        PointerList flags;
        ScopedName name("R");
        PPDXRangeControl range("*R", name, flags, NULL, 0, c.minimum, c.maximum, c.increment, c.minimum, true);
        range.SetValue(c.set);
        EXPECT_EQ(c.expected, range.GetValue());
        EXPECT_GE(range.GetValue(), c.minimum);
        EXPECT_LE(range.GetValue(), c.maximum);
    }
}

TEST(RangeControl, NewValueShowsInTheNextPostScript)
{
    PointerList flags;
    ScopedName name("Copies");
    // The length is passed separately because PSBytes adds no NUL; 11 counts the marker <n>, which
    // the control replaces with its current value when it prints.
    PPDXRangeControl range("*NVCopies", name, flags, PSBytes("<n> copies\n"), 11, 0, 100, 5, 40, true);
    EXPECT_EQ(40, range.GetValue());  // starts at the default, unclamped
    EXPECT_EQ(Feature("*NVCopies", "40", "40 copies\n"), TwoPassPostScript(range));
    range.SetValue(45);
    EXPECT_EQ(Feature("*NVCopies", "45", "45 copies\n"), TwoPassPostScript(range));
    // 3 is not a step and moves the value away from 40, so the reset has something to undo.
    range.SetValue(3);
    range.ResetToDefaultValue();
    EXPECT_EQ(40, range.GetValue());
}

// With step 1, 1.004 lands on 1 while 1.3 is kept as it is, and -1.3 becomes -1. Infinities are
// caught by the clamp. A NaN compares false with both limits, so it has to be refused separately,
// and the control keeps its default of 5.
TEST(FloatRangeControl, SnapsNearStepsAndRefusesNonNumbers)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        char const* label;
        float set;
        float expected;
    } const cases[] = {
        {"just above a step", 1.004f, 1.0f},
        {"between steps", 1.3f, 1.3f},
        {"negative snaps toward zero", -1.3f, -1.0f},
        {"infinity clamps to the maximum", inf, 100.0f},
        {"minus infinity clamps to the minimum", -inf, -100.0f},
        {"not a number is refused", nan, 5.0f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        PointerList flags;
        ScopedName name("F");
        PPDXFloatRangeControl steps("*F", name, flags, NULL, 0, -100, 100, 1, 5, true);
        steps.SetValue(c.set);
        EXPECT_FLOAT_EQ(c.expected, steps.GetValue());
        EXPECT_FALSE(isnan(steps.GetValue()));
        EXPECT_GT(TwoPassPostScript(steps).size(), 0u);
    }
}

TEST(FloatRangeControl, IncrementZeroKeepsTheValue)
{
    PointerList flags;
    ScopedName name("F");
    PPDXFloatRangeControl range("*F", name, flags, NULL, 0, -10, 10, 0, 0, true);
    range.SetValue(0.0f);  // 0 / 0 is no number: the value stays
    EXPECT_FLOAT_EQ(0.0f, range.GetValue());
    range.SetValue(3.7f);
    EXPECT_FLOAT_EQ(3.7f, range.GetValue());
    // The option text drops the fraction toward zero, so 3.7 prints 3 and -3.7 prints -3, where
    // rounding down would print -4. GetValue still returns the full fraction.
    EXPECT_EQ(Feature("*F", "3", ""), TwoPassPostScript(range));
    range.SetValue(-3.7f);
    EXPECT_EQ(Feature("*F", "-3", ""), TwoPassPostScript(range));
}

TEST(BooleanControl, ValueDefaultAndTexts)
{
    PointerList flags;
    ScopedName name("B");
    // Only the true state has a display text and PostScript. The false state therefore returns
    // NULL for its text and prints a feature with an empty body.
    PPDXBooleanControl control("*B", name, flags, true, new CString("Yes"), PSBytes("t\n"), 2, NULL, NULL, 0, true);
    EXPECT_TRUE(control.IsTrue());
    EXPECT_TRUE(control.DefaultState());
    EXPECT_STREQ("Yes", control.TrueDisplayText());
    EXPECT_EQ(NULL, control.FalseDisplayText());
    control.SetValue(false);
    EXPECT_EQ(Feature("*B", "False", ""), TwoPassPostScript(control));
    control.ResetToDefaultValue();
    EXPECT_EQ(Feature("*B", "True", "t\n"), TwoPassPostScript(control));
}

TEST(SpecialOption, ValueAndReset)
{
    PointerList flags;
    ScopedName name("S");
    char value[] = "hide";
    PPDXSpecialOption option("*S", name, flags, value, NULL, 0, false);
    // This has to stop the test on NULL, because the next line dereferences the result.
    ASSERT_TRUE(option.GetValue() != NULL);
    EXPECT_STREQ("hide", *option.GetValue());
    EXPECT_EQ(0, option.PostScript(NULL));
    // The reset does not bring back the "hide" given at construction: it leaves a string object
    // that is empty, not a NULL.
    option.ResetToDefaultValue();
    EXPECT_TRUE(option.GetValue()->Empty());
}
