// The frames a change to start-up must leave as they were, written as PNG
// files, and the comparison of two such sets pixel for pixel.
//
//   bench_startup_frames OUTDIR        writes the frames into OUTDIR
//   bench_startup_frames --compare BEFORE AFTER
//                                      counts the differing pixels of each pair
//
// The frames: the window at start; the window and the board at the moment a
// won round pauses (marks and the stroke drawn); the records window after
// that round; the two menus with their icons; every picture the program
// carries and its icons at each size, at the screen's scale and at scale 2.
// Run it once per platform and scale (QT_SCALE_FACTOR=2,
// QT_QPA_PLATFORM=xcb); compare-frames.sh does so for two builds.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "BoardCanvas.h"
#include "BoardGeometry.h"
#include "DesktopFileLayer.h"
#include "FakeDesktop.h"
#include "Pictures.h"
#include "RecordsFile.h"
#include "RecordsWindow.h"
#include "Startup.h"
#include "TBase.h"

namespace {

QString outDir;
int written = 0;

void save(const QString& name, const QImage& image) {
  if (image.save(outDir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
    ++written;
  } else {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
  }
}

void save(const QString& name, const QPixmap& pixmap) {
  save(name, pixmap.toImage());
}

// Each size a desktop may ask of an icon, at the screen's scale and at 2.
void saveIcon(const QString& name, const QIcon& icon) {
  for (int side : {16, 22, 24, 32, 48, 64, 128}) {
    save(QStringLiteral("icon-%1-%2").arg(name).arg(side), icon.pixmap(QSize(side, side)));
    save(QStringLiteral("icon-%1-%2@2").arg(name).arg(side), icon.pixmap(QSize(side, side), 2.0));
  }
}

void saveMenu(vkn::TBase& window, const char* name, const QString& frame) {
  QMenu* menu = window.findChild<QAction*>(QString::fromLatin1(name))->menu();
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  (void)QTest::qWaitForWindowExposed(menu, 10000);
  save(frame, menu->grab());
  menu->hide();
}

int writeFrames() {
  vkn::prepareApplication();
  QTemporaryDir records;
  QDir::setCurrent(records.path());  // "records.dat" starts missing

  vkn::testing::FakeDesktop desktop;
  vkn::DesktopFileLayer files{desktop};
  vkn::RecordsFile recordsFile{QStringLiteral("records.dat"), files};
  vkn::TBase window{desktop, recordsFile};
  vkn::TForm1 form1{&window, desktop, recordsFile};
  window.setRecordsWindow(&form1);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window, 30000)) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }
  auto* board = window.findChild<vkn::BoardCanvas*>(QStringLiteral("Image3"));
  save(QStringLiteral("window-start"), window.grab());
  save(QStringLiteral("board-start"), board->picture());

  // Player 1 wins the top row against a friend: the frame of the pause,
  // marks and stroke drawn, before the board is cleared.
  desktop.onPause = [&](int) {
    save(QStringLiteral("window-win"), window.grab());
    save(QStringLiteral("board-win"), board->picture());
  };
  for (int cell : {1, 4, 2, 5, 3}) {
    const vkn::Rect area = vkn::cellGeometry(cell).hitArea;
    const QPoint at((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
    QTest::mouseClick(board, Qt::LeftButton, {}, at);
  }
  desktop.onPause = nullptr;
  save(QStringLiteral("board-next-round"), board->picture());

  // The records window as the trophy button shows it, with the round's two
  // records read afresh.
  form1.FormCreate();
  form1.show();
  if (QTest::qWaitForWindowExposed(&form1, 30000)) {
    save(QStringLiteral("records-window"), form1.grab());
  }
  form1.hide();

  saveMenu(window, "MenuItem1", QStringLiteral("menu-program"));
  saveMenu(window, "MenuItem3", QStringLiteral("menu-help"));
  save(QStringLiteral("trophy-button"),
       window.findChild<QPushButton*>(QStringLiteral("BitBtn10"))->grab());

  for (int index = 0; index < vkn::pictures::kImageListCount; ++index) {
    save(QStringLiteral("picture-%1").arg(index), vkn::pictures::imageListPicture(index));
  }
  save(QStringLiteral("trophy"), vkn::pictures::trophyGlyph());
  saveIcon(QStringLiteral("exit"), vkn::pictures::exitIcon());
  saveIcon(QStringLiteral("info"), vkn::pictures::infoIcon());
  saveIcon(QStringLiteral("application"), QApplication::windowIcon());
  std::printf("%d frames written to %s\n", written, qPrintable(outDir));
  return 0;
}

// Pixels compared as 32-bit ARGB, so a change of format alone is no difference.
long long differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return -1;
  }
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  long long count = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int column = 0; column < x.width(); ++column) {
      count += p[column] != q[column] ? 1 : 0;
    }
  }
  return count;
}

int compare(const QString& before, const QString& after) {
  const QStringList names = QDir(before).entryList({QStringLiteral("*.png")}, QDir::Files);
  int differing = 0;
  for (const QString& name : names) {
    const QString other = after + QLatin1Char('/') + name;
    const long long count =
        QFileInfo::exists(other)
            ? differingPixels(QImage(before + QLatin1Char('/') + name), QImage(other))
            : -2;
    if (count != 0) {
      ++differing;
      std::printf("  %-32s %s\n", qPrintable(name),
                  count == -2   ? "missing"
                  : count == -1 ? "size differs"
                                : qPrintable(QStringLiteral("%1 pixels differ").arg(count)));
    }
  }
  const int missingAfter =
      static_cast<int>(QDir(after).entryList({QStringLiteral("*.png")}, QDir::Files).size()) -
      static_cast<int>(names.size());
  std::printf(
      "%lld frames compared, %d differ%s\n", static_cast<long long>(names.size()), differing,
      missingAfter != 0 ? qPrintable(QStringLiteral(" (%1 more after)").arg(missingAfter)) : "");
  return names.isEmpty() || differing > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && QByteArray(argv[1]) == "--compare") {
    // Files only: no window system needed.
    const QCoreApplication application(argc, argv);
    return compare(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_startup_frames OUTDIR | --compare BEFORE AFTER\n");
    return 2;
  }
  QApplication application(argc, argv);
  outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(outDir);
  return writeFrames();
}
