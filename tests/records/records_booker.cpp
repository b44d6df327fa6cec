// A second copy of the game, as far as the records file is concerned.
//   records_booker <path> book <player1> <player2> <rounds>
//     books that many wins of player 1; exit code 0 when every one was saved.
//   records_booker <path> hold
//     takes the records lock, says "locked" and waits to be killed.

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>
#include <cstdio>

#include "RecordsFile.h"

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
    QLockFile lock(args[1] + QStringLiteral(".lock"));
    if (!lock.tryLock(0)) {
      return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    for (;;) {
      QThread::sleep(60);
    }
  }
  return 2;
}
