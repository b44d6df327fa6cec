/*
 * Turns finished rounds, or a reset, into changes to the bytes of the records file. The caller
 * passes the whole records through edit(), which counts results in place and notes which names it
 * met, and then asks ending() for the bytes that follow. ending() relies on those notes, so it
 * must come after the last edit() of a pass, and restart() must come before another pass.
 */
#include "RecordsUpdate.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "RecordEntry.h"
#include "Shown.h"

namespace vkn {

namespace {

QByteArray newRecord(QByteArrayView name, Counter counter) {
  TRecordEntry entry = makeRecord(name, 0, 0, 0);
  countOne(entry, counter);
  return encodedRecord(entry);
}

}  // namespace

RoundBooking::RoundBooking(std::vector<UnbookedRound> rounds) {
  rounds_.reserve(rounds.size());
  for (UnbookedRound& round : rounds) {
    assert(round.outcome != RoundResult::None);
    // Both counters start as draws, and the two branches below change them for a win.
    Counter counter1 = Counter::Draws;
    Counter counter2 = Counter::Draws;
    if (round.outcome == RoundResult::Player1Won) {
      counter1 = Counter::Wins;
      counter2 = Counter::Losses;
    } else if (round.outcome == RoundResult::Player2Won) {
      counter1 = Counter::Losses;
      counter2 = Counter::Wins;
    }
    rounds_.push_back({std::move(round.name1), std::move(round.name2), counter1, counter2});
  }
}

RoundBooking::RoundBooking(RoundResult outcome, QByteArray name1, QByteArray name2)
    : RoundBooking(std::vector<UnbookedRound>{{outcome, std::move(name1), std::move(name2)}}) {}

void RoundBooking::restart() {
  for (Round& round : rounds_) {
    round.found1 = round.found2 = false;
  }
}

// `size` is a number of records, not of bytes. The found flags are only ever set here, so they add
// up over successive buffers.
bool RoundBooking::count(Round& round, char* records, std::size_t size) {
  bool changed = false;
  for (std::size_t index = 0; index < size; ++index) {
    const MutableRecordBytes bytes(records + index * kRecordSize, kRecordSize);
    const QByteArrayView name = nameBytesOf(bytes);
    const bool player1 = name == round.name1;
    const bool player2 = name == round.name2;
    if (!player1 && !player2) {
      continue;
    }
    TRecordEntry entry = decodeRecord(bytes);
    if (player1) {
      countOne(entry, round.counter1);
      round.found1 = true;
    }
    // Not an else: when both players have one name, a record with 3 wins and 1 loss becomes 4 and
    // 2.
    if (player2) {
      countOne(entry, round.counter2);
      round.found2 = true;
    }
    encodeRecord(entry, bytes);
    changed = true;
  }
  return changed;
}

bool RoundBooking::edit(char* records, std::size_t count) {
  // The counters of a record the file holds move by every round that names
  // it, whatever the order; only the appends depend on it (see ending()).
  bool changed = false;
  for (Round& round : rounds_) {
    // count() stands on the left of the || so that it runs for every round, even after an earlier
    // one changed something.
    changed = RoundBooking::count(round, records, count) || changed;
  }
  return changed;
}

QByteArray RoundBooking::ending(QByteArrayView tail) const {
  // The appended records, round by round: a later round counts in the ones
  // an earlier round appended, as it would had that round been booked first.
  QByteArray appended;
  // Each round is a copy, so the flags edit() gathered stay as they are and ending() can be called
  // again.
  for (Round round : rounds_) {
    const bool inFile1 = round.found1;
    const bool inFile2 = round.found2;
    round.found1 = round.found2 = false;
    // On an empty file, A beating B appends both; if B then beats A, this finds both records, each
    // ends with 1 win and 1 loss, and nothing more is appended.
    count(round, appended.data(), static_cast<std::size_t>(wholeRecords(appended.size())));
    const bool found1 = inFile1 || round.found1;
    const bool found2 = inFile2 || round.found2;
    if (!found1) {
      appended += newRecord(round.name1, round.counter1);
    }
    if (!found2) {
      appended += newRecord(round.name2, round.counter2);
    }
  }
  // With nothing to append, the incomplete tail goes back unchanged; otherwise the appended
  // records take its place.
  return appended.isEmpty() ? tail.toByteArray() : appended;
}

QByteArray RecordsReset::ending(QByteArrayView) const {
  return recordsAfterReset();
}

TRecordEntry resetRecord() {
  return makeRecord(QByteArrayView(shown::Player1Name), 0, 0, 0);
}

QByteArray recordsAfterReset() {
  return encodedRecord(resetRecord());
}

}  // namespace vkn
