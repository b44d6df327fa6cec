/*
 * Serves single decoded records out of the file through a small ring of cached blocks. record()
 * checks the index and load() finds the block or fills the next slot, with read() reopening a
 * closed file by its path. The const methods change this shared cache, so a block pointer from
 * load() holds only until a later load() reuses its slot.
 */
#include "RecordsSnapshot.h"

#include <algorithm>

namespace vkn {

RecordsSnapshot::RecordsSnapshot(FileHandle file, qint64 size, QString path,
                                 RecordsFileLayer& layer)
    : file_(std::move(file)), path_(std::move(path)), count_(wholeRecords(size)), layer_(layer) {
  if (count_ == 0) {
    doneReading();
  }
}

std::optional<TRecordEntry> RecordsSnapshot::record(qint64 index) const {
  if (index < 0 || index >= count_) {
    return std::nullopt;
  }
  const Block* block = load(index);
  if (!block) {
    return std::nullopt;
  }
  const auto at = static_cast<std::size_t>(recordOffset(index - block->first));
  return decodeRecord(RecordBytes(block->bytes.data() + at, kRecordSize));
}

const RecordsSnapshot::Block* RecordsSnapshot::load(qint64 index) const {
  // Rounds down to the block's start: index 130 gives 128, and record() then decodes the third
  // record of that block.
  const qint64 first = index - index % kBlockRecords;
  for (const Block& block : blocks_) {
    if (block.first == first) {
      return &block;
    }
  }
  // The blocks are reused in turn: a view asks for the rows on screen, which
  // lie in one or two neighbouring blocks.
  Block& block = blocks_[static_cast<std::size_t>(nextBlock_)];
  nextBlock_ = (nextBlock_ + 1) % kBlocks;
  // Marked empty first, because a failed read may leave the slot half overwritten and it must not
  // match later.
  block.first = -1;
  const qint64 records = std::min(kBlockRecords, count_ - first);
  const bool done = read(recordOffset(first), block.bytes.data(), recordOffset(records));
  // Runs before the result is looked at, so a failed read does not keep the file open either.
  doneReading();
  if (!done) {
    return nullptr;
  }
  block.first = first;
  return &block;
}

bool RecordsSnapshot::read(qint64 offset, char* data, qint64 size) const {
  if (!file_.isOpen() && layer_.openExisting(path_, false, file_) != FileError::None) {
    return false;
  }
  return layer_.readFully(file_, offset, data, size);
}

void RecordsSnapshot::doneReading() const {
  if (layer_.openFileBlocksReplace()) {
    file_.close();
  }
}

}  // namespace vkn
