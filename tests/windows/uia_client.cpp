// A small UI Automation client, as a screen reader on Windows is one: it
// finds a program's visible top-level windows by the program's file name and
// prints what UI Automation tells of each element in them, one element a
// line:
//   <depth> <control type> "<name>" rect=<left>,<top>,<width>,<height>
//     [value="..."] [toggle=on|off|mixed] [grid=<rows>x<columns>] [invoke]
// Names and values are UTF-8; the patterns' parts are left out where the
// element or the UI Automation at hand has none (Wine's has none).
// Exits with 0 when it found and read a window, 2 when there is none within
// the time given, 1 when UI Automation fails.
//
// Usage: uia_client.exe PROGRAM.exe [SECONDS]
#include <initguid.h>
// (initguid.h first: the interfaces' IDs are defined here.)
#include <ole2.h>
#include <uiautomation.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The first conversion measures, the second fills. With length -1 the text runs to its terminating
// zero, which is counted too: L"é" measures 3 bytes, and 2 remain once the zero is dropped. With a
// given length no zero is added, and a length of 0 gives an empty string.
std::string utf8(const wchar_t* text, int length = -1) {
  if (text == nullptr) {
    return {};
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  if (length < 0 && !out.empty()) {
    out.pop_back();  // the terminating zero
  }
  return out;
}

// Takes over the string and frees it, so the caller must not use it afterwards. A null string
// gives empty text, and SysFreeString accepts null.
std::string fromBstr(BSTR text) {
  std::string out = utf8(text, text != nullptr ? static_cast<int>(SysStringLen(text)) : 0);
  SysFreeString(text);
  return out;
}

// One line for text of any kind: line breaks shown as \n.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Carriage returns are dropped, so a Windows line break, "\r\n", shows as a single \n.
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Types not listed give "other", as does the 0 that remains when an element does not tell its
// type, so a printed line has a word in this place either way.
const char* typeName(CONTROLTYPEID type) {
  switch (type) {
    case UIA_ButtonControlTypeId:
      return "button";
    case UIA_CheckBoxControlTypeId:
      return "checkbox";
    case UIA_DataItemControlTypeId:
      return "dataitem";
    case UIA_EditControlTypeId:
      return "edit";
    case UIA_GroupControlTypeId:
      return "group";
    case UIA_HeaderControlTypeId:
      return "header";
    case UIA_HeaderItemControlTypeId:
      return "headeritem";
    case UIA_ImageControlTypeId:
      return "image";
    case UIA_ListControlTypeId:
      return "list";
    case UIA_ListItemControlTypeId:
      return "listitem";
    case UIA_MenuBarControlTypeId:
      return "menubar";
    case UIA_MenuControlTypeId:
      return "menu";
    case UIA_MenuItemControlTypeId:
      return "menuitem";
    case UIA_PaneControlTypeId:
      return "pane";
    case UIA_RadioButtonControlTypeId:
      return "radiobutton";
    case UIA_ScrollBarControlTypeId:
      return "scrollbar";
    case UIA_TableControlTypeId:
      return "table";
    case UIA_TextControlTypeId:
      return "text";
    case UIA_TitleBarControlTypeId:
      return "titlebar";
    case UIA_ToolBarControlTypeId:
      return "toolbar";
    case UIA_WindowControlTypeId:
      return "window";
    case UIA_CustomControlTypeId:
      return "custom";
    default:
      return "other";
  }
}

// Holds one COM reference and releases it at the end of the scope. Copying is forbidden because
// two holders would release the same reference twice. out() hands the bare pointer to a call that
// fills it and releases nothing, so use it only on an empty holder.
template <typename T>
struct Released {
  T* p = nullptr;
  Released() = default;
  Released(const Released&) = delete;
  Released& operator=(const Released&) = delete;
  ~Released() {
    if (p != nullptr) {
      p->Release();
    }
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Both pointers are obtained and released in main(); print() only borrows them.
struct Client {
  IUIAutomation* automation = nullptr;
  IUIAutomationCondition* everything = nullptr;
  int elements = 0;

  // Prints the element first and then its children, each one level deeper, so the depth at the
  // start of a line is enough to rebuild the tree. The element remains the caller's to release.
  void print(IUIAutomationElement* element, int depth) {
    ++elements;
    CONTROLTYPEID type = 0;
    element->get_CurrentControlType(&type);
    BSTR name = nullptr;
    element->get_CurrentName(&name);
    std::string line =
        std::to_string(depth) + " " + typeName(type) + " \"" + oneLine(fromBstr(name)) + "\"";
    RECT rect{};
    if (SUCCEEDED(element->get_CurrentBoundingRectangle(&rect))) {
      // The rectangle comes as edges and is printed as position and size: left 100 and right 340
      // give a width of 240.
      line += " rect=" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
              std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top);
    }

    Released<IUIAutomationValuePattern> value;
    // Success alone does not prove that the element has the pattern, since the pointer may still
    // be null; hence both checks, here and for the patterns below.
    if (SUCCEEDED(element->GetCurrentPatternAs(UIA_ValuePatternId, IID_IUIAutomationValuePattern,
                                               reinterpret_cast<void**>(value.out()))) &&
        value) {
      BSTR text = nullptr;
      if (SUCCEEDED(value->get_CurrentValue(&text))) {
        line += " value=\"" + oneLine(fromBstr(text)) + "\"";
      }
    }
    Released<IUIAutomationTogglePattern> toggle;
    if (SUCCEEDED(element->GetCurrentPatternAs(UIA_TogglePatternId, IID_IUIAutomationTogglePattern,
                                               reinterpret_cast<void**>(toggle.out()))) &&
        toggle) {
      ToggleState state = ToggleState_Indeterminate;
      if (SUCCEEDED(toggle->get_CurrentToggleState(&state))) {
        line += state == ToggleState_On    ? " toggle=on"
                : state == ToggleState_Off ? " toggle=off"
                                           : " toggle=mixed";
      }
    }
    Released<IUIAutomationGridPattern> grid;
    if (SUCCEEDED(element->GetCurrentPatternAs(UIA_GridPatternId, IID_IUIAutomationGridPattern,
                                               reinterpret_cast<void**>(grid.out()))) &&
        grid) {
      // A count that cannot be read stays 0, so the grid is still reported.
      int rows = 0;
      int columns = 0;
      grid->get_CurrentRowCount(&rows);
      grid->get_CurrentColumnCount(&columns);
      line += " grid=" + std::to_string(rows) + "x" + std::to_string(columns);
    }
    Released<IUIAutomationInvokePattern> invoke;
    if (SUCCEEDED(element->GetCurrentPatternAs(UIA_InvokePatternId, IID_IUIAutomationInvokePattern,
                                               reinterpret_cast<void**>(invoke.out()))) &&
        invoke) {
      line += " invoke";
    }
    std::printf("%s\n", line.c_str());
    // Output to a pipe is buffered in blocks; flushing per line lets the reader keep what was
    // found so far if this program is stopped halfway.
    std::fflush(stdout);

    // (Wine's UI Automation has no tree walkers; a search of the children
    // gives the same elements.)
    Released<IUIAutomationElementArray> children;
    // The search covers direct children only, as deeper elements are reached by the recursion. An
    // element whose children cannot be listed is treated as having none.
    if (FAILED(element->FindAll(TreeScope_Children, everything, children.out())) || !children) {
      return;
    }
    int count = 0;
    children->get_Length(&count);
    for (int i = 0; i < count; ++i) {
      // The holder lives for one round of the loop, so the child's reference lasts until its whole
      // subtree is printed.
      Released<IUIAutomationElement> child;
      if (SUCCEEDED(children->GetElement(i, child.out())) && child) {
        print(child.p, depth + 1);
      }
    }
  }
};

// Passed through EnumWindows to collect(), which compares with `program` and adds to `found`.
struct Windows {
  std::wstring program;  // the program's file name, in lower case
  std::vector<HWND> found;
};

std::wstring lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The file name of the program a window belongs to.
std::wstring programOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // The limited right is enough to ask for the program's path and is granted for more processes
  // than the full query right. If the process cannot be opened, the name is empty and matches no
  // named program.
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) {
    return {};
  }
  wchar_t path[MAX_PATH * 4];
  // Goes in as the buffer's capacity, 4 * 260 = 1040 characters, and comes back as the path's
  // length without the terminating zero.
  DWORD size = MAX_PATH * 4;
  std::wstring name;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) {
    name.assign(path, size);
    // "C:\Games\Foo.EXE" is cut to "Foo.EXE" and returned as "foo.exe", the form in which main()
    // stores the name looked for.
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
      name.erase(0, slash + 1);
    }
  }
  CloseHandle(process);
  return lower(name);
}

