#include "RunningMarker.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vkn {

#ifdef _WIN32
// Several copies of the game may run at once: each opens the same mutex and
// none waits for it; it exists while any of them runs.
RunningMarker::RunningMarker() : handle_(CreateMutexW(nullptr, FALSE, L"" VKN_RUNNING_MARKER)) {}

RunningMarker::~RunningMarker() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
  }
}
#else
RunningMarker::RunningMarker() = default;
RunningMarker::~RunningMarker() = default;
#endif

}  // namespace vkn
