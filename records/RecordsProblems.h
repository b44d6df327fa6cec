#pragma once

#include <QString>
#include <set>
#include <utility>
#include <vector>

namespace vkn {

// Something left beside the records file, or kept with it, that the game
// will not use or cannot clear, or a file it cannot update safely: the
// player is told what and where, once.
enum class RecordsProblemKind {
  // At `path` is something other than a journal of this user's (a FIFO, a
  // folder, a link, another user's file, one with a second name, one that
  // cannot be read, or one larger than any journal): never played.
  JournalNotOurs,
  // The journal at `path` asks for what no update of the game writes, or
  // does not fit the file as it is: never played, removed if it can be.
  JournalUnfit,
  // The journal at `path` is done with but cannot be removed.
  JournalStuck,
  // The records file at `path` is reached by another name or mount as well,
  // and its file system keeps no journal with the file: nothing is written.
  SharedNoJournal,
};

struct RecordsProblem {
  RecordsProblemKind kind = RecordsProblemKind::JournalNotOurs;
  QString path;
  // A journal kept with the records file at `path`, not a file of its own.
  bool withTheFile = false;

  friend bool operator==(const RecordsProblem&, const RecordsProblem&) = default;
};

// The problems met, one for each path reported once in the life of the
// object (a journal that could not be removed does not fit the file later).
class RecordsProblems {
 public:
  void add(RecordsProblemKind kind, const QString& path, bool withTheFile = false) {
    if (seen_.insert({withTheFile, path}).second) {
      new_.push_back({kind, path, withTheFile});
    }
  }
  // The problems met since the last call.
  std::vector<RecordsProblem> take() { return std::exchange(new_, {}); }

 private:
  std::set<std::pair<bool, QString>> seen_;
  std::vector<RecordsProblem> new_;
};

}  // namespace vkn
