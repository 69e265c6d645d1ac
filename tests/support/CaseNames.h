#pragma once
// Names parameterised test cases by their place in the table, so test names stay the same from
// run to run (gtest otherwise prints a struct parameter as the bytes of its memory).
#include <gtest/gtest.h>

#include <string>

struct CaseIndex {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return "Case" + std::to_string(info.index);
    }
};
