#include "PendingRounds.h"

#include <QCoreApplication>

#include "RecordsFile.h"

namespace vkn {

PendingRounds::PendingRounds(RecordsFile& records, QObject* parent)
    : QObject(parent), records_(records) {
  timer_.setInterval(kRetryEvery);
  connect(&timer_, &QTimer::timeout, this, &PendingRounds::retry);
  timer_.start();
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          &PendingRounds::finish);
}

void PendingRounds::retry() {
  if (records_.pendingRounds() > 0) {
    records_.bookPending(RecordsLock::Wait::No);
  }
}

void PendingRounds::finish() {
  timer_.stop();
  if (records_.pendingRounds() > 0) {
    records_.bookPending(RecordsLock::Wait::Yes);
  }
}

}  // namespace vkn
