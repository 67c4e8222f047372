// How the OLE tests show an HRESULT when a check fails: its number and, where it is one of the
// codes these tests meet, its name ("0x80040154 REGDB_E_CLASSNOTREG"). EXPECT_HR and ASSERT_HR
// compare two HRESULTs and show both that way. Windows only.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace ole_tests {

std::string describeHresult(HRESULT hr);

// The predicate-formatter behind EXPECT_HR and ASSERT_HR.
::testing::AssertionResult hresultsEqual(const char* actualText, const char* expectedText,
                                         HRESULT actual, HRESULT expected);

}  // namespace ole_tests

// EXPECT_HR(actual, expected): like EXPECT_EQ for HRESULTs, with both shown by describeHresult.
#define EXPECT_HR(actual, expected) \
  EXPECT_PRED_FORMAT2(::ole_tests::hresultsEqual, actual, expected)
#define ASSERT_HR(actual, expected) \
  ASSERT_PRED_FORMAT2(::ole_tests::hresultsEqual, actual, expected)
