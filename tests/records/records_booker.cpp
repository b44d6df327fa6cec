// A second copy of the game, as far as the records file is concerned.
//   records_booker <path> book <player1> <player2> <rounds>
//     books that many wins of player 1; exit code 0 when every one was saved.
//   records_booker <path> hold
//     takes the records lock, says "locked" and waits to be killed.
//   records_booker <path> stop-at <step> <player1> <player2>
//     books a win of player 1 but stops for good at one step of the update,
//     says the step's name and waits to be killed there. Steps: "created"
//     (a missing file made, before its lock), "copied" (the new contents
//     written to the temporary file, before it replaces the old),
//     "journaled" (the journal of an update where the file lies on disk,
//     before the file changes), "in-place" (the first write into the records
//     file itself, of an update where it lies: the rest of the round not yet
//     written).
//   records_booker <path> keep <player1> <player2>
//     a win of player 1 that could not be booked (another copy holds the
//     lock), kept beside the file as the game keeps it when it ends.
//   records_booker <path> start
//     what the game does with the records as it starts: finishes what other
//     copies left, books what they kept, and reads the file. Prints the
//     problems met, one a line as "problem:<kind>:<path>"; exit code 0 when
//     nothing is left to book.

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "RecordsFile.h"
#include "RecordsLock.h"

namespace {

[[noreturn]] void sayAndWait(const char* word) {
  std::puts(word);
  std::fflush(stdout);
  for (;;) {
    QThread::sleep(60);
  }
}

class NoWaitLayer final : public vkn::RecordsFileLayer {
 public:
  std::chrono::milliseconds lockTimeout() const override { return std::chrono::milliseconds(0); }
};

class StoppingLayer final : public vkn::RecordsFileLayer {
 public:
  explicit StoppingLayer(QString step) : step_(std::move(step)) {}

  vkn::FileError createNew(const QString& path, const vkn::FileHandle* like,
                           vkn::FileHandle& out) override {
    const vkn::FileError made = RecordsFileLayer::createNew(path, like, out);
    if (made == vkn::FileError::None && path.endsWith(QLatin1String(".journal"))) {
      journal_ = out.native();
    }
    if (!like && step_ == QLatin1String("created")) {
      sayAndWait("created");
    }
    return made;
  }
  vkn::FileError writeNote(vkn::FileHandle& file, const QString& path, const QString& name,
                           const QByteArray& bytes) override {
    const vkn::FileError written = RecordsFileLayer::writeNote(file, path, name, bytes);
    if (written == vkn::FileError::None && step_ == QLatin1String("journaled") &&
        name == QLatin1String("journal")) {
      sayAndWait("journaled");
    }
    return written;
  }
  vkn::FileError syncFolder(const QString& path) override {
    const vkn::FileError synced = RecordsFileLayer::syncFolder(path);
    // A journal beside the file is on disk once its name is.
    if (synced == vkn::FileError::None && step_ == QLatin1String("journaled") && journal_ >= 0) {
      sayAndWait("journaled");
    }
    return synced;
  }
  vkn::FileError writeSomeAt(vkn::FileHandle& file, qint64 offset, const char* data, qint64 size,
                             qint64& written) override {
    const vkn::FileError done = RecordsFileLayer::writeSomeAt(file, offset, data, size, written);
    if (step_ == QLatin1String("in-place") && file.native() != journal_) {
      sayAndWait("in-place");
    }
    return done;
  }
  vkn::FileError replace(const QString& from, const QString& to) override {
    if (step_ == QLatin1String("copied")) {
      sayAndWait("copied");
    }
    return RecordsFileLayer::replace(from, to);
  }

 private:
  QString step_;
  std::intptr_t journal_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 6 && args[2] == QLatin1String("book")) {
    const int rounds = args[5].toInt();
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
      if (!vkn::RecordsFile(args[1]).save(vkn::RoundResult::Player1Won, args[3], args[4])) {
        ++failures;
      }
    }
    return failures == 0 ? 0 : 1;
  }
  if (args.size() == 3 && args[2] == QLatin1String("hold")) {
    const vkn::RecordsLock lock(args[1], vkn::RecordsFileLayer::plain());
    if (!lock.locked()) {
      return 1;
    }
    sayAndWait("locked");
  }
  if (args.size() == 5 && args[2] == QLatin1String("keep")) {
    // Held by this very copy, so that the round cannot be booked; given up
    // on at once.
    const vkn::RecordsLock held(args[1], vkn::RecordsFileLayer::plain());
    NoWaitLayer layer;
    vkn::RecordsFile records(args[1], layer);
    if (!held.locked() || records.save(vkn::RoundResult::Player1Won, args[3], args[4])) {
      return 1;
    }
    return records.keepUnbooked() ? 0 : 1;
  }
  if (args.size() == 3 && args[2] == QLatin1String("start")) {
    vkn::RecordsFile records(args[1]);
    const bool booked = records.bookUnbooked(vkn::RecordsLock::Wait::Yes);
    records.open();
    for (const vkn::RecordsProblem& problem : records.takeProblems()) {
      std::printf("problem:%d:%s\n", static_cast<int>(problem.kind), qPrintable(problem.path));
    }
    return booked ? 0 : 1;
  }
  if (args.size() == 6 && args[2] == QLatin1String("stop-at")) {
    StoppingLayer layer(args[3]);
    return vkn::RecordsFile(args[1], layer).save(vkn::RoundResult::Player1Won, args[4], args[5])
               ? 0
               : 1;
  }
  return 2;
}
