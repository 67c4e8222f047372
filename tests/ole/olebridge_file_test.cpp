// What the built olebridge.dll carries: exactly its two exports, imports from the host library,
// the C runtime and the four system libraries only, the running-object functions by ordinal,
// and its description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_file.h"

namespace {

// Matches the name exactly, case included, and gives the first entry that fits, or null if none
// does. The pointer leads into image.imports, so it holds only while the image lives and that list
// is unchanged.
const pe::ImportedDll* findImport(const pe::Image& image, const std::string& name) {
  for (const pe::ImportedDll& dll : image.imports) {
    if (dll.name == name) return &dll;
  }
  return nullptr;
}

TEST(OlebridgeFile, ExportsImportsAndDescription) {
  pe::Image image;
  std::string error;
  // A failed read ends the test here, since the checks below would only judge an unfilled image.
  ASSERT_TRUE(pe::read("olebridge.dll", image, error)) << error;
  EXPECT_EQ(image.machine, 0x14C);  // i386
  EXPECT_NE(image.entryPointRva, 0u);
  EXPECT_EQ(image.exports, (std::vector<std::string>{"ovAuto_initServer", "ovAuto_quitServer"}));

  std::vector<std::string> dlls;
  for (const pe::ImportedDll& dll : image.imports) dlls.push_back(dll.name);
  // Sorting makes the link order irrelevant. Capitals sort before small letters, so msvcrt.dll
  // follows USER32.dll. Duplicates stay in, so a DLL listed twice fails too.
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "OLEAUT32.dll", "ORVANTA.dll",
                                            "USER32.dll", "msvcrt.dll", "ole32.dll"}));

  const pe::ImportedDll* oleaut = findImport(image, "OLEAUT32.dll");
  // The list check above does not stop the test when it fails, so null must be caught before the
  // pointer is used.
  ASSERT_NE(oleaut, nullptr);
  EXPECT_EQ(oleaut->names, std::vector<std::string>{}) << "OLEAUT32 is bound by ordinal only";
  std::vector<std::uint16_t> ordinals = oleaut->ordinals;
  std::sort(ordinals.begin(), ordinals.end());
  EXPECT_EQ(ordinals, (std::vector<std::uint16_t>{33, 34}));  // Register-, RevokeActiveObject

  const pe::ImportedDll* host = findImport(image, "ORVANTA.dll");
  ASSERT_NE(host, nullptr);
  // Copied because the entry is const and cannot be sorted in place.
  std::vector<std::string> hostNames = host->names;
  std::sort(hostNames.begin(), hostNames.end());
  EXPECT_EQ(hostNames, (std::vector<std::string>{"orvScript_init", "orvScript_initOleAutomation",
                                                 "orvWin32_getInternalData"}));

  const pe::ImportedDll* ole32 = findImport(image, "ole32.dll");
  ASSERT_NE(ole32, nullptr);
  // Only presence is checked here, so further ole32 imports pass, unlike the exact lists above.
  for (const char* name :
       {"OleInitialize", "OleUninitialize", "CoRegisterClassObject", "CoRevokeClassObject"}) {
    EXPECT_NE(std::find(ole32->names.begin(), ole32->names.end(), name), ole32->names.end())
        << name;
  }
  EXPECT_EQ(image.fileDescription, "Orvanta OLE Automation Functions");
}

}  // namespace
