#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

#include "RoundResult.h"

namespace vkn {

// What an update does to the records file, fed the old file front to back.
class RecordsEdit {
 public:
  virtual ~RecordsEdit() = default;

  // Whether the old records are kept (and so read and passed to edit()).
  virtual bool keepsRecords() const = 0;
  // Forgets what edit() has seen, for a second pass over the same file.
  virtual void restart() = 0;
  // Changes `count` whole records, in file order, where they lie; true if
  // any byte changed.
  virtual bool edit(char* records, std::size_t count) = 0;
  // What follows the last whole record once all have been edited, given the
  // bytes of an incomplete last record, if any.
  virtual QByteArray ending(QByteArrayView tail) const = 0;
};

// Books a round. The names are in their stored form (storedName). Every
// record whose name equals a player's gets that player's result; a record
// both players share gets both. A name no record bears is appended, player
// 1's first; an append replaces the incomplete tail of a file, if any, which
// is otherwise kept. Every byte not named here stays as it was. Counters wrap
// around at 2^31 rather than overflow. `outcome` must not be None.
class RoundBooking final : public RecordsEdit {
 public:
  RoundBooking(RoundResult outcome, QByteArray name1, QByteArray name2);

  bool keepsRecords() const override { return true; }
  void restart() override { found1_ = found2_ = false; }
  bool edit(char* records, std::size_t count) override;
  QByteArray ending(QByteArrayView tail) const override;

 private:
  QByteArray name1_;
  QByteArray name2_;
  std::size_t counter1_;
  std::size_t counter2_;
  bool found1_ = false;
  bool found2_ = false;
};

// The reset: the one record of player 1's initial name, 0, 0, 0.
class RecordsReset final : public RecordsEdit {
 public:
  bool keepsRecords() const override { return false; }
  void restart() override {}
  bool edit(char*, std::size_t) override { return false; }
  QByteArray ending(QByteArrayView) const override;
};

// The file's contents after the reset.
QByteArray recordsAfterReset();

}  // namespace vkn
