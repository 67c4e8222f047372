// What the three built modules carry of the toolchain's runtime. Nothing of the posix threads
// runtime, the exception machinery or the unwinder may be linked into a module: they take
// records, handles and memory at load that an unload never gives back (see
// framework/module_allocation.cpp). So each module imports from its allowed libraries only,
// defines none of those runtimes' symbols, and has only the C runtime's own two TLS callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_file.h"
#include "pe_symbols.h"

namespace {

struct ModuleFile {
  const char* name;
  const char* path;
  std::vector<std::string> dlls;  // every library it may import from, sorted
};

const ModuleFile kModules[] = {
    {"penplot", PENPLOT_MODULE, {"KERNEL32.dll", "ORVANTA.dll", "msvcrt.dll"}},
    {"rasterjet", RASTERJET_MODULE, {"KERNEL32.dll", "ORVANTA.dll", "msvcrt.dll"}},
    {"olebridge",
     OLEBRIDGE_MODULE,
     {"KERNEL32.dll", "OLEAUT32.dll", "ORVANTA.dll", "USER32.dll", "msvcrt.dll", "ole32.dll"}},
};

// Pieces of the runtimes that must stay out, as parts of symbol names: the posix threads runtime
// (pthread_*, its TLS callback __dyn_tls_pthread), emulated TLS, the unwinder and its frame
// registration, the C++ exception support and its emergency pool (__gnu_cxx::__freeres).
const char* const kRuntimePieces[] = {
    "pthread",           "emutls", "__gthread",           "_Unwind_", "__register_frame_info",
    "__gxx_personality", "__cxa_", "__gnu_cxx9__freeres",
};

// TLS slots are what the threads runtime allocates for itself; the C runtime only reads one.
const char* const kTlsSlotCalls[] = {"TlsAlloc", "TlsSetValue", "TlsFree"};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

class ModuleRuntime : public ::testing::TestWithParam<ModuleFile> {};

TEST_P(ModuleRuntime, ImportsOnlyItsLibrariesAndNoTlsSlots) {
  const ModuleFile& module = GetParam();
  pe::Image image;
  std::string error;
  ASSERT_TRUE(pe::read(module.path, image, error)) << error;
  std::vector<std::string> dlls;
  std::vector<std::string> slotCalls;
  for (const pe::ImportedDll& dll : image.imports) {
    dlls.push_back(dll.name);
    for (const char* call : kTlsSlotCalls) {
      if (std::find(dll.names.begin(), dll.names.end(), call) != dll.names.end()) {
        slotCalls.push_back(dll.name + "!" + call);
      }
    }
  }
  std::sort(dlls.begin(), dlls.end());
  EXPECT_EQ(dlls, module.dlls) << module.name << " imports from: " << joined(dlls);
  EXPECT_EQ(slotCalls, std::vector<std::string>{})
      << module.name << " imports " << joined(slotCalls);
}

TEST_P(ModuleRuntime, DefinesNoThreadsOrExceptionRuntime) {
  const ModuleFile& module = GetParam();
  pe::SymbolTable table;
  std::string error;
  ASSERT_TRUE(pe::readSymbols(module.path, table, error)) << error;
  ASSERT_FALSE(table.defined.empty());
  std::vector<std::string> found;
  for (const std::string& name : table.defined) {
    if (name[0] == '.') continue;  // section names repeat the symbols they hold
    for (const char* piece : kRuntimePieces) {
      if (name.find(piece) != std::string::npos) {
        found.push_back(name);
        break;
      }
    }
  }
  // The first few are enough to see what brought the runtime in.
  if (found.size() > 12) found.resize(12);
  EXPECT_EQ(found, std::vector<std::string>{})
      << module.name << " defines runtime pieces: " << joined(found);
  EXPECT_EQ(table.tlsCallbacks,
            (std::vector<std::string>{"___dyn_tls_init@12", "___dyn_tls_dtor@12"}))
      << module.name << " TLS callbacks: " << joined(table.tlsCallbacks);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleRuntime, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<ModuleFile>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
