#include <windows.h>

#include "tests/support/under_wine.h"

namespace qm::test {

// Wine's own system library names its version; Windows' has no such entry.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace qm::test
