/*
 * Throws an ExceptionCode built from five different values and catches it by reference, so a lost
 * or swapped constructor argument shows in its fields.
 */
#include "tarvik/core/exception_code.h"

#include <gtest/gtest.h>

namespace tarvik {

TEST(ExceptionCode, CarriesEveryFieldThroughAThrow)
{
    int owner = 0;
    try {
        throw ExceptionCode(5, -1, "level", &owner, 7.0f);
    } catch (const ExceptionCode& e) {
        EXPECT_EQ(e.code, 5);
        EXPECT_EQ(e.value, -1);
        EXPECT_EQ(e.object, &owner);
        EXPECT_EQ(e.number, 7.0f);
        EXPECT_EQ(e.text, "level");
    }
}

} // namespace tarvik
