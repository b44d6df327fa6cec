#include "BoardPicture.h"

#include <algorithm>

namespace vkn::testing {

namespace {

constexpr int kSide = 300;
constexpr int kCell = 100;
// The part of a cell that is read: clear of the grid lines and their
// anti-aliasing, where the mark is drawn.
constexpr int kInset = 5;
constexpr int kInterior = kCell - 2 * kInset;
// A mark is at least this many dark pixels; fewer is dirt.
constexpr int kLeastMarkPixels = 150;

bool dark(QRgb pixel) {
  return qGray(pixel) < 128;
}

bool darkNear(const QImage& image, QPoint at) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (image.rect().contains(p) && dark(image.pixel(p))) {
        return true;
      }
    }
  }
  return false;
}

QPoint cellCorner(int cell) {
  return {((cell - 1) % 3) * kCell, ((cell - 1) / 3) * kCell};
}

QRect interior(int cell) {
  return {cellCorner(cell) + QPoint(kInset, kInset), QSize(kInterior, kInterior)};
}

QBitArray darkMask(const QImage& board, int cell) {
  QBitArray mask(kInterior * kInterior);
  const QPoint origin = interior(cell).topLeft();
  for (int y = 0; y < kInterior; ++y) {
    for (int x = 0; x < kInterior; ++x) {
      if (dark(board.pixel(origin + QPoint(x, y)))) {
        mask.setBit(y * kInterior + x);
      }
    }
  }
  return mask;
}

bool maskAt(const QBitArray& mask, int x, int y) {
  return x >= 0 && y >= 0 && x < kInterior && y < kInterior && mask.testBit(y * kInterior + x);
}

}  // namespace

char markLetter(Mark mark) {
  switch (mark) {
    case Mark::Empty:
      return '-';
    case Mark::X:
      return 'X';
    case Mark::Zero:
      return '0';
    case Mark::Unknown:
      break;
  }
  return '?';
}

QPoint cellCentre(int cell) {
  return cellCorner(cell) + QPoint(kCell / 2, kCell / 2);
}

QString MarkShapes::learn(const QImage& board, int cell, Mark mark) {
  const QBitArray mask = darkMask(board, cell);
  const int pixels = static_cast<int>(mask.count(true));
  if (pixels < kLeastMarkPixels) {
    return QStringLiteral("cell %1 shows no mark (%2 dark pixels)").arg(cell).arg(pixels);
  }
  // The middle of the mark's extent: inside the crossing of an "X", in the
  // hole of a "0", with the ring's sides to its left and right.
  int left = kInterior, right = -1, top = kInterior, bottom = -1;
  for (int y = 0; y < kInterior; ++y) {
    for (int x = 0; x < kInterior; ++x) {
      if (maskAt(mask, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  const int cx = (left + right) / 2;
  const int cy = (top + bottom) / 2;
  int darkInMiddle = 0;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      darkInMiddle += maskAt(mask, cx + dx, cy + dy) ? 1 : 0;
    }
  }
  bool darkLeft = false, darkRight = false;
  for (int x = left; x < cx - 3; ++x) {
    darkLeft = darkLeft || maskAt(mask, x, cy);
  }
  for (int x = cx + 4; x <= right; ++x) {
    darkRight = darkRight || maskAt(mask, x, cy);
  }
  if (mark == Mark::X) {
    if (darkInMiddle < 10) {
      return QStringLiteral("the mark in cell %1 is not an X: its middle is light").arg(cell);
    }
    x_ = mask;
  } else {
    if (darkInMiddle > 0 || !darkLeft || !darkRight) {
      return QStringLiteral("the mark in cell %1 is not a 0: no ring round a light middle")
          .arg(cell);
    }
    o_ = mask;
  }
  if (complete() && (*x_ ^ *o_).count(true) < 2 * kLeastMarkPixels) {
    return QStringLiteral("X and 0 look alike");
  }
  return {};
}

Mark MarkShapes::read(const QImage& board, int cell) const {
  const QBitArray mask = darkMask(board, cell);
  const qsizetype pixels = mask.count(true);
  if (!complete()) {
    // Before both shapes are known only an empty cell can be told.
    return pixels < kLeastMarkPixels / 2 ? Mark::Empty : Mark::Unknown;
  }
  struct Candidate {
    Mark mark;
    qsizetype distance;
  };
  std::array<Candidate, 3> candidates = {{{Mark::Empty, pixels},
                                          {Mark::X, (mask ^ *x_).count(true)},
                                          {Mark::Zero, (mask ^ *o_).count(true)}}};
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  // A clear winner only: a stroke adds a few hundred pixels to every
  // distance, while the shapes differ by well over a thousand.
  if (candidates[0].distance * 10 > candidates[1].distance * 6) {
    return Mark::Unknown;
  }
  return candidates[0].mark;
}

BoardPicture::BoardPicture(QImage board, const MarkShapes& shapes, QRect hidden)
    : board_(std::move(board)), shapes_(&shapes), hidden_(hidden) {
  for (int cell = 1; cell <= 9; ++cell) {
    const bool seen = board_.size() == QSize(kSide, kSide) && !hidden_.intersects(interior(cell));
    marks_[static_cast<std::size_t>(cell - 1)] = seen ? shapes_->read(board_, cell) : Mark::Unknown;
  }
}

bool BoardPicture::gridDrawn() const {
  if (board_.size() != QSize(kSide, kSide)) {
    return false;
  }
  // The frame and the grid lines, each within a pixel of its place, along
  // their whole length.
  for (int along = 3; along < kSide - 3; along += 7) {
    for (int at : {0, 100, 200, 299}) {
      const QPoint vertical(at == 0 ? 1 : at, along);
      const QPoint horizontal(along, at == 0 ? 1 : at);
      if ((visible(vertical) && !darkNear(board_, vertical)) ||
          (visible(horizontal) && !darkNear(board_, horizontal))) {
        return false;
      }
    }
  }
  return true;
}

Mark BoardPicture::mark(int cell) const {
  return marks_[static_cast<std::size_t>(cell - 1)];
}

QString BoardPicture::text() const {
  QString text;
  for (Mark m : marks_) {
    text.append(QLatin1Char(markLetter(m)));
  }
  return text;
}

int BoardPicture::count(Mark mark) const {
  return static_cast<int>(std::count(marks_.begin(), marks_.end(), mark));
}

std::optional<bool> BoardPicture::struck(int line) const {
  // Where the stroke crosses from one cell to the next, 8 pixels either side
  // of the grid lines and the frame: no mark ever reaches there, so a dark
  // pixel there is the stroke.
  const Line& l = lines()[static_cast<std::size_t>(line)];
  int seen = 0;
  for (int t : {8, 92, 108, 192, 208, 292}) {
    const double along = (t - 5) / 290.0;
    const QPoint at(qRound(l.strokeFrom.x() + (l.strokeTo.x() - l.strokeFrom.x()) * along),
                    qRound(l.strokeFrom.y() + (l.strokeTo.y() - l.strokeFrom.y()) * along));
    if (!visible(at)) {
      continue;
    }
    ++seen;
    if (!darkNear(board_, at)) {
      return false;
    }
  }
  if (seen < 3) {
    return std::nullopt;
  }
  return true;
}

QList<int> BoardPicture::struckLines() const {
  QList<int> found;
  for (int line = 0; line < 8; ++line) {
    if (struck(line).value_or(false)) {
      found.append(line);
    }
  }
  return found;
}

}  // namespace vkn::testing
