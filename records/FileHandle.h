#pragma once

#include <cstdint>
#include <utility>

namespace vkn {

// An open file of the operating system (a descriptor, or a HANDLE on
// Windows), closed when the object goes. Closing also gives up any lock the
// file holds.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(std::intptr_t native) : native_(native) {}
  ~FileHandle() { close(); }
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      close();
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool isOpen() const { return native_ != kNone; }
  std::intptr_t native() const { return native_; }
  void close();

 private:
  // -1 is both the invalid descriptor and INVALID_HANDLE_VALUE.
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t native_ = kNone;
};

}  // namespace vkn
