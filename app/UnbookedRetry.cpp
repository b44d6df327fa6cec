#include "UnbookedRetry.h"

#include <QCoreApplication>

#include "RecordsFile.h"

namespace vkn {

UnbookedRetry::UnbookedRetry(RecordsFile& records, QObject* parent, std::function<void()> afterTry)
    : QObject(parent), records_(records), afterTry_(std::move(afterTry)) {
  timer_.setInterval(kRetryEvery);
  connect(&timer_, &QTimer::timeout, this, &UnbookedRetry::retry);
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &UnbookedRetry::finish);
  // Rounds other copies kept as they ended, and an update a crashed copy
  // left, are booked and finished as the game starts, if the lock is free.
  records_.bookUnbooked(RecordsLock::Wait::No);
  tried();
}

void UnbookedRetry::update() {
  if (records_.unbookedRounds() == 0) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

void UnbookedRetry::retry() {
  if (records_.unbookedRounds() > 0) {
    records_.bookUnbooked(RecordsLock::Wait::No);
    tried();
  }
  update();
}

void UnbookedRetry::finish() {
  timer_.stop();
  if (records_.unbookedRounds() > 0 && !records_.bookUnbooked(RecordsLock::Wait::Yes)) {
    records_.keepUnbooked();  // for the next copy that takes the lock
  }
}

void UnbookedRetry::tried() {
  if (afterTry_) {
    afterTry_();
  }
}

}  // namespace vkn
