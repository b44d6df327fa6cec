// running_marker NAME present|absent SECONDS: waits until the game's running
// mark, the named mutex NAME, exists (present) or no longer exists (absent),
// as the installer looks for it; exit code 0 when it does, 1 when SECONDS
// passed first, 2 on wrong use.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 4 ||
      (std::wcscmp(argv[2], L"present") != 0 && std::wcscmp(argv[2], L"absent") != 0)) {
    std::fwprintf(stderr, L"usage: running_marker NAME present|absent SECONDS\n");
    return 2;
  }
  const bool wanted = std::wcscmp(argv[2], L"present") == 0;
  const ULONGLONG end = GetTickCount64() + 1000ULL * std::wcstoul(argv[3], nullptr, 10);
  for (;;) {
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, argv[1]);
    const bool present = mutex != nullptr;
    if (mutex != nullptr) {
      CloseHandle(mutex);
    }
    if (present == wanted) {
      return 0;
    }
    if (GetTickCount64() >= end) {
      return 1;
    }
    // The mark has no event to wait on; a tenth of a second between looks.
    Sleep(100);
  }
}
