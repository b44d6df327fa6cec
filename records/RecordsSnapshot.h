#pragma once

#include <QString>
#include <array>
#include <optional>

#include "FileHandle.h"
#include "RecordEntry.h"
#include "RecordsFileLayer.h"

namespace vkn {

// An open records file, read a record at a time as it is asked for: only the
// records a reader looks at are ever read, through a few small blocks kept
// in memory, so a file of any size opens at once in the same little memory.
// On POSIX the file stays open, so a reader keeps seeing the file it opened
// even after another copy has put a new one in its place. Where an open file
// cannot be replaced (Windows), the file is closed after each read and opened
// again by `path` for the next block; the count stays as first read, and the
// blocks already read stay readable when the file is gone.
class RecordsSnapshot {
 public:
  RecordsSnapshot(FileHandle file, qint64 size, QString path, RecordsFileLayer& layer);

  // The number of whole records; an incomplete tail is not a record.
  qint64 count() const { return count_; }
  // Record `index` (0 <= index < count()); nothing when it cannot be read.
  std::optional<TRecordEntry> record(qint64 index) const;

 private:
  static constexpr qint64 kBlockRecords = 64;
  static constexpr int kBlocks = 8;
  struct Block {
    qint64 first = -1;  // the first record it holds; -1: none
    std::array<char, kBlockRecords * kRecordSize> bytes{};
  };

  const Block* load(qint64 index) const;
  bool read(qint64 offset, char* data, qint64 size) const;
  // Closes the file between reads where it must not stay open.
  void doneReading() const;

  mutable FileHandle file_;
  QString path_;
  qint64 count_ = 0;
  RecordsFileLayer& layer_;
  mutable std::array<Block, kBlocks> blocks_{};
  mutable int nextBlock_ = 0;
};

}  // namespace vkn
