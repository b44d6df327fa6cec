#include "PendingRounds.h"

#include <QCoreApplication>

#include "RecordsFile.h"

namespace vkn {

PendingRounds::PendingRounds(RecordsFile& records, QObject* parent, std::function<void()> afterTry)
    : QObject(parent), records_(records), afterTry_(std::move(afterTry)) {
  timer_.setInterval(kRetryEvery);
  connect(&timer_, &QTimer::timeout, this, &PendingRounds::retry);
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &PendingRounds::finish);
  // Rounds other copies kept as they ended, and an update a crashed copy
  // left, are booked and finished as the game starts, if the lock is free.
  records_.bookPending(RecordsLock::Wait::No);
  tried();
}

void PendingRounds::update() {
  if (records_.pendingRounds() == 0) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

void PendingRounds::retry() {
  if (records_.pendingRounds() > 0) {
    records_.bookPending(RecordsLock::Wait::No);
    tried();
  }
  update();
}

void PendingRounds::finish() {
  timer_.stop();
  if (records_.pendingRounds() > 0 && !records_.bookPending(RecordsLock::Wait::Yes)) {
    records_.keepPending();  // for the next copy that takes the lock
  }
}

void PendingRounds::tried() {
  if (afterTry_) {
    afterTry_();
  }
}

}  // namespace vkn
