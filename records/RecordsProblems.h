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
    const QString shown = readable(path);
    if (seen_.insert({withTheFile, shown}).second) {
      new_.push_back({kind, shown, withTheFile});
    }
  }
  // The problems met since the last call.
  std::vector<RecordsProblem> take() { return std::exchange(new_, {}); }

  // A path as the player knows it: without Windows' prefix for long paths
  // ("\\?\"), with '/' between its parts.
  static QString readable(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1String("//?/UNC/"))) {
      path.replace(0, 8, QStringLiteral("//"));
    } else if (path.startsWith(QLatin1String("//?/"))) {
      path.remove(0, 4);
    }
    return path;
  }

 private:
  std::set<std::pair<bool, QString>> seen_;
  std::vector<RecordsProblem> new_;
};

}  // namespace vkn
