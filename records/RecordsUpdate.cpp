#include "RecordsUpdate.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "Players.h"
#include "RecordEntry.h"

namespace vkn {

namespace {

void addOne(char* counter) {
  // Unsigned arithmetic: a damaged file may hold 2^31 - 1, and the sum must
  // wrap, not be undefined.
  const auto value = static_cast<std::uint32_t>(readInt32LE(counter)) + 1u;
  writeInt32LE(counter, static_cast<std::int32_t>(value));
}

bool namesEqual(const char* stored, std::size_t length, QByteArrayView name) {
  return length == static_cast<std::size_t>(name.size()) &&
         (length == 0 || std::memcmp(stored, name.data(), length) == 0);
}

QByteArray newRecord(QByteArrayView name, std::size_t counter) {
  QByteArray bytes(static_cast<qsizetype>(kRecordSize), '\0');
  encodeRecord(makeRecord(name, counter == kWinsOffset ? 1 : 0, counter == kLossesOffset ? 1 : 0,
                          counter == kDrawsOffset ? 1 : 0),
               MutableRecordBytes(bytes.data(), kRecordSize));
  return bytes;
}

}  // namespace

RoundBooking::RoundBooking(std::vector<PendingRound> rounds) {
  rounds_.reserve(rounds.size());
  for (PendingRound& round : rounds) {
    assert(round.outcome != RoundResult::None);
    std::size_t counter1 = kDrawsOffset;
    std::size_t counter2 = kDrawsOffset;
    if (round.outcome == RoundResult::Player1Won) {
      counter1 = kWinsOffset;
      counter2 = kLossesOffset;
    } else if (round.outcome == RoundResult::Player2Won) {
      counter1 = kLossesOffset;
      counter2 = kWinsOffset;
    }
    rounds_.push_back({std::move(round.name1), std::move(round.name2), counter1, counter2});
  }
}

RoundBooking::RoundBooking(RoundResult outcome, QByteArray name1, QByteArray name2)
    : RoundBooking(std::vector<PendingRound>{{outcome, std::move(name1), std::move(name2)}}) {}

void RoundBooking::restart() {
  for (Round& round : rounds_) {
    round.found1 = round.found2 = false;
  }
}

bool RoundBooking::count(Round& round, char* records, std::size_t size) {
  // Plain byte compares, the length byte first.
  bool changed = false;
  for (char* record = records; record != records + size * kRecordSize; record += kRecordSize) {
    const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(record[0]), kNameCapacity);
    if (namesEqual(record + 1, length, round.name1)) {
      addOne(record + round.counter1);
      round.found1 = changed = true;
    }
    if (namesEqual(record + 1, length, round.name2)) {
      addOne(record + round.counter2);
      round.found2 = changed = true;
    }
  }
  return changed;
}

bool RoundBooking::edit(char* records, std::size_t count) {
  // The counters of a record the file holds move by every round that names
  // it, whatever the order; only the appends depend on it (see ending()).
  bool changed = false;
  for (Round& round : rounds_) {
    changed = RoundBooking::count(round, records, count) || changed;
  }
  return changed;
}

QByteArray RoundBooking::ending(QByteArrayView tail) const {
  // The appended records, round by round: a later round counts in the ones
  // an earlier round appended, as it would had that round been booked first.
  QByteArray appended;
  for (Round round : rounds_) {
    const bool inFile1 = round.found1;
    const bool inFile2 = round.found2;
    round.found1 = round.found2 = false;
    count(round, appended.data(), static_cast<std::size_t>(appended.size()) / kRecordSize);
    const bool found1 = inFile1 || round.found1;
    const bool found2 = inFile2 || round.found2;
    if (!found1) {
      appended += newRecord(round.name1, round.counter1);
    }
    if (!found2) {
      appended += newRecord(round.name2, round.counter2);
    }
  }
  return appended.isEmpty() ? tail.toByteArray() : appended;
}

QByteArray RecordsReset::ending(QByteArrayView) const {
  return recordsAfterReset();
}

QByteArray recordsAfterReset() {
  QByteArray contents(static_cast<qsizetype>(kRecordSize), '\0');
  encodeRecord(makeRecord(QByteArrayView(Player1DefaultName), 0, 0, 0),
               MutableRecordBytes(contents.data(), kRecordSize));
  return contents;
}

}  // namespace vkn
