#include "RecordsUpdate.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "Players.h"
#include "RecordEntry.h"

namespace vkn {

namespace {

struct Counters {
  std::size_t player1;
  std::size_t player2;
};

Counters countersFor(RoundResult outcome) {
  switch (outcome) {
    case RoundResult::Player1Won:
      return {kWinsOffset, kLossesOffset};
    case RoundResult::Player2Won:
      return {kLossesOffset, kWinsOffset};
    case RoundResult::Draw:
    case RoundResult::None:
      break;
  }
  return {kDrawsOffset, kDrawsOffset};
}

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

void appendRecord(QByteArray& contents, QByteArrayView name, std::size_t counter) {
  const TRecordEntry entry =
      makeRecord(name, counter == kWinsOffset ? 1 : 0, counter == kLossesOffset ? 1 : 0,
                 counter == kDrawsOffset ? 1 : 0);
  const auto at = contents.size();
  contents.resize(at + static_cast<qsizetype>(kRecordSize));
  encodeRecord(entry, MutableRecordBytes(contents.data() + at, kRecordSize));
}

}  // namespace

QByteArray recordsAfterRound(QByteArray contents, RoundResult outcome, QByteArrayView name1,
                             QByteArrayView name2) {
  assert(outcome != RoundResult::None);
  const Counters counters = countersFor(outcome);
  const auto count = static_cast<std::size_t>(contents.size()) / kRecordSize;

  // The one pass over every record of the file: plain byte compares, the
  // length byte first.
  bool found1 = false;
  bool found2 = false;
  char* record = contents.data();
  for (std::size_t i = 0; i < count; ++i, record += kRecordSize) {
    const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(record[0]), kNameCapacity);
    if (namesEqual(record + 1, length, name1)) {
      addOne(record + counters.player1);
      found1 = true;
    }
    if (namesEqual(record + 1, length, name2)) {
      addOne(record + counters.player2);
      found2 = true;
    }
  }

  if (!found1 || !found2) {
    contents.truncate(static_cast<qsizetype>(count * kRecordSize));
    if (!found1) {
      appendRecord(contents, name1, counters.player1);
    }
    if (!found2) {
      appendRecord(contents, name2, counters.player2);
    }
  }
  return contents;
}

QByteArray recordsAfterReset() {
  QByteArray contents(static_cast<qsizetype>(kRecordSize), '\0');
  encodeRecord(makeRecord(QByteArrayView(Player1DefaultName), 0, 0, 0),
               MutableRecordBytes(contents.data(), kRecordSize));
  return contents;
}

}  // namespace vkn
