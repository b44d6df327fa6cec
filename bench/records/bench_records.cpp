// Records at scale. For each size, in a child process of its own (so that
// its peak memory is its own), a generated file of that many records:
//   - opening the records window (loading it and painting its first screen),
//     against the same at 1,000 records;
//   - one save (a drawn round of two names already in the file), timed side
//     by side with a plain sequential copy of the same file followed by its
//     fsync, the least work that could rewrite it durably;
//   - the child's peak resident memory (VmHWM), against that at 1,000.
// Prints the medians and the ratios, with the targets.

#include <fcntl.h>
#include <unistd.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QtDesktop.h"
#include "RecordsFile.h"
#include "RecordsGrid.h"
#include "RecordsWindow.h"

namespace {

const QString kPlayer1 = QStringLiteral("Игрок 1");
const QString kPlayer2 = QStringLiteral("Игрок 2");
constexpr std::size_t kBuffer = 1 << 20;

bool writeRecordsFile(const QString& path, qint64 count) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  QByteArray chunk;
  for (qint64 i = 0; i < count; ++i) {
    const QByteArray name = i == 0           ? kPlayer1.toUtf8()
                            : i == count / 2 ? kPlayer2.toUtf8()
                                             : QByteArray("Игрок №") + QByteArray::number(i);
    const auto at = chunk.size();
    chunk.resize(at + static_cast<qsizetype>(vkn::kRecordSize));
    vkn::encodeRecord(vkn::makeRecord(name, static_cast<int>(i % 7), static_cast<int>(i % 11),
                                      static_cast<int>(i % 13)),
                      vkn::MutableRecordBytes(chunk.data() + at, vkn::kRecordSize));
    if (static_cast<std::size_t>(chunk.size()) >= kBuffer || i + 1 == count) {
      if (file.write(chunk) != chunk.size()) {
        return false;
      }
      chunk.clear();
    }
  }
  return true;
}

// Read it all, write it all, make it durable: through one small buffer.
bool copyWithSync(const QString& from, const QString& to) {
  const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  const int copy =
      ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = source >= 0 && copy >= 0;
  std::vector<char> buffer(kBuffer);
  while (ok) {
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = ::write(copy, buffer.data(), static_cast<std::size_t>(got)) == got;
  }
  ok = ok && ::fdatasync(copy) == 0;
  ::close(source);
  ::close(copy);
  return ok;
}

long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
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

double millisecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One size, measured in this process: prints "window save copy hwm".
int measure(qint64 count, const QString& dir) {
  const QString path = dir + QStringLiteral("/records.dat");
  const QString copyPath = dir + QStringLiteral("/records.copy");
  if (!writeRecordsFile(path, count)) {
    return 1;
  }
  bool ok = true;
  const vkn::RecordsFile records(path);
  vkn::QtDesktop desktop;
  vkn::TForm1 form(nullptr, desktop, records);
  PaintCounter painted;
  form.TableofRecords->viewport()->installEventFilter(&painted);
  form.show();
  QCoreApplication::processEvents();
  std::vector<double> window;
  for (int i = 0; i < 21; ++i) {
    window.push_back(millisecondsOf([&] {
      form.FormCreate();
      const int before = painted.count;
      while (painted.count == before) {
        QCoreApplication::processEvents();
      }
    }));
  }
  ok = ok && form.TableofRecords->model()->rowCount() == count;

  // Alternately, so that both see the same state of the machine.
  const int repeats = count >= 1000000 ? 3 : count >= 100000 ? 7 : 21;
  std::vector<double> save;
  std::vector<double> copy;
  for (int i = 0; i < repeats; ++i) {
    save.push_back(millisecondsOf([&] {
      ok = vkn::RecordsFile(path).save(vkn::RoundResult::Draw, kPlayer1, kPlayer2) && ok;
    }));
    copy.push_back(millisecondsOf([&] { ok = copyWithSync(path, copyPath) && ok; }));
  }
  std::printf("%.3f %.3f %.3f %ld\n", median(window), median(save), median(copy), peakResidentKb());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == QLatin1String("--size")) {
    return measure(args[2].toLongLong(), args[3]);
  }

  std::printf("%10s | %10s %10s | %10s %10s %6s | %9s %9s\n", "records", "window ms", "vs 1000",
              "save ms", "copy ms", "ratio", "VmHWM MB", "vs 1000");
  double window1000 = 0;
  double hwm1000 = 0;
  bool ok = true;
  for (const qint64 count :
       {qint64{1000}, qint64{10000}, qint64{100000}, qint64{1000000}, qint64{10000000}}) {
    QTemporaryDir dir;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--size"), QString::number(count), dir.path()});
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
      std::fprintf(stderr, "the run at %lld records failed\n", count);
      ok = false;
      continue;
    }
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    const double window = values.value(0).toDouble();
    const double save = values.value(1).toDouble();
    const double copy = values.value(2).toDouble();
    const double hwm = values.value(3).toDouble() / 1024.0;
    if (count == 1000) {
      window1000 = window;
      hwm1000 = hwm;
    }
    std::printf("%10lld | %10.3f %9.2fx | %10.3f %10.3f %5.2fx | %9.1f %+8.1f\n", count, window,
                window / window1000, save, copy, save / copy, hwm, hwm - hwm1000);
  }
  std::printf(
      "targets: window at 10,000,000 <= 2x that at 1,000; save <= 1.3x copy+fsync from 100,000 "
      "up; VmHWM at 10,000,000 within +10 MB of that at 1,000\n");
  return ok ? 0 : 1;
}
