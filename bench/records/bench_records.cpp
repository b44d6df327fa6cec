// Records at scale, each operation timed side by side with the least work
// that could do its job:
//   (a) booking a round against reading the file and writing a copy of it
//       beside it, flushed and synced the same way;
//   (b) reloading the records window and painting its first screen against
//       merely reading and decoding the file.
// Prints the medians and their ratios for 1,000, 10,000 and 100,000 records.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLockFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "QtPlatform.h"
#include "RecordsFile.h"
#include "RecordsUpdate.h"
#include "RecordsWindow.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

const QString kPlayer1 = QStringLiteral("Игрок 1");
const QString kPlayer2 = QStringLiteral("Игрок 2");

bool writeRecordsFile(const QString& path, int count) {
  QByteArray contents;
  contents.reserve(qsizetype{count} * static_cast<qsizetype>(vkn::kRecordSize));
  for (int i = 0; i < count; ++i) {
    const QByteArray name = i == 0           ? kPlayer1.toUtf8()
                            : i == count / 2 ? kPlayer2.toUtf8()
                                             : QByteArray("Игрок №") + QByteArray::number(i);
    QByteArray record(static_cast<qsizetype>(vkn::kRecordSize), '\0');
    vkn::encodeRecord(vkn::makeRecord(name, i % 7, i % 11, i % 13),
                      vkn::MutableRecordBytes(record.data(), vkn::kRecordSize));
    contents += record;
  }
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(contents) == contents.size();
}

// What the update cannot do with less: read it all, write it all, make it
// durable. QSaveFile::commit flushes and then fdatasync()s; so does this.
bool copyWithSync(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    return false;
  }
  const QByteArray contents = source.readAll();
  QFile copy(to);
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
      copy.write(contents) != contents.size() || !copy.flush()) {
    return false;
  }
#if defined(Q_OS_UNIX)
  return ::fdatasync(copy.handle()) == 0;
#else
  return true;
#endif
}

class PaintCounter final : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
    }
    return false;
  }
};

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// Runs the two alternately, so that both see the same state of the machine,
// and returns their median times in milliseconds.
std::pair<double, double> sideBySide(int repeats, const std::function<void()>& measured,
                                     const std::function<void()>& baseline) {
  measured();  // warm up both
  baseline();
  std::vector<double> a;
  std::vector<double> b;
  QElapsedTimer timer;
  for (int i = 0; i < repeats; ++i) {
    timer.start();
    measured();
    a.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    timer.start();
    baseline();
    b.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return {median(a), median(b)};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("records.dat"));
  const QString copyPath = dir.filePath(QStringLiteral("records.copy"));
  bool ok = true;

  std::printf("%9s | %9s %9s %6s %9s | %9s %9s %6s\n", "records", "save ms", "copy ms", "(a)",
              "lock ms", "window ms", "read ms", "(b)");
  for (const int count : {1000, 10000, 100000}) {
    if (!writeRecordsFile(path, count)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    const int repeats = count >= 100000 ? 21 : 41;

    // Taking the lock syncs the new lock file, a second sync the copy does not
    // pay; shown apart, as the part of the gap that is the lock's.
    const double lock = sideBySide(
                            repeats,
                            [&] {
                              QLockFile lockFile(path + QStringLiteral(".lock"));
                              ok = lockFile.tryLock(5000) && ok;
                            },
                            [] {})
                            .first;
    const auto [save, copy] = sideBySide(
        repeats,
        [&] { ok = vkn::RecordsFile(path).save(vkn::RoundResult::Draw, kPlayer1, kPlayer2) && ok; },
        [&] { ok = copyWithSync(path, copyPath) && ok; });

    const vkn::RecordsFile records(path);
    vkn::QtPlatform desktop;
    vkn::TForm1 form(nullptr, desktop, records);
    PaintCounter painted;
    form.TableofRecords->viewport()->installEventFilter(&painted);
    form.show();
    QCoreApplication::processEvents();
    std::size_t shown = 0;
    const auto [window, read] = sideBySide(
        repeats,
        [&] {
          form.FormCreate();
          // The view lays itself out and paints its cells into the window.
          const int before = painted.count;
          while (painted.count == before) {
            QCoreApplication::processEvents();
          }
        },
        [&] { shown += vkn::RecordsFile(path).load().records.size(); });
    ok = ok && form.TableofRecords->model()->rowCount() == count && shown > 0;

    std::printf("%9d | %9.3f %9.3f %5.2fx %9.3f | %9.3f %9.3f %5.2fx\n", count, save, copy,
                save / copy, lock, window, read, window / read);
  }
  std::printf("targets at 100000 records: (a) <= 2x, (b) <= 3x\n");
  if (!ok) {
    std::fprintf(stderr, "an operation failed\n");
    return 1;
  }
  return 0;
}