// Visibility is tested first, which spares opening a process for hidden windows. TRUE keeps the
// enumeration going, so all matching windows are collected, not just the first.
BOOL CALLBACK collect(HWND window, LPARAM data) {
  auto* windows = reinterpret_cast<Windows*>(data);
  if (IsWindowVisible(window) && programOf(window) == windows->program) {
    windows->found.push_back(window);
  }
  return TRUE;
}

// The counterpart of utf8() for zero-terminated text: the measured size includes the zero, which
// is dropped at the end.
std::wstring wide(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(size > 0 ? size : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
  if (!out.empty()) {
    out.pop_back();
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: uia_client.exe PROGRAM.exe [SECONDS]\n");
    return 1;
  }
  Windows windows;
  windows.program = lower(wide(argv[1]));
  // atoi gives 0 for text that is not a number; the loop below then does not run at all and the
  // program exits with 2.
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  Client client;

  // Ten tries a second: 30 seconds make 300 tries, plus the time the enumerations take. The search
  // ends with the first round that finds something, so no window is listed twice and those opened
  // later are not read.
  for (int tries = 0; tries < seconds * 10 && windows.found.empty(); ++tries) {
    EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
    if (windows.found.empty()) {
      Sleep(100);
    }
  }
  if (windows.found.empty()) {
    std::fprintf(stderr, "uia_client: no visible window of %s\n", argv[1]);
    return 2;
  }

  // This thread runs no message loop, which a single-threaded apartment would need, so it joins
  // the multithreaded one.
  HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(result)) {
    std::fprintf(stderr, "uia_client: CoInitializeEx failed: 0x%08lx\n", result);
    return 1;
  }
  result = CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                            reinterpret_cast<void**>(&client.automation));
  if (FAILED(result)) {
    std::fprintf(stderr, "uia_client: CoCreateInstance(CUIAutomation) failed: 0x%08lx\n", result);
    return 1;
  }
  // A condition that holds for every element; print() needs it because FindAll does not work
  // without one.
  result = client.automation->CreateTrueCondition(&client.everything);
  if (FAILED(result) || client.everything == nullptr) {
    std::fprintf(stderr, "uia_client: no condition: 0x%08lx\n", result);
    return 1;
  }
  // A window that cannot be read, perhaps closed since it was found, sets the exit code to 1 but
  // does not keep the others from being printed.
  int status = 0;
  for (HWND window : windows.found) {
    std::printf("window\n");
    IUIAutomationElement* element = nullptr;
    result = client.automation->ElementFromHandle(window, &element);
    if (FAILED(result) || element == nullptr) {
      std::fprintf(stderr, "uia_client: ElementFromHandle failed: 0x%08lx\n", result);
      status = 1;
      continue;
    }
    client.print(element, 0);
    element->Release();
  }
  // The interfaces have to be released before CoUninitialize, which may unload the library their
  // code lives in.
  client.everything->Release();
  client.automation->Release();
  CoUninitialize();
  return status;
}
