/*
 * Turns an HRESULT into text by formatting its number and searching a fixed table for its name.
 * The comparison behind the test macros builds that text for both values only when they differ, so
 * a passing check costs no lookup.
 */
#include "hresult_printer.h"

#include <cstdio>

namespace ole_tests {
namespace {

struct KnownHresult {
  // Matched as a full HRESULT, so a Win32 error must be wrapped first: 1722 is stored as
  // 0x800706BA.
  HRESULT value;
  const char* name;
};

// The codes that these tests expect or are likely to meet instead.
constexpr KnownHresult kKnown[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_FAIL, "E_FAIL"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {MK_E_UNAVAILABLE, "MK_E_UNAVAILABLE"},
    {CO_E_SERVER_STOPPING, "CO_E_SERVER_STOPPING"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
    {CO_E_OBJNOTCONNECTED, "CO_E_OBJNOTCONNECTED"},
    {CO_E_SERVER_EXEC_FAILURE, "CO_E_SERVER_EXEC_FAILURE"},
    {RPC_E_CALL_REJECTED, "RPC_E_CALL_REJECTED"},
    {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
    {RPC_E_SERVERFAULT, "RPC_E_SERVERFAULT"},
    {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD"},
    {RPC_E_CHANGED_MODE, "RPC_E_CHANGED_MODE"},
    {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "RPC_S_SERVER_UNAVAILABLE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
};

}  // namespace

std::string describeHresult(HRESULT hr) {
  char number[16];
  // HRESULT is signed, hence the cast for %lX; ten characters and the terminator fit in the 16
  // bytes.
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
  for (const KnownHresult& known : kKnown) {
    if (known.value == hr) return std::string(number) + " " + known.name;
  }
  // A code outside the table is still reported, by number alone.
  return number;
}

::testing::AssertionResult hresultsEqual(const char* actualText, const char* expectedText,
                                         HRESULT actual, HRESULT expected) {
  // Exact equality, not SUCCEEDED: S_FALSE (1) against S_OK (0) fails although both are success
  // codes.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualText << " is " << describeHresult(actual) << ", expected " << expectedText << ", "
         << describeHresult(expected);
}

}  // namespace ole_tests
