// shortcut_info SHORTCUT.lnk: prints the program a shortcut starts and the
// folder it starts it in, a line each (UTF-8), as the shell's own shortcut
// object reads them: what Windows does when the shortcut is clicked.
#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);  // the terminating zero
  return bytes;
}

int fail(const char* what, HRESULT result) {
  std::fprintf(stderr, "shortcut_info: %s failed (0x%08lx)\n", what,
               static_cast<unsigned long>(result));
  return 1;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2) {
    std::fprintf(stderr, "usage: shortcut_info SHORTCUT.lnk\n");
    return 2;
  }
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) {
    return fail("CoInitializeEx", result);
  }
  IShellLinkW* link = nullptr;
  result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                            reinterpret_cast<void**>(&link));
  if (FAILED(result)) {
    return fail("CoCreateInstance(ShellLink)", result);
  }
  IPersistFile* file = nullptr;
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (FAILED(result)) {
    return fail("QueryInterface(IPersistFile)", result);
  }
  result = file->Load(arguments[1], STGM_READ);
  if (FAILED(result)) {
    return fail("IPersistFile::Load", result);
  }
  wchar_t target[MAX_PATH] = {};
  wchar_t folder[MAX_PATH] = {};
  // The target as the shell starts it: from the shortcut's item list, which
  // holds the path in full Unicode (the plain path of a shortcut may be kept
  // in the ANSI code page only).
  PIDLIST_ABSOLUTE items = nullptr;
  result = link->GetIDList(&items);
  if (FAILED(result) || items == nullptr) {
    return fail("IShellLinkW::GetIDList", result);
  }
  const bool resolved = SHGetPathFromIDListW(items, target);
  CoTaskMemFree(items);
  if (!resolved) {
    return fail("SHGetPathFromIDListW", E_FAIL);
  }
  result = link->GetWorkingDirectory(folder, MAX_PATH);
  if (FAILED(result)) {
    return fail("IShellLinkW::GetWorkingDirectory", result);
  }
  // A shortcut may name its folder with environment variables; Windows
  // expands them when it starts the program.
  wchar_t expanded[MAX_PATH] = {};
  if (ExpandEnvironmentStringsW(folder, expanded, MAX_PATH) == 0) {
    return fail("ExpandEnvironmentStringsW", HRESULT_FROM_WIN32(GetLastError()));
  }
  std::printf("%s\n%s\n", utf8(target).c_str(), utf8(expanded).c_str());
  file->Release();
  link->Release();
  CoUninitialize();
  LocalFree(arguments);
  return 0;
}
