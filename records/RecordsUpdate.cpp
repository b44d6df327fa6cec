/*
 * Works out the two edits of a records file, a round's result and the reset, on raw record bytes.
 * RoundBooking picks each player's counter when built; edit() then adds to matching records and
 * notes which names it met, and ending() makes records for the rest. So ending() counts on edit()
 * having seen the whole file since the last restart().
 */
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
  // A counter of 2147483647 is stored as -2147483648.
  writeInt32LE(counter, static_cast<std::int32_t>(value));
}

// An empty view may hold a null pointer, which memcmp must not be given, so two empty names match
// without it.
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

RoundBooking::RoundBooking(RoundResult outcome, QByteArray name1, QByteArray name2)
    : name1_(std::move(name1)), name2_(std::move(name2)) {
  assert(outcome != RoundResult::None);
  switch (outcome) {
    case RoundResult::Player1Won:
      counter1_ = kWinsOffset;
      counter2_ = kLossesOffset;
      break;
    case RoundResult::Player2Won:
      counter1_ = kLossesOffset;
      counter2_ = kWinsOffset;
      break;
    case RoundResult::Draw:
    case RoundResult::None:
      counter1_ = kDrawsOffset;
      counter2_ = kDrawsOffset;
      break;
  }
}

bool RoundBooking::edit(char* records, std::size_t count) {
  // Plain byte compares, the length byte first.
  bool changed = false;
  for (char* record = records; record != records + count * kRecordSize; record += kRecordSize) {
    // A length byte above kNameCapacity is cut to it, so the compare stays inside the name field.
    const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(record[0]), kNameCapacity);
    if (namesEqual(record + 1, length, name1_)) {
      addOne(record + counter1_);
      found1_ = changed = true;
    }
    // Not an else: with equal names, a won round adds both a win and a loss here.
    if (namesEqual(record + 1, length, name2_)) {
      addOne(record + counter2_);
      found2_ = changed = true;
    }
  }
  return changed;
}

QByteArray RoundBooking::ending(QByteArrayView tail) const {
  if (found1_ && found2_) {
    return tail.toByteArray();
  }
  // The tail is left out, since a new record must start on a record boundary to be read back.
  QByteArray appended;
  if (!found1_) {
    appended += newRecord(name1_, counter1_);
  }
  if (!found2_) {
    appended += newRecord(name2_, counter2_);
  }
  return appended;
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
