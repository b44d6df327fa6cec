#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <vector>

#include "RecordEntry.h"
#include "RoundResult.h"

namespace vkn {

// A finished round to be booked: its result and the players' names in their
// stored forms (storedName).
struct UnbookedRound {
  RoundResult outcome = RoundResult::None;
  QByteArray name1;
  QByteArray name2;
};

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
  // How many rounds the edit books; 0 for the reset.
  virtual std::size_t rounds() const = 0;
};

// Books rounds, one after the other, in one pass: the file ends as booking
// each round on its own, in order, would leave it. For each round: every
// record whose name equals a player's gets that player's result; a record
// both players share gets both. A name no record bears yet (counting those
// the earlier rounds appended) is appended, player 1's first; an append
// replaces the incomplete tail of a file, if any, which is otherwise kept.
// Every byte not named here stays as it was. Counters wrap around at 2^31
// rather than overflow. No outcome may be None.
class RoundBooking final : public RecordsEdit {
 public:
  explicit RoundBooking(std::vector<UnbookedRound> rounds);
  RoundBooking(RoundResult outcome, QByteArray name1, QByteArray name2);

  bool keepsRecords() const override { return true; }
  void restart() override;
  bool edit(char* records, std::size_t count) override;
  QByteArray ending(QByteArrayView tail) const override;
  std::size_t rounds() const override { return rounds_.size(); }

 private:
  struct Round {
    QByteArray name1;
    QByteArray name2;
    Counter counter1;
    Counter counter2;
    bool found1 = false;  // in the records passed to edit()
    bool found2 = false;
  };
  // Counts round `round` in the records that match, as edit() does.
  static bool count(Round& round, char* records, std::size_t size);

  std::vector<Round> rounds_;
};

// The reset: the one record of player 1's initial name, 0, 0, 0.
class RecordsReset final : public RecordsEdit {
 public:
  bool keepsRecords() const override { return false; }
  void restart() override {}
  bool edit(char*, std::size_t) override { return false; }
  QByteArray ending(QByteArrayView) const override;
  std::size_t rounds() const override { return 0; }
};

// The one record the reset leaves: player 1's initial name, 0, 0, 0.
TRecordEntry resetRecord();
// The file's contents after the reset.
QByteArray recordsAfterReset();

}  // namespace vkn
