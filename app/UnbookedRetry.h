#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace vkn {

class RecordsFile;

// The retry of unbooked rounds, those that could not be booked when they
// ended (the records file keeps them, see RecordsFile::save): every few
// seconds while one waits, and never else, so an idle game never wakes;
// without waiting for another copy's lock, so the window never waits for a
// retry; and once more, waiting as the end of a round does, as the game
// ends. A round still unbooked after that is kept in a file beside the
// records for the next copy that takes the lock (RecordsFile::keepUnbooked).
// As it is made, it books what other copies kept. After each try
// `afterTry`, if given, runs (the game tells the player what the records
// met). The records file must outlive this object.
class UnbookedRetry final : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kRetryEvery{3000};

  UnbookedRetry(RecordsFile& records, QObject* parent, std::function<void()> afterTry = {});

  // After every records operation that may leave rounds unbooked: the
  // retries run while one is.
  void update();
  bool retrying() const { return timer_.isActive(); }

  // The last try, as the event loop ends, then the rounds left are kept.
  void finish();

 private:
  void retry();

  void tried();

  RecordsFile& records_;
  std::function<void()> afterTry_;
  QTimer timer_;
};

}  // namespace vkn
