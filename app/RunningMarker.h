#pragma once

namespace vkn {

// Marks, for as long as it lives, that the game runs: on Windows a named
// mutex in the user's session (VKN_RUNNING_MARKER), which the installer and
// the uninstaller look for before they touch the program's files (a running
// program's files can be neither replaced nor removed). The system drops it
// when the program ends, however it ends. Elsewhere it marks nothing.
class RunningMarker {
 public:
  RunningMarker();
  ~RunningMarker();
  RunningMarker(const RunningMarker&) = delete;
  RunningMarker& operator=(const RunningMarker&) = delete;

  // Whether the mark is made (false off Windows, or if the system refused).
  bool isSet() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace vkn
