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

// A lock of the system's that is an object of its own, apart from the file it
// guards: on Windows a named mutex, with a token beside it that keeps a
// second lock in the same thread out (a mutex lets its owner in again).
// Released and closed when the object goes. Where the lock is taken on the
// open file itself (POSIX), it stays empty.
class LockHandle {
 public:
  LockHandle() = default;
  LockHandle(std::intptr_t mutex, std::intptr_t token) : mutex_(mutex), token_(token) {}
  ~LockHandle() { close(); }
  LockHandle(LockHandle&& other) noexcept
      : mutex_(std::exchange(other.mutex_, kNone)),
        token_(std::exchange(other.token_, kNone)),
        held_(std::exchange(other.held_, false)) {}
  LockHandle& operator=(LockHandle&& other) noexcept {
    if (this != &other) {
      close();
      mutex_ = std::exchange(other.mutex_, kNone);
      token_ = std::exchange(other.token_, kNone);
      held_ = std::exchange(other.held_, false);
    }
    return *this;
  }
  LockHandle(const LockHandle&) = delete;
  LockHandle& operator=(const LockHandle&) = delete;

  bool isOpen() const { return mutex_ != kNone; }
  std::intptr_t mutex() const { return mutex_; }
  std::intptr_t token() const { return token_; }
  // Whether this object holds the lock; closing then releases it first.
  bool held() const { return held_; }
  void setHeld() { held_ = true; }
  void close();

 private:
  // Windows' named objects are null when there are none.
  static constexpr std::intptr_t kNone = 0;
  std::intptr_t mutex_ = kNone;
  std::intptr_t token_ = kNone;
  bool held_ = false;
};

}  // namespace vkn
